// The shared info-string table and the info buffer (see infostring.h).
//
// The table's entries only carry the text and the chain; the use count of
// each head lives beside the table, keyed by the head id, so that a text
// taken by many graphics stays one entry.
#include "core/text_internal.h"
#include "core/infostring.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/heap_internal.h"
#include "core/table_internal.h"
#include "modlx/table.h"

namespace {

constexpr const char* kTableName = "InfoTable";
constexpr int32_t kTableFlags = 8;  // names compare byte by byte
constexpr uint32_t kContinuation = 0xFFFF0000u;
// Slots the table grows by: a drawing keeps its texts by the ten thousand,
// and growing by the tables' usual 32 moved the whole slot array each time.
constexpr int32_t kTableGrowth = 1024;

TableRecord* g_table = nullptr;
char g_buffer[qv::engine::kInfoBufferSize];
char* g_allocated = nullptr;

std::unordered_map<uint16_t, int32_t>& Uses() {
  static auto* uses = new std::unordered_map<uint16_t, int32_t>;
  return *uses;
}

// The chains by their whole text: the table finds an entry by its name,
// which for a chain is only its first piece, and texts that begin alike
// (notes, labels) share it by the thousand.  Kept in step by Add, Release
// and the table's disposal.
std::unordered_map<std::string, uint16_t>& Chains() {
  static auto* chains = new std::unordered_map<std::string, uint16_t>;
  return *chains;
}

uint32_t Datum(uint16_t id) {
  if (!g_table || id == 0 || id == 0xFFFF) return 0;
  return static_cast<uint32_t>(TableEntryGetData(g_table, id));
}

// A head's datum: its length in the upper half (never 0 or 0xFFFF).
bool IsHead(uint32_t datum) {
  uint32_t length = datum >> 16;
  return length != 0 && length != 0xFFFF;
}
bool IsPiece(uint32_t datum) { return (datum & kContinuation) == kContinuation; }

std::string EntryName(uint16_t id) {
  char name[qv::engine::kInfoPieceLength + 1] = {};
  TableEntryGetName(g_table, id, name, sizeof name);
  return name;
}

// The text of a head, following its chain; a damaged chain ends the text
// where the damage is (never loops: each piece adds characters).
bool TextOf(uint16_t id, std::string* text) {
  uint32_t datum = Datum(id);
  if (!IsHead(datum)) return false;
  size_t length = datum >> 16;
  text->assign(EntryName(id));
  uint16_t next = static_cast<uint16_t>(datum & 0xFFFF);
  while (text->size() < length && next) {
    uint32_t piece = Datum(next);
    if (!IsPiece(piece)) break;
    std::string part = EntryName(next);
    if (part.empty()) break;
    text->append(part);
    next = static_cast<uint16_t>(piece & 0xFFFF);
  }
  if (text->size() > length) text->resize(length);
  return true;
}

uint16_t Find(const std::string& text) {
  if (!g_table) return 0;
  uint32_t length = static_cast<uint32_t>(text.size());
  bool chained = text.size() > static_cast<size_t>(qv::engine::kInfoPieceLength);
  if (chained) {
    auto it = Chains().find(text);
    if (it == Chains().end()) return 0;
    std::string whole;
    if (TextOf(it->second, &whole) && whole == text) return it->second;
    // The entry was changed behind the table's back: look it up the long way.
  }
  std::string first = text.substr(0, qv::engine::kInfoPieceLength);
  uintptr_t iterator = 0;
  for (uint16_t id = TableEntryGetIDFirst(g_table, &iterator, first.c_str()); id;
       id = TableEntryGetIDNext(g_table, &iterator, first.c_str())) {
    uint32_t datum = Datum(id);
    if ((datum >> 16) != length) continue;
    if (!chained) {
      if ((datum & 0xFFFF) == 0) return id;
      continue;
    }
    std::string whole;
    if ((datum & 0xFFFF) != 0 && TextOf(id, &whole) && whole == text) return id;
  }
  return 0;
}

void DeleteAll(const std::vector<uint16_t>& ids) {
  for (uint16_t id : ids) TableEntryDelete(g_table, id);
}

// Takes one use of a text: the existing entry, or a new entry or chain.
uint16_t Add(const std::string& text) {
  if (text.empty() || text.size() > static_cast<size_t>(qv::engine::kInfoMaxLength)) return 0;
  if (!g_table) {
    g_table = TableNew(kTableName, qv::engine::kInfoPieceLength, kTableFlags);
    if (!g_table) return 0;
    g_table->slots.growth = kTableGrowth;
  }
  if (uint16_t id = Find(text)) {
    ++Uses()[id];
    return id;
  }
  const size_t piece = qv::engine::kInfoPieceLength;
  const uint32_t length = static_cast<uint32_t>(text.size());
  uint16_t head = TableEntryNew(g_table, text.substr(0, piece).c_str(), intptr_t{length} << 16);
  if (!head) return 0;
  if (text.size() > piece) {
    // The pieces are made from the back, each knowing the id of the next.
    std::vector<uint16_t> made{head};
    uint16_t next = 0;
    size_t pieces = (text.size() + piece - 1) / piece;
    for (size_t i = pieces - 1; i >= 1; --i) {
      std::string part = text.substr(i * piece, piece);
      uint16_t id = TableEntryNew(g_table, part.c_str(), intptr_t{kContinuation | next});
      if (!id) {
        DeleteAll(made);
        return 0;
      }
      made.push_back(id);
      next = id;
    }
    if (!TableEntrySetData(g_table, head, intptr_t{(length << 16) | next})) {
      DeleteAll(made);
      return 0;
    }
    Chains()[text] = head;
  }
  Uses()[head] = 1;
  return head;
}

// Gives back one use of a head; the last use deletes the head and its chain.
void Release(uint16_t id) {
  uint32_t datum = Datum(id);
  if (!IsHead(datum)) return;
  auto& uses = Uses();
  auto it = uses.find(id);
  if (it != uses.end() && it->second > 1) {
    --it->second;
    return;
  }
  if (it != uses.end()) uses.erase(it);
  uint16_t next = static_cast<uint16_t>(datum & 0xFFFF);
  if (next) {
    std::string text;
    auto& chains = Chains();
    if (TextOf(id, &text))
      if (auto at = chains.find(text); at != chains.end() && at->second == id) chains.erase(at);
  }
  TableEntryDelete(g_table, id);
  // A chain can never hold more pieces than the table has entries.
  for (uint32_t guard = 0; next && guard <= 0xFFFF; ++guard) {
    uint32_t piece = Datum(next);
    if (!IsPiece(piece)) break;
    TableEntryDelete(g_table, next);
    next = static_cast<uint16_t>(piece & 0xFFFF);
  }
}

void DisposeIfEmpty() {
  if (g_table && TableCount(g_table) == 0) {
    TableDispose(&g_table);
    g_table = nullptr;
    Uses().clear();
    Chains().clear();
  }
}

int32_t CopyOut(const char* text, size_t length, char* buffer, int32_t size) {
  return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, text, length));
}

}  // namespace

