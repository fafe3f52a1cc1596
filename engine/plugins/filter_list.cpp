// The questions the application asks its filters outside reading and
// writing: the file-type lists of file dialogs, the filters' setups and
// whether a file is a structured-storage file.
#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "modlx/heap.h"
#include "modlx/table.h"
#include "plugins/filter.h"
#include "win/win.h"

using namespace qv::engine::filters;

namespace {

// description " (" "*." extension ")|" "*." extension "|"
void AppendListEntry(std::string& out, const FilterRecord* r) {
  out += r->description;
  out += " (*.";
  out += r->extension;
  out += ")|*.";
  out += r->extension;
  out += "|";
}

// The length is checked before it is narrowed to int32_t. Copying by size rather than up to the
// first NUL keeps the embedded NULs of a dialog list intact. The caller owns the returned block.
char* EngineString(const std::string& text) {
  if (text.size() + 1 > static_cast<size_t>(qv::engine::kMaxBlockSize)) return nullptr;
  auto* block = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(text.size() + 1)));
  if (!block) return nullptr;
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = 0;
  return block;
}

}  // namespace

MODLX_API char* MODLX_CALL AppGetFileFilter(AppRecord* app, int32_t open, const char* extra) {
  TableRecord* table = FiltersTable(app);
  if (!table) return nullptr;
  uint32_t wanted = open ? FILTER_CAN_READ : FILTER_CAN_WRITE;
  std::string out;
  const FilterRecord* previous = nullptr;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    const FilterRecord* r = FilterGetRecord(table, id);
    if (!r || r->flags == 0 || (r->flags & FILTER_HIDDEN) || !(r->flags & wanted)) continue;
    // Only the entry listed last is compared, so equal extensions collapse only when they follow
    // each other: txt, TXT, dxf, txt gives txt, dxf, txt. The first of a run supplies the
    // description.
    if (previous && SameIgnoringCase(r->extension, previous->extension)) continue;
    AppendListEntry(out, r);
    previous = r;
  }
  // With no filter listed the answer is null, even when the caller passed extra text.
  if (!previous) return nullptr;
  if (extra && *extra) out += extra;
  out += "|";
  // Each bar becomes a NUL, including those inside descriptions and the extra text. "Text
  // (*.txt)|*.txt||" turns into two NUL-terminated strings followed by the empty string that ends
  // the list.
  for (char& c : out)
    if (c == '|') c = 0;
  return EngineString(out);
}

// Unlike the dialog list, this keeps the bars as separators and tests neither the hidden flag nor
// the read and write capabilities.
MODLX_API char* MODLX_CALL FilterGetFilterString(AppRecord* app, uint16_t id) {
  TableRecord* table = FiltersTable(app);
  const FilterRecord* r = FilterGetRecord(table, id);
  if (!r) return nullptr;
  std::string out;
  AppendListEntry(out, r);
  out += "|";
  return EngineString(out);
}

MODLX_API int32_t MODLX_CALL AppHasSetupFilter(AppRecord* app, int32_t open, const char* extension) {
  TableRecord* table = FiltersTable(app);
  if (!table) return 0;
  uint32_t wanted = open ? FILTER_READ_SETUP : FILTER_WRITE_SETUP;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    const FilterRecord* r = FilterGetRecord(table, id);
    // The answer comes from the recorded flags alone, so no filter library is loaded for it.
    if (r && !(r->flags & FILTER_HIDDEN) && (r->flags & wanted) && SameIgnoringCase(r->extension, extension))
      return 1;
  }
  return 0;
}

// The first matching library that can run its setup ends the search. An automation filter does not
// end it, so a later match may replace its answer. The result stays 0 when no setup ran.
MODLX_API int32_t MODLX_CALL AppSetupFilter(AppRecord* app, int32_t read, const char* extension) {
  TableRecord* table = FiltersTable(app);
  if (!table) return 0;
  int32_t result = 0;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    FilterRecord* r = FilterGetRecord(table, id);
    if (!r || !SameIgnoringCase(r->extension, extension)) continue;
    if (r->kind == FILTER_KIND_LIBRARY) {
      HMODULE m = LoadFilterLibrary(LibraryPath(r));
      if (!m) continue;
      bool done = false;
      auto setup = reinterpret_cast<FilterSetupProc>(FilterEntry(m, r->prefix, "SETUP"));
      // SETUP is called only if the library also exports the direction asked for; otherwise the
      // search goes on to the next match.
      if (setup && FilterEntry(m, r->prefix, read ? "READ" : "WRITE")) {
        result = setup(app, read ? 1 : 0);
        done = true;
      }
      // The library is released before leaving the loop, so that each successful load is paired
      // with one release.
      FreeLibrary(m);
      if (done) break;
    } else if (const auto& server = GetFilterServerSeams(); server.setup) {
      int32_t answer = 0;
      if (server.setup(app, id, r, read ? 1 : 0, &answer)) result = answer;
    }
  }
  return result;
}

MODLX_API int32_t MODLX_CALL AppIsStorageFile(AppRecord* app, const char* path) {
  TableRecord* table = FiltersTable(app);
  if (!table || !path) return 0;
  std::string extension = FileExtension(path);
  int32_t result = 0;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    const FilterRecord* r = FilterGetRecord(table, id);
    // Without an extension only the first entry of the table is asked.
    bool asked = extension.empty() || SameIgnoringCase(r ? r->extension : "", extension.c_str());
    if (r && asked && r->kind == FILTER_KIND_LIBRARY) {
      if (HMODULE m = LoadFilterLibrary(LibraryPath(r))) {
        auto ask = reinterpret_cast<FilterIsStorageFileProc>(FilterEntry(m, r->prefix, "ISSTORAGEFILE"));
        // An answer counts only from a library that also exports WRITE. The loop does not stop
        // here, so with several matching libraries the last one asked decides.
        if (ask && FilterEntry(m, r->prefix, "WRITE")) result = ask(path);
        FreeLibrary(m);
      }
    }
    // This leaves after the first entry whatever its kind, so the result stays 0 if that entry is
    // not a library filter.
    if (extension.empty()) break;
  }
  return result;
}
