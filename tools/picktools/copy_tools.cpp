// The linear and array copy tools and the copy run they share with the
// other copy tools: the counts kept in the drawing's variables, the rubber
// line or rectangle from the Select tool's reference point, the typed
// offsets and counts, and the run that places the copies.
#include "copy_tools.h"

#include <cmath>
#include <limits>

#include "frame.h"
#include "modlx/host.h"
#include "select_tool.h"
#include "selection.h"
#include "utilities.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {

// The count, the walk of the run and the gathering of the array holder share this mask, so the
// number counted beforehand is the number of graphics the walk then meets.
constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
// The largest double, which the engine's length texts show as "Indeterminate".
constexpr double kIndeterminate = std::numeric_limits<double>::max();
// Up to this many copies in a run each is drawn as it is made.
constexpr int64_t kDrawEach = 256;

// A rubber graphic of `count` vertices at the point (always visible); null when it cannot be made.
GraphicRecord* NewRubber(int32_t count, double x, double y) {
  GraphicRecord* g = NewFeedbackGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return nullptr;
  // One vertex serves for every add and is disposed of on success and failure alike; the tools
  // later fetch the graphic's vertices by index and move those.
  VertexRecord* v = VertexNewEx(x, y, 0);
  bool ok = v != nullptr;
  for (int32_t i = 0; ok && i < count; ++i) ok = GraphicVertexAdd(g, v) != nullptr;
  VertexDispose(&v);
  // A half-filled graphic is given up as a whole, so a caller that gets one may index all the
  // vertices it asked for.
  if (!ok) GraphicDispose(&g);
  return g;
}

// A typed length that is one: finite and not "Indeterminate".
bool UsableLength(double v) { return std::isfinite(v) && std::fabs(v) < kIndeterminate; }

}  // namespace

// The cast gives null for a null dragger too, so a tool started over nothing is turned away by the
// same test as one started over another tool.
CSelectDragger* SelectToolOf(CDragger* previous) { return dynamic_cast<CSelectDragger*>(previous); }

GraphicRecord* NewFeedbackGraphic(int32_t kind) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, kind, nullptr, 0);
  if (g) prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_ALWAYS_VISIBLE);
  return g;
}

// The second draw takes the graphic away only if its vertices stand where they stood at the first,
// which is why callers erase before they move anything.
void XorDraw(GraphicRecord* graphic, Viewport* viewport) {
  if (graphic && viewport) GraphicDrawEx2(graphic, nullptr, viewport, 4, 1);
}

// A stored 0 counts as absent and a value above the cap is cut, so 40000 reads as 32699. Negative
// values pass through: -3 comes back as -3 and each caller deals with it.
int32_t ReadCopyCount(DrawingRecord* drawing, uint16_t id, int32_t fallback) {
  TableRecord* vars = drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
  int32_t value = 0;
  if (!vars || !TableGetIntVar(vars, id, &value) || value == 0) value = fallback;
  MODLXResult(1);
  return value > kMaxCopyCount ? kMaxCopyCount : value;
}

void WriteCopyCount(DrawingRecord* drawing, uint16_t id, int32_t value) {
  TableRecord* vars = drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
  // The value is stored as given; the cap is applied on reading. A null drawing leaves no table
  // and nothing is written.
  if (vars) TableSetIntVar(vars, id, value);
  MODLXResult(1);
}

// --- The copy run -------------------------------------------------------------------

