// CTextPage: the text attributes of the edited graphics (font, height,
// style, colour, effects, justification, mode, obliquity) with a sample
// text; the flexible mode switches the sheet's Pen and Brush pages on.
#include <cmath>

#include "comctl/updown.h"
#include "exchange_internal.h"
#include "modlx40.h"
#include "propsheet/graphic_pages.h"
#include "propsheet/text_pickers.h"
#include "stock_page_parts.h"
#include "win/controls.h"

using namespace attrsheet;

namespace {

constexpr int kFaces = 32000, kSizes = 32001, kStyles = 32002, kColours = 32023;
constexpr int kStandard = 112, kScalable = 113, kFlexible = 114, kObliquity = 116, kObliquitySpin = 118;
// First button of the justification group; the radio exchange is given this id and numbers the
// group from it.
constexpr int kLeft = 108;
constexpr int kEffects[] = {103, 104, 105, 106, 107};
constexpr int kModes[] = {static_cast<int>(0x80000000u), 1, 2, 3};
constexpr int kFlexibleMode = 3;
constexpr UINT kPenPage = 29001, kBrushPage = 29002;

// FillFontDropDown's record for the size picker.
struct SizeRecord {
  CFontSizeControl* picker;
  // Borrowed from the caller's string, which must outlive the FillFontDropDown call.
  const char* face;
};

}  // namespace

IMPLEMENT_DYNAMIC(CTextPage, CGraphicPropertyPage)

BEGIN_MESSAGE_MAP(CTextPage, CGraphicPropertyPage)
  ON_CBN_SELCHANGE(kFaces, OnSelChangeFontFace)
  ON_BN_CLICKED(kStandard, OnClickedTextMode)
  ON_BN_CLICKED(kScalable, OnClickedTextMode)
  ON_BN_CLICKED(kFlexible, OnClickedTextMode)
END_MESSAGE_MAP()

CTextPage::CTextPage() : CGraphicPropertyPage(29003, 0) {}
CTextPage::~CTextPage() = default;

BOOL CTextPage::OnInitDialog() {
  CGraphicPropertyPage::OnInitDialog();
  // The low word is the upper limit and the high word the lower, so -60 is passed as the 16-bit
  // value 0xFFC4. The limits match the range check on the obliquity in DoDataExchange.
  SendDlgItemMessage(kObliquitySpin, UDM_SETRANGE, 0, MAKELONG(60, static_cast<WORD>(-60)));
  return TRUE;
}

// Exchanges the page in both directions. The first run also finds out whether the selection is all
// text, which decides from then on whether the text mode may switch the pen and brush pages.
void CTextPage::DoDataExchange(CDataExchange* dx) {
  const double huge = HUGE_VAL;
  DDP_Text(dx, kFaces, m_strFont, "TextFont");
  DDX_CBString(1, dx, kFaces, m_strFont);

  DDP_Text(dx, kSizes, m_dSize, "TextSize");
  DDX_CBFontSize(0, dx, kSizes, m_dSize);
  if (DoubleVsDouble(&m_dSize, &huge) != 0) DDV_FontSize(1, dx, m_dSize);

  DDP_Bits(dx, kStyles, m_style, "TextStyle");
  DDX_CBFontStyle(1, dx, kStyles, &m_style);

  DDP_Text(dx, kColours, m_nPenColor, "PenColor");
  DDX_CBTableColor(0, dx, kColours, m_nPenColor);

  if (!m_bFirstExchange)
    for (int box : kEffects) DDP_TextSetAt(dx, box, m_style, "TextStyle");
  // The effect boxes and the style list share m_style, so this works on the value the list
  // exchange has just left there.
  DDX_ChkBoxEffects(1, dx, &m_style);

  DDP_Text(dx, kLeft, m_nFormat, "TextFormat");
  DDX_Radio(1, dx, kLeft, m_nFormat);

  DDP_Radio(dx, kStandard, m_nMode, "TextMode");
  DDX_RadioMap(1, dx, kStandard, m_nMode, kModes, 4);
  // Obliquity can be edited in the flexible mode only. This runs after the mode has been read, in
  // both directions, so a click on a mode button takes effect here through OnClickedTextMode.
  for (int id : {kObliquity, kObliquitySpin})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_nMode == kFlexibleMode);

  if (m_bFirstExchange) {
    // One graphic of another kind is enough to clear the flag. The pen and brush pages are then
    // left as they are, since that graphic may need them whatever the text mode. An empty
    // selection counts as all text.
    m_bAllText = 1;
    uintptr_t position = 0;
    for (GraphicRecord* g = GetFirstObject(&position, 0); g; g = GetNextObject(&position, 0))
      if (GraphicGetKind(g) != GRAPHIC_KIND_TEXT) {
        m_bAllText = 0;
        break;
      }
    if (m_bAllText) EnablePenBrushPages(m_nMode == kFlexibleMode);
  }

  DDP_Text(dx, kObliquity, m_dObliquity, "TextObliquity");
  DDX_Text(0, dx, kObliquity, m_dObliquity);
  if (DoubleVsDouble(&m_dObliquity, &huge) != 0) DDV_MinMaxDouble(1, dx, m_dObliquity, -60, 60);

  DDP_PostProcessing(dx);
  // Cleared at the very end because the effect boxes and the selection test above depend on it. An
  // exchange left early by an exception still counts as not done.
  m_bFirstExchange = 0;
}

