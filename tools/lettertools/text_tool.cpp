// The "Text" tool: insertion point, typing, the caret, height and angle
// drags, the alignment dialog, the default text height and the finish.
#include "text_tool.h"

#include <cmath>
#include <cstring>

#include "frame.h"
#include "utilities.h"
#include "gdi/icon.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/win.h"

namespace qv::tools {

namespace {

// Runs text placement as steps kept in step_: in 0 the text follows the pointer, a point leads to
// 3 for typing, and the local menu leads to 1 or 2, where dragging sets height or angle until
// Confirm or cancel returns to 3. Position, height, angle, justification and the typed buffer live
// in the tool, and Relayout copies them into temp_, the graphic on screen. The band and the caret
// are taken away by drawing them again, so a change runs in the order erase, change, Relayout,
// draw. Finish commits the graphic and calls reset, which goes back to step 0.
const TreeDescriptor kTextTree{"Text Properties", GRAPHIC_KIND_TEXT};
constexpr uint32_t kNotifyModeChanged = 9;
constexpr int32_t kDialogAlignment = 2000;
constexpr int32_t kFirstAlignButton = 1000;
// Lies above the low 16 bits, so it can be combined with a menu string id without changing it: 101
// becomes 0x30065.
constexpr int32_t kItemDisabledFlags = 3 << 16;
// Answers of the tool.
constexpr int32_t kTyped = 5;
constexpr int32_t kDragged = 68;
constexpr int32_t kDialogDone = 64;
constexpr int32_t kInserted = 0x1051;
constexpr int32_t kConfirmedByPoint = 81;
constexpr int32_t kConfirmedByEnter = 80;
constexpr int32_t kResetAdded = 0x54;

bool IsEqual(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }

// The finite test is needed besides the comparison, because NaN and positive infinity are not
// below the minimum and would otherwise reach the layout.
double Floor(double h) { return h < kMinTextHeight || !std::isfinite(h) ? kMinTextHeight : h; }

TableRecord* Variables(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
}

// Checks the position's button and clears the other eight.
void CheckOnly(HWND dialog, int32_t index) {
  for (int32_t i = 0; i < 9; ++i) CheckDlgButton(dialog, kFirstAlignButton + i, i == index ? BST_CHECKED : BST_UNCHECKED);
}

// Positions travel in and out as 1 to 9, which leaves 0 free for cancel, close or OK with no
// button checked. A justification that is none of the nine codes arrives as 10, fails the range
// test and leaves the buttons as they are.
INT_PTR AlignmentProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      for (int32_t i = 0; i < 9; ++i) {
        HWND button = GetDlgItem(dialog, kFirstAlignButton + i);
        if (HBITMAP picture = LoadBitmap(ModuleInstance(), MAKEINTRESOURCE(46 + i % 4)))
          SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
      }
      const int32_t index = static_cast<int32_t>(lparam) - 1;
      if (index >= 0 && index < 9) CheckOnly(dialog, index);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) >= kFirstAlignButton && LOWORD(wparam) < kFirstAlignButton + 9) {
        CheckOnly(dialog, LOWORD(wparam) - kFirstAlignButton);
        return TRUE;
      }
      if (LOWORD(wparam) == IDOK) {
        int32_t chosen = 0;
        for (int32_t i = 0; i < 9; ++i)
          if (IsDlgButtonChecked(dialog, kFirstAlignButton + i) == BST_CHECKED) chosen = i + 1;
        EndDialog(dialog, chosen);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

// The answer 9 means no match. The menu turns it into its general entry and the dialog then
// preselects nothing, so callers must test for it before indexing the code table.
int32_t JustifyIndex(int32_t code) {
  for (int32_t i = 0; i < 9; ++i)
    if (kJustifyCodes[i] == code) return i;
  return 9;
}

CTextPlacementDragger::CTextPlacementDragger() {
  kind_ = GRAPHIC_KIND_TEXT;
  create_temp_ = 1;
  text_regen_ = static_cast<uint16_t>(RegenMethodFromName(AppGetCurrentApp(), "QVW40TEXT"));
  regen_id_ = text_regen_;
  MODLXResult(1);
  capture_ = new TextCaretCapture{};
}

CTextPlacementDragger::~CTextPlacementDragger() {
  // Comes first because stopping the timer may still draw the caret away, and that reads the
  // capture disposed further down.
  StopTimer();
  if (band_) GraphicDispose(&band_);
  if (origin_) VertexDispose(&origin_);
  if (capture_) {
    if (capture_->top) VertexDispose(&capture_->top);
    if (capture_->bottom) VertexDispose(&capture_->bottom);
    delete capture_;
  }
  MODLXDisposeEx(saved_text_);
}

const TreeDescriptor* CTextPlacementDragger::GetDefaultTreeDescriptor() { return &kTextTree; }

// ---- the text graphic -------------------------------------------------------

int16_t CTextPlacementDragger::ReadJustify() {
  int32_t v = 0;
  TableRecord* vars = Variables(drawing_);
  // A missing drawing, a missing table and a failed read all end as 0.
  if (!vars || !TableGetIntVarEx(vars, "$EXTERNALJUSTIFY", &v)) v = 0;
  MODLXResult(1);
  // Kept as stored: a value that is none of the nine codes shows "Align ...".
  return static_cast<int16_t>(v);
}

// Written to the drawing, not just kept here, because CreateTempGraphic reads the variable again
// for the next text.
void CTextPlacementDragger::StoreJustify(int16_t code) {
  if (TableRecord* vars = Variables(drawing_)) TableSetIntVarEx(vars, "$EXTERNALJUSTIFY", code);
  MODLXResult(1);
}

// The one place that brings temp_ in line with the tool's values. It does not draw, so callers
// erase before changing a value and draw afterwards. False means there is no graphic, no vertex
// could be made or the engine ran out of memory.
bool CTextPlacementDragger::Relayout() {
  if (!temp_) return false;
  VertexRecord* at = VertexNewEx(at_[0], at_[1], 0);
  if (!at) return false;
  const double h = Floor(height_);
  GraphicSetTextHeight(temp_, h);
  // The height passed here is that of the whole block, while the graphic's own text height is per
  // line: height 2 with 3 lines passes 6.
  TextSetVWHAEx(temp_, at, 0, h * lines_, angle_, buffer_.text(), justify_);
  VertexDispose(&at);
  TextUpdate(temp_);
  GraphicSetDirty(temp_, 1);
  return !EngineOutOfMemory();
}

int32_t CTextPlacementDragger::CreateTempGraphic() {
  justify_ = ReadJustify();
  temp_ = PrepareToolGraphic(temp_, drawing_, GRAPHIC_KIND_TEXT, text_regen_);
  if (!temp_) return 0;
  // A locked height just gets the minimum applied before the layout. An unlocked one is read back
  // from the graphic after it, so height_ agrees with what the graphic holds.
  if (locked_[0]) height_ = Floor(height_);
  if (!Relayout()) return 0;
  if (!locked_[0]) height_ = Floor(GraphicGetTextHeight(temp_));
  if (drawing_) GraphicSetMatrix(temp_, WorkPlaneGetMatrix(drawing_));
  return 1;
}

void CTextPlacementDragger::SetHeight(double height) {
  height_ = Floor(height);
  Relayout();
}

// ---- steps and the mode-change notice --------------------------------------

void CTextPlacementDragger::SetStep(int32_t step) {
  // Compared before the assignment, so setting the current step again sends no notice. The notice
  // is posted, not sent, and so does not interrupt the step change in progress.
  const bool changed = step != step_;
  step_ = step;
  if (changed && main_frame_) PostMessage(main_frame_, kMsgToolNotify, kNotifyModeChanged, 0);
}

int32_t CTextPlacementDragger::reset(DrawingRecord* drawing) {
  // Kept because step_ is zeroed below, while the notice at the end depends on the step the tool
  // was in at entry.
  const int32_t was = step_;
  // reset and Finish call each other. Raising finishing_ here makes Finish return before its own
  // reset, and a reset that comes from Finish skips this block, so the cycle ends after one round.
  if (!finishing_ && was != 0 && temp_) {
    finishing_ = true;
    Finish();
    finishing_ = false;
  }
  HideCaret();
  StopTimer();
  if (band_) GraphicDispose(&band_);
  buffer_.Clear();
  lines_ = 1, chars_ = 0;
  caret_shown_ = false;
  const int32_t r = CGraphicDragger::reset(drawing);
  step_ = 0;
  if (was != 0 && main_frame_) PostMessage(main_frame_, kMsgToolNotify, kNotifyModeChanged, 0);
  if (r & (kStatusNotReady | kStatusFailed)) return r;
  return r + kResetAdded;
}

// Starts an empty one-line text and, unless the height is locked, takes the height from the
// drawing's defaults.
int32_t CTextPlacementDragger::IsReady() {
  buffer_.Clear();
  lines_ = 1, chars_ = 0;
  caret_shown_ = false;
  if (!locked_[0]) {
    // Without a defaults graphic the tool keeps its height.
    if (GraphicRecord* defaults = drawing_ ? DrawingGetDefaults(drawing_) : nullptr)
      height_ = Floor(GraphicGetTextHeight(defaults));
    MODLXResult(1);
  }
  return 1;
}

// ---- points and drags -------------------------------------------------------

void CTextPlacementDragger::MakeBand() {
  if (band_) GraphicDispose(&band_);
  band_ = GraphicNewEx(AppGetCurrentApp(), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!band_) return;
  GraphicAttach(band_, drawing_);
  VertexRecord* v = VertexNewEx(at_[0], at_[1], 0);
  // Five vertices close a four-sided outline, the last one returning to the first. They all start
  // on the insertion point, and DrawBand moves them before each draw.
  for (int32_t i = 0; v && i < 5; ++i) GraphicVertexAdd(band_, v);
  VertexDispose(&v);
}

int32_t CTextPlacementDragger::InsertionPoint(VertexRecord* point) {
  if (default_pending_) UpdateDefaultHeight(true);
  drag(point, 0);
  // Set again after drag, because drag returns early without storing the position while no text
  // graphic exists yet.
  at_[0] = VertexGetX(point), at_[1] = VertexGetY(point);
  last_point_[0] = at_[0], last_point_[1] = at_[1];
  MakeBand();
  if (!temp_ && !CreateTempGraphic()) return kStatusFailed;
  if (!Relayout()) return kStatusFailed;
  // Must come before Redraw, which shows the caret in step 3 alone.
  SetStep(3);
  if (Redraw() == kStatusFailed) return kStatusFailed;
  if (!StartTimer()) return kStatusFailed;
  return EngineOutOfMemory() || !band_ ? kStatusFailed : kInserted;
}

int32_t CTextPlacementDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  if (step_ == 0) return InsertionPoint(point);
  if (step_ == 1 || step_ == 2) return Confirm(point, kConfirmedByPoint);
  // While typing, a click ends the text. Its position is not used as the next insertion point.
  return Finish();
}

