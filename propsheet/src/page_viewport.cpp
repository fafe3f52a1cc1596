// CViewportPage: the named view the selected viewports show and their
// background, transparent (brush style 0) or filled with a colour.
#include "exchange_internal.h"
#include "modlx40.h"
#include "placement_pages.h"
#include "propsheet/exchange.h"
#include "stock_page_parts.h"
#include "win/controls.h"

using namespace attrsheet;

namespace {

constexpr int kViews = 101, kTransparent = 102, kBackColours = 32006;
constexpr int kOpaque = 0, kClear = 1, kMixed = 2;
constexpr int kViewNameLength = 32;
// Held by m_strViewName when the viewports show different views.
constexpr char kStringMarker[] = "\xFF";

// Any brush style other than 0 counts as opaque, hatches and patterns included.
int StateOf(GraphicRecord* viewport) { return GraphicGetBrushStyle(viewport) == 0 ? kClear : kOpaque; }

}  // namespace

IMPLEMENT_DYNAMIC(CViewportPage, CGraphicPropertyPage)

BEGIN_MESSAGE_MAP(CViewportPage, CGraphicPropertyPage)
  ON_BN_CLICKED(kTransparent, OnClickedTransparent)
END_MESSAGE_MAP()

CViewportPage::CViewportPage()
    : CGraphicPropertyPage(29005, 0), m_pViews(DrawingGetTable(ActiveDrawing(), "_Views_")) {}
CViewportPage::~CViewportPage() = default;

BOOL CViewportPage::OnInitDialog() {
  CWnd* list = GetDlgItem(kViews);
  if (!list) {
    // Without the list the dialog is ended and the base class initialisation is not reached.
    EndDialog(3);
    return FALSE;
  }
  // The names are added before the base class call so that a load exchange started there finds
  // them in the list. A name that is not found gives -1 below, which clears the selection.
  FillListBoxTable(list->m_hWnd, m_pViews, 1);
  const LRESULT at = list->SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strViewName)));
  list->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  list->EnableWindow(TRUE);
  return CGraphicPropertyPage::OnInitDialog();
}

// Merges the viewports' view names into m_strViewName. With views A, B, A the member goes from A
// to the marker and stays there, since A differs from the marker too. A viewport without a
// readable view counts as an empty name. With no viewport the member is left alone and 0 is
// returned.
int CViewportPage::LoadViewName(int preview) {
  bool found = false;
  uintptr_t pos = 0;
  for (GraphicRecord* g = GetFirstObject(&pos, preview); g; g = GetNextObject(&pos, preview)) {
    if (GraphicGetKind(g) != GRAPHIC_KIND_VIEWPORT) continue;
    char name[kViewNameLength + 1] = "";
    const int32_t id = ViewportGraphicGetViewID(g);
    if (!m_pViews || id <= 0 || TableEntryGetName(m_pViews, static_cast<uint16_t>(id), name, sizeof name) <= 0)
      name[0] = '\0';
    if (!found)
      m_strViewName = name;
    else if (m_strViewName != name)
      m_strViewName = kStringMarker;
    found = true;
  }
  return found ? 1 : 0;
}

// Binds each viewport to the view named in m_strViewName. A name without an id in the table writes
// nothing and returns 0, so viewports with different views keep them as long as the marker stands
// for the name.
int CViewportPage::ApplyViewName(int preview) {
  uintptr_t iterator = 0;
  const uint16_t id = m_pViews ? TableEntryGetIDFirst(m_pViews, &iterator, m_strViewName) : 0;
  if (!id) return 0;
  int bound = 0;
  uintptr_t pos = 0;
  for (GraphicRecord* g = GetFirstObject(&pos, preview); g; g = GetNextObject(&pos, preview)) {
    if (GraphicGetKind(g) != GRAPHIC_KIND_VIEWPORT) continue;
    ViewportGraphicSetData(g, m_pViews, id);
    bound = 1;
  }
  return bound;
}

// On loading, the members are worked out from the viewports before the controls are set; on
// saving, the controls are read first and the viewports written afterwards.
void CViewportPage::DoDataExchange(CDataExchange* dx) {
  const bool save = dx->m_bSaveAndValidate != 0;
  if (!save) LoadViewName(0);
  DDX_LBString(0, dx, kViews, m_strViewName);
  if (save) {
    const int length = m_strViewName.GetLength();
    char* text = m_strViewName.GetBuffer(length);
    // The name is trimmed in place and the size includes the terminator. ReleaseBuffer(-1) then
    // takes the new, possibly shorter length from the terminator.
    TrimBlanks(text, static_cast<size_t>(length) + 1);
    m_strViewName.ReleaseBuffer(-1);
    ApplyViewName(0);
  }
  // Starts from the first viewport's state and stops at the first that differs. A state that is
  // already mixed is not worked out again.
  if (!save && m_nTransparent != kMixed) {
    bool first = true;
    uintptr_t pos = 0;
    for (GraphicRecord* g = GetFirstObject(&pos, 0); g; g = GetNextObject(&pos, 0)) {
      if (GraphicGetKind(g) != GRAPHIC_KIND_VIEWPORT) continue;
      if (first) {
        m_nTransparent = StateOf(g);
        first = false;
      } else if (StateOf(g) != m_nTransparent) {
        m_nTransparent = kMixed;
        break;
      }
    }
  }
  DDX_Check(0, dx, kTransparent, m_nTransparent);
  if (save && m_nTransparent != kMixed) {
    // Only a change of state is written: an opaque viewport keeps its
    // hatch or pattern when the page leaves it opaque.
    uintptr_t pos = 0;
    for (GraphicRecord* g = GetFirstObject(&pos, 0); g; g = GetNextObject(&pos, 0)) {
      if (GraphicGetKind(g) != GRAPHIC_KIND_VIEWPORT || StateOf(g) == m_nTransparent) continue;
      // A viewport that turns opaque gets brush style 1, one that turns transparent gets 0.
      GraphicSetBrushStyle(g, m_nTransparent == kClear ? 0 : 1);
      GraphicSetDirty(g, 1);
    }
  }
  if (CWnd* colours = GetDlgItem(kBackColours)) colours->EnableWindow(m_nTransparent == kOpaque);
  // The colour takes part only while the state is opaque, so saving a transparent or mixed page
  // queues no write of BrushColor.
  if (m_nTransparent == kOpaque) {
    DDP_Text(dx, kBackColours, m_nBackColor, "BrushColor");
    DDX_CBTableColor(1, dx, kBackColours, m_nBackColor);
  }
  DDP_PostProcessing(dx);
}

// Toggles between the two definite states; from mixed the first click gives transparent. The
// viewports themselves are written by the next saving exchange.
void CViewportPage::OnClickedTransparent() {
  m_nTransparent = m_nTransparent == kClear ? kOpaque : kClear;
  SendDlgItemMessage(kTransparent, BM_SETCHECK, m_nTransparent == kClear ? BST_CHECKED : BST_UNCHECKED, 0);
  if (CWnd* colours = GetDlgItem(kBackColours)) colours->EnableWindow(m_nTransparent == kOpaque);
}

namespace attrsheet {
CGraphicPropertyPage* MakeViewportPage() { return new CViewportPage; }
}  // namespace attrsheet
