// The undo engine: the drawing's ring of named records, their items (graphics
// kept by reference, link changes), undo and redo with progress for long
// records, and the rebinding of automation wrappers after either.
#include "core/undo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/host_interface.h"
#include "core/ring_walk.h"
#include "core/wrapper.h"
#include "modlx/heap.h"
#include "modlx/records.h"
#include "modlx/variables.h"
#include "win/win.h"

namespace qv::engine::undo {
namespace {

// Reverses and repeats changes to a drawing by switching graphics between hidden and visible and
// by making or removing links. Each drawing has a ring of records: undo_ring is the oldest, its
// prev the newest, and undo_current the one that the next undo reverses. UndoEngineStartRecord
// opens a record, the Add functions fill it while undo_depth is above 0, and UndoEngineEndRecord
// closes it. Undo and redo move undo_current along the ring and pass the record to Apply, which
// toggles its items. Link and screen work goes through g_seams, one set shared by all drawings.
UndoSeams g_seams;

constexpr size_t kPromptChars = 31;
constexpr int kProgressTextChars = 127;

UndoRecord* Oldest(DrawingRecord* d) { return static_cast<UndoRecord*>(d->undo_ring); }
// Null while the ring has records means that nothing is left to undo and that the next redo starts
// at the oldest.
UndoRecord* Current(DrawingRecord* d) { return static_cast<UndoRecord*>(d->undo_current); }
UndoRecord* Newest(DrawingRecord* d) { return Oldest(d) ? Oldest(d)->prev : nullptr; }

GraphicRecord* GraphicOf(const UndoItem* item) { return static_cast<GraphicRecord*>(item->target); }

// Visits the items of a record from the newest to the oldest.
template <typename F>
void ForEachItem(UndoRecord* r, F f) {
  RingForEach(r->first, [&](UndoItem* item) { f(item); });
}

// Searches depth first and enters only normal children, so a hidden version that shares its id
// with a visible graphic is passed over together with its subtree. The starting graphic itself is
// matched without that check.
GraphicRecord* FindIn(GraphicRecord* g, int32_t id) {
  if (g->id == id) return g;
  GraphicRecord* found = nullptr;
  RingFind(g->first_child, [&](GraphicRecord* c) { return IsNormal(c) && (found = FindIn(c, id)) != nullptr; });
  return found;
}

GraphicRecord* FindInDrawing(DrawingRecord* d, int32_t id) {
  return d->root && id ? FindIn(d->root, id) : nullptr;
}

GraphicRecord* FindGraphic(DrawingRecord* d, int32_t id) {
  if (g_seams.find) return g_seams.find(d, id);
  return FindInDrawing(d, id);
}

// Frees the record's items and the record, lowering the undo references
// and disposing the deleted graphics no other item holds; unlinks it from
// the ring.
void DropRecord(DrawingRecord* d, UndoRecord* r, bool free_graphics) {
  ForEachItem(r, [free_graphics](UndoItem* item) {
    if (item->type == kItemGraphic) {
      GraphicRecord* g = GraphicOf(item);
      // The count falls once per item, so a graphic held by two items of this record goes from 2
      // to 1 to 0 and is disposed at the second. A normal graphic is left alone whatever its
      // count.
      if (g->undo_refs > 0) --g->undo_refs;
      if (free_graphics && !IsNormal(g) && g->undo_refs == 0) GraphicDispose(&g);
    } else if (item->type == kItemLink) {
      MODLXDisposeEx(item->target);
    }
    MODLXDisposeEx(item);
  });
  r->first = nullptr;
  if (r->next == r) {
    d->undo_ring = nullptr;
    d->undo_current = nullptr;
  } else {
    // Tested before undo_ring moves on. Dropping the current record makes the one before it
    // current, but the oldest record's prev leads round to the newest, so null is stored for it
    // instead.
    bool oldest = r == Oldest(d);
    if (oldest) d->undo_ring = r->next;
    if (r == Current(d)) d->undo_current = oldest ? nullptr : r->prev;
    r->prev->next = r->next;
    r->next->prev = r->prev;
  }
  MODLXDisposeEx(r);
}

// The number of records to keep, at least 1. A missing table or unreadable variable gives 1, and a
// stored value below 1 is also corrected in the table.
int32_t Capacity(DrawingRecord* d) {
  TableRecord* defaults = d->app ? d->app->system_defaults : nullptr;
  int32_t n = 1;
  if (defaults && !TableGetIntVar(defaults, kVarUndoBuffers, &n)) n = 1;
  if (n < 1) {
    n = 1;
    if (defaults) TableSetIntVar(defaults, kVarUndoBuffers, n);
  }
  return n;
}

int32_t CountRecords(DrawingRecord* d) {
  int32_t n = 0;
  RingForEach(Oldest(d), [&](UndoRecord*) { ++n; });
  return n;
}

// Links the item in as the new first, which leaves the oldest at first->prev; Apply needs this
// order to walk both ways. On a null result the caller still owns target.
UndoItem* AddItem(DrawingRecord* d, int32_t type, void* target) {
  UndoRecord* r = d ? Current(d) : nullptr;
  if (!r || d->undo_depth < 1) return nullptr;
  auto* item = static_cast<UndoItem*>(MODLXNewEx(sizeof(UndoItem)));
  if (!item) return nullptr;
  item->type = type;
  item->target = target;
  if (UndoItem* first = r->first) {
    item->next = first;
    item->prev = first->prev;
    first->prev->next = item;
    first->prev = item;
  } else {
    item->next = item->prev = item;
  }
  r->first = item;
  return item;
}

// After undo or redo: the automation object of a graphic that is now
// hidden follows the visible graphic of the same id in the record, or is
// told that its graphic is gone.
void RebindWrappers(UndoRecord* r) {
  // Versions are paired by id within this one record. If a command replaced graphic 7, the record
  // holds a hidden 7 and a visible 7, and the wrapper moves from the first to the second; an undo
  // swaps their visibility and moves it back.
  ForEachItem(r, [r](UndoItem* item) {
    if (item->type != kItemGraphic) return;
    GraphicRecord* g = GraphicOf(item);
    IWrapperLink* w = g->header.wrapper;
    if (IsNormal(g) || !w) return;
    GraphicRecord* visible = nullptr;
    ForEachItem(r, [&](UndoItem* other) {
      GraphicRecord* h = other->type == kItemGraphic ? GraphicOf(other) : nullptr;
      if (!visible && h && h != g && IsNormal(h) && h->id == g->id) visible = h;
    });
    if (visible) {
      g->header.wrapper = nullptr;
      visible->header.wrapper = w;
      WrapperAttach(w, visible);
    } else {
      WrapperNotify(w, kWrapperGraphicGone, 0);
    }
  });
}

void Invalidate(DrawingRecord* d, GraphicRecord* g) {
  if (g_seams.invalidate) g_seams.invalidate(d, g);
}

// Does the opposite of the recorded state and then flips it, so one function serves undo and redo.
// A change marked UNDO_LINK_EXISTS calls link_delete and becomes UNDO_LINK_GONE; the next pass
// finds that and calls link_new.
void ApplyLink(DrawingRecord* d, UndoLinkChange* change) {
  // The two graphics are looked up only when there is a link to make or
  // remove: without the link operations the change only flips its state.
  const bool exists = (change->state & UNDO_LINK_EXISTS) != 0;
  auto* operation = exists ? g_seams.link_delete : g_seams.link_new;
  GraphicRecord* subject = operation ? FindGraphic(d, change->subject_id) : nullptr;
  GraphicRecord* associate = operation ? FindGraphic(d, change->associate_id) : nullptr;
  if (exists) {
    if (g_seams.link_delete) g_seams.link_delete(d, subject, associate);
    change->state = (change->state & ~UNDO_LINK_EXISTS) | UNDO_LINK_GONE;
  } else {
    if (g_seams.link_new) g_seams.link_new(d, subject, associate);
    change->state = (change->state & ~UNDO_LINK_GONE) | UNDO_LINK_EXISTS;
  }
}

// Progress of one record: begun at the first changed tick when the whole
// record is predicted to take longer than the threshold.
class Progress {
 public:
  Progress(AppRecord* app, int32_t total, std::string text)
      : app_(app), total_(total), text_(std::move(text)), start_(GetTickCount()) {}
  void Done(int32_t done) {
    if (!app_) return;
    if (!measured_) {
      DWORD now = GetTickCount();
      // The tick counter advances several milliseconds at a time, so nothing is judged until it
      // has moved. This also keeps elapsed above 0 for the division below.
      if (now == start_) return;
      measured_ = true;
      uint32_t elapsed = now - start_;
      // A record of 1000 items reports at every 100th; one with fewer than 20 reports at every
      // item.
      step_ = std::max(total_ / 10, 1);
      // With 5 of 1000 items done after 16 ms, 2000 / 16 = 125 is below 1000 / 5 = 200, a forecast
      // of 3200 ms, so progress begins. The choice is made once per record. done must be at least
      // 1.
      if (static_cast<int64_t>(kProgressThresholdMs / elapsed) < total_ / done) {
        host::ProgressBegin(app_, total_, text_.c_str());
        begun_ = true;
      }
    }
    if (begun_ && done % step_ == 0) host::ProgressStep(app_, done, text_.c_str());
  }
  void Finish() {
    if (begun_) host::ProgressEnd(app_);
  }

