// The graphic property sheet: the selection context the pages edit, the
// preview container of the pages' samples, the start-up layout with its
// preview column, the sheet's frame painting and OK; and the preview window.
#include <algorithm>
#include <cstring>

#include "gdi/gdi.h"
#include "modlx/records.h"
#include "propsheet/graphic_sheet.h"
#include "win/metrics.h"

namespace {
constexpr int kPreviewId = 3999;
constexpr UINT kPreviewPosted = 1421;
// Bit of m_nLayoutFlags that makes OnInitDialog call LayOut. Without it m_nPageWidth is not set
// there and the sheet's own buttons stay in use.
constexpr int kLayoutPreviewColumn = 4;
constexpr int kSystemPageColor = 20771;
}  // namespace

IMPLEMENT_DYNAMIC(CGraphicPropertySheet, CNORVPropertySheet)

BEGIN_MESSAGE_MAP(CGraphicPropertySheet, CNORVPropertySheet)
  ON_WM_CREATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CGraphicPropertySheet::CGraphicPropertySheet(UINT caption_id, CWnd* parent, UINT select_page,
                                             const GraphicSheetContext& context)
    : CNORVPropertySheet(caption_id, parent, select_page) {
  // The sheet keeps its own copy, so the caller's structure may go out of scope. The drawing,
  // application and container it points to are not owned and must outlive the sheet.
  m_pContext = new GraphicSheetContext(context);
}

// The order matters: each page removes its sample from the preview container, so the pages go
// while that container still exists. The container is then detached from the drawing before
// disposal, so the drawing isn't involved in freeing it.
CGraphicPropertySheet::~CGraphicPropertySheet() {
  DeletePages();
  if (m_pPreviewContainer) {
    GraphicAttach(m_pPreviewContainer, nullptr);
    GraphicDispose(&m_pPreviewContainer);
  }
  if (m_pPreview) {
    if (m_pPreview->m_hWnd) m_pPreview->DestroyWindow();
    delete m_pPreview;
  }
  delete static_cast<GraphicSheetContext*>(m_pContext);
}

namespace {
const GraphicSheetContext* Context(const CGraphicPropertySheet* sheet) {
  return static_cast<const GraphicSheetContext*>(sheet->m_pContext);
}
}  // namespace

int32_t CGraphicPropertySheet::GetGraphicFlags() const { return m_pContext ? Context(this)->mask : 0; }
DrawingRecord* CGraphicPropertySheet::GetDrawing() const { return m_pContext ? Context(this)->drawing : nullptr; }
AppRecord* CGraphicPropertySheet::GetApp() const { return m_pContext ? Context(this)->app : nullptr; }
GraphicRecord* CGraphicPropertySheet::GetContainer() const {
  return m_pContext ? Context(this)->container : nullptr;
}
// Changes the sheet's copy of the context. Don't call it in the middle of a walk: GetNextObject
// fetches the container anew at each step and would use a position that belongs to the old one.
void CGraphicPropertySheet::SetContainer(GraphicRecord* container) {
  if (m_pContext) static_cast<GraphicSheetContext*>(m_pContext)->container = container;
}

// Null also when the active page is a graphic page without a sample, so a non-null result proves
// that the active page is a CGraphicPropertyPage.
GraphicRecord* CGraphicPropertySheet::GetActivePreviewGraphic() const {
  CPropertyPage* page = GetActivePage();
  if (!page || !page->IsKindOf(RUNTIME_CLASS(CGraphicPropertyPage))) return nullptr;
  return static_cast<CGraphicPropertyPage*>(page)->m_pPreviewGraphic;
}

// Takes the bits gathered by the page's OnCommand: 1 for a changed control, 2 for a commit. Bit 1
// makes the active page update its sample; a commit alone does nothing here. Returns 0 when there
// is no sample. The check on the first line is what makes the cast below it valid.
int CGraphicPropertySheet::ControlsChanged(int bits) {
  if (!GetActivePreviewGraphic()) return 0;
  if (bits & 1) static_cast<CGraphicPropertyPage*>(GetActivePage())->SetPreviewProperties(FALSE);
  return 1;
}

void CGraphicPropertySheet::OnSheetCreated() {}

void CGraphicPropertySheet::DrawPreview(CDC* dc, Viewport* viewport, const RECT* rect) {
  CPropertyPage* page = GetActivePage();
  if (page && page->IsKindOf(RUNTIME_CLASS(CGraphicPropertyPage)))
    static_cast<CGraphicPropertyPage*>(page)->DrawPreview(dc, viewport, rect);
}