int32_t CTextPlacementDragger::drag(VertexRecord* point, int32_t) {
  if (!point) return kDragged;
  const double x = VertexGetX(point), y = VertexGetY(point);
  SaveLastMousePos(point);
  if (step_ == 0) {
    if (!temp_) return kDragged;
    at_[0] = x, at_[1] = y;
    return Relayout() ? kDragged : kStatusFailed;
  }
  const double dx = x - at_[0], dy = y - at_[1];
  if (step_ == 1 && !locked_[0]) {
    // The height is the pointer's distance from the line through the insertion point at the text's
    // angle, shared among the lines. At angle 0, with the pointer 6 above and 3 lines, it is 2.
    // The absolute value lets the drag go to either side, and Floor covers a pointer on the line
    // itself.
    const double h = Floor(std::fabs(std::cos(angle_) * dy - std::sin(angle_) * dx) / lines_);
    if (!IsEqual(h, height_)) {
      erase();
      SetHeight(h);
      // From here on a change of the drawing's style no longer replaces the height; onMODLXchange
      // tests this mark.
      height_by_user_ = true;
      changed_[0] = 1;
      PostFieldsChanged();
      draw();
    }
  } else if (step_ == 2 && !locked_[1]) {
    double a = 0;
    if (dx != 0 || dy != 0) {
      // Text with format bit 4 set takes the opposite direction: a pointer at dx -1, dy 1 gives
      // -45 degrees instead of 135. With the pointer exactly on the insertion point there is no
      // direction, and the angle stays at its starting 0.
      const bool reversed = temp_ && (GraphicGetTextFormat(temp_) & 4);
      a = reversed ? std::atan2(-dy, -dx) : std::atan2(dy, dx);
    }
    if (!IsEqual(a, angle_)) {
      erase();
      angle_ = a;
      if (temp_) TextSetA(temp_, a);
      Relayout();
      changed_[1] = 1;
      PostFieldsChanged();
      draw();
    }
  }
  return EngineOutOfMemory() ? kStatusFailed : kDragged;
}

