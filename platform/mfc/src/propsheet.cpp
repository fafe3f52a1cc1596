// Property sheets and pages: the sheet's template made for its pages, the
// tab control, page activation and validation, and the button row.
#include "mfc/propsheet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "comctl/tab.h"
#include "mfc/module.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// A page's template: the page class's own module first, then the chain.
LPCDLGTEMPLATE PageTemplate(const CPropertyPage* page, HMODULE* module, size_t* size) {
  LPCSTR name = MAKEINTRESOURCE(page->m_nIDTemplate);
  // The type name of the page's dynamic class lies in the module that holds its type information,
  // so its address leads to the DLL or program that defines the page.
  HMODULE own = qv::win::ModuleFromAddress(typeid(*page).name());
  HMODULE m = own && FindResource(own, name, "DIALOG") ? own : AfxFindResourceHandle(name, "DIALOG");
  HRSRC r = m ? FindResource(m, name, "DIALOG") : nullptr;
  HGLOBAL g = r ? LoadResource(m, r) : nullptr;
  auto* t = g ? static_cast<LPCDLGTEMPLATE>(LockResource(g)) : nullptr;
  // The two outputs are written only on success, so callers must test the returned pointer before
  // they use them.
  if (!t) return nullptr;
  *module = m;
  *size = SizeofResource(m, r);
  return t;
}

// Writes the text as zero-terminated 16-bit units. Going through unsigned char keeps high bytes
// positive: 0xE9 becomes 0x00E9, not 0xFFE9.
void PutText(std::vector<WORD>& out, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) out.push_back(*p);
  out.push_back(0);
}
// Low word first, as a DWORD lies in memory: 0x12345678 is stored as 0x5678, 0x1234.
void PutDword(std::vector<WORD>& out, DWORD v) {
  out.push_back(static_cast<WORD>(v & 0xFFFF));
  out.push_back(static_cast<WORD>(v >> 16));
}
// Appends one control in the fixed field order of DLGITEMTEMPLATE. The number of calls must agree
// with the item count that BuildTemplate writes into the header. A null cls makes a button.
void AddItem(std::vector<WORD>& out, DWORD style, int x, int y, int cx, int cy, WORD id, const char* cls,
             const char* text) {
  // The vector counts 16-bit words, so an odd size means that the next item would start off a
  // DWORD boundary.
  if (out.size() % 2) out.push_back(0);  // DWORD alignment
  PutDword(out, style | WS_CHILD | WS_VISIBLE);
  PutDword(out, 0);
  for (int v : {x, y, cx, cy}) out.push_back(static_cast<WORD>(static_cast<int16_t>(v)));
  out.push_back(id);
  if (cls) {
    PutText(out, cls);
  } else {
    // 0xFFFF announces a predefined class number in place of a class name.
    out.push_back(0xFFFF);
    out.push_back(0x0080);  // Button
  }
  PutText(out, text);
  out.push_back(0);  // no creation data
}

// In dialog units, like the page sizes they are added to in BuildTemplate.
constexpr int kButtonWidth = 50, kButtonHeight = 14, kMargin = 4, kTabRow = 14;
// In the order of the labels in BuildTemplate, which also picks the default button (index 0) and
// the disabled one (index 2) by position. Id 9 is the Help button, answered in OnCommand.
constexpr int kButtonIds[] = {IDOK, IDCANCEL, ID_APPLY_NOW, 9};

}  // namespace

// ---- CPropertyPage ----
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT template_id, UINT caption_id)
    : CDialog(template_id), m_nIDTemplate(template_id), m_nIDCaption(caption_id), m_pSheet(nullptr),
      m_bFirstSetActive(TRUE), m_nCreated(0), m_bChanged(FALSE) {}

CPropertyPage::~CPropertyPage() = default;

// Refreshes the controls from the members on each return to the page. MakePage sets the flag again
// whenever it makes the page's window, so that the first activation skips the second load.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;  // OnInitDialog has just loaded the page
  else
    UpdateData(FALSE);
  return TRUE;
}

// Moves the controls' contents into the members. FALSE, when validation fails, stops the sheet
// from switching pages, applying or closing with OK.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  SetModified(FALSE);
  return TRUE;
}
void CPropertyPage::OnReset() {}
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() { OnReset(); }