// With `now` zero the preview is repainted when the message queue gets to it, so several requests
// merge into one paint. Otherwise it is painted before this returns.
void CGraphicPropertySheet::UpdatePreview(int now) {
  if (!m_pPreview || !m_pPreview->m_hWnd) return;
  ::InvalidateRect(m_pPreview->m_hWnd, nullptr, TRUE);
  if (now) ::UpdateWindow(m_pPreview->m_hWnd);
}

void CGraphicPropertySheet::UpdateDesc(int) {}

void CGraphicPropertySheet::DeletePages() {
  while (GetPageCount() > 0) {
    CPropertyPage* page = GetPage(0);
    // The page leaves the list before it is deleted, so nothing its destructor calls can find it
    // there. Pages must have been created with new.
    m_pages.erase(m_pages.begin());
    delete page;
  }
}

// Can be called repeatedly: it keeps an existing window, and after a failed creation it tries
// again with the same object. The window starts at the corner, and LayOut moves it into place.
BOOL CGraphicPropertySheet::CreatePreviewRect() {
  if (!m_pPreview) m_pPreview = new CGraphicPreview;
  if (m_pPreview->m_hWnd) return TRUE;
  const RECT at{0, 0, m_previewSize.cx, m_previewSize.cy};
  if (!m_pPreview->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, at, this, kPreviewId)) return FALSE;
  // The three-dimensional control look: a sunken client edge.
  ::SetWindowLong(m_pPreview->m_hWnd, GWL_EXSTYLE,
                  ::GetWindowLong(m_pPreview->m_hWnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_CLIENTEDGE));
  return TRUE;
}

// Called from both OnCreate and OnInitDialog, and makes just what is still missing. After a
// failure the parts already made stay with the sheet and are freed by its destructor.
BOOL CGraphicPropertySheet::MakePreviewParts() {
  if (!CreatePreviewRect()) return FALSE;
  if (!m_pPreviewContainer) {
    m_pPreviewContainer = GraphicNewEx(nullptr, -1, 11, nullptr, 1);
    if (!m_pPreviewContainer) return FALSE;
    // Ties the container to the edited drawing. Pages ask the container for its drawing when they
    // add a sample, and their DrawPreview passes the sample's drawing to the viewport.
    GraphicAttach(m_pPreviewContainer, GetDrawing());
  }
  return TRUE;
}

int CGraphicPropertySheet::OnCreate(CREATESTRUCTA* create) {
  // Returning -1 makes Windows abandon the creation of the sheet.
  if (!MakePreviewParts()) return -1;
  if (CWnd::OnCreate(create) == -1) return -1;
  // Finds Apply only if the button already exists at this stage. LayOut hides and disables one
  // that is created later.
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->DestroyWindow();
  OnSheetCreated();
  return 0;
}

BOOL CGraphicPropertySheet::OnInitDialog() {
  // The dialog manager makes the sheet before its object is attached: the
  // preview parts are made here when creation did not see them.
  // Without its preview window or preview container the sheet is not
  // shown: a modal sheet ends with -1, a modeless one is destroyed.
  if (!MakePreviewParts()) {
    if (m_bModeless) {
      DestroyWindow();
    } else {
      EndDialog(-1);
    }
    return FALSE;
  }
  const BOOL result = CNORVPropertySheet::OnInitDialog();
  if (m_nLayoutFlags & kLayoutPreviewColumn) LayOut();
  // The switch to the start page happens before the layout is done, so the
  // page the layout left active (which the user has not seen) is not
  // validated: a value out of its range as loaded from a drawing would
  // otherwise prompt while the sheet opens and keep the sheet on that page
  // with its start unfinished, none of its later changes written.
  const int start = std::min(m_nStartPage, std::max(0, GetPageCount() - 1));
  // The start index is clamped to the pages present: m_nStartPage 5 with three pages gives 2, and
  // a sheet without pages gives 0.
  if (GetActiveIndex() != start) SetActivePage(start);
  // Has to be set before the OnSetActive call below, which would otherwise return at once and
  // leave the page's change list empty.
  m_bLayoutDone = TRUE;
  // Pages activated during the layout skipped their activation work; the
  // start page does it now.
  if (CPropertyPage* page = GetActivePage()) page->OnSetActive();
  return result;
}

