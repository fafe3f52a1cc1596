// CStyleNameControl: the property styles (trees of a drawing's property
// tree table) of the same kind as a given one, by name.
#include <cstring>
#include <string>

#include "modlx40.h"
#include "picker_internal.h"
#include "propsheet/text_pickers.h"

using namespace qv::propsheet;

namespace {

constexpr int kStyleNameId = 32015;
// Kind texts are compared on at most this many bytes: two that differ only after byte 255 count as
// one kind.
constexpr size_t kKindChars = 255;
constexpr int kEntryNameBytes = 256;

// The kind text of a tree: the text its root graphic carries as its data.
std::string KindText(GraphicRecord* root) {
  const auto* bytes = static_cast<const char*>(GraphicGetKindDataBytes(root));
  const int32_t length = GraphicGetKindDataLength(root);
  if (!bytes || length <= 0) return {};
  // The text ends at the first zero byte, at the data's length or at the cap, whichever comes
  // first, so the data needs no terminator: 7 bytes holding "abc", a zero and three more give
  // "abc".
  return std::string(bytes, strnlen(bytes, std::min(static_cast<size_t>(length), kKindChars)));
}

}  // namespace

IMPLEMENT_DYNCREATE(CStyleNameControl, CComboControl)

CStyleNameControl::CStyleNameControl() : CComboControl(kStyleNameId), m_nReserved(0) {}
CStyleNameControl::CStyleNameControl(HWND window) : CComboControl(kStyleNameId, window), m_nReserved(0) {}

CStyleNameControl::~CStyleNameControl() {
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

void CStyleNameControl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CStyleNameControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || SkipUnarmedPaint()) return;
  std::string text;
  if (static_cast<int>(draw->itemID) == -1 || !ComboItemText(m_hWnd, static_cast<int>(draw->itemID), &text)) return;
  CDC dc;
  dc.Attach(draw->hDC);
  CRect r(draw->rcItem);
  // The face is filled and framed one pixel beyond its rectangle, 0..100 becoming -1..101, while
  // the text below is still placed from the item's own rectangle.
  if (IsFace(*draw)) r.InflateRect(1, 1);
  dc.FillSolidRect(&r, RGB(255, 255, 255));
  FrameOutline(dc, r, 1, RGB(0, 0, 0));
  const COLORREF old_text = dc.SetTextColor(RGB(0, 0, 0));
  const COLORREF old_back = dc.SetBkColor(RGB(255, 255, 255));
  dc.ExtTextOut(draw->rcItem.left + 4, draw->rcItem.top + 1, ETO_CLIPPED, &r, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
  dc.SetTextColor(old_text);
  dc.SetBkColor(old_back);
  // The DC belongs to the sender of the draw message; if it were still attached, the CDC
  // destructor would delete it.
  dc.Detach();
}

void CStyleNameControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // Only the low 16 bits name the tree: 0x10005 asks for id 5.
  const uint32_t wanted = m_nCurrent & 0xFFFFu;
  if (wanted == 0 && GetCount() == 0) return;
  ResetContent();
  if (!m_pTable || wanted == 0 || wanted == 0xFFFF) return;
  GraphicRecord* root = BlockGetGraphic(m_pTable, static_cast<uint16_t>(wanted));
  if (!root) return;
  const std::string kind = KindText(root);
  // An empty kind stops here, since it would match every tree that carries no text.
  if (kind.empty()) return;
  int selected = -1;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(m_pTable, &it); id; id = TableEntryNext(m_pTable, &it)) {
    GraphicRecord* tree = BlockGetGraphic(m_pTable, id);
    if (!tree || KindText(tree) != kind) continue;
    char name[kEntryNameBytes + 1] = "";
    TableEntryGetName(m_pTable, id, name, sizeof name);
    const int index = AddString(name);
    // A negative index means the combo box refused the string; the names added so far stay.
    if (index < 0) break;
    if (id == wanted) selected = index;
  }
  if (selected >= 0) SetCurSel(selected);
}