// Keeps the flag even when there is no sheet window yet. With one, Apply stays enabled as long as
// at least one page is changed, so clearing one page's mark does not disable it while another is
// still marked.
void CPropertyPage::SetModified(BOOL changed) {
  m_bChanged = changed;
  if (!m_pSheet || !m_pSheet->m_hWnd) return;
  BOOL any = FALSE;
  for (int i = 0; i < m_pSheet->GetPageCount(); ++i) any = any || m_pSheet->GetPage(i)->IsModified();
  ::EnableWindow(::GetDlgItem(m_pSheet->m_hWnd, ID_APPLY_NOW), any);
}

BOOL CPropertyPage::IsModified() const { return m_bChanged; }

// The caption string is tried first, then the title in the page's template. If neither can be read
// the caption is empty.
CString CPropertyPage::GetCaption() const {
  CString caption;
  if (m_nIDCaption && caption.LoadString(m_nIDCaption)) return caption;
  HMODULE module = nullptr;
  size_t size = 0;
  LPCDLGTEMPLATE t = PageTemplate(this, &module, &size);
  qv::win::DialogTemplate parsed;
  if (t && qv::win::ParseDialogTemplate(t, size, &parsed)) caption = parsed.title.c_str();
  return caption;
}

// ---- CPropertySheet ----
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertySheet::CPropertySheet(UINT caption_id, CWnd* parent, UINT select_page)
    : m_bModeless(FALSE), m_nStartPage(select_page), m_nActive(-1) {
  m_strCaption.LoadString(caption_id);
  m_pParentWnd = parent;
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT select_page)
    : m_strCaption(caption), m_bModeless(FALSE), m_nStartPage(select_page), m_nActive(-1) {
  m_pParentWnd = parent;
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A null page or one already in the sheet is ignored, so a page's index is unambiguous.
  if (!page || GetPageIndex(page) >= 0) return;
  page->m_pSheet = this;
  // The sheet keeps a bare pointer and its destructor deletes no page, so a page must outlive its
  // use by the sheet.
  m_pages.push_back(page);
  // Before the window exists there is no tab control to fill; OnInitDialog inserts the tabs of
  // those pages. A page added later gets its tab here, at the end, so that tab index and page
  // index stay equal.
  if (m_hWnd) {
    CString caption = page->GetCaption();
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.GetBuffer(0);
    SendDlgItemMessage(AFX_IDC_TAB_CONTROL, TCM_INSERTITEM, m_pages.size() - 1, reinterpret_cast<LPARAM>(&item));
    caption.ReleaseBuffer();
  }
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.size()); }
CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_nActive); }
int CPropertySheet::GetActiveIndex() const { return m_nActive; }
int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// Writes a dialog template in memory, large enough for the largest page, with the tab control and
// four buttons. For a largest page of 200 by 100, cx is max(216, 220) = 220, tab_h is 100 + 14 + 8
// = 122, row_y is 130 and cy is 148. One page without a readable template makes the whole build
// fail.
BOOL CPropertySheet::BuildTemplate() {
  InitCommonControls();  // the tab control's class
  int w = 0, h = 0;
  for (CPropertyPage* p : m_pages) {
    HMODULE module = nullptr;
    size_t size = 0;
    LPCDLGTEMPLATE t = PageTemplate(p, &module, &size);
    qv::win::DialogTemplate parsed;
    if (!t || !qv::win::ParseDialogTemplate(t, size, &parsed)) return FALSE;
    w = std::max<int>(w, parsed.cx);
    h = std::max<int>(h, parsed.cy);
  }
  int cx = std::max(w + 4 * kMargin, 4 * (kButtonWidth + kMargin) + kMargin);
  int tab_h = h + kTabRow + 2 * kMargin;
  int row_y = kMargin + tab_h + kMargin;
  int cy = row_y + kButtonHeight + kMargin;
  // The words live in a member because the dialog base is handed a pointer to them; they must not
  // change before the window is made. Clearing first lets a sheet be shown again without appending
  // to the old template.
  std::vector<WORD>& t = m_template;
  t.clear();
  PutDword(t, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  PutDword(t, 0);
  // The item count: the tab control and the four buttons. A control added below must be counted
  // here as well.
  t.push_back(5);
  for (int v : {0, 0, cx, cy}) t.push_back(static_cast<WORD>(v));
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  PutText(t, m_strCaption);
  // DS_SETFONT in the style makes the point size and the face name a required part of the header,
  // directly after the title.
  t.push_back(8);
  PutText(t, "MS Sans Serif");
  AddItem(t, WS_TABSTOP | WS_GROUP, kMargin, kMargin, cx - 2 * kMargin, tab_h, AFX_IDC_TAB_CONTROL, WC_TABCONTROL, "");
  const char* texts[] = {"OK", "Cancel", "&Apply", "Help"};
  for (int i = 0; i < 4; ++i) {
    // Buttons are set from the right edge: with cx 220 they start at 4, 58, 112 and 166, and the
    // last ends at 216, one margin short of the edge.
    int x = cx - (4 - i) * (kButtonWidth + kMargin);
    // Apply starts disabled, and SetModified enables it once a page reports a change.
    DWORD style = WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON) | (i == 2 ? WS_DISABLED : 0);
    AddItem(t, style, x, row_y, kButtonWidth, kButtonHeight, static_cast<WORD>(kButtonIds[i]), nullptr, texts[i]);
  }
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.data()), m_pParentWnd);
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  // A sheet without pages, or with a page whose template can't be read, gives -1 and shows no
  // window.
  if (m_pages.empty() || !BuildTemplate()) return -1;
  m_bModeless = FALSE;
  return CDialog::DoModal();
}