// Gives an origin during the height and angle drags and null otherwise. The vertex is made once,
// moved on later calls and disposed by the destructor, so the caller merely borrows it.
VertexRecord* CTextPlacementDragger::getORTHOOrigin() {
  if (step_ != 1 && step_ != 2) return nullptr;
  if (!origin_) origin_ = VertexNewEx(at_[0], at_[1], 0);
  else VertexSet(origin_, at_[0], at_[1], 0);
  return origin_;
}

// Ends a height or angle drag and goes back to typing. A null point, as Enter passes, keeps the
// value last dragged, while a given point is run through drag once more first.
int32_t CTextPlacementDragger::Confirm(VertexRecord* point, int32_t answer) {
  if (point) drag(point, 0);
  HideCaret();
  // Has to happen while step_ is still 1 or 2: DrawBand picks its shape by step, and after
  // SetStep(3) it would draw the small marker instead of taking the frame away.
  erase();
  if (!StartTimer()) return kStatusFailed;
  Relayout();
  if (default_pending_) UpdateDefaultHeight(true);
  SetStep(3);
  const int32_t r = Redraw();
  return r == kStatusFailed ? r : answer;
}

// Within a drag this goes back to the height, angle, justification and text that
// OnLocalMenuCommand saved when the drag began, and typing continues. In the other steps it is a
// plain reset.
int32_t CTextPlacementDragger::cancel() {
  if (step_ != 1 && step_ != 2) return reset(drawing_);
  erase();
  height_ = saved_height_, angle_ = saved_angle_, justify_ = saved_justify_;
  buffer_.Assign(saved_text_ ? saved_text_ : "");
  if (temp_) TextExternalJustify(temp_, justify_);
  Relayout();
  // Both fields are marked, whichever was dragged, since both values have just been put back.
  changed_[0] = changed_[1] = 1;
  PostFieldsChanged();
  if (!StartTimer()) return kStatusFailed;
  SetStep(3);
  return Redraw() == kStatusFailed ? kStatusFailed : kConfirmedByEnter;
}