namespace {

// Progress of a run: shown only when the run is projected beyond about two seconds.
class RunProgress {
 public:
  // Must be built just before the first copy, since the clock it starts is what the projection is
  // measured against. Without the string the text is empty, never uninitialised.
  RunProgress(DrawingRecord* drawing, int64_t total) : total_(total) {
    AppGetHostCallbacks(drawing ? DrawingGetApp(drawing) : nullptr, &callbacks_);
    if (!LoadStringLine(text_, 900, sizeof text_, 0)) text_[0] = 0;
    start_ = GetTickCount();
  }
  ~RunProgress() {
    // The end call is tied to the decision to show, so begin and end stay paired however the run
    // is left, by completion, failure or a stop.
    if (shown_ && callbacks_.progress_end) callbacks_.progress_end();
  }
  // After each copy; false when the host asked to stop.
  bool Step(int64_t made) {
    if (!measured_) {
      const uint32_t elapsed = GetTickCount() - start_;  // wraps with the clock
      // The tick count may not have moved after the first quick copies. Measuring is then put off
      // to the next copy, which also keeps the division below from dividing by zero.
      if (elapsed == 0) return true;
      measured_ = true;
      // A tenth of the total, at least 1 because it is a divisor below: 250 copies report every
      // 25, and 5 copies report each one.
      step_ = total_ / 10 > 1 ? total_ / 10 : 1;
      // The projection is made once. With 4 copies in 16 ms, a total of 1000 gives 250 > 125 and
      // progress is shown; a total of 400 gives 100 > 125, which fails, and the run stays without
      // progress to its end.
      if (made > 0 && total_ / made > 2000 / elapsed) {
        shown_ = true;
        if (callbacks_.progress_begin) callbacks_.progress_begin(Clamp(total_), text_);
      }
    }
    // The host is asked only at each tenth, so a stop takes effect there and not at once. When
    // progress is not shown or the host has no step callback, the run cannot be stopped.
    if (!shown_ || made % step_ != 0 || !callbacks_.progress_step) return true;
    return callbacks_.progress_step(Clamp(made), text_) != 0;
  }

 private:
  // Totals are kept in 64 bits because an array of 32699 by 32699 has 1,069,224,601 places, and
  // three selected graphics then pass the 32-bit range.
  static int32_t Clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }
  HostCallbacks callbacks_{};
  char text_[64];
  int64_t total_;
  int64_t step_ = 1;
  uint32_t start_ = 0;
  bool measured_ = false;
  bool shown_ = false;
};

}  // namespace

// The order matters: the old drawing gets its count before the new one's is read over it. Leaving
// a drawing with 5 for one that holds 8 stores 5 in the first and continues with 8. With no new
// drawing the count is only written back, and the next drawing is read afresh.
void SyncCopySets(DrawingRecord* before, DrawingRecord* drawing, int32_t* count, int32_t* loaded) {
  if (before && drawing != before) {
    WriteCopyCount(before, kVarCopySets, *count);
    *loaded = 0;
  }
  if (*loaded) {
    WriteCopyCount(drawing, kVarCopySets, *count);
  } else if (drawing) {
    *count = ReadCopyCount(drawing, kVarCopySets, 2);
    if (*count < 0) *count = 0;
    *loaded = 1;
  }
}

int32_t RunCopies(CDragger* tool, CSelectDragger* select, int64_t positions,
                  const std::function<void(int64_t k, double* dx, double* dy)>& offset, GraphicRecord* holder) {
  VertexRecord* by = VertexNewEx(0, 0, 0);
  if (!by) return 0xC000;
  // One vertex is reused for the offset of every place, so it is disposed of only after the run
  // has returned. Each matrix handed back belongs to the run.
  const int32_t r = RunCopiesAt(tool, select, positions, [&](int64_t k, const Matrix* pending) {
    double dx = 0, dy = 0;
    offset(k, &dx, &dy);
    VertexSet(by, dx, dy, 0);
    return MatrixOffsetEx(pending, by);
  }, holder);
  VertexDispose(&by);
  return r;
}