// The two style arguments are ignored; the styles come from BuildTemplate. m_bModeless later makes
// FinishOK and FinishCancel destroy the window instead of ending a modal loop.
BOOL CPropertySheet::Create(CWnd* parent, DWORD, DWORD) {
  if (parent) m_pParentWnd = parent;
  if (m_pages.empty() || !BuildTemplate()) return FALSE;
  m_bModeless = TRUE;
  return CreateIndirect(AfxGetResourceHandle(), m_lpDialogTemplate, m_pParentWnd);
}

BOOL CPropertySheet::OnInitDialog() {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CString caption = m_pages[i]->GetCaption();
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.GetBuffer(0);
    SendDlgItemMessage(AFX_IDC_TAB_CONTROL, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
    caption.ReleaseBuffer();
  }
  // A start page out of range falls back to the first page.
  int start = m_nStartPage < m_pages.size() ? static_cast<int>(m_nStartPage) : 0;
  SetActivePage(start);
  return TRUE;
}

// Creates a page's window when the page is first needed, and does nothing if it already exists.
// Pages that were not visited have no window, which is why the OK, Cancel and Apply loops test
// m_hWnd.
BOOL CPropertySheet::MakePage(CPropertyPage* page) {
  if (page->m_hWnd) return TRUE;
  HMODULE module = nullptr;
  size_t size = 0;
  LPCDLGTEMPLATE t = PageTemplate(page, &module, &size);
  if (!t) return FALSE;
  // A page is a plain child of the sheet, whatever its template says: it
  // is made from a copy without the caption, frame and system menu a
  // template's CAPTION brings.
  std::vector<uint8_t> plain(reinterpret_cast<const uint8_t*>(t), reinterpret_cast<const uint8_t*>(t) + size);
  // An extended template starts with version 1 and signature 0xFFFF. Its style follows two WORDs
  // and two DWORDs, at byte 12, while a plain template starts with the style.
  const bool extended = size >= 16 && plain[0] == 1 && plain[1] == 0 && plain[2] == 0xFF && plain[3] == 0xFF;
  const size_t at = extended ? 12 : 0;
  if (size < at + 4) return FALSE;
  DWORD style = 0;
  // Copied with memcpy because the style is read out of a byte buffer, not through a DWORD
  // pointer.
  std::memcpy(&style, plain.data() + at, sizeof style);
  style = (style & ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_POPUP)) | WS_CHILD;
  std::memcpy(plain.data() + at, &style, sizeof style);
  if (!page->CreateIndirect(module, reinterpret_cast<LPCDLGTEMPLATE>(plain.data()), this)) return FALSE;
  ++page->m_nCreated;
  page->m_bFirstSetActive = TRUE;
  HWND tab = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
  RECT area{};
  ::GetWindowRect(tab, &area);
  ::SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
  // The tab control's rectangle was taken in screen coordinates, but a child is placed in its
  // parent's client coordinates.
  MapWindowPoints(nullptr, m_hWnd, corners, 2);
  // The page goes directly above the tab control, so that the pointer
  // finds the page's controls before the tab control's display area
  // beneath them, and the page keeps the tab control's place among the
  // sheet's other children.
  HWND above = ::GetWindow(tab, GW_HWNDPREV);
  ::SetWindowPos(page->m_hWnd, above ? above : HWND_TOP, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                 corners[1].y - corners[0].y, SWP_NOACTIVATE | (above == page->m_hWnd ? SWP_NOZORDER : 0));
  return TRUE;
}