void CGraphicPropertySheet::LayOut() {
  RECT sheet_rect{};
  GetWindowRect(&sheet_rect);
  int widest = 0;
  for (int i = 0; i < GetPageCount(); ++i) {
    // Activating a page brings its window into being, so that it can be measured. The last page is
    // left active, and OnInitDialog switches to the start page afterwards.
    SetActivePage(i);
    if (CPropertyPage* page = GetPage(i); page->m_hWnd) {
      RECT r{};
      page->GetWindowRect(&r);
      widest = std::max(widest, static_cast<int>(r.right - r.left));
    }
  }
  RECT ok{};
  if (CWnd* button = GetDlgItem(IDOK)) button->GetWindowRect(&ok);
  const int w = ok.right - ok.left, h = ok.bottom - ok.top;
  // The column holds the wider of the buttons with an 18-pixel margin and the preview, plus 9.
  // With a 75-pixel OK button and a 100-pixel preview it is max(93, 100) + 9 = 109.
  const int column = std::max(w + 18, static_cast<int>(m_previewSize.cx)) + 9;
  // Set before the pages are resized, because OnGraphicPosChanging replaces their width with this
  // value.
  m_nPageWidth = widest + column;
  // Cuts the sheet off at the top of its OK button, since that row is hidden below. Without an OK
  // button the rectangle stays zero and the full height is kept.
  const int sheet_height = (ok.bottom ? ok.top : sheet_rect.bottom) - sheet_rect.top;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, sheet_rect.right - sheet_rect.left + column, sheet_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT tab{};
  int tab_width = 0, tab_height = 0;
  if (CWnd* control = GetDlgItem(AFX_IDC_TAB_CONTROL)) {
    control->GetWindowRect(&tab);
    // Holds the width before widening, which is where the new column begins; the preview is placed
    // from it at the end.
    tab_width = tab.right - tab.left;
    tab_height = tab.bottom - tab.top;
    ::SetWindowPos(control->m_hWnd, nullptr, 0, 0, tab_width + column, tab_height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = GetPage(i);
    if (!page->m_hWnd) continue;
    RECT r{};
    page->GetWindowRect(&r);
    ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, m_nPageWidth, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Stacks the page's OK, Cancel and Help, centred in the column. With widest 300, column 109
    // and buttons of 75 by 23, x is 300 + 17 = 317 and y is 20, 53 and 86.
    for (int b = 0; b < 3; ++b)
      if (HWND button = ::GetDlgItem(page->m_hWnd, 500 + b))
        ::SetWindowPos(button, nullptr, widest + (column - w) / 2, 20 + b * (h + 10), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The sheet's buttons are hidden and disabled rather than destroyed, as OnPageHelp still looks
  // up the Help button and sends its click. Dropping the group and tab-stop styles keeps them out
  // of keyboard navigation.
  for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, 9}) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    if (!button) continue;
    ::SetWindowLong(button, GWL_STYLE,
                    ::GetWindowLong(button, GWL_STYLE) & ~static_cast<LONG>(WS_GROUP | WS_TABSTOP));
    if (id == ID_APPLY_NOW) {
      char text[256] = {};
      ::GetWindowText(button, text, sizeof text);
      // Blanking the ampersand removes the mnemonic, so the hidden button no longer claims an Alt
      // key.
      if (char* amp = std::strchr(text, '&')) *amp = ' ';
      ::SetWindowText(button, text);
    }
    ::ShowWindow(button, SW_HIDE);
    ::EnableWindow(button, FALSE);
  }
  // Centring waits until the sheet has its final size. A child sheet stays where its parent put
  // it.
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  // The widened pages reach into the column: the preview goes above them.
  if (m_pPreview && m_pPreview->m_hWnd)
    ::SetWindowPos(m_pPreview->m_hWnd, HWND_TOP, tab_width + (column - m_previewSize.cx) / 2,
                   tab_height - m_previewSize.cy - 10, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL CGraphicPropertySheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  // A zero high word covers a button click, the Enter key and the message sent by OnPageOK. The
  // base class doesn't see this command, so closing goes through OnSheetOK alone.
  if (LOWORD(wparam) == IDOK && HIWORD(wparam) == 0) {
    OnSheetOK();
    return TRUE;
  }
  return CNORVPropertySheet::OnCommand(wparam, lparam);
}

void CGraphicPropertySheet::OnSheetOK() {
  CPropertyPage* page = GetActivePage();
  if (page) {
    // A page that refuses to lose activation, for example after failed validation, keeps the sheet
    // open and its OnOK is not run.
    if (!page->OnKillActive()) return;
    page->OnOK();
  }
  // EndDialog suits modal dialogs only, so a modeless sheet stays open after its page has handled
  // OK.
  if (m_bModeless) return;
  EndDialog(IDOK);
}

void CGraphicPropertySheet::OnPaint() {
  // Constructed before any early return, because it validates the update region; otherwise Windows
  // would keep sending WM_PAINT.
  CPaintDC dc(this);
  CPropertyPage* page = GetActivePage();
  if (!page || !page->m_hWnd) return;
  RECT r{};
  page->GetWindowRect(&r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  RECT client{};
  GetClientRect(&client);
  // Stretches the frame past the page to 10 pixels from the client's right edge, so that it
  // encloses the preview column too.
  r.right = client.right - 10;
  ::InflateRect(&r, 1, 1);
  dc.SetBkMode(TRANSPARENT);
  // Each entry is a pen colour, a start and two corners: highlight along top and left, shadow
  // along bottom and right, and a dark line one pixel outside the shadow. LineTo leaves out its
  // last pixel, hence the ends that run one pixel further.
  const struct {
    int color;
    POINT from;
    POINT to[2];
  } kLines[] = {
      {COLOR_BTNHIGHLIGHT, {r.right - 1, r.top}, {{r.left, r.top}, {r.left, r.bottom}}},
      {COLOR_BTNSHADOW, {r.left, r.bottom}, {{r.right - 1, r.bottom}, {r.right - 1, r.top}}},
      {COLOR_BTNTEXT, {r.right, r.top}, {{r.right, r.bottom + 1}, {r.left - 1, r.bottom + 1}}},
  };
  for (const auto& line : kLines) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(line.color));
    // The previous pen is remembered so that it can be selected again before the new one is
    // deleted.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, pen);
    ::MoveToEx(dc.m_hDC, line.from.x, line.from.y, nullptr);
    for (const POINT& p : line.to) ::LineTo(dc.m_hDC, p.x, p.y);
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(pen);
  }
  ::PostMessage(m_hWnd, kPreviewPosted, 0, reinterpret_cast<LPARAM>(m_pPreview ? m_pPreview->m_hWnd : nullptr));
}