int32_t RunCopiesAt(CDragger* tool, CSelectDragger* select, int64_t positions, const PositionMatrix& position,
                    GraphicRecord* holder) {
  DrawingRecord* drawing = tool->GetTargetDrawing();
  Viewport* viewport = tool->GetViewport();
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  // Leaves before the undo record is started, so a tool without a root graphic or Select tool
  // records nothing.
  if (!root || !select) return 0x4000;
  // The Select tool's own feedback is off the screen while copies are drawn and is brought back by
  // ShowSelection at the end.
  select->erase();
  char title[64];
  ToolTitle(tool->tool_index(), title, sizeof title);
  UndoEngineStartRecord(drawing, title);
  bool failed = false;
  {
    // No path returns from inside this block. Failures set a flag and fall through, so the
    // progress, the cursor and the pending matrix are put back in every case.
    UndoRecordScope scope(drawing);
    Matrix* pending = select->PendingTransform();
    failed = pending == nullptr;
    // Counted before the first copy is appended, while the root holds only the originals.
    const int64_t selected = GraphicCount(root, 0, kNormalSelected);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    {
      // The total leaves out one place, since the first place of a row or grid normally lies on
      // the originals and is skipped: 4 places of 3 graphics give 9. A single place gives 0, for
      // which progress is never shown.
      RunProgress progress(drawing, positions > 0 ? (positions - 1) * selected : 0);
      GraphicRecord* source = holder ? holder : root;
      const int32_t mask = holder ? -1 : kNormalSelected;
      // The copies are never selected, so a walk ends after the counted sources
      // (instead of going on over every copy appended behind them).
      const int64_t sources = holder ? GraphicCount(holder, 0, -1) : selected;
      // A long run invalidates the view once instead of drawing copy by copy.
      const bool draw_each = positions <= 1 || (positions - 1) * sources <= kDrawEach;
      bool go = !failed;
      int64_t made = 0;
      // Two flags end the run differently: a stop by the host clears `go` and keeps the ordinary
      // answer, while `failed` leads to 0xC000. The copies already made stay in both cases.
      for (int64_t k = 0; go && !failed && k < positions; ++k) {
        Matrix* at = position(k, pending);
        if (!at) {
          failed = true;
          break;
        }
        uintptr_t it = 0;
        int64_t left = sources;
        // An identity matrix would put a copy exactly on its source, so such a place is passed
        // over. The count is lowered before GraphicNext is called, so the walk does not step on
        // into the appended copies.
        for (GraphicRecord* g = GraphicFirst(source, &it, 0, mask); g && left > 0 && go && !MatrixIsIdentity(at);
             g = --left > 0 ? GraphicNext(source, &it, 0, mask) : nullptr) {
          ++made;
          GraphicRecord* c = GraphicCopyEx(g, at, 0, 5);
          if (!c) {
            failed = true;
            break;
          }
          GraphicAdd(root, c);
          // A copy left selected would match the selection mask and become a source itself in a
          // later run.
          GraphicSetSelected(c, 0);
          if (viewport && draw_each) GraphicDrawEx2(c, nullptr, viewport, 1, 1);
          // A copy that the undo record did not take is removed from the root again, so the
          // drawing holds no copy that undo does not know of.
          if (!UndoEngineAddGraphic(drawing, c)) {
            GraphicDelete(root, c);
            GraphicDispose(&c);
            failed = true;
            break;
          }
          go = progress.Step(made);
        }
        // Reached after a failed copy as well, because the breaks above leave only the inner loop.
        MatrixDispose(&at);
      }
      // With 2 sources, 129 places make 256 copies, each drawn as it is made; 130 places make 258
      // and the window is invalidated once here.
      if (!draw_each && made > 0) {
        if (HWND window = viewport ? ViewportGetWindow(viewport) : nullptr) InvalidateRect(window, nullptr, TRUE);
      }
    }
    SetCursor(previous);
    MatrixDispose(&pending);
  }
  select->ShowSelection();
  return failed || MODLXResult(1) == 1 ? 0xC000 : 0x4000;
}

// --- What the tools share ----------------------------------------------------------

CCopyToolBase::~CCopyToolBase() {
  // Disposed of directly, because a virtual call from a destructor no longer reaches the derived
  // DropRubber.
  GraphicDispose(&rubber_);
  MODLXResult(1);
}

void COverSelectTool::paint() {
  CDragger::paint();
  draw();
}

int32_t CCopyToolBase::BeginReset(DrawingRecord* drawing, int32_t fields, DrawingRecord** before) {
  // Only a non-null drawing is refused, so a reset with null still goes through and lets the tool
  // leave its drawing.
  if (drawing && drawing_) return 0x4000;  // a finished copy tool does not start again
  for (int32_t i = 0; i < 2; ++i)
    if (!locked_[i]) offset_[i] = 0, changed_[i] = 1;
  for (int32_t i = 2; i < fields; ++i) changed_[i] = 1;
  for (int32_t i = 0; i < fields; ++i) self_updated_[i] = 0;
  select_tool_ = SelectToolOf(previous_);
  if (!select_tool_) return 0x4000;
  *before = drawing_;
  // The old drawing is noted before this call, so that the caller can compare it with the drawing
  // bound afterwards and save its counts there.
  const int32_t r = CDragger::reset(drawing);
  step_ = 7;
  return (r & 0xC000) ? r : -1;
}