// ---- finishing --------------------------------------------------------------

int32_t CTextPlacementDragger::Finish() {
  HideCaret();
  StopTimer();
  int32_t r = kStatusCommitted;
  // Without typed characters there is nothing to commit, so the graphic is dropped and the answer
  // still counts as committed.
  if (buffer_.length() == 0 || !temp_) {
    if (temp_) {
      erase();
      GraphicDispose(&temp_);
    }
  } else {
    erase();
    DrawBand();  // the band drawn again: taken away
    Relayout();
    if (!CommitGraphic(0)) r = kStatusFailed;
  }
  if (band_) GraphicDispose(&band_);
  buffer_.Clear();
  lines_ = 1, chars_ = 0;
  // Set when reset or byebye called this; they do the rest themselves and need just the outcome of
  // the commit.
  if (finishing_) return r;
  finishing_ = true;
  const int32_t after = reset(nullptr);
  finishing_ = false;
  return r == kStatusFailed ? r : (after | r);
}

int32_t CTextPlacementDragger::onenter() {
  // The order of these tests matters. A running drag is confirmed first, then a waiting default
  // height is written, then the angle mark is cleared, and each of these uses up the call. Finish
  // is reached when none of them applies and an insertion point exists.
  if (step_ == 1 || step_ == 2) return Confirm(nullptr, kConfirmedByEnter);
  if (default_pending_) {
    UpdateDefaultHeight(true);
    return kStatusNothingDone;
  }
  if (angle_pending_) {
    angle_pending_ = false;
    return kStatusNothingDone;
  }
  if (step_ == 0) return kStatusNothingDone;
  return Finish();
}

// Text already typed is committed when the tool is left. finishing_ is raised around Finish so
// that it does not reset the tool in between.
CDragger* CTextPlacementDragger::byebye() {
  if (buffer_.length() && step_ != 0) {
    finishing_ = true;
    Finish();
    finishing_ = false;
  }
  StopTimer();
  return CGraphicDragger::byebye();
}

int32_t CTextPlacementDragger::CanFinishOnEnter() { return step_ != 0; }

// ---- typing ---------------------------------------------------------------

void* CTextPlacementDragger::TakeThisChar(void* a, void*, void*) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(Character(static_cast<int32_t>(reinterpret_cast<intptr_t>(a)))));
}

