// The name look-up of tables without a sorted name index (every fixed-size
// table, and list tables made without one): for each name the ids of its
// entries in ascending order, built from the table at the first look-up
// and kept in step by every call that adds, removes or renames an entry,
// so that finding an entry by name no longer compares the name of every
// entry before it.  Names are compared as the tables compare them: without
// the id digits of tables whose names repeat, and with ASCII case folded
// unless the table is case-sensitive.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/table_internal.h"

namespace qv::engine::table {

namespace {

// The hash ignores bit 0x20 of every byte unless the table is
// case-sensitive: names equal with ASCII case folded hash alike (other
// bytes differing only in that bit merely share a hash).
struct NameHash {
  using is_transparent = void;
  bool case_sensitive = false;
  size_t operator()(std::string_view s) const {
    const unsigned char mask = case_sensitive ? 0 : 0x20;
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ static_cast<unsigned char>(c | mask)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
struct NameEqual {
  using is_transparent = void;
  bool case_sensitive = false;
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    // Most look-ups spell the name as it is stored.
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
    return !case_sensitive && CompareNames(a.data(), a.size(), b.data(), b.size(), false) == 0;
  }
};

}  // namespace

struct NameCache {
  explicit NameCache(bool case_sensitive)
      : ids(16, NameHash{case_sensitive}, NameEqual{case_sensitive}) {}
  std::unordered_map<std::string, std::vector<uint16_t>, NameHash, NameEqual> ids;
};

namespace {

std::string_view BareName(const TableRecord* t, const EntryHead* e) {
  const char* s = StoredName(t, e);
  return std::string_view(s, BareLength(t, s));
}

void Insert(NameCache* c, std::string_view name, uint16_t id) {
  auto it = c->ids.find(name);
  if (it == c->ids.end()) it = c->ids.emplace(std::string(name), std::vector<uint16_t>{}).first;
  std::vector<uint16_t>& ids = it->second;
  ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
}

}  // namespace

const std::vector<uint16_t>* NameCacheFind(TableRecord* t, const char* name, size_t len) {
  if (!t->name_cache) {
    auto* c = new NameCache(t->case_sensitive != 0);
    // Entries come in ascending id order, so each list is built sorted.
    for (EntryHead* e = FirstEntryOf(t); e; e = NextEntryOf(t, e)) {
      std::string_view bare = BareName(t, e);
      auto it = c->ids.find(bare);
      if (it == c->ids.end()) it = c->ids.emplace(std::string(bare), std::vector<uint16_t>{}).first;
      it->second.push_back(e->id);
    }
    t->name_cache = c;
  }
  auto it = t->name_cache->ids.find(std::string_view(name, len));
  return it == t->name_cache->ids.end() ? nullptr : &it->second;
}

void NameCacheAdd(TableRecord* t, const EntryHead* e) {
  ++t->names;
  if (t->name_cache) Insert(t->name_cache, BareName(t, e), e->id);
}

void NameCacheRemove(TableRecord* t, const EntryHead* e) {
  ++t->names;
  NameCache* c = t->name_cache;
  if (!c) return;
  auto it = c->ids.find(BareName(t, e));
  if (it == c->ids.end()) return;
  std::vector<uint16_t>& ids = it->second;
  auto at = std::lower_bound(ids.begin(), ids.end(), e->id);
  if (at != ids.end() && *at == e->id) ids.erase(at);
  if (ids.empty()) c->ids.erase(it);
}

void NameCacheFree(TableRecord* t) {
  ++t->names;
  delete t->name_cache;
  t->name_cache = nullptr;
}

}  // namespace qv::engine::table