 private:
  AppRecord* app_;
  int32_t total_;
  std::string text_;
  DWORD start_;
  bool measured_ = false;
  bool begun_ = false;
  int32_t step_ = 1;
};

// Undo runs from the newest item to the oldest and redo the other way, so that later changes are
// taken back before the earlier ones. Items are toggled, not set to a given state, so a record
// must be undone and redone in turn; the callers ensure this by moving undo_current.
void Apply(DrawingRecord* d, UndoRecord* r, bool undo) {
  std::string text = LoadEngineString(undo ? kUndoProgressText : kRedoProgressText, kProgressTextChars);
  if (text.empty()) text = "...";
  HCURSOR old_cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  int32_t total = 0;
  ForEachItem(r, [&total](UndoItem*) { ++total; });
  Progress progress(d->app, total, text);
  bool graphics = false;
  if (UndoItem* first = r->first) {
    UndoItem* item = undo ? first : first->prev;
    for (int32_t done = 1; done <= total; ++done) {
      UndoItem* following = undo ? item->next : item->prev;
      if (item->type == kItemGraphic) {
        GraphicRecord* g = GraphicOf(item);
        if (IsNormal(g)) {
          // Both branches call Invalidate while the graphic is normal: before hiding it here,
          // after showing it below.
          Invalidate(d, g);
          GraphicSetNormal(g, 0);
        } else {
          GraphicSetNormal(g, 1);
          Invalidate(d, g);
        }
        graphics = true;
      } else if (item->type == kItemLink) {
        ApplyLink(d, static_cast<UndoLinkChange*>(item->target));
      }
      progress.Done(done);
      item = following;
    }
  }
  progress.Finish();
  // Has to wait for the whole record, because the pairing depends on the final visibility of its
  // graphics.
  if (graphics) RebindWrappers(r);
  if (d->root) GraphicSetExtentsDirty(d->root, 1);
  SetCursor(old_cursor);
}

// A null buffer asks for the length alone. Otherwise the result is the number of bytes copied
// without the terminator: a 4-byte prompt with size 3 yields 2 bytes and returns 2.
int32_t CopyPrompt(const UndoRecord* r, char* buffer, int32_t size) {
  if (!r) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  int32_t n = static_cast<int32_t>(std::strlen(r->prompt));
  if (!buffer) return n;
  if (size < 1) return 0;
  int32_t k = std::min(n, size - 1);
  std::memcpy(buffer, r->prompt, static_cast<size_t>(k));
  buffer[k] = 0;
  return k;
}

}  // namespace

void SetUndoSeams(const UndoSeams& seams) { g_seams = seams; }
const UndoSeams& GetUndoSeams() { return g_seams; }

// Other hooks and seams are kept, but find is replaced, so a different look-up must be set after
// this call to stay in force.
void InstallUndoHooks() {
  DrawingLifecycleHooks hooks = GetDrawingLifecycleHooks();
  hooks.undo_new = [](DrawingRecord* d) {
    UndoEngineNew(d);
    d->undo_engine = d;
    return true;
  };
  hooks.undo_dispose = [](DrawingRecord* d) { UndoEngineDispose(d); };
  SetDrawingLifecycleHooks(hooks);
  UndoSeams seams = g_seams;
  seams.find = &FindInDrawing;
  g_seams = seams;
}

}  // namespace qv::engine::undo