int32_t CTextPlacementDragger::Character(int32_t code) {
  // Keeps the low byte, so a character that arrives sign-extended is taken as positive: -28
  // becomes 228 and passes the control code test below.
  code &= 0xFF;
  if (step_ == 0) {
    MessageBeep(0);
    return kStatusNothingDone;
  }
  // After the confirmation the tool is in step 3, and the same key goes on to be handled as
  // typing.
  if (step_ == 1 || step_ == 2) {
    // Confirms the value last dragged, as a click would.
    if (Confirm(nullptr, kConfirmedByPoint) == kStatusFailed) return kStatusFailed;
    MessageBeep(0);
  }
  int32_t result = kTyped;
  if (code == 8) {
    erase();
    if (buffer_.length() == 0) {
      MessageBeep(0);
      draw();
      return kStatusNothingDone;
    }
    // A line break is stored as two characters and removed as one. From "a", CR, LF the LF goes
    // here, the CR lowers the line count, and the common removal below takes the CR, leaving "a".
    if (buffer_.Last() == '\n') buffer_.RemoveLast();
    if (buffer_.Last() == '\r') {
      if (!locked_[0]) height_by_user_ = true;
      --lines_;
    }
    buffer_.RemoveLast();
    if (chars_ > 0) --chars_;
  } else if (code == 13) {
    // GetKeyState is negative while the key is down, so Enter alone runs the menu's finish command
    // and Shift with Enter breaks the line.
    if (GetKeyState(VK_SHIFT) >= 0) {
      VertexRecord* origin = VertexNewEx(0, 0, 0);
      const int32_t r = OnLocalMenuCommand(1, origin);
      VertexDispose(&origin);
      return r;
    }
    // Erased before the text grows: a lower justification or a frame moves
    // what is drawn, and the marker and caret are drawn again after it.
    erase();
    if (!buffer_.Append('\r')) {
      MessageBeep(0);
      draw();
      return kStatusNothingDone;
    }
    if (!buffer_.Append('\n')) {
      // Takes the CR out again, so the buffer does not hold half a break and lines_ still matches
      // it.
      buffer_.RemoveLast();
      MessageBeep(0);
      draw();
      return kStatusNothingDone;
    }
    ++lines_;
    if (!locked_[0]) height_by_user_ = true;
  } else {
    // Other control codes and DEL leave before the erase, so the display needs no repair.
    if (code < 32 || code == 127) return 0;
    erase();
    if (!buffer_.Append(static_cast<char>(code))) {
      MODLXResult(1);
      MessageBeep(0);
      draw();
      return kStatusNothingDone;
    }
    ++chars_;
  }
  // A burst of keys: only the last one lays out and draws.
  MSG waiting{};
  // Skipping is possible because the character is already in the buffer and Relayout hands over
  // the whole text, not the last change. PM_NOREMOVE leaves the waiting key in the queue.
  if (HWND active = GetActiveWindow(); active && PeekMessage(&waiting, active, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
    return result;
  if (!Relayout()) return kStatusFailed;
  const int32_t r = Redraw();
  return r == kStatusFailed ? r : result;
}

int32_t CTextPlacementDragger::OnDrawingChar() { return 1; }

int32_t CTextPlacementDragger::GetAccTableLength() {
  // The accelerators belong to typing; in other steps the table id is cleared as well as the
  // length.
  if (step_ != 3) {
    acc_table_id_ = 0;
    return 0;
  }
  return LoadToolAccelerators(50, 1);
}

// ---- drawing ----------------------------------------------------------------

void CTextPlacementDragger::DrawBand() {
  if (!band_ || !viewport_ || !temp_) return;
  // During a drag the band is the text's frame, copied afresh from vertices 1 to 5 of the text
  // graphic and taken from the work plane to world coordinates if there is a plane.
  if (step_ == 1 || step_ == 2) {
    const Matrix* plane = drawing_ ? WorkPlaneGetMatrix(drawing_) : nullptr;
    for (int32_t i = 0; i < 5; ++i) {
      VertexRecord* frame = GraphicVertexAt(temp_, i + 1);
      VertexRecord* mine = GraphicVertexAt(band_, i);
      if (!frame || !mine) continue;
      VertexRecord* out = VertexNewEx(0, 0, 0);
      if (out && plane) WorkPlaneToWorld(drawing_, frame, out, plane);
      else if (out) VertexSet(out, VertexGetX(frame), VertexGetY(frame), VertexGetZ(frame));
      if (out) VertexSet(mine, VertexGetX(out), VertexGetY(out), VertexGetZ(out));
      VertexDispose(&out);
    }
    VertexRecord* v1 = GraphicVertexAt(band_, 0);
    VertexRecord* v4 = GraphicVertexAt(band_, 3);
    // Corners 1 and 4 fall together when the frame has collapsed. The pen is then lifted at the
    // three vertices in between for this one draw and put down again afterwards, so the band can
    // serve for the next frame.
    const bool flat = v1 && v4 && std::hypot(VertexGetX(v1) - VertexGetX(v4), VertexGetY(v1) - VertexGetY(v4)) < 1e-7;
    if (flat)
      for (int32_t i = 1; i < 4; ++i)
        if (VertexRecord* v = GraphicVertexAt(band_, i)) prVertexSetFlags(v, VertexGetFlags(v) & ~VERTEX_PEN_DOWN);
    GraphicDrawEx2(band_, nullptr, viewport_, 4, -1);
    if (flat)
      for (int32_t i = 1; i < 4; ++i)
        if (VertexRecord* v = GraphicVertexAt(band_, i)) prVertexSetFlags(v, VertexGetFlags(v) | VERTEX_PEN_DOWN);
    return;
  }
  // In the typing step the band is a small diamond around the insertion point, reaching 1% of the
  // text height to each side: 0.02 for a height of 2.
  const double r = 0.01 * Floor(height_);
  const double corners[5][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}, {r, 0}};
  for (int32_t i = 0; i < 5; ++i)
    if (VertexRecord* v = GraphicVertexAt(band_, i)) VertexSet(v, at_[0] + corners[i][0], at_[1] + corners[i][1], 0);
  GraphicDrawEx2(band_, nullptr, viewport_, 4, -1);
}

void CTextPlacementDragger::draw() {
  if (!drawing_ || !viewport_ || !temp_) return;
  if (step_ == 0) {
    GraphicDrawEx2(temp_, nullptr, viewport_, 4, -1);
    return;
  }
  DrawBand();
  if (step_ == 3) {
    // While the count is above zero ShowCaret and HideCaret draw nothing, so a call made during
    // the engine's drawing cannot disturb the caret's state.
    ++suppress_;
    GraphicDrawEx2(temp_, nullptr, viewport_, 1, -1);
    --suppress_;
  } else {
    GraphicDrawEx2(temp_, nullptr, viewport_, 4, -1);
  }
}

// Mirrors draw and therefore needs the step, position and height that draw last used. Change them
// after this call, not before, or the old picture stays behind.
void CTextPlacementDragger::erase() {
  if (!drawing_ || !viewport_ || !temp_) return;
  HideCaret();
  if (step_ == 0) {
    GraphicDrawEx2(temp_, nullptr, viewport_, 4, -1);
    return;
  }
  DrawBand();
  if (step_ == 3) {
    GraphicDrawEx2(temp_, nullptr, viewport_, 3, -1);
    // Covers the case where HideCaret declined, for example with the focus elsewhere: the flag
    // must not outlive the erased text.
    caret_shown_ = false;
  } else {
    GraphicDrawEx2(temp_, nullptr, viewport_, 4, -1);
  }
}

void CTextPlacementDragger::paint() {
  const bool shown = caret_shown_;
  CGraphicDragger::paint();  // the interrupted tool's painting, then draw()
  if (shown) {
    // The flag is cleared first because ShowCaret does nothing while the caret counts as shown.
    caret_shown_ = false;
    ShowCaret();
  }
}

// Draws the text and gathers the caret's ends anew. Having no graphic or viewport is no failure in
// itself; the engine running out of memory is.
int32_t CTextPlacementDragger::Redraw() {
  if (!temp_ || !viewport_) return EngineOutOfMemory() ? kStatusFailed : 0;
  // The old caret must go before the capture is armed again, since removing it needs the ends it
  // was drawn with.
  HideCaret();
  // The engine's text drawing fills the caret's ends: armed, the text drawn,
  // then collected; a second pass when the draw did not compute them.
  const Matrix* plane = drawing_ ? WorkPlaneGetMatrix(drawing_) : nullptr;
  ViewportAttachDC(viewport_);
  capture_->state = 1;
  TextDraw(temp_, plane, viewport_, capture_);
  draw();
  TextDraw(temp_, plane, viewport_, capture_);
  // State 3 means that the ends were collected. The extra pass arms the capture again and draws
  // the text directly, with the caret held back.
  if (capture_->state != 3 && step_ == 3) {
    capture_->state = 1;
    TextDraw(temp_, plane, viewport_, capture_);
    ++suppress_;
    TextDraw(temp_, plane, viewport_, nullptr);
    --suppress_;
    TextDraw(temp_, plane, viewport_, capture_);
  }
  ViewportDetachDC(viewport_);
  if (step_ == 3) ShowCaret();
  return EngineOutOfMemory() ? kStatusFailed : 0;
}

// ---- the caret ----------------------------------------------------------------

bool CTextPlacementDragger::ViewFocused() const { return view_window_ && GetFocus() == view_window_; }

// Draws in XOR mode, so a second call with the same ends removes the line. Both showing and hiding
// the caret come down to this.
void CTextPlacementDragger::DrawCaretLine() {
  if (!capture_ || capture_->state != 3 || !capture_->top || !capture_->bottom || !viewport_) return;
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  if (a && b) {
    // The caret's ends are in the view's coordinates: to the window's, the
    // work plane applied.
    ViewportEVtoWV(viewport_, capture_->top, a, 1);
    ViewportEVtoWV(viewport_, capture_->bottom, b, 1);
    const double c[4] = {VertexGetX(a), VertexGetY(a), VertexGetX(b), VertexGetY(b)};
    bool inside = true;
    // Keeps the coordinates within 16 bits and rejects NaN and infinity, for which lround has no
    // defined result. A caret outside that range is not drawn.
    for (double v : c) inside = inside && std::isfinite(v) && v >= -32768 && v <= 32767;
    if (inside) {
      ViewportAttachDC(viewport_);
      HDC dc = ViewportGetDC(viewport_);
      HPEN pen = dc ? CreatePen(PS_SOLID, 0, RGB(255, 255, 255)) : nullptr;
      if (!pen) {
        if (dc) MODLXSetResult(1);
      } else {
        HGDIOBJ old = SelectObject(dc, pen);
        const int rop = SetROP2(dc, R2_XORPEN);
        MoveToEx(dc, static_cast<int>(std::lround(c[0])), static_cast<int>(std::lround(c[1])), nullptr);
        LineTo(dc, static_cast<int>(std::lround(c[2])), static_cast<int>(std::lround(c[3])));
        // Mode and pen are put back before the delete, because a pen still selected into a device
        // context must not be deleted.
        SetROP2(dc, rop);
        SelectObject(dc, old);
        DeleteObject(pen);
      }
      ViewportDetachDC(viewport_);
    }
  }
  VertexDispose(&a);
  VertexDispose(&b);
}

void CTextPlacementDragger::ShowCaret() {
  if (caret_shown_) return;
  if (suppress_) {
    caret_due_ = true;
    return;
  }
  if (!ViewFocused() && !caret_forced_) return;
  // The ends must belong to the current graphic; those captured from an earlier one would put the
  // line in the wrong place.
  if (capture_ && capture_->graphic == temp_ && capture_->state == 3) {
    DrawCaretLine();
    caret_shown_ = true;
  }
}

// Removes the caret under the same focus rule as ShowCaret. When it declines, caret_shown_ stays
// set, as the line is still on the screen.
void CTextPlacementDragger::HideCaret() {
  if (!caret_shown_ || suppress_) return;
  if (!ViewFocused() && !caret_forced_) return;
  DrawCaretLine();
  caret_shown_ = false;
}

bool CTextPlacementDragger::StartTimer() {
  // Without a main frame there is no window to own a timer; that counts as success, and the caret
  // simply does not blink.
  if (!main_frame_) return true;
  // Setting the same id on the same window replaces the running timer, so repeated calls restart
  // the period and do not add timers.
  const UINT_PTR id = SetTimer(main_frame_, kCaretTimer, kCaretPeriod, nullptr);
  if (!id) return false;
  timer_ = id;
  return true;
}

void CTextPlacementDragger::StopTimer() {
  if (!timer_) return;
  HideCaret();
  if (main_frame_) KillTimer(main_frame_, kCaretTimer);
  timer_ = 0;
}

void CTextPlacementDragger::OnTimer(int32_t timer) {
  if (timer != static_cast<int32_t>(kCaretTimer)) return;
  // Each tick flips the caret, so a full blink takes two periods.
  if (caret_shown_) HideCaret();
  else ShowCaret();
}

// ---- fields -------------------------------------------------------------------

int32_t CTextPlacementDragger::varnumber() { return 2; }
int32_t CTextPlacementDragger::wantsnextpointfiltered() { return 1; }
int32_t CTextPlacementDragger::supportsTemporaryORTHO() { return step_ == 1 || step_ == 2; }
// Field 0 is the height and field 1 the angle; GetFieldText returns these same two ids.
int32_t CTextPlacementDragger::predefined(int32_t index) { return index == 0 ? 1030 : index == 1 ? 1002 : 0; }

int32_t CTextPlacementDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index == 0) {
    const double h = TextToLength(text);
    if (!std::isfinite(h)) return 0;
    // Compared after the minimum is applied, so entering 0 while the height is already at the
    // minimum is accepted without a redraw.
    if (IsEqual(Floor(h), height_)) return kStatusGoesOn;
    erase();
    SetHeight(h);
    height_by_user_ = true;
    draw();
    if (step_ == 3) Redraw();
    return kStatusGoesOn;
  }
  if (index == 1) {
    const double a = TextToAngle(text, 0);
    if (!std::isfinite(a)) return 0;
    if (IsEqual(a, angle_)) return kStatusGoesOn;
    erase();
    angle_ = a;
    if (temp_) TextSetA(temp_, a);
    Relayout();
    draw();
    if (step_ == 3) Redraw();
    return kStatusGoesOn;
  }
  return kStatusGoesOn;
}

