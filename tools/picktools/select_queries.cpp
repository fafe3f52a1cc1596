// CSelectDragger's answers to the host: the local menu and its commands,
// cursors, prompts and help ids, the edit-bar fields and the queries of the
// tools that run over the Select tool.
#include <cstdlib>
#include <cstring>

#include "select_tool.h"
#include "selection.h"
#include "win/message.h"
#include "win/ui.h"

namespace qv::tools {

namespace {
// Both flags sit above the low sixteen bits, so they can be or-ed onto a menu id without changing
// it: 101 with kChecked is 0x80065.
constexpr int32_t kDisabled = 2 << 16;
constexpr int32_t kChecked = 8 << 16;
}  // namespace

int32_t CSelectDragger::varnumber() { return 3; }
int32_t CSelectDragger::candragdepressed() { return 1; }
int32_t CSelectDragger::cangetimmediate() { return step_ == 1 || step_ == 21 ? 1 : 0; }

// Steps 2 and 200 ask for a filtered point only while a handle is active. Any step not listed,
// such as 11 or 22, asks for filtering.
int32_t CSelectDragger::wantsnextpointfiltered() {
  switch (step_) {
    case 0:
    case 1:
    case 21:
      return 0;
    case 2:
    case 200:
      return active_ ? 1 : 0;
    default:
      return 1;
  }
}

// With no active handle the three steps allow it. With one, only numbers 1 and 2 do, the reference
// and rotation handles; the box handles, numbered 3 to 10, refuse.
int32_t CSelectDragger::supportsTemporaryORTHO() {
  if (step_ != 2 && step_ != 22 && step_ != 200) return 0;
  if (!active_) return 1;
  const int32_t n = active_->GetHandleNumber();
  return n == 1 || n == 2 ? 1 : 0;
}

GraphicRecord* CSelectDragger::getAddedGraphic() { return GetSelRect(); }

int32_t CSelectDragger::GetFieldText(int32_t index, CString* text) {
  switch (index) {
    case 0:
      DoubleToText(scale_x_, text);
      return 1006;
    case 1:
      DoubleToText(scale_y_, text);
      return 1007;
    case 2:
      AngleToText(rotation_, text, 0);
      return 1008;
    default:
      return 0;
  }
}

int32_t CSelectDragger::level() { return 1; }

// Ids 100 to 104 and 106 are the ones the menu walk of getfirstLMIDS and getnextLMIDS hands out.
// Command 110 and the handle presses above it are not part of that walk.
int32_t CSelectDragger::onLocalMenu(int32_t first, int32_t command, void* third) {
  switch (command) {
    case 100: {
      erase();
      // The host takes the block and frees it; when it cannot be handed over it is freed here.
      static const char kName[10] = "#NodeEdit";
      char* block = static_cast<char*>(std::malloc(sizeof kName));
      if (block) {
        std::memcpy(block, kName, sizeof kName);
        if (!main_frame_ || !PostMessage(main_frame_, kMsgSwitchTool, 0, reinterpret_cast<LPARAM>(block)))
          std::free(block);
      }
      step_ = 0;
      return 1;
    }
    case 101:
      copy_mode_ = !copy_mode_;
      // Switching on adds 0x80 to the answer, 0x83 against 3, just as command 104 answers 0x81
      // against 1.
      return copy_mode_ ? 0x83 : 3;
    case 103:
      if (main_frame_) SendMessage(main_frame_, kMsgToolNotify, 11, 0);
      return 1;
    case 102:
      return StartStamp(static_cast<VertexRecord*>(third));
    case 106:
      // Only step 11, which relocates a handle, accepts the box centre. Corners a and c are
      // opposite, so their midpoint is the centre even of a turned box: (0,0) and (10,4) give
      // (5,2). It goes through nextpoint like a picked point.
      if (step_ == 11 && corner_a_ && corner_c_) {
        VertexRecord* centre = VertexNewEx((VertexGetX(corner_a_) + VertexGetX(corner_c_)) / 2,
                                           (VertexGetY(corner_a_) + VertexGetY(corner_c_)) / 2, 0);
        const int32_t r = centre ? nextpoint(centre, 0) : kStatusNotReady;
        VertexDispose(&centre);
        return r;
      }
      return 1;
    case 110: {
      // Refused unless the tool is idle and has a box, handles and an axis, since reference_
      // points into the axis.
      if (step_ != 0 || !box_ || !handle_count_ || !reference_) return 1;
      // The reference handle itself becomes the active one; the next point places it.
      ctrl_ = 1;
      // hovered_ holds a handle number while PressHandle takes an index; number 1 and index 8 are
      // the same handle in the handle table.
      hovered_ = 1;
      VertexRecord* at = VertexCopy(reference_, nullptr);
      if (!at) return kStatusNotReady;
      PressHandle(8, at);
      VertexDispose(&at);
      VertexRecord* mouse = VertexNewEx(0, 0, 0);
      if (mouse) {
        // The drag is fed the last mouse position at once, so it does not have to wait for the
        // next mouse move.
        GetLastMousePos(mouse);
        drag(mouse, 0);
      }
      VertexDispose(&mouse);
      return 0x43;
    }
    case 104: {
      const int32_t on = IsOpenWindowMode(drawing_) ? 0 : 1;
      SetOpenWindowMode(drawing_, on);
      return on ? 0x81 : 1;
    }
    default:
      break;
  }
  // A handle by its index: pressed at its position.
  if (command > 110 && first >= 0 && first < handle_count_) {
    active_ = handles_[first];
    VertexRecord* at = active_->GetPosition(nullptr);
    if (!at) return kStatusNothingDone;
    const int32_t r = nextpoint(at, 1);
    VertexDispose(&at);
    return r;
  }
  return 1;
}

// A double click ends step 200 through cancel and passes on its result; in the other steps only
// the presence of a box decides the answer.
int32_t CSelectDragger::ondblclk() {
  if (step_ == 200) return cancel();
  return box_ ? 0x200 : 0;
}

// The base class answers first and its result is returned unchanged. The selected graphics are
// redrawn only when there is both a root and a bound viewport.
int32_t CSelectDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  const int32_t r = CDragger::onMODLXchange(value, change);
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (root && viewport_) {
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_SELECTED); g; g = GraphicNext(root, &it, 0, GRAPHIC_SELECTED))
      GraphicDrawEx2(g, nullptr, viewport_, 3, 1);
  }
  MODLXResult(1);
  return r;
}

