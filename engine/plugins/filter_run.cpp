// Drawing open, save and preview: the driver that picks the candidate
// filters of a file by capability, type mask, extension, name or id,
// tries them in order of priority until one succeeds, and reports the
// last failure's text or the successful library's path.
//
// A candidate's failed read takes out again the graphics it added to the
// root, so that two filters' partial contents never mix; table entries and
// the root's own attributes that it set stay.
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/heap_internal.h"
#include "modlx/app.h"
#include "modlx/device.h"
#include "modlx/drawing.h"
#include "modlx/graphic.h"
#include "modlx/heap.h"
#include "modlx/table.h"
#include "plugins/filter.h"
#include "win/win.h"

namespace qv::engine::filters {
namespace {

struct Candidate {
  uint32_t priority;
  uint16_t id;
};

// Inserts behind every candidate of equal or higher priority.
void Insert(std::vector<Candidate>& list, Candidate c) {
  size_t at = 0;
  while (at < list.size() && list[at].priority >= c.priority) ++at;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), c);
}

// The selector is a number when it is a type mask, a minimum priority or
// an id; only otherwise can it be a text.
bool SelectorIsNumber(uint32_t flags) {
  return (flags & (FILTER_SELECT_TYPE_MASK | FILTER_SELECT_MIN_PRIORITY | FILTER_SELECT_ID)) != 0;
}

std::string ExtensionInUse(const FilterRun& run) {
  bool from_selector = (run.flags & FILTER_SELECT_EXTENSION_FROM_SELECTOR) ||
                       !(run.flags & (FILTER_SELECT_EXTENSION_FROM_SELECTOR | FILTER_SELECT_OWN_EXTENSION));
  if (from_selector && run.selector && !SelectorIsNumber(run.flags))
    return FileExtension(reinterpret_cast<const char*>(run.selector));
  return FileExtension(run.path);
}

bool Passes(const FilterRun& run, const FilterRecord* r, const std::string& extension) {
  if (!r) return false;
  if ((run.flags & FILTER_SELECT_MIN_PRIORITY) &&
      static_cast<uint32_t>(r->priority) < static_cast<uint32_t>(run.selector))
    return false;
  if (!(r->flags & (run.open ? FILTER_CAN_READ : FILTER_CAN_WRITE))) return false;
  if (run.flags & FILTER_SELECT_TYPE_MASK) {
    auto mask = static_cast<uint32_t>(r->type_mask);
    if (mask == 0 || (mask & ~static_cast<uint32_t>(run.selector)) != 0) return false;
  }
  if ((run.flags & FILTER_SELECT_BY_EXTENSION) && !SameIgnoringCase(r->extension, extension.c_str())) return false;
  return true;
}

std::vector<Candidate> SelectCandidates(const FilterRun& run, TableRecord* table) {
  std::vector<Candidate> list;
  std::string extension = ExtensionInUse(run);
  auto consider = [&](uint16_t id) {
    const FilterRecord* r = FilterGetRecord(table, id);
    if (Passes(run, r, extension)) Insert(list, {static_cast<uint32_t>(r->priority), id});
  };
  bool by_name = (run.flags & FILTER_SELECT_NAME) && !(run.flags & FILTER_SELECT_TYPE_MASK) && run.selector &&
                 !SelectorIsNumber(run.flags);
  if (by_name) {
    uintptr_t it = 0;
    if (uint16_t id = TableEntryGetIDFirst(table, &it, reinterpret_cast<const char*>(run.selector))) consider(id);
  } else if (run.flags & FILTER_SELECT_ID) {
    consider(static_cast<uint16_t>(run.selector));
  } else {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(table, &it); id && list.size() < FILTER_MAX_CANDIDATES;
         id = TableEntryNext(table, &it))
      consider(id);
  }
  return list;
}