int32_t CTextPlacementDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(height_, text), 1030;
  if (index == 1) return AngleToText(angle_, text, 0), 1002;
  return 0;
}

// ---- local menu ---------------------------------------------------------------

int32_t CTextPlacementDragger::getfirstLMIDS() {
  lm_index_ = 0;
  return getnextLMIDS();
}

// Hands out one menu string per call until 0 ends the list. The order has to match the command
// numbers in OnLocalMenuCommand: alignment, finish, height, angle. Before the insertion point just
// the alignment entry is offered.
int32_t CTextPlacementDragger::getnextLMIDS() {
  const int32_t i = lm_index_++;
  if (i == 0) {
    const int32_t index = JustifyIndex(justify_);
    // The strings for the nine positions follow the general one: index 4 gives 109, an unknown
    // code 104.
    return index == 9 ? 104 : 105 + index;
  }
  if (step_ == 0 || i > 3) return 0;
  if (i == 1) return 100;
  if (i == 2) return 101 | (locked_[0] ? kItemDisabledFlags : 0);
  return 102 | (locked_[1] ? kItemDisabledFlags : 0);
}

int32_t CTextPlacementDragger::GetLMHelpID(int32_t item) {
  return item == 1 ? 29756 : item == 2 ? 29757 : item == 3 ? 29758 : 29759;
}

