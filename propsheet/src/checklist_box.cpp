// CNORVCheckListBox: a list box with a check box in front of every item,
// the state kept in the item data; the check image is shared by all.
#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/icon.h"
#include "win/resource.h"
#include "picker_internal.h"
#include "propsheet/controls.h"

namespace {

// Mouse clicks and the space bar lead through ToggleItem to CheckItem, which stores the new state
// and invalidates the item; the repaint then reads the state back. DrawItem takes the box position
// from GetCheckRect, fills the rest of the row with the text and leaves the box to DrawCheck. The
// box's geometry depends on whether the shared image is loaded, which happens at the first paint.
constexpr int kCheckSide = 12;
constexpr char kCheckImage[] = "W95CHECK";

HBITMAP g_check = nullptr;
// Set before the load, so a failed load is not tried again at each paint.
bool g_check_tried = false;

// Loaded by the first paint of any check list box, kept until the process ends.
void LoadCheckImage() {
  if (g_check_tried) return;
  g_check_tried = true;
  g_check = LoadBitmap(qv::propsheet::LibraryResourceModule(kCheckImage, RT_BITMAP), kCheckImage);
}

}  // namespace

namespace qv::propsheet {
// Null until a check list box has been painted, and also when the image could not be loaded.
HBITMAP CheckImage() { return g_check; }
}  // namespace qv::propsheet

IMPLEMENT_DYNAMIC(CNORVCheckListBox, CListBox)

BEGIN_MESSAGE_MAP(CNORVCheckListBox, CListBox)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
END_MESSAGE_MAP()

CNORVCheckListBox::~CNORVCheckListBox() = default;

// Returns the list box's own index, or its negative error code, in which case no state is stored.
int CNORVCheckListBox::AddString(LPCSTR text, int checked) {
  const int index = CListBox::AddString(text);
  if (index >= 0) CheckItem(index, checked);
  return index;
}

int CNORVCheckListBox::InsertString(int, LPCSTR text, int checked) { return AddString(text, checked); }

// Any nonzero data counts as checked. The index must be valid, because LB_ERR is nonzero too.
int CNORVCheckListBox::IsItemChecked(int index) const { return GetItemData(index) != 0 ? 1 : 0; }

void CNORVCheckListBox::CheckItem(int index, int state) {
  // This also stops the index one past the last item, which OnLButtonDown passes on for a click
  // below the items.
  if (SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint32_t>(state))) == LB_ERR) return;
  InvalidateItem(index, FALSE);
}

// Any nonzero state goes to 0 and then to 1, so a state of 5 does not come back.
void CNORVCheckListBox::ToggleItem(int index) { CheckItem(index, IsItemChecked(index) ? 0 : 1); }

int CNORVCheckListBox::ItemHeight() { return GetOwnerDrawFixedTextHeight(m_hWnd); }

void CNORVCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(ItemHeight());
}

