// CColorControl: the colour picker (named colours in colour order, the
// inherited colours, swatches with their names or numbers).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modlx/records.h"
#include "modlx40.h"
#include "picker_internal.h"
#include "win/wsprintf.h"

using namespace qv::propsheet;

namespace {

// Each item's text carries its colour value, which GetItemID reads back for sorting and painting
// and FindItem searches for by prefix. Named colours are kept in the order of CompareHSVforRGBs,
// whether they come from a whole fill or singly through AddItem. The inherited colours come after
// them and are painted as framed words instead of swatches. The value of the last fill stays in
// m_nCurrent, so the closed field can show a colour that is not in the list.
constexpr uint32_t kWhite = 0x00FFFFFFu;

// Selects the application's palette into palette devices for the paint and
// puts the old one back afterwards.
class AppPaletteScope {
 public:
  explicit AppPaletteScope(CDC& dc) : dc_(dc) {
    // On a device without a palette, or without an application palette, nothing is selected and
    // active() stays false.
    if (!IsPaletteSupported(dc.m_hDC)) return;
    HPALETTE palette = AppGetPalette(AppGetCurrentApp());
    if (!palette) return;
    old_ = ::SelectPalette(dc.m_hDC, palette, FALSE);
    ::RealizePalette(dc.m_hDC);
    active_ = true;
  }
  // Must run while the device context is still attached, so the scope has to end before DrawItem
  // detaches it.
  ~AppPaletteScope() {
    if (!old_) return;
    ::SelectPalette(dc_.m_hDC, old_, TRUE);
    ::RealizePalette(dc_.m_hDC);
  }
  bool active() const { return active_; }

 private:
  CDC& dc_;
  HPALETTE old_ = nullptr;
  bool active_ = false;
};

// A bold copy of the control's font for one paint; none when the control
// has no font (the DC's font is used then).
class BoldFontScope {
 public:
  BoldFontScope(CWnd& control, CDC& dc) : dc_(dc) {
    HFONT current = reinterpret_cast<HFONT>(control.SendMessage(WM_GETFONT));
    LOGFONTA lf{};
    if (!current || ::GetObject(current, sizeof lf, &lf) == 0) return;
    lf.lfWeight = 700;
    if (!bold_.CreateFontIndirect(&lf)) return;
    old_ = ::SelectObject(dc.m_hDC, bold_.m_hObject);
  }
  // Runs before the member bold_ is destroyed, so the font is no longer selected when it is
  // deleted.
  ~BoldFontScope() {
    if (old_) ::SelectObject(dc_.m_hDC, old_);
  }

 private:
  CDC& dc_;
  CFont bold_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

IMPLEMENT_DYNCREATE(CColorControl, CComboControl)

CColorControl::CColorControl(int option) : CComboControl(32005), m_nOption(option), m_nByPen(0) {
  m_nCurrent = PICKER_COLOR_NONE;
}

CColorControl::CColorControl(HWND window, int option) : CComboControl(32005, window), m_nOption(option), m_nByPen(0) {
  m_nCurrent = PICKER_COLOR_NONE;
}

CColorControl::~CColorControl() = default;

void CColorControl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

// Returns -1 for the two values that stand for no colour, without a window and when nothing
// matches; SetCurSel then clears the selection.
int CColorControl::FindItem(uint32_t value) {
  if (value == PICKER_COLOR_NONE || value == PICKER_COLOR_INDETERMINATE || !m_hWnd) return -1;
  char prefix[16];
  // An empty name leaves just the part of the item text that carries the value.
  MakeItemText(value, "", prefix);
  // The first item from the top whose text starts with the prefix, ignoring case.
  const LRESULT found = SendMessage(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix));
  return found < 0 ? -1 : static_cast<int>(found);
}

int CColorControl::AddItem(LPCSTR text) {
  if (!text) return CB_ERR;
  char copy[kPickerItemBuffer];
  // Parsing works on a copy cut to the item length; the caller's full text is what gets inserted.
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(kPickerItemChars));
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  const uint32_t value = ParseControlItem(copy);
  // From the top while the new colour sorts after the item.
  const int count = GetCount();
  int at = 0;
  char item[kPickerItemBuffer];
  while (at < count && CompareHSVforRGBs(value, GetItemID(at, item)) > 0) ++at;
  // An index of -1 appends. A colour equal to an existing one goes in front of it.
  return InsertString(at == count ? -1 : at, text);
}

void CColorControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  m_bPaintArmed = FALSE;
  m_pTable = request->table;
  m_nCurrent = request->current;
  // An empty combo with no colour to show is left empty.
  if (m_nCurrent == PICKER_COLOR_NONE && GetCount() == 0) return;
  ResetContent();
  if (!m_pTable) return;
  // Each new colour goes before the first item it does not sort after
  // (found by halving, as the walk of AddItem would); the list is built in
  // that order and then added from the top.
  struct Named {
    uint32_t value;
    std::string text;
  };
  std::vector<Named> named;
  std::vector<uint32_t> order;  // indexes into `named`, in list order
  char text[kPickerItemBuffer];
  for (const NamedEntry& e : NamedEntries(m_pTable)) {
    const intptr_t datum = TableEntryGetData(m_pTable, e.id);
    if (!datum) continue;
    const uint32_t value = *reinterpret_cast<const uint32_t*>(datum);
    // Values with anything in the top byte are not plain RGB colours and are not listed.
    if (value >= 0x1000000u) continue;
    // Halving works because `order` is sorted at every step. Of equal colours the later entry
    // comes first: A, B, C end up as C, B, A.
    auto pos = std::partition_point(order.begin(), order.end(), [&](uint32_t i) {
      return CompareHSVforRGBs(value, named[i].value) > 0;
    });
    MakeItemText(value, e.name.c_str(), text);
    // The index is taken before the colour is added to `named`, so the current size is its future
    // position.
    order.insert(pos, static_cast<uint32_t>(named.size()));
    named.push_back(Named{value, text});
  }
  // AddString keeps this order only in a combo that does not sort its own items.
  for (uint32_t i : order) AddString(named[i].text.c_str());
  // By-layer and by-block depend on the option; by-pen needs m_nByPen as well.
  if (m_nOption) {
    MakeItemText(PICKER_COLOR_BY_LAYER, EngineString(kStringByLayer).c_str(), text);
    AddString(text);
    MakeItemText(PICKER_COLOR_BY_BLOCK, EngineString(kStringByBlock).c_str(), text);
    AddString(text);
    if (m_nByPen) {
      MakeItemText(PICKER_COLOR_BY_PEN, EngineString(kStringByPen).c_str(), text);
      AddString(text);
    }
  }
  SetCurSel(FindItem(m_nCurrent));
}

void CColorControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  const bool face = draw->rcItem.left > 0;
  if (face && SkipUnarmedPaint()) return;
  CDC dc;
  dc.Attach(draw->hDC);
  // The closed field is repainted whole each time. A row whose selection alone changed needs
  // nothing, as PaintItem does not show the selection.
  if (face || (draw->itemAction & ODA_DRAWENTIRE)) {
    PaintItem(dc, *draw);
  } else if (!(draw->itemAction & ODA_SELECT) && (draw->itemAction & ODA_FOCUS)) {
    dc.DrawFocusRect(&draw->rcItem);
  }
  dc.Detach();
}

void CColorControl::PaintItem(CDC& dc, const DRAWITEMSTRUCT& draw) {
  const bool face = draw.rcItem.left > 0;
  CRect item(draw.rcItem);
  CRect back(item);
  if (face) back.InflateRect(2, 2);
  dc.FillSolidRect(&back, RGB(255, 255, 255));

  uint32_t value;
  char text[kPickerItemBuffer];
  // With nothing selected, the field shows the last fill's value as numbers. Red is the lowest
  // byte, so 0x004080FF reads "(255,128,64)".
  if (face && static_cast<int>(draw.itemID) == -1) {
    value = m_nCurrent;
    wsprintf(text, "(%hd,%hd,%hd)", static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
             static_cast<int>((value >> 16) & 0xFF));
  } else {
    value = GetItemID(static_cast<int>(draw.itemID), text);
  }

  const int saved = dc.SaveDC();
  if (value == PICKER_COLOR_BY_PEN || value == PICKER_COLOR_BY_BLOCK || value == PICKER_COLOR_BY_LAYER) {
    const std::string label = EngineString(value == PICKER_COLOR_BY_PEN     ? kStringByPen
                                           : value == PICKER_COLOR_BY_BLOCK ? kStringByBlock
                                                                            : kStringByLayer);
    CRect frame(back);
    frame.DeflateRect(1, 1);
    FrameOutline(dc, frame, 1, RGB(0, 0, 0));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.ExtTextOut(item.left + 4, item.top + 1, ETO_CLIPPED, &item, label.c_str(),
                  static_cast<UINT>(label.size()), nullptr);
  } else if (value == PICKER_COLOR_NONE || value == PICKER_COLOR_INDETERMINATE) {
    // Blank.
  } else if (value == kWhite) {
    // A white swatch would vanish against the white background, so it gets a black outline.
    CRect frame(item);
    frame.InflateRect(1, 1);
    FrameOutline(dc, frame, 2, RGB(0, 0, 0));
    BoldFontScope bold(*this, dc);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, -1, &frame, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  } else {
    const uint32_t rgb = value & 0xFFFFFFu;
    {
      AppPaletteScope palette(dc);
      // A top byte of 2 marks a PALETTERGB value, which GDI matches to the selected palette;
      // without one the plain colour is used.
      dc.FillSolidRect(&item, palette.active() ? (0x02000000u | rgb) : rgb);
    }
    const int average = (static_cast<int>(rgb & 0xFF) + static_cast<int>((rgb >> 8) & 0xFF) +
                         static_cast<int>((rgb >> 16) & 0xFF)) / 3;
    BoldFontScope bold(*this, dc);
    dc.SetBkMode(TRANSPARENT);
    // The mean of the three parts decides: yellow (255, 255, 0) gives 170 and black text, blue (0,
    // 0, 255) gives 85 and white text.
    dc.SetTextColor(average >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    const CSize extent = dc.GetTextExtent(text, static_cast<int>(std::strlen(text)));
    // Measured with the bold font already selected. A name too wide for the swatch is set to the
    // left, so that its beginning stays visible.
    const UINT align = extent.cx < item.Width() ? DT_CENTER : DT_LEFT;
    CRect box(item);
    dc.DrawText(text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
  }
  dc.RestoreDC(saved);
  if (!face && (draw.itemState & ODS_FOCUS)) dc.DrawFocusRect(&draw.rcItem);
}