// The root's children after the noted one, last first; none when the
// noted child is no longer among them (nothing is then taken out).
std::vector<GraphicRecord*> ChildrenAfter(GraphicRecord* root, GraphicRecord* noted) {
  std::vector<GraphicRecord*> added;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicLast(root, &it, 0, -1); g; g = GraphicPrev(root, &it, 0, -1)) {
    if (g == noted) return added;
    added.push_back(g);
  }
  if (noted) added.clear();
  return added;
}

// EXPLAIN writes into a buffer of the engine's own; its text reaches the
// caller's buffer only when it left some.
void Explain(FilterRun& run, HMODULE m, const FilterRecord* r) {
  auto explain = reinterpret_cast<FilterExplainProc>(FilterEntry(m, r->prefix, "EXPLAIN"));
  if (!explain) {
    PutMessage(run, LoadEngineString(kTextCorrupt).c_str());
    return;
  }
  int32_t size = run.size > 0 ? run.size : 1;
  std::vector<char> text(static_cast<size_t>(size) + 1, 0);
  explain(run.code, text.data(), size);
  text[static_cast<size_t>(size - 1)] = 0;
  if (text[0]) {
    PutMessage(run, text.data());
    run.kept = run.code;
  }
}

// Runs one library candidate; true on success, *declined when its CHECK
// turned the file down.
bool TryLibrary(FilterRun& run, const FilterRecord* r, bool* declined) {
  HMODULE m = LoadFilterLibrary(LibraryPath(r));
  if (!m) return false;
  bool success = false;
  if (run.open) {
    if (auto check = reinterpret_cast<FilterCheckProc>(FilterEntry(m, r->prefix, "CHECK"))) {
      run.code = check(run.path, run.storage);
      if (run.code != 0) {
        *declined = true;
      } else if (auto read = reinterpret_cast<FilterReadProc>(FilterEntry(m, r->prefix, "READ"))) {
        GraphicRecord* noted = LastChild(run.root);
        run.code = read(run.path, run.storage, run.root, run.drawing, run.app, run.value,
                        (run.flags & FILTER_SELECT_OPTION) ? 1 : 0);
        success = run.code >= 0;
        if (!success) TakeOutAdded(run.root, noted);
      } else {
        success = true;
      }
    }
  } else if (auto write = reinterpret_cast<FilterWriteProc>(FilterEntry(m, r->prefix, "WRITE"))) {
    uint32_t mode = (run.flags & FILTER_SELECT_OPTION) ? 4u : 1u;
    if (run.flags & FILTER_SELECT_WRITE_HIGH_BIT) mode |= 0x80000000u;
    run.code = write(run.path, run.storage, run.root, run.drawing, run.app, mode);
    success = run.code >= 0;
  }
  if (!success && run.code < 0) Explain(run, m, r);
  FreeLibrary(m);
  return success;
}

}  // namespace

GraphicRecord* LastChild(GraphicRecord* root) {
  uintptr_t it = 0;
  return root ? GraphicLast(root, &it, 0, -1) : nullptr;
}

// Disposing a graphic takes it, and every OLE graphic in its subtree, out
// of the drawing's OLE list before it is freed.
void TakeOutAdded(GraphicRecord* root, GraphicRecord* noted) {
  for (GraphicRecord* g : ChildrenAfter(root, noted)) GraphicDispose(&g);
}

void PutMessage(FilterRun& run, const char* text) {
  if (!run.message || run.size < 1) return;
  size_t n = std::strlen(text ? text : "");
  if (n > static_cast<size_t>(run.size - 1)) n = static_cast<size_t>(run.size - 1);
  std::memmove(run.message, text, n);
  run.message[n] = 0;
}

