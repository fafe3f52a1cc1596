// CLayerControl: the layer picker (state icons, the layer's name in its
// colour).
#include <algorithm>
#include <cstring>

#include "gdi/icon.h"
#include "mfc/module.h"
#include "modlx/records.h"
#include "modlx40.h"
#include "picker_internal.h"
#include "win/module.h"
#include "win/resource.h"

using namespace qv::propsheet;

namespace {

// Paints the items of a layer combo: state icons in two fixed columns, then the name in the
// layer's colour. OnPickerCreate loads the icons, and DrawItem decides between a full paint and a
// mere focus change before handing over to PaintItem. PaintItem takes the key from the item's
// text, or from m_nCurrent where there is none, and asks the drawing that owns m_pTable for the
// layer's state at each paint. Thus a changed layer needs a repaint but no refill.
constexpr int kIconStep = 16;

// The module holding the library's icons: found along the resource chain;
// before PropPageInit linked the library, its own module.
HINSTANCE IconModule() {
  // Its address lies in the module that contains this code, which is how that module is found
  // below.
  static const int anchor = 0;
  HINSTANCE found = AfxFindResourceHandle(MAKEINTRESOURCE(104), RT_GROUP_ICON);
  // The search can return a default module when nothing matches, so the icon is looked up in it
  // before the handle is used.
  if (found && FindResource(found, MAKEINTRESOURCE(104), RT_GROUP_ICON)) return found;
  return qv::win::ModuleFromAddress(&anchor);
}

}  // namespace

IMPLEMENT_DYNCREATE(CLayerControl, CComboControl)

CLayerControl::CLayerControl() : CComboControl(32008), m_hSnowflake(nullptr), m_hBook(nullptr), m_hEye(nullptr) {}

CLayerControl::CLayerControl(HWND window)
    : CComboControl(32008, window), m_hSnowflake(nullptr), m_hBook(nullptr), m_hEye(nullptr) {}

CLayerControl::~CLayerControl() {
  // Destroy the window while this class's handlers still exist.
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  for (HICON* icon : {&m_hSnowflake, &m_hBook, &m_hEye})
    if (*icon) {
      DestroyIcon(*icon);
      *icon = nullptr;
    }
}

int CLayerControl::OnPickerCreate() {
  HINSTANCE module = IconModule();
  // Icons already held are kept, so a repeated call loads nothing twice.
  if (!m_hSnowflake) m_hSnowflake = LoadIcon(module, MAKEINTRESOURCE(105));
  if (!m_hBook) m_hBook = LoadIcon(module, MAKEINTRESOURCE(106));
  if (!m_hEye) m_hEye = LoadIcon(module, MAKEINTRESOURCE(104));
  return 0;
}

void CLayerControl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  // An icon is 16 high, so a text height of 13 gives 16, while 20 stays 20.
  if (measure) measure->itemHeight = static_cast<UINT>(std::max(GetOwnerDrawFixedTextHeight(m_hWnd), 16));
}

void CLayerControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  // The closed combo's own field is told from a list row by its left edge, which is greater than 0
  // for the field.
  const bool face = draw->rcItem.left > 0;
  if (face && SkipUnarmedPaint()) return;
  CDC dc;
  dc.Attach(draw->hDC);
  // A focus change alone draws just the rectangle: DrawFocusRect is an XOR, so the second call on
  // the same rectangle removes it.
  if (face || (draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) PaintItem(dc, *draw);
  else if (draw->itemAction & ODA_FOCUS) dc.DrawFocusRect(&draw->rcItem);
  // The device context belongs to the sender of the message; without Detach the CDC destructor
  // would delete it.
  dc.Detach();
}

void CLayerControl::PaintItem(CDC& dc, const DRAWITEMSTRUCT& draw) {
  const CRect item(draw.rcItem);
  const bool selected = (draw.itemState & ODS_SELECTED) != 0;
  dc.FillSolidRect(&item, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  char name[kPickerItemBuffer] = "";
  uint32_t key = m_nCurrent;
  const bool face_without_item = draw.rcItem.left > 0 && static_cast<int>(draw.itemID) == -1;
  if (!face_without_item) {
    const uint32_t k = GetItemID(static_cast<int>(draw.itemID), name);
    // An item that yields no key is painted with the state of m_nCurrent and no name.
    if (k) key = k;
    else name[0] = '\0';
  }
  auto* drawing = m_pTable ? static_cast<DrawingRecord*>(TableGetOwner(m_pTable)) : nullptr;
  if (key != PICKER_KEY_NONE && key != PICKER_KEY_INDETERMINATE && drawing) {
    const auto id = static_cast<uint16_t>(key);
    bool visible, locked;
    // Frozen overrides the layer's own flags: it shows as locked and not visible, whatever they
    // say.
    if (LayerGetFrozen(drawing, id)) {
      visible = false;
      locked = true;
    } else {
      visible = LayerGetVisible(drawing, id) != 0;
      locked = LayerGetReadOnly(drawing, id) != 0;
    }
    const int32_t layer_colour = LayerGetColor(drawing, id);

    HPALETTE old_palette = nullptr;
    COLORREF text_colour = static_cast<COLORREF>(layer_colour) & 0xFFFFFFu;
    if (IsPaletteSupported(dc.m_hDC)) {
      if (HPALETTE palette = AppGetPalette(AppGetCurrentApp())) {
        // The old palette is kept for the restore below and stays null when no palette was
        // selected.
        old_palette = ::SelectPalette(dc.m_hDC, palette, FALSE);
        ::RealizePalette(dc.m_hDC);
      }
      // This high byte makes the value a palette-relative RGB, matched to the nearest entry of the
      // selected palette.
      text_colour |= 0x02000000u;
    }

    // Centres the 16 high icons: a row from 20 to 40 puts them at 22.
    const int y = (item.top + item.bottom - 16) / 2;
    if (visible && m_hEye) dc.DrawIcon(item.left, y, m_hEye);
    // The columns are fixed, so a locked but hidden layer leaves the first one empty and the names
    // stay aligned at 32.
    if (locked && m_hBook) dc.DrawIcon(item.left + kIconStep, y, m_hBook);

    const COLORREF old_text = dc.GetTextColor();
    const COLORREF old_back = dc.GetBkColor();
    if (selected) {
      dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
      dc.SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    } else {
      const COLORREF window = GetSysColor(COLOR_WINDOW);
      // Compares what the device can show, not the raw values, since two different colours may
      // come out the same. A white layer on a white window is therefore written in black.
      const bool unseen = layer_colour == -2 || dc.GetNearestColor(text_colour) == dc.GetNearestColor(window);
      dc.SetTextColor(unseen ? RGB(0, 0, 0) : text_colour);
      dc.SetBkColor(window);
    }
    if (name[0])
      dc.ExtTextOut(item.left + 2 * kIconStep, item.top, ETO_CLIPPED, &item, name,
                    static_cast<UINT>(std::strlen(name)), nullptr);
    // The context is the caller's, so its colours are put back before it is returned.
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
    if (old_palette) {
      ::SelectPalette(dc.m_hDC, old_palette, TRUE);
      ::RealizePalette(dc.m_hDC);
    }
  }
  // Comes after the background and text, which would otherwise cover the XOR rectangle.
  if (draw.itemState & ODS_FOCUS) dc.DrawFocusRect(&item);
}