using namespace qv::engine;
using namespace qv::engine::undo;

MODLX_API DrawingRecord* MODLX_CALL UndoEngineNew(DrawingRecord* drawing) {
  if (drawing) {
    drawing->undo_ring = nullptr;
    drawing->undo_current = nullptr;
  }
  return drawing;
}

// Hidden graphics lose their undo references here but are not disposed, unlike in UndoEngineClear.
MODLX_API DrawingRecord* MODLX_CALL UndoEngineDispose(DrawingRecord* drawing) {
  if (!drawing) return drawing;
  while (UndoRecord* r = Oldest(drawing)) DropRecord(drawing, r, false);
  drawing->undo_current = nullptr;
  return drawing;
}

// Starts may nest. The outermost creates the record and returns its address as a number; inner
// ones return the depth, 2 or more, and share that record. The records after undo_current are
// discarded, since they no longer follow from the drawing's state once new changes are made.
MODLX_API intptr_t MODLX_CALL UndoEngineStartRecord(DrawingRecord* drawing, const char* prompt) {
  if (!drawing) return 0;
  if (drawing->undo_depth < 0) drawing->undo_depth = 0;
  if (++drawing->undo_depth > 1) return drawing->undo_depth;
  // The redo part goes.
  if (UndoRecord* current = Current(drawing)) {
    while (Newest(drawing) != current) DropRecord(drawing, Newest(drawing), true);
  } else {
    while (UndoRecord* r = Oldest(drawing)) DropRecord(drawing, r, true);
  }
  int32_t capacity = Capacity(drawing);
  // With a capacity of 3 and 3 records, 3 + 1 - 3 = 1 record goes to make room. As the capacity is
  // at least 1, the excess cannot be larger than the ring.
  for (int32_t excess = CountRecords(drawing) + 1 - capacity; excess > 0; --excess)
    DropRecord(drawing, Oldest(drawing), true);

  auto* r = static_cast<UndoRecord*>(MODLXNewEx(sizeof(UndoRecord)));
  if (!r) {
    --drawing->undo_depth;
    return 0;
  }
  // Neither first nor the last prompt byte is set in this function, so the record depends on
  // zero-filled memory from MODLXNewEx.
  if (prompt) std::strncpy(r->prompt, prompt, kPromptChars);
  if (UndoRecord* oldest = Oldest(drawing)) {
    UndoRecord* newest = oldest->prev;
    r->prev = newest;
    r->next = oldest;
    newest->next = r;
    oldest->prev = r;
  } else {
    r->next = r->prev = r;
    drawing->undo_ring = r;
  }
  drawing->undo_current = r;
  return reinterpret_cast<intptr_t>(r);
}