int32_t CSelectDragger::currentcursor() {
  refresh_cursor_ = 0;
  // Numbers 3 and 7 are the opposite corners a and c, 5 and 9 are b and d, so each pair shares one
  // cursor. box_orientation_ swaps the two pairs.
  const int32_t corner_a = box_orientation_ ? 1103 : 1104, corner_b = box_orientation_ ? 1104 : 1103;
  switch (step_) {
    case 0:
      switch (hovered_) {
        case 0:
          if (shift_) return 1014;
          return !ctrl_ && mode_ != 1 ? 32512 : 1015;
        case 1:
          return ctrl_ ? 1110 : 1106;
        case 2:
          return ctrl_ ? 1110 : 1105;
        case 3:
        case 7:
          return corner_a;
        case 4:
        case 8:
          return 1101;
        case 5:
        case 9:
          return corner_b;
        // Of the handle numbers only 6 and 10 are left here, the middles of sides bc and da.
        default:
          return 1102;
      }
    case 1:
      return shift_ ? 1014 : 32512;
    case 2:
    case 21:
    case 22: {
      const bool copying = ctrl_ || copy_mode_;
      const int32_t n = active_ ? active_->GetHandleNumber() : 0;
      // A drag without an active handle counts as number 0 and gets the same cursors as the
      // reference handle. Either Ctrl or the copy mode is enough for the copying one.
      if (n == 0 || n == 1) return copying ? 1119 : 1106;
      if (n == 2) return copying ? 1118 : 1105;
      if (n == 3 || n == 7) return corner_a;
      if (n == 5 || n == 9) return corner_b;
      return 32512;
    }
    case 11:
      return 1110;
    case 200:
      return 1117;
    default:
      return 32512;
  }
}

// These are the ids GetFieldText returns for the same index, so 2 gives 1008 in both; keep the two
// in step.
int32_t CSelectDragger::predefined(int32_t index) { return index >= 0 && index < 3 ? 1006 + index : 0; }