// Returns 1 when the item's rectangle was marked for repainting, 0 without a window or such an
// item.
int CNORVCheckListBox::InvalidateItem(int index, BOOL erase) {
  RECT r;
  if (!m_hWnd || SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    return 0;
  ::InvalidateRect(m_hWnd, &r, erase);
  return 1;
}

int CNORVCheckListBox::ItemFromPoint(POINT point, BOOL past_end) {
  RECT client;
  GetClientRect(&client);
  if (!PtInRect(&client, point)) return -1;
  // At least 1, to avoid a division by zero. With rows of 16 pixels and item 3 at the top, y = 40
  // gives 40 / 16 + 3 = 5.
  const int height = std::max(ItemHeight(), 1);
  const int index = point.y / height + static_cast<int>(SendMessage(LB_GETTOPINDEX));
  const int count = GetCount();
  if (index < count) return index;
  return past_end ? count : -1;
}

// Returns 0 with the box in `rect`, or -1 without a window, a rectangle or such an item.
int CNORVCheckListBox::GetCheckRect(int index, RECT* rect) {
  RECT item;
  if (!rect || !m_hWnd ||
      SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
    return -1;
  const int height = item.bottom - item.top;
  if (g_check) {
    // Centres the image in the row's height: a 16-pixel row leaves a margin of 2 on the left and
    // top.
    const int m = (height - kCheckSide) / 2;
    *rect = {item.left + m, item.top + m, item.left + m + kCheckSide, item.top + m + kCheckSide};
  } else {
    const int f = GetSystemMetrics(SM_CXDLGFRAME);
    // Without the image the box is a square inside the frame width: height 16 and frame 3 give a
    // side of 10.
    const int side = height - 2 * f;
    *rect = {item.left + f, item.top + f, item.left + f + side, item.top + f + side};
  }
  return 0;
}

void CNORVCheckListBox::DrawCheck(CDC* dc, int left, int top, int right, int bottom, COLORREF, int checked) {
  if (!dc) return;
  // The width and height are the numbers given; the item's clip cuts the fill.
  dc->FillSolidRect(left, top, right, bottom, GetSysColor(COLOR_WINDOW));
  if (!checked || !g_check) return;
  CDC image;
  if (!image.CreateCompatibleDC(dc)) return;
  // A bitmap can be selected into only one device context at a time, so the shared image must be
  // released again below.
  HGDIOBJ old = ::SelectObject(image.m_hDC, g_check);
  dc->BitBlt(left, top, kCheckSide, kCheckSide, &image, 0, 0, SRCCOPY);
  ::SelectObject(image.m_hDC, old);
}

void CNORVCheckListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || draw->itemAction == 0) return;
  // Must come before GetCheckRect, which chooses its geometry by the image.
  LoadCheckImage();
  CDC dc;
  dc.Attach(draw->hDC);
  const int index = static_cast<int>(draw->itemID);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const COLORREF old_text = dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const COLORREF old_back = dc.SetBkColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  RECT check{};
  // With no such item the box is empty, and the text area starts two frame widths from the left.
  if (GetCheckRect(index, &check) != 0) check = {draw->rcItem.left, draw->rcItem.top, draw->rcItem.left, draw->rcItem.top};
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  CRect text_rect(draw->rcItem);
  text_rect.left += (check.right - check.left) + 2 * frame;

  CString text;
  // An item number of -1 (an empty list with the focus) leaves the text empty, yet the background
  // is still painted.
  if (index >= 0 && index < GetCount()) GetText(index, text);
  const int item_height = draw->rcItem.bottom - draw->rcItem.top;
  // Centred by the height of "M"; text taller than the row starts at its top edge.
  const int y = draw->rcItem.top + std::max(0, (item_height - static_cast<int>(dc.GetTextExtent("M", 1).cy)) / 2);
  dc.ExtTextOut(text_rect.left + 3, y, ETO_OPAQUE, &text_rect, text, nullptr);

  const int saved = dc.SaveDC();
  dc.IntersectClipRect(&draw->rcItem);
  DrawCheck(&dc, check.left, check.top, check.right, check.bottom, dc.GetBkColor(), index >= 0 ? IsItemChecked(index) : 0);
  dc.RestoreDC(saved);

  if (draw->itemState & ODS_FOCUS) {
    CRect focus(text_rect);
    focus.DeflateRect(1, 1);
    dc.DrawFocusRect(&focus);
  }
  dc.SetTextColor(old_text);
  dc.SetBkColor(old_back);
  dc.Detach();
}

LRESULT CNORVCheckListBox::OnLButtonDown(WPARAM, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  const int index = ItemFromPoint(p, TRUE);
  // A click anywhere in the row toggles it, not just one on the box. The base handling follows and
  // deals with the selection.
  if (index != -1) ToggleItem(index);
  return Default();
}

LRESULT CNORVCheckListBox::OnKeyDown(WPARAM wparam, LPARAM) {
  // Space is used up here even without a selection; other keys keep the list box's own behaviour.
  if (wparam != VK_SPACE) return Default();
  const int selected = GetCurSel();
  if (selected != LB_ERR) ToggleItem(selected);
  return 0;
}
