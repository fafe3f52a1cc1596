// The reference host's attribute bar: its pickers, their fills from the
// active drawing and the changes they apply to the selection.
#include "attribute_frame.h"

#include <cstring>
#include <functional>
#include <string>

#include "mfc/app.h"
#include "propsheet/text_pickers.h"
#include "selection_edit.h"

namespace qvhost {

namespace {

// Height in pixels of both the bar window and the layout size it reports, so the two must stay
// equal.
constexpr int kBarHeight = 28;
struct PickerSlot {
  UINT id;
  int width;
  DWORD style;
};
constexpr DWORD kList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;
constexpr DWORD kEditable = CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;
// Pickers are laid out left to right in this order. Only size and pen width have an edit field to
// type in; the other four choose from their list.
constexpr PickerSlot kSlots[] = {
    {kLayerId, 120, kList},        {kColourId, 100, kList}, {kLineStyleId, 110, kList},
    {kFaceId, 140, kList | CBS_SORT}, {kSizeId, 80, kEditable}, {kPenWidthId, 90, kEditable},
};

// With no list item selected the index is negative and the window text is taken instead, so the
// result may be empty and callers must check for that.
std::string SelectedText(CComboBox& combo) {
  const int index = combo.GetCurSel();
  CString text;
  if (index >= 0) combo.GetLBText(index, text);
  else combo.GetWindowText(text);
  return static_cast<const char*>(text);
}

}  // namespace

CSize CAttributeBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, kBarHeight); }
void CAttributeBar::OnUpdateCmdUI(CCmdTarget*, BOOL) {}

// The pickers are children of the bar, so their WM_COMMAND arrives here first. A nonzero lparam
// marks a control's notification; it is sent on synchronously and the frame's answer becomes the
// result. Commands without a control window take the base class route.
BOOL CAttributeBar::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // The pickers' notifications are the frame's to handle.
  if (message == WM_COMMAND && lparam) {
    if (CWnd* frame = GetParent()) *result = frame->SendMessage(WM_COMMAND, wparam, lparam);
    return TRUE;
  }
  return CControlBar::OnWndMsg(message, wparam, lparam, result);
}

CAttributeFrame::CAttributeFrame() = default;

// The window goes while the members still exist, because a PICKER_DESTROYED arriving during the
// teardown makes OnCommand erase from m_live.
CAttributeFrame::~CAttributeFrame() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CAttributeFrame::CreateFrame() {
  if (!CreateEx(0, nullptr, "Attributes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 760, 300, nullptr, nullptr))
    return FALSE;
  if (!m_bar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 760, kBarHeight, m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kAttributeBarId))))
    return FALSE;
  // Each picker starts 4 pixels after the previous one ends: the layer picker spans 2 to 122, so
  // the colour picker starts at 126.
  int x = 2;
  for (const PickerSlot& slot : kSlots) {
    std::unique_ptr<CComboControl> picker;
    switch (slot.id) {
      case kLayerId: picker = std::make_unique<CLayerControl>(); break;
      case kColourId: picker = std::make_unique<CColorControl>(1); break;
      case kLineStyleId: picker = std::make_unique<CLineStyleControlC>(1); break;
      case kFaceId: picker = std::make_unique<CFontFaceControl>(); break;
      case kSizeId: picker = std::make_unique<CFontSizeControl>(); break;
      default: picker = std::make_unique<CPenWidthControl>(1); break;
    }
    // For a combo box the height given at creation includes the dropped list, hence 200 in a bar
    // only 28 high.
    const RECT r{x, 2, x + slot.width, 2 + 200};
    if (!picker->Create(WS_CHILD | WS_VISIBLE | slot.style, r, &m_bar, slot.id)) return FALSE;
    // m_owned keeps the objects alive; m_live, filled from the notifications, only says which of
    // them can be used now.
    m_owned.push_back(std::move(picker));
    x += slot.width + 4;
  }
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

CComboControl* CAttributeFrame::Picker(UINT id) const {
  auto it = m_live.find(id);
  return it == m_live.end() ? nullptr : it->second;
}

DrawingRecord* CAttributeFrame::Drawing() const { return AppGetActiveDrawing(AppGetCurrentApp()); }