// The answer is the member itself and not a copy, so it stays owned by this class and lasts only
// until centre_ is replaced.
VertexRecord* CSelectDragger::getORTHOOrigin() { return active_ ? centre_ : nullptr; }

int32_t CSelectDragger::getpromptID() { return step_ == 0 ? 400 : step_ == 1 ? 401 : 0; }

int32_t CSelectDragger::getHelpID() {
  switch (step_) {
    case 0: return 29496;
    case 1: return 29497;
    case 2: return 29498;
    case 11: return 29499;
    case 21: return 29500;
    default: return 0;
  }
}

// Restarts the walk that getnextLMIDS continues through walk_index_, so it has to be called first.
int32_t CSelectDragger::getfirstLMIDS() {
  walk_index_ = 1;
  return 100 | (GetSingleEditableGraphic(drawing_) ? 0 : kDisabled);
}

int32_t CSelectDragger::getnextLMIDS() {
  const bool none = SelectedCount() == 0;
  switch (walk_index_++) {
    case 1: return 101 | (copy_mode_ ? kChecked : 0);
    case 2: return 102 | (none || step_ != 0 ? kDisabled : 0);
    case 3: return 103 | (none ? kDisabled : 0);
    case 4: return 104 | (IsOpenWindowMode(drawing_) ? kChecked : 0);
    case 5: return 106 | (step_ != 11 ? kDisabled : 0);
    default:
      // The index is held at 6 once the walk is over: the call has just raised it to 7, and
      // setting it back keeps further calls answering 0.
      walk_index_ = 6;
      return 0;
  }
}

void* CSelectDragger::CanYou(void* code, void* value) {
  const intptr_t c = reinterpret_cast<intptr_t>(code);
  // Codes 2 to 10 are answered here and the rest go to the base class. With a null value the
  // answer tells whether a box exists (1 or 0x400); with any other value it is 0.
  if (c < 2 || c > 10) return CDragger::CanYou(code, value);
  intptr_t answer = 0;
  if (!value) answer = box_ ? 1 : 0x400;
  return reinterpret_cast<void*>(answer);
}

GraphicRecord* CSelectDragger::GetSelRect() {
  // The box gets the reference handle's current position as its reference point before it is
  // handed out. If that position cannot be had, the box is returned as it stands, and null means
  // there is none. It remains owned by this class.
  if (box_) {
    VertexRecord* r = VertexNewEx(0, 0, 0);
    if (r && GetRefPoint(r)) GraphicSetReferencePoint(box_, r);
    VertexDispose(&r);
    MODLXResult(1);
  }
  return box_;
}

namespace {

// A handle's place copied into the caller's vertex.
int32_t CopyHandlePosition(CHandleGlyph* handle, VertexRecord* vertex) {
  // The vertex from GetPosition belongs to this function and is freed here. Only x and y are
  // carried over; z becomes 0.
  VertexRecord* p = handle->GetPosition(nullptr);
  if (!p) return 0;
  VertexSet(vertex, VertexGetX(p), VertexGetY(p), 0);
  VertexDispose(&p);
  return 1;
}

}  // namespace

int32_t CSelectDragger::GetRefPoint(VertexRecord* vertex) {
  // Without handles the answer is 0 and the vertex is left untouched, so a caller must test the
  // result. Index 8 is the reference handle, index 9 the rotation handle.
  if (!handle_count_ || !vertex) return 0;
  return CopyHandlePosition(handles_[8], vertex);
}

int32_t CSelectDragger::GetRotPoint(VertexRecord* vertex) {
  if (!handle_count_ || !vertex) return 0;
  return CopyHandlePosition(handles_[9], vertex);
}

int32_t CSelectDragger::GetAccTableLength() { return LoadToolAccelerators(50, 2); }

int32_t CSelectDragger::GetLMHelpID(int32_t item) {
  switch (item) {
    case 1: return 29748;
    case 2: return 29749;
    case 3: return 29750;
    case 4: return 29751;
    case 5: return 29752;
    case 7: return 29754;
    default: return 0;
  }
}

}  // namespace qv::tools