int32_t FilterRunFile(FilterRun& run) {
  TableRecord* table = FiltersTable(run.app);
  if (!table) return 0;
  PutMessage(run, "");
  run.code = kNoAnswer;
  run.kept = 0;
  if (run.bitmap && (run.width < 2 || run.height < 2)) run.width = run.height = 32;
  if (!run.path) run.path = "";
  bool success = false;
  for (const Candidate& c : SelectCandidates(run, table)) {
    FilterRecord* r = FilterGetRecord(table, c.id);
    if (!r) continue;
    bool declined = false, delivered = false;
    if (r->kind == FILTER_KIND_LIBRARY) {
      success = TryLibrary(run, r, &declined);
    } else {
      const auto& server = GetFilterServerSeams();
      if (run.storage || !server.try_candidate) continue;
      success = server.try_candidate(run, c.id, r, &delivered);
    }
    if (success) {
      if (run.bitmap && !delivered)
        *run.bitmap = GraphicMakeBitmap(run.root, run.drawing, 1, 1, run.width, run.height, 1, nullptr, 0, nullptr);
      if (!run.preview && r->kind == FILTER_KIND_LIBRARY && run.message && run.size > 0 && !run.message[0])
        PutMessage(run, LibraryPath(r));
      break;
    }
    if (declined) run.code = kNoAnswer;
  }
  if (!success && run.code == kNoAnswer && run.kept == 0) PutMessage(run, LoadEngineString(kTextNoFilter).c_str());
  return success ? 1 : 0;
}

}  // namespace qv::engine::filters

using namespace qv::engine::filters;

namespace {

int32_t OpenOrSave(bool open, GraphicRecord* root, DrawingRecord* drawing, AppRecord* app, const char* path,
                   void* storage, char* message, int32_t size, uint32_t flags, intptr_t selector, intptr_t value) {
  FilterRun run;
  run.open = open;
  run.root = root;
  run.drawing = drawing;
  run.app = app;
  run.path = path ? path : "";
  run.storage = storage;
  run.message = message;
  run.size = size;
  run.flags = flags & ~static_cast<uint32_t>(FILTER_SELECT_PREVIEW);
  run.selector = selector;
  run.value = value;
  PutMessage(run, "");
  if (!root || !drawing || GraphicGetDrawing(root) != drawing) {
    PutMessage(run, qv::engine::LoadEngineString(kTextBadRoot).c_str());
    return 0;
  }
  return FilterRunFile(run);
}

}  // namespace

MODLX_API int32_t MODLX_CALL GraphicFileOpenEx(GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                                               const char* path, void* storage, char* message, int32_t size,
                                               uint32_t flags, intptr_t selector, intptr_t value) {
  return OpenOrSave(true, root, drawing, app, path, storage, message, size, flags, selector, value);
}

MODLX_API int32_t MODLX_CALL GraphicFileSaveEx(GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                                               const char* path, void* storage, char* message, int32_t size,
                                               uint32_t flags, intptr_t selector) {
  return OpenOrSave(false, root, drawing, app, path, storage, message, size, flags, selector, 0);
}

MODLX_API int32_t MODLX_CALL GraphicFilePreview(AppRecord* app, const char* path, uint32_t flags,
                                                const SIZE* preview_size, HBITMAP* bitmap, char* message,
                                                int32_t size) {
  FilterRun run;
  run.app = app;
  run.path = path ? path : "";
  run.message = message;
  run.size = size;
  PutMessage(run, "");
  if (!FiltersTable(app)) return 0;
  DrawingRecord* drawing = AppDrawingNewEx(app, 1, nullptr, nullptr);
  if (!drawing) return 0;
  if (drawing->variables) TableSetIsNotifyChanges(drawing->variables, 0);
  GraphicRecord* root = GraphicNewEx(nullptr, -1, 1, nullptr, 1);
  int32_t result = 0;
  if (root) {
    DrawingSetGraphic(drawing, root);
    run.open = true;
    run.root = root;
    run.drawing = drawing;
    run.flags = flags | FILTER_SELECT_PREVIEW;
    run.preview = true;
    run.bitmap = bitmap;
    if (preview_size) {
      run.width = preview_size->cx;
      run.height = preview_size->cy;
    }
    result = FilterRunFile(run);
  }
  DrawingDispose(&drawing);
  return result;
}