// Three nested starts followed by three ends return 2, 1 and 1; only the last end closes the
// record. A record without items is dropped, so that no undo step exists that would change
// nothing.
MODLX_API int32_t MODLX_CALL UndoEngineEndRecord(DrawingRecord* drawing) {
  if (!drawing) return 0;
  if (drawing->undo_depth > 0) --drawing->undo_depth;
  if (drawing->undo_depth != 0) return drawing->undo_depth;
  UndoRecord* newest = Newest(drawing);
  if (!newest) return 0;
  if (!newest->first) {
    DropRecord(drawing, newest, true);
  } else {
    RebindWrappers(newest);
  }
  return 1;
}

MODLX_API UndoItem* MODLX_CALL UndoEngineAddGraphic(DrawingRecord* drawing, GraphicRecord* graphic) {
  if (!graphic) return nullptr;
  UndoItem* item = AddItem(drawing, kItemGraphic, graphic);
  // Raised only once the item exists, so that each reference has an item whose removal lowers it
  // again.
  if (item) ++graphic->undo_refs;
  return item;
}

MODLX_API UndoItem* MODLX_CALL UndoEngineAddLink(DrawingRecord* drawing, int32_t state, int32_t subject_id,
                                                 int32_t associate_id) {
  if (!drawing || !Current(drawing) || drawing->undo_depth < 1) return nullptr;
  auto* change = static_cast<UndoLinkChange*>(MODLXNewEx(sizeof(UndoLinkChange)));
  if (!change) return nullptr;
  change->state = state;
  change->subject_id = subject_id;
  change->associate_id = associate_id;
  UndoItem* item = AddItem(drawing, kItemLink, change);
  // Until AddItem succeeds the change has no owner; afterwards DropRecord frees it with its item.
  if (!item) MODLXDisposeEx(change);
  return item;
}