// Shows one page, hides the other pages that have windows, and sets the tab to match.
// SetActivePage also calls it with the old index to put the tab back after a refusal.
void CPropertySheet::ShowPage(int index) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)]->m_hWnd)
      ::ShowWindow(m_pages[static_cast<size_t>(i)]->m_hWnd, i == index ? SW_SHOW : SW_HIDE);
  SendDlgItemMessage(AFX_IDC_TAB_CONTROL, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The current page must agree to be left before the next one is made, and m_nActive changes only
// after both succeed. Either failure returns FALSE with the old index in force.
BOOL CPropertySheet::SetActivePage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return FALSE;
  // Without a window the choice is stored as the start page, which OnInitDialog picks up.
  if (!m_hWnd) {
    m_nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  if (index == m_nActive) return TRUE;
  if (CPropertyPage* current = GetActivePage())
    if (!current->OnKillActive()) {
      ShowPage(m_nActive);
      return FALSE;
    }
  if (!MakePage(next)) return FALSE;
  // Set before OnSetActive, so that an override asking the sheet for its active page gets this
  // one.
  m_nActive = index;
  next->OnSetActive();
  ShowPage(index);
  return TRUE;
}

// A page that is not in the sheet has index -1, for which the other overload returns FALSE.
BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::PressButton(int button) {
  int id = 0;
  switch (button) {
    case PSBTN_OK: id = IDOK; break;
    case PSBTN_APPLYNOW: id = ID_APPLY_NOW; break;
    case PSBTN_CANCEL: id = IDCANCEL; break;
    case PSBTN_HELP: id = 9; break;
    default: return;
  }
  HWND b = ::GetDlgItem(m_hWnd, id);
  // A disabled button ignores the press, as it would ignore a click. Otherwise the same WM_COMMAND
  // is sent as for a click, so both end in OnCommand.
  if (b && !::IsWindowEnabled(b)) return;
  SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

// Only the active page is validated here, since the others passed OnKillActive when they were
// left. If it refuses, no page gets OnOK and the sheet stays open.
void CPropertySheet::FinishOK() {
  CPropertyPage* current = GetActivePage();
  if (current && !current->OnKillActive()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnOK();
  if (m_bModeless) {
    DestroyWindow();
  } else {
    EndDialog(IDOK);
  }
}

void CPropertySheet::FinishCancel() {
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnCancel();
  if (m_bModeless) {
    DestroyWindow();
  } else {
    EndDialog(IDCANCEL);
  }
}

BOOL CPropertySheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  // The sheet's own buttons are taken before the base class sees them, so that OK can't close the
  // sheet without going through the pages.
  switch (LOWORD(wparam)) {
    case IDOK: FinishOK(); return TRUE;
    case IDCANCEL: FinishCancel(); return TRUE;
    case ID_APPLY_NOW: {
      CPropertyPage* current = GetActivePage();
      // TRUE means that the command was handled, not that the changes were applied: on a failed
      // validation Apply stays enabled and the pages keep their marks.
      if (current && !current->OnKillActive()) return TRUE;
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd && p->IsModified()) p->OnApply();
      ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), FALSE);
      return TRUE;
    }
    case 9:
      if (CPropertyPage* current = GetActivePage()) current->OnHelp();
      return TRUE;
    default: return CDialog::OnCommand(wparam, lparam);
  }
}

BOOL CPropertySheet::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lparam);
  if (hdr && hdr->idFrom == AFX_IDC_TAB_CONTROL) {
    // A nonzero result forbids the change of tab, so a page that fails validation stays in front.
    // By the time TCN_SELCHANGE comes the old page has agreed, and it is not asked again there.
    if (hdr->code == TCN_SELCHANGING) {
      CPropertyPage* current = GetActivePage();
      *result = current && !current->OnKillActive();
      return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
      int index = static_cast<int>(SendDlgItemMessage(AFX_IDC_TAB_CONTROL, TCM_GETCURSEL, 0, 0));
      CPropertyPage* next = GetPage(index);
      // If the page can't be made, m_nActive and the visible page stay as they were.
      if (next && MakePage(next)) {
        m_nActive = index;
        next->OnSetActive();
        ShowPage(index);
      }
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == PSM_PRESSBUTTON) {
    PressButton(static_cast<int>(wparam));
    *result = TRUE;
    return TRUE;
  }
  if (message == WM_NCDESTROY) {
    // The pages' windows go with the sheet. If the old index stayed, showing the sheet again with
    // the same start page would end early in SetActivePage, and no page would be made.
    m_nActive = -1;
  }
  return CDialog::OnWndMsg(message, wparam, lparam, result);
}
