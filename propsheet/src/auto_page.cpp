// The "Other..." page of an automation kind's own pages, and the wizard
// sheet whose OK confirms every page before saving the active one.
#include "propsheet/auto_page.h"

#include "win/controls.h"

namespace {
// Names gathered by AddPageName wait in m_entries until OnInitDialog lists them, each list item
// pointing at its entry. The button or a double click takes the selected item's entry and starts
// its method with the container and flags of the surrounding sheet. The names have to be added
// before the dialog is set up, since the list is filled only there. The wizard sheet is
// independent of this page and only changes how OK is handled.
constexpr int kList = 101, kGoTo = 102;
}

IMPLEMENT_DYNAMIC(CAutoPage, CGraphicPropertyPage)

BEGIN_MESSAGE_MAP(CAutoPage, CGraphicPropertyPage)
  ON_LBN_SELCHANGE(kList, OnListSelChange)
  ON_LBN_DBLCLK(kList, OnGoToPage)
  ON_BN_CLICKED(kGoTo, OnGoToPage)
END_MESSAGE_MAP()

CAutoPage::CAutoPage() : CGraphicPropertyPage(29006, 0) {}

// The page owns the entries; the list's item data only borrows the pointers.
CAutoPage::~CAutoPage() {
  for (auto& [name, entry] : m_entries) delete entry;
}

// Returns 1 when the name is new or its entry was replaced, 0 for a null name or an unchanged
// method and index.
int CAutoPage::AddPageName(const char* name, AppRecord* app, int32_t method, int32_t index) {
  if (!name) return 0;
  // Indexing adds a null entry for a new name, and the reference lets the code below replace it in
  // place.
  OtherPageEntry*& entry = m_entries[name];
  const auto id = static_cast<uint16_t>(method);
  if (entry && entry->method == id && entry->index == index) return 0;
  delete entry;
  entry = new OtherPageEntry{app, id, index};
  return 1;
}

BOOL CAutoPage::OnInitDialog() {
  CGraphicPropertyPage::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (!list) return FALSE;
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (auto& [name, entry] : m_entries) {
    // The position returned is used for the item data, as a sorting list box may not add at the
    // end.
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at < 0) break;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
  }
  return TRUE;
}

void CAutoPage::OnListSelChange() {
  // LB_GETCURSEL gives -1 without a selection, which disables the button.
  const LRESULT selected = ::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, kGoTo), selected >= 0);
}

void CAutoPage::OnGoToPage() {
  const LRESULT selected = ::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  const LRESULT data = ::SendDlgItemMessage(m_hWnd, kList, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
  if (data == LB_ERR || !data) return;
  const auto* entry = reinterpret_cast<const OtherPageEntry*>(data);
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  RegenMethodDoAutoPage(entry->app, entry->method, entry->index, sheet ? sheet->GetContainer() : nullptr,
                        static_cast<uint32_t>(sheet ? sheet->GetGraphicFlags() : 0), 1,
                        reinterpret_cast<intptr_t>(m_hWnd));
}

// ---- CWizardSheet ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWizardSheet, CPropertySheet)

CWizardSheet::CWizardSheet(UINT caption_id, CWnd* parent, UINT select_page)
    : CPropertySheet(caption_id, parent, select_page) {}
CWizardSheet::CWizardSheet(LPCTSTR caption, CWnd* parent, UINT select_page)
    : CPropertySheet(caption, parent, select_page) {}
CWizardSheet::~CWizardSheet() = default;

// A zero high word is a button click or a menu choice; other notifications with this id go to the
// base class.
BOOL CWizardSheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == IDOK && HIWORD(wparam) == 0) {
    OnWizardOK();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wparam, lparam);
}

void CWizardSheet::OnWizardOK() {
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->OnOK();
  CPropertyPage* active = GetActivePage();
  // A refusal by the active page keeps the sheet open, though each page's OnOK has already run.
  if (active && !active->OnKillActive()) return;
  if (!m_bModeless) EndDialog(IDOK);
}