MODLX_API int32_t MODLX_CALL UndoEngineDropLast(DrawingRecord* drawing) {
  // The record's changes are not reversed, only forgotten, and graphics it left hidden are
  // disposed unless another item holds them.
  if (drawing && Current(drawing)) DropRecord(drawing, Current(drawing), true);
  return 1;
}

MODLX_API int32_t MODLX_CALL UndoEngineUndo(DrawingRecord* drawing) {
  UndoRecord* r = drawing ? Current(drawing) : nullptr;
  if (!r) return 0;
  // With records A, B and C and C current, C is applied and B becomes current. After A it must be
  // null, because A's prev is C.
  drawing->undo_current = r == Oldest(drawing) ? nullptr : r->prev;
  Apply(drawing, r, true);
  return 1;
}

MODLX_API int32_t MODLX_CALL UndoEngineRedo(DrawingRecord* drawing) {
  if (!drawing || !Oldest(drawing)) return 0;
  UndoRecord* current = Current(drawing);
  if (current == Newest(drawing)) return 0;
  UndoRecord* r = current ? current->next : Oldest(drawing);
  drawing->undo_current = r;
  Apply(drawing, r, false);
  return 1;
}

MODLX_API int32_t MODLX_CALL UndoEngineUndoPrompt(DrawingRecord* drawing, char* buffer, int32_t size) {
  if (!drawing) return 0;
  return CopyPrompt(Current(drawing), buffer, size);
}

MODLX_API int32_t MODLX_CALL UndoEngineRedoPrompt(DrawingRecord* drawing, char* buffer, int32_t size) {
  if (!drawing) return 0;
  UndoRecord* current = Current(drawing);
  UndoRecord* r = nullptr;
  // Chooses the record just as UndoEngineRedo does, so the prompt matches what a redo would apply;
  // null gives an empty text.
  if (Oldest(drawing) && current != Newest(drawing)) r = current ? current->next : Oldest(drawing);
  return CopyPrompt(r, buffer, size);
}

MODLX_API int32_t MODLX_CALL UndoEngineClear(DrawingRecord* drawing) {
  if (!drawing) return 1;
  while (UndoRecord* r = Oldest(drawing)) DropRecord(drawing, r, true);
  drawing->undo_current = nullptr;
  return 1;
}

MODLX_API int32_t MODLX_CALL UndoEngineReselectUndo(intptr_t) { return 0; }

// Removes the items that point to the graphic or to anything below it in the tree, and returns how
// many. Their reference counts fall, but no graphic is disposed. Link changes stay, as they hold
// ids and not pointers.
MODLX_API int32_t MODLX_CALL UndoForgetGraphic(DrawingRecord* drawing, GraphicRecord* graphic) {
  if (!drawing || !graphic) return 0;
  auto below = [graphic](GraphicRecord* g) {
    for (; g; g = GraphicGetParent(g))
      if (g == graphic) return true;
    return false;
  };
  int32_t removed = 0;
  UndoRecord* r = Oldest(drawing);
  while (r) {
    // Read before the record can be dropped. The end test fetches undo_ring anew for each record,
    // because dropping the oldest one moves it.
    UndoRecord* next = r->next == Oldest(drawing) ? nullptr : r->next;
    UndoItem* item = r->first;
    int32_t n = 0;
    RingForEach(r->first, [&n](UndoItem*) { ++n; });
    // Runs by a count taken beforehand, since unlinking can move r->first or empty the ring, and
    // neither could then mark the end.
    for (int32_t i = 0; i < n; ++i) {
      UndoItem* following = item->next;
      if (item->type == kItemGraphic && below(GraphicOf(item))) {
        GraphicRecord* g = GraphicOf(item);
        if (g->undo_refs > 0) --g->undo_refs;
        if (item->next == item) {
          r->first = nullptr;
        } else {
          item->prev->next = item->next;
          item->next->prev = item->prev;
          if (r->first == item) r->first = item->next;
        }
        MODLXDisposeEx(item);
        ++removed;
      }
      item = following;
    }
    // A record left empty goes, unless it is still being filled.
    if (!r->first && !(drawing->undo_depth > 0 && r == Newest(drawing))) DropRecord(drawing, r, false);
    r = next;
  }
  return removed;
}

MODLX_API intptr_t MODLX_CALL DrawingGetUndoCurrent(const DrawingRecord* drawing) {
  return drawing ? reinterpret_cast<intptr_t>(drawing->undo_current) : 0;
}