int32_t CTextPlacementDragger::getpromptID() {
  return step_ == 0 ? 402 : step_ == 3 ? 403 : step_ == 1 ? 400 : 401;
}

int32_t CTextPlacementDragger::getHelpID() {
  return step_ == 0 ? 29517 : step_ == 3 ? 29518 : step_ == 1 ? 29515 : 29516;
}

int32_t CTextPlacementDragger::Dialog() {
  // Done before the dialog takes the focus, after which HideCaret could decline and leave the line
  // standing.
  HideCaret();
  return static_cast<int32_t>(DialogBoxParam(ModuleInstance(), MAKEINTRESOURCE(kDialogAlignment), main_frame_,
                                             &AlignmentProc, JustifyIndex(justify_) + 1));
}

int32_t CTextPlacementDragger::OnLocalMenuCommand(int32_t command, void* third) {
  auto* point = static_cast<VertexRecord*>(third);
  // Saved before any command runs, as this is the state cancel returns to. The previous text copy
  // is released first, since the tool owns it.
  saved_height_ = height_, saved_angle_ = angle_, saved_justify_ = justify_;
  MODLXDisposeEx(saved_text_);
  saved_text_ = nullptr;
  if (buffer_.length()) {
    saved_text_ = static_cast<char*>(MODLXNewEx(buffer_.length() + 1));
    if (saved_text_) std::memcpy(saved_text_, buffer_.text(), static_cast<size_t>(buffer_.length()) + 1);
    else MODLXResult(1);
  }
  switch (command) {
    case 0: {
      const int32_t chosen = Dialog();
      // Leaves everything unchanged on cancel, and also when DialogBoxParam fails and returns -1.
      if (chosen >= 1 && chosen <= 9) {
        erase();
        justify_ = kJustifyCodes[chosen - 1];
        StoreJustify(justify_);
        if (temp_) TextExternalJustify(temp_, justify_);
        Relayout();
        draw();
      }
      if (step_ == 3) Redraw();
      return kDialogDone;
    }
    case 1: {
      VertexRecord* at = point ? point : nullptr;
      if (step_ == 1 || step_ == 2) {
        const int32_t r = Confirm(at, kConfirmedByPoint);
        if (r == kStatusFailed) return r;
      }
      if (step_ == 0) return kStatusNothingDone;
      return Finish();
    }
    case 2:
    case 3: {
      // A locked value is refused here too, in line with the disabled flags its menu entry
      // carries.
      if ((command == 2 && locked_[0]) || (command == 3 && locked_[1])) return kStatusNothingDone;
      // Makes the Confirm that ends the drag write the height into the drawing's defaults.
      default_pending_ = true;
      erase();
      StopTimer();
      SetStep(command == 2 ? 1 : 2);
      if (command == 3) angle_pending_ = true;
      VertexRecord* at = VertexNewEx(mouse_[0], mouse_[1], 0);
      // Running the stored mouse position through drag sets the height or angle at once, before
      // the pointer moves again. A drag that succeeds answers 68, so the command answers 84.
      const int32_t r = at ? drag(at, 0) : kStatusFailed;
      VertexDispose(&at);
      draw();
      return r == kStatusFailed ? r : r + 0x10;
    }
    default:
      return kStatusNothingDone;
  }
}