namespace qv::engine {

uint16_t InfoStringTableReplace(uint16_t old_id, const char* new_text, const char* default_text) {
  if (old_id != kInfoNone && old_id != kInfoFollow) {
    std::string old_text;
    bool has_old = TextOf(old_id, &old_text);
    if (new_text && has_old && old_text == new_text) return old_id;
    if (old_id != 1) {
      Release(old_id);
    } else if (has_old && !new_text && default_text && *default_text) {
      // (When id 1 names no text, say without a table, nothing is given
      // back and nothing taken.)
      bool differs = old_text != default_text;
      Release(1);
      if (differs) return Add(default_text);
    }
  }
  uint16_t id = kInfoNone;
  if (!new_text || !*new_text || (default_text && std::strcmp(new_text, default_text) == 0)) {
    id = kInfoNone;
  } else if (static_cast<unsigned char>(new_text[0]) == 0xFF) {
    id = kInfoFollow;
  } else {
    id = Add(new_text);
  }
  DisposeIfEmpty();
  return id;
}

int32_t InfoStringTableGet(uint16_t id, char* buffer, int32_t size, const char* fallback,
                           char** out) {
  if (out) *out = nullptr;
  if (buffer && size > 0) buffer[size - 1] = '\0';
  if (id == kInfoFollow) {
    const char marker[] = "\xFF";
    CopyOut(marker, 1, buffer, size);
    return 1;
  }
  std::string text;
  if (id == kInfoNone) {
    if (!fallback) {
      CopyOut("", 0, buffer, size);
      return 0;
    }
    text = fallback;
  } else if (!TextOf(id, &text)) {
    CopyOut("", 0, buffer, size);
    return 0;
  }
  int32_t length = static_cast<int32_t>(text.size());
  if (!buffer && !out) return length;
  CopyOut(text.data(), text.size(), buffer, size);
  if (out && id != kInfoNone && (!buffer || size <= length)) {
    auto* block = static_cast<char*>(MODLXNewEx(length + 1));
    if (block) std::memcpy(block, text.data(), text.size());
    *out = block;
  }
  return length;
}

void InfoStringBufferRelease() {
  if (g_allocated) MODLXDisposeEx(g_allocated);
  g_allocated = nullptr;
}

const char* InfoStringBufferFetch(uint16_t id) {
  InfoStringBufferRelease();
  g_buffer[0] = '\0';
  std::string text;
  if (id == kInfoNone || id == kInfoFollow || !TextOf(id, &text)) return g_buffer;
  if (text.size() < sizeof g_buffer) {
    std::memcpy(g_buffer, text.c_str(), text.size() + 1);
    return g_buffer;
  }
  g_allocated = StrDupBlock(text.c_str());
  return g_allocated ? g_allocated : g_buffer;
}

TableRecord* InfoStringTableHandle() { return g_table; }

int32_t InfoStringUseCount(uint16_t id) {
  if (!IsHead(Datum(id))) return 0;
  auto it = Uses().find(id);
  return it == Uses().end() ? 1 : it->second;
}

bool InfoStringText(uint16_t id, std::string* text) { return TextOf(id, text); }

void InfoStringTableReset() {
  g_table = nullptr;
  Uses().clear();
  Chains().clear();
  g_allocated = nullptr;
  g_buffer[0] = '\0';
}

}  // namespace qv::engine