bool CCopyToolBase::NewRubberAtReference(int32_t count) {
  // The virtual call also clears the derived class's pointers into the old rubber before a new one
  // is built.
  DropRubber();
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  if (ref) select_tool_->GetRefPoint(ref);
  reference_[0] = ref ? VertexGetX(ref) : 0, reference_[1] = ref ? VertexGetY(ref) : 0;
  VertexDispose(&ref);
  rubber_ = NewRubber(count, reference_[0], reference_[1]);
  return rubber_ != nullptr;
}

int32_t CCopyToolBase::EndReset(DrawingRecord* drawing) {
  PlaceRubber();
  if (!drawing) return MODLXResult(1) == 1 ? 0xC000 : 6;
  SetAuxiliaryPen(rubber_, drawing_);
  draw();
  return MODLXResult(1) == 1 ? 0xC000 : 4;
}

void CCopyToolBase::TypedOffset(int32_t index, const char* text) {
  const double v = TextToLength(text);
  if (!UsableLength(v) || DoubleVsDouble(&v, &offset_[index]) == 0) return;
  // Erasing is drawing again, so it has to happen while the rubber still stands at the old offset.
  // A value that compares equal returns earlier and causes no redraw.
  erase();
  offset_[index] = v;
  PlaceRubber();
  draw();
}

void CCopyToolBase::DropRubber() {
  GraphicDispose(&rubber_);
  MODLXResult(1);
}

int32_t CCopyToolBase::RunAt(VertexRecord* vertex) {
  if (!vertex) return 1;
  // The vertex passed in belongs to the rubber, which nextpoint moves and then disposes of; the
  // copy stays valid throughout.
  VertexRecord* at = VertexCopy(vertex, nullptr);
  if (!at) return 0xC000;
  const int32_t r = nextpoint(at, 0);
  VertexDispose(&at);
  return r;
}

// --- Linear and Linear Fit ------------------------------------------------------------

int32_t CLinearCopyDragger::reset(DrawingRecord* drawing) {
  DrawingRecord* before = nullptr;
  if (const int32_t r = BeginReset(drawing, 3, &before); r != -1) return r;
  SyncCopySets(before, drawing_, &count_, &count_loaded_);
  if (!NewRubberAtReference(2)) return 0xC000;
  // Both pointers lead into the rubber graphic, which owns the vertices, and are fetched anew for
  // each rubber.
  rubber_start_ = GraphicVertexAt(rubber_, 0);
  rubber_end_ = GraphicVertexAt(rubber_, 1);
  return EndReset(drawing);
}

void CLinearCopyDragger::DropRubber() {
  CCopyToolBase::DropRubber();
  rubber_start_ = rubber_end_ = nullptr;
}

void CLinearCopyDragger::PlaceRubber() {
  if (rubber_end_) VertexSet(rubber_end_, reference_[0] + offset_[0], reference_[1] + offset_[1], 0);
}

void CLinearCopyDragger::draw() {
  if (drawing_ && rubber_ && rubber_end_ && viewport_) GraphicDrawEx2(rubber_, nullptr, viewport_, 4, 1);
  MODLXResult(1);
}

int32_t CLinearCopyDragger::drag(VertexRecord* point, int32_t) {
  if (!point) return 1;
  int32_t result = 1;
  const double p[2] = {VertexGetX(point), VertexGetY(point)};
  erase();
  for (int32_t i = 0; i < 2; ++i) {
    if (locked_[i]) continue;
    // For Linear Fit the offset is the whole span, and a single place has none. A locked axis is
    // skipped above and keeps its value while the other follows the pointer.
    offset_[i] = fit_ && count_ <= 1 ? 0 : p[i] - reference_[i];
    changed_[i] = 1;
    result |= 4;
  }
  PlaceRubber();
  draw();
  return MODLXResult(1) == 1 ? 0xC000 : result;
}