// ---- the drawing's variables -------------------------------------------------

void CTextPlacementDragger::UpdateDefaultHeight(bool with_drawing) {
  // Carries the height to two places: the defaults graphic, which IsReady reads for the next text,
  // and the drawing's $TEXTSIZE variable. Without a defaults graphic the request is dropped, not
  // kept waiting.
  GraphicRecord* defaults = drawing_ ? DrawingGetDefaults(drawing_) : nullptr;
  MODLXResult(1);
  if (!defaults) {
    default_pending_ = false;
    return;
  }
  if (!IsEqual(GraphicGetTextHeight(defaults), height_)) GraphicSetTextHeight(defaults, height_);
  if (!with_drawing) {
    default_pending_ = true;
    return;
  }
  default_pending_ = false;
  TableRecord* vars = Variables(drawing_);
  if (!vars) return;
  // Set quietly, then the host told once.
  const int32_t table_notify = TableGetIsNotifyChanges(vars);
  MODLXSetGlobalNotify(0);
  TableSetIsNotifyChanges(vars, 0);
  TableSetNumericVarEx(vars, "$TEXTSIZE", height_);
  TableSetIsNotifyChanges(vars, table_notify);
  MODLXSetGlobalNotify(1);  // on is its state outside such quiet updates
  MODLXResult(1);
  // Zeroed first, so the callback tests as null if the application fills in nothing.
  HostCallbacks callbacks{};
  AppGetHostCallbacks(DrawingGetApp(drawing_), &callbacks);
  if (callbacks.variable_changed) {
    constexpr uint16_t kTextSize = 20665;
    ChangeNotifyRecord record{vars, nullptr, kTextSize, 0, kTextSize};
    callbacks.variable_changed(&record);
  }
}

int32_t CTextPlacementDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  if (change && temp_ && drawing_) {
    erase();
    ApplyDefaultStyleTree(temp_, drawing_);
    // The style tree has just been applied to the graphic, so its height is the style's. It is
    // adopted unless the user set a height or locked it.
    if (!height_by_user_ && !locked_[0]) height_ = Floor(GraphicGetTextHeight(temp_));
    constexpr uint16_t kExternalJustify = 20643, kTextFormat = 20661;
    if (change->variable_id == kExternalJustify || change->variable_id == kTextFormat) {
      int32_t v = 0;
      if (!TableGetIntVar(static_cast<TableRecord*>(change->owner), change->variable_id, &v)) v = 0;
      MODLXResult(1);
      // Takes the low two bits from the variable and keeps the others: 9 with a new value of 2
      // becomes 8 + 2 = 10.
      justify_ = static_cast<int16_t>((justify_ & ~3) | (v & 3));
      TextExternalJustify(temp_, justify_);
    }
    Relayout();
    draw();
    if (step_ == 3) Redraw();
  }
  return CDragger::onMODLXchange(value, change);
}

}  // namespace qv::tools
