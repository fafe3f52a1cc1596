// The base sheet and page of every property sheet of the system: a page
// knows its owner sheet, a sheet finds a page by its template id, open
// drop-down lists close whenever a page moves, a page left keeps focus on a
// sensible control, and Help goes to the active page.
#include "mfc/cmdui.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/pickers.h"
#include "win/controls.h"

// ---- CNORVPropertySheet ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CNORVPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CNORVPropertySheet, CPropertySheet)
  ON_MESSAGE(WM_NCCREATE, OnNcCreate)
  ON_COMMAND(ID_HELP, OnSheetHelp)
  ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
END_MESSAGE_MAP()

CNORVPropertySheet::CNORVPropertySheet(UINT caption_id, CWnd* parent, UINT select_page)
    : CPropertySheet(caption_id, parent, select_page) {}

CNORVPropertySheet::~CNORVPropertySheet() = default;

BOOL CNORVPropertySheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // The button exists only after the base call. A missing string leaves its caption unchanged.
  if (CWnd* help = GetDlgItem(9)) {
    CString text;
    if (text.LoadString(2001)) help->SetWindowText(text);
  }
  return result;
}

void CNORVPropertySheet::SheetAddPage(CNORVPropertyPage* page) {
  AddPage(page);
  // The back pointer is set here, so a page added with plain AddPage doesn't get it from this
  // class. The page must not be null.
  page->m_pOwnerSheet = this;
}

CPropertyPage* CNORVPropertySheet::FindPage(UINT template_id) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = GetPage(i);
    const LPCTSTR name = page->m_lpszTemplateName;
    // A template given by number has that number as its pointer value, so 29002 is compared
    // directly; pages with a template named by text are passed over. The first match is returned.
    if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == template_id) return page;
  }
  return nullptr;
}

LRESULT CNORVPropertySheet::OnWindowPosChanging(WPARAM, LPARAM) { return Default(); }
LRESULT CNORVPropertySheet::OnNcCreate(WPARAM, LPARAM) { return Default(); }

void CNORVPropertySheet::OnSheetHelp() {
  // Without an active page the command does nothing.
  if (CPropertyPage* page = GetActivePage()) page->OnHelp();
}

// ---- CNORVPropertyPage ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNORVPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CNORVPropertyPage, CPropertyPage)
  ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
END_MESSAGE_MAP()

CNORVPropertyPage::CNORVPropertyPage(UINT template_id, UINT caption_id) : CPropertyPage(template_id, caption_id) {}

CNORVPropertyPage::~CNORVPropertyPage() = default;

LRESULT CNORVPropertyPage::OnWindowPosChanging(WPARAM, LPARAM) {
  // An open drop-down is a window of its own and would stay behind when the page moves, so nested
  // combos are closed first.
  SendMessageToDescendants(CB_SHOWDROPDOWN, FALSE, 0, TRUE);
  return Default();
}

BOOL CNORVPropertyPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Normal routing comes first and its result is returned unchanged; resizing is an addition.
  const BOOL routed = CPropertyPage::OnCommand(wparam, lparam);
  if (HIWORD(wparam) == CBN_DROPDOWN && lparam) {
    // Other controls may use the same notification number, so the type is checked. The permanent
    // map is asked because a temporary wrapper would not be a CComboControl.
    CWnd* control = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lparam));
    if (control && control->IsKindOf(RUNTIME_CLASS(CComboControl)))
      static_cast<CComboControl*>(control)->ResizeDropDown();
  }
  return routed;
}

BOOL CNORVPropertyPage::OnKillActive() {
  HWND focus = ::GetFocus();
  const bool on_page = focus && m_hWnd && ::IsChild(m_hWnd, focus);
  // Moving the focus to the page makes the control lose it before the base class checks and stores
  // the values.
  if (on_page) ::SetFocus(m_hWnd);
  if (CPropertyPage::OnKillActive()) return TRUE;
  // The page refused to be left, so the focus returns to the earlier control, if it still exists
  // on this page.
  if (on_page && ::IsWindow(focus) && ::IsChild(m_hWnd, focus)) ::SetFocus(focus);
  return FALSE;
}

// A fixed answer, so callers can't use it to tell an edited page from an untouched one.
BOOL CNORVPropertyPage::IsModified() { return TRUE; }