int32_t CLinearCopyDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (point) drag(point, flags);
  // The drag has left the rubber drawn, so it is erased before it is dropped; afterwards there
  // would be nothing to draw it away with.
  erase();
  DropRubber();
  const int32_t n = count_;
  double step[2] = {offset_[0], offset_[1]};
  if (fit_) {
    // The span is shared among the gaps, not the places: 4 places over 30 give steps of 10 and
    // offsets 0, 10, 20 and 30. The test keeps a count of 1 from dividing by zero.
    for (double& s : step) s = n > 1 ? s / (n - 1) : 0;
  }
  return RunCopies(this, select_tool_, n, [&](int64_t k, double* dx, double* dy) {
    *dx = static_cast<double>(k) * step[0];
    *dy = static_cast<double>(k) * step[1];
  }, nullptr);
}

// The end lies at reference plus offset, so the drag in nextpoint works the same offset out again:
// reference 10 and offset 25 give 35, and 35 - 10 is 25.
int32_t CLinearCopyDragger::onenter() { return RunAt(rubber_end_); }

int32_t CLinearCopyDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index == 0 || index == 1) {
    TypedOffset(index, text);
  } else if (index == 2) {
    const int32_t v = TextToInt(text, 0);
    // A count outside 1 to 32699 is ignored and the old one stays.
    if (v > 0 && v <= kMaxCopyCount) count_ = v;
  } else {
    return 0;
  }
  return !fit_ && MODLXResult(1) == 1 ? 0xC000 : 0;
}

int32_t CLinearCopyDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0 || index == 1) {
    LengthToText(offset_[index], text);
    return predefined(index);
  }
  if (index == 2) {
    IntToText(count_, text);
    return 1009;
  }
  return 0;
}

int32_t CLinearCopyDragger::predefined(int32_t index) {
  switch (index) {
    case 0: return fit_ ? 1040 : 1023;
    case 1: return fit_ ? 1041 : 1024;
    case 2: return 1009;
    default: return 0;
  }
}

// --- Array and Array Fit --------------------------------------------------------------

int32_t CArrayCopyDragger::reset(DrawingRecord* drawing) {
  DrawingRecord* before = nullptr;
  if (const int32_t r = BeginReset(drawing, 4, &before); r != -1) return r;
  // The same exchange as in SyncCopySets, but both counts hang on one flag and so are loaded and
  // saved together.
  if (before && drawing_ != before) {
    WriteCopyCount(before, kVarCopyRows, rows_);
    WriteCopyCount(before, kVarCopyCols, columns_);
    counts_loaded_ = 0;
  }
  if (counts_loaded_) {
    WriteCopyCount(drawing_, kVarCopyRows, rows_);
    WriteCopyCount(drawing_, kVarCopyCols, columns_);
  } else if (drawing_) {
    rows_ = ReadCopyCount(drawing_, kVarCopyRows, 1);
    columns_ = ReadCopyCount(drawing_, kVarCopyCols, 1);
    counts_loaded_ = 1;
  }
  if (!NewRubberAtReference(5)) return 0xC000;
  GraphicSetClosed(rubber_, 1);
  // Corner 0 stays at the reference point, 1 lies along x, 2 opposite and 3 along y. The fifth
  // vertex is not moved and ends the outline where it began.
  for (int32_t i = 0; i < 4; ++i) corners_[i] = GraphicVertexAt(rubber_, i);
  return EndReset(drawing);
}

void CArrayCopyDragger::DropRubber() {
  CCopyToolBase::DropRubber();
  for (VertexRecord*& c : corners_) c = nullptr;
}

void CArrayCopyDragger::PlaceRubber() {
  if (!corners_[3]) return;
  const double x = reference_[0] + offset_[0], y = reference_[1] + offset_[1];
  // From reference (0, 0) an offset of (30, 20) gives the corners (30, 0), (30, 20) and (0, 20).
  VertexSet(corners_[1], x, reference_[1], 0);
  VertexSet(corners_[2], x, y, 0);
  VertexSet(corners_[3], reference_[0], y, 0);
}

void CArrayCopyDragger::draw() {
  if (drawing_ && rubber_ && corners_[1] && viewport_) GraphicDrawEx2(rubber_, nullptr, viewport_, 4, 1);
  MODLXResult(1);
}