// Switches the controls of the two pages, not the pages themselves. A page whose window does not
// exist is passed over, and the class test comes before the cast because FindPage returns a plain
// CPropertyPage.
void CTextPage::EnablePenBrushPages(BOOL enable) {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  if (!sheet) return;
  for (UINT id : {kPenPage, kBrushPage}) {
    CPropertyPage* page = sheet->FindPage(id);
    if (page && page->m_hWnd && page->IsKindOf(RUNTIME_CLASS(CGraphicPropertyPage)))
      static_cast<CGraphicPropertyPage*>(page)->EnablePageControls(enable);
  }
}

// Refills the size list for the newly chosen face and puts the previous size back. Both texts are
// read before the fill, which replaces the items they come from.
void CTextPage::OnSelChangeFontFace() {
  HWND faces = ::GetDlgItem(m_hWnd, kFaces);
  HWND sizes = ::GetDlgItem(m_hWnd, kSizes);
  if (!faces || !sizes) return;
  std::string face;
  const auto selected_face = static_cast<int>(::SendMessage(faces, CB_GETCURSEL, 0, 0));
  if (selected_face >= 0) ItemText(faces, true, selected_face, 255, &face);
  std::string typed;
  const auto selected_size = static_cast<int>(::SendMessage(sizes, CB_GETCURSEL, 0, 0));
  if (selected_size < 0 || !ItemText(sizes, true, selected_size, 255, &typed)) typed = WindowText(sizes, 255);
  // The picker is null when the window has no permanent object of that class, as with a plain
  // combo box.
  SizeRecord record{dynamic_cast<CFontSizeControl*>(CWnd::FromHandlePermanent(sizes)), face.c_str()};
  FillFontDropDown(sizes, &record);
  // Without a size text the index stays -1, which clears the selection at the end.
  LRESULT at = -1;
  if (!typed.empty()) {
    at = ::SendMessage(sizes, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    // A size the new face does not offer is added to the list, so the user's choice survives the
    // change of face.
    if (at < 0) {
      ::SendMessage(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(typed.c_str()));
      at = ::SendMessage(sizes, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    }
  }
  ::SendMessage(sizes, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Runs the whole page's exchange rather than the mode alone, because DoDataExchange is where the
// obliquity controls follow the mode.
void CTextPage::OnClickedTextMode() { UpdateData(TRUE); }

GraphicRecord* CTextPage::CreatePreviewGraphic() {
  GraphicRecord* sample = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
  if (!sample) return nullptr;
  // The sample text comes from the engine's strings and is empty when the string cannot be loaded.
  GraphicSetInfoString(sample, EngineString(28770).c_str());
  TextExternalJustify(sample, 0);
  return sample;
}

// Font, style and justification are read straight into the page's members, while colour, mode and
// obliquity go through locals. The text size is not passed to the sample.
void CTextPage::SetPreviewProperties(BOOL all) {
  if (!m_pPreviewGraphic || !m_hWnd) return;
  CDataExchange dx(this, TRUE);
  const int range = RangeReport(all);
  if (Refreshes(this, all, kFaces) && Guarded([&] { DDX_CBString(0, &dx, kFaces, m_strFont); }))
    SetPropText("TextFont", m_strFont, 1);
  if (Refreshes(this, all, kColours)) {
    UINT colour = 0xFFFFFFFFu;
    DDX_CBTableColor(0, &dx, kColours, colour);
    SetPropText("PenColor", colour, 1);
  }
  bool style_changed = Refreshes(this, all, kStyles);
  // The style list and the effect boxes feed one property, so a change in any of them sends the
  // whole TextStyle again.
  for (int box : kEffects) style_changed = style_changed || Refreshes(this, all, box);
  if (style_changed) {
    int read = 0;
    if (Guarded([&] { read = DDX_CBFontStyle(0, &dx, kStyles, &m_style) && DDX_ChkBoxEffects(0, &dx, &m_style); }) &&
        read)
      SetPropBits("TextStyle", m_style, 1);
  }
  if (Refreshes(this, all, kLeft) && Guarded([&] { DDX_Radio(0, &dx, kLeft, m_nFormat); }))
    SetPropText("TextFormat", m_nFormat, 1);
  if (Refreshes(this, all, kStandard)) {
    int mode = 0;
    int read = 0;
    // A mode of -1 or the table's first entry is not sent on, and the sample and the other two
    // pages then stay as they were.
    if (Guarded([&] { read = DDX_RadioMap(0, &dx, kStandard, mode, kModes, 4); }) && read && mode != -1 &&
        mode != kModes[0]) {
      SetPropRadio("TextMode", mode, 1);
      // Switches the pages as soon as the mode is clicked, under the same all-text condition as
      // the first exchange.
      if (m_bAllText) EnablePenBrushPages(mode == kFlexibleMode);
    }
  }
  if (Refreshes(this, all, kObliquity)) {
    double obliquity = 0.0;
    int read = 0;
    if (Guarded([&] {
          // The mixed value and angles outside -60 to 60 are held back, so the sample keeps its
          // last angle while the user is typing.
          read = DDX_Text(0, &dx, kObliquity, obliquity) && obliquity != HUGE_VAL &&
                 DDV_MinMaxDouble(range, &dx, obliquity, -60, 60);
        }) &&
        read)
      SetPropText("TextObliquity", obliquity, 1);
  }
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}