// The first selected graphic, or null when nothing is selected, goes into the request. The request
// and the face buffer live on this stack frame, so the message has to be sent, not posted.
void CAttributeFrame::FillPicker(UINT id) {
  CComboControl* picker = Picker(id);
  DrawingRecord* drawing = Drawing();
  if (!picker || !drawing) return;
  const std::vector<GraphicRecord*> selection = SelectedGraphics(drawing);
  TableFillRequest request{};
  char face[256] = "";
  if (!PickerFillRequest(id, drawing, selection.empty() ? nullptr : selection.front(), face, &request)) return;
  picker->SendMessage(WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
}

BOOL CAttributeFrame::OnCommand(WPARAM wparam, LPARAM lparam) {
  const UINT id = LOWORD(wparam);
  const UINT code = HIWORD(wparam);
  auto* sender = lparam ? dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lparam)))
                        : nullptr;
  if (sender && code == PICKER_CREATED) {
    // Entered before the fill, since FillPicker finds the picker through m_live.
    m_live[id] = sender;
    FillPicker(id);
    return TRUE;
  }
  // Works from the id alone, so the entry is dropped even when the sender's window no longer maps
  // to a picker object.
  if (code == PICKER_DESTROYED) {
    m_live.erase(id);
    return TRUE;
  }
  if (sender && Picker(id) == sender && (code == CBN_SELENDOK || code == CBN_SELCHANGE)) {
    Apply(id);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wparam, lparam);
}

// Turns the picker's current choice into a change for one graphic and hands it on with a prompt.
// The changes capture their values by copy and so don't depend on the picker afterwards. A change
// returns false for a graphic it doesn't apply to, as the two font changes do for anything but
// text.
void CAttributeFrame::Apply(UINT id) {
  CComboControl* picker = Picker(id);
  DrawingRecord* drawing = Drawing();
  if (!picker || !drawing) return;
  std::function<bool(GraphicRecord*)> change;
  const char* prompt = "Attributes";
  char name[kPickerItemBuffer];
  const int index = picker->GetCurSel();
  switch (id) {
    case kLayerId:
    case kColourId:
    case kLineStyleId: {
      if (index < 0) return;
      const uint32_t key = picker->GetItemID(index, name);
      if (id == kLayerId) {
        prompt = "Layer";
        change = [key](GraphicRecord* g) { GraphicSetLayer(g, static_cast<int16_t>(key)); return true; };
      } else if (id == kColourId) {
        prompt = "Pen Colour";
        change = [key](GraphicRecord* g) { GraphicSetPenColor(g, static_cast<int32_t>(key)); return true; };
      } else {
        prompt = "Line Style";
        change = [key](GraphicRecord* g) { GraphicSetPenStyle(g, static_cast<int16_t>(key)); return true; };
      }
      break;
    }
    case kFaceId: {
      const std::string face = SelectedText(*picker);
      if (face.empty()) return;
      prompt = "Font";
      change = [face](GraphicRecord* g) {
        if (GraphicGetKind(g) != GRAPHIC_KIND_TEXT) return false;
        GraphicSetTextFont(g, face.c_str());
        return true;
      };
      break;
    }
    case kSizeId: {
      // Typed into the edit (Enter) or chosen from the list.
      CString typed;
      // Reads the text rather than the index, so a typed size that matches no list item still
      // counts.
      picker->GetWindowText(typed);
      double size = 0;
      static_cast<CFontSizeControl*>(picker)->ReConvertFontSize(typed, &size);
      // Written as a negation so that NaN is refused along with zero and negative sizes.
      if (!(size > 0)) return;
      prompt = "Font Size";
      change = [size](GraphicRecord* g) {
        if (GraphicGetKind(g) != GRAPHIC_KIND_TEXT) return false;
        GraphicSetTextHeight(g, size);
        return true;
      };
      break;
    }
    case kPenWidthId: {
      auto* pens = static_cast<CPenWidthControl*>(picker);
      if (index < 0) return;
      const double width = pens->GetPenWidth();
      const auto kind = static_cast<uint8_t>(pens->GetUnitKind());
      prompt = "Pen Width";
      change = [width, kind](GraphicRecord* g) {
        // Width and unit kind are set as a pair, both read from the picker before the change is
        // built.
        GraphicSetPenWidth(g, width);
        GraphicSetScaleSystem(g, kind);
        return true;
      };
      break;
    }
    default:
      // An unknown id leaves here, so an empty function is never passed on below.
      return;
  }
  ReplaceSelectionByCopies(drawing, prompt, change);
}

}  // namespace qvhost