int32_t CArrayCopyDragger::drag(VertexRecord* point, int32_t) {
  if (!point || !corners_[3]) return 1;
  int32_t result = 1;
  double p[2] = {VertexGetX(point), VertexGetY(point)};
  if (!fit_) {
    erase();
    for (int32_t i = 0; i < 2; ++i) {
      if (locked_[i]) continue;
      offset_[i] = p[i] - reference_[i];
      changed_[i] = 1;
      result |= 4;
    }
    PlaceRubber();
    draw();
  } else {
    // Columns come first here to match x and y, although the edit fields list rows first.
    const int32_t counts[2] = {columns_, rows_};
    for (int32_t i = 0; i < 2; ++i) {
      if (locked_[i]) {
        p[i] = reference_[i] + offset_[i];
        continue;
      }
      // With a single column or row there is no span to divide, so the offset stays as it was
      // while the rectangle still follows the pointer.
      if (counts[i] > 1) offset_[i] = p[i] - reference_[i];
      changed_[i] = 1;
      result |= 4;
    }
    const double cx = VertexGetX(corners_[1]), cy = VertexGetY(corners_[3]);
    if (DoubleVsDouble(&p[0], &cx) != 0 || DoubleVsDouble(&p[1], &cy) != 0) {
      erase();
      // The corners are set from the point and not through PlaceRubber, since on an axis with a
      // single column or row the offset and the rectangle may differ.
      VertexSet(corners_[1], p[0], VertexGetY(corners_[1]), 0);
      VertexSet(corners_[2], p[0], p[1], 0);
      VertexSet(corners_[3], VertexGetX(corners_[3]), p[1], 0);
      draw();
    }
  }
  return MODLXResult(1) == 1 ? 0xC000 : result;
}

int32_t CArrayCopyDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (point) drag(point, flags);
  erase();
  DropRubber();
  double spacing[2] = {offset_[0], offset_[1]};
  // Negative counts read from the drawing become 0. The run then has no places, so the division by
  // `columns` in the offsets is never reached with 0.
  const int64_t columns = columns_ > 0 ? columns_ : 0, rows = rows_ > 0 ? rows_ : 0;
  GraphicRecord* holder = nullptr;
  if (fit_) {
    spacing[0] = columns > 1 ? spacing[0] / static_cast<double>(columns - 1) : 0;
    spacing[1] = rows > 1 ? spacing[1] / static_cast<double>(rows - 1) : 0;
    // The selection copied once, unchanged: every position copies these.
    holder = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
    if (!holder || !root) {
      GraphicDispose(&holder);
      return 0xC000;
    }
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, kNormalSelected); g; g = GraphicNext(root, &it, 0, kNormalSelected)) {
      GraphicRecord* c = GraphicCopyEx(g, nullptr, 0, 5);
      if (!c) {
        GraphicDispose(&holder);
        // The undo record is started only inside the run, so giving up here leaves the drawing and
        // its undo untouched.
        MODLXResult(1);
        return 0xC000;
      }
      GraphicAdd(holder, c);
    }
  }
  // Places run along each row in turn: with 3 columns, place 4 is column 1 of row 1, one spacing
  // in x and one in y. The holder must live until the run returns.
  const int32_t r = RunCopies(this, select_tool_, rows * columns, [&](int64_t k, double* dx, double* dy) {
    *dx = static_cast<double>(k % columns) * spacing[0];
    *dy = static_cast<double>(k / columns) * spacing[1];
  }, holder);
  GraphicDispose(&holder);
  MODLXResult(1);
  return r;
}

int32_t CArrayCopyDragger::onenter() { return RunAt(corners_[2]); }

int32_t CArrayCopyDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index == 0 || index == 1) {
    TypedOffset(index, text);
  } else if (index == 2 || index == 3) {
    const int32_t v = TextToInt(text, 0);
    if (v > 0 && v <= kMaxCopyCount) (index == 2 ? rows_ : columns_) = v;
  } else {
    return 0;
  }
  return MODLXResult(1) == 1 ? 0xC000 : 0;
}

int32_t CArrayCopyDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0 || index == 1) LengthToText(offset_[index], text);
  else if (index == 2) IntToText(rows_, text);
  else if (index == 3) IntToText(columns_, text);
  return predefined(index);
}

int32_t CArrayCopyDragger::predefined(int32_t index) {
  switch (index) {
    case 0: return fit_ ? 1042 : 1023;
    case 1: return fit_ ? 1043 : 1024;
    case 2: return 1010;
    case 3: return 1011;
    default: return 0;
  }
}

}  // namespace qv::tools