// ---- CGraphicPreview ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGraphicPreview, CWnd)

BEGIN_MESSAGE_MAP(CGraphicPreview, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CGraphicPreview::CGraphicPreview() : m_pViewport(ViewportNewEx()) {}

// The viewport is created once with the object and reused for each paint; the page's DrawPreview
// sets its rectangle, extents and device context afresh.
CGraphicPreview::~CGraphicPreview() {
  if (m_pViewport) ViewportDispose(&m_pViewport);
}

void CGraphicPreview::OnPaint() {
  CPaintDC dc(this);
  RECT r{};
  GetClientRect(&r);
  // Without a viewport the window stays plain white, because the method returns before the page
  // colour is painted.
  dc.FillSolidRect(&r, RGB(255, 255, 255));
  if (!m_pViewport) return;
  CWnd* parent = GetParent();
  auto* sheet = parent && parent->IsKindOf(RUNTIME_CLASS(CGraphicPropertySheet))
                    ? static_cast<CGraphicPropertySheet*>(parent)
                    : nullptr;
  AppRecord* app = sheet ? sheet->GetApp() : nullptr;
  int32_t page_color = 0;
  // A variable that can't be read gives colour 0, which is black.
  if (!TableGetIntVar(AppGetTable(app, "_SystemDefaults_"), kSystemPageColor, &page_color)) page_color = 0;
  COLORREF fill = static_cast<COLORREF>(page_color);
  HPALETTE old_palette = nullptr;
  HPALETTE palette = app ? AppGetPalette(app) : nullptr;
  // On a palette device the background is entry 1 of the application's palette instead of the page
  // colour read above. The palette must be selected and realised before that index is used.
  const bool on_palette = palette && IsPaletteSupported(dc.m_hDC);
  if (on_palette) {
    old_palette = ::SelectPalette(dc.m_hDC, palette, FALSE);
    ::RealizePalette(dc.m_hDC);
    fill = PALETTEINDEX(1);
  }
  HBRUSH brush = ::CreateSolidBrush(fill);
  ::FillRect(dc.m_hDC, &r, brush);
  ::DeleteObject(brush);
  // Restores the palette before the sample is drawn, so the page's drawing code starts with the
  // device context as it was.
  if (on_palette) ::SelectPalette(dc.m_hDC, old_palette, FALSE);
  ::InflateRect(&r, -4, -4);
  if (sheet) sheet->DrawPreview(&dc, m_pViewport, &r);
}
