// CDialog: finding the template along the resource chain, the modal and
// modeless dialogs, and attaching the object to the dialog window.
#include "mfc/dialog.h"

#include "internal.h"
#include "mfc/module.h"
#include "win/resource.h"

namespace {
// The dialog whose window the dialog manager is making.
thread_local CDialog* t_making = nullptr;
}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr), m_lpDialogTemplate(nullptr),
      m_bModal(FALSE) {}

CDialog::CDialog(UINT template_id, CWnd* parent) : CDialog() {
  m_lpszTemplateName = MAKEINTRESOURCE(template_id);
  m_nIDHelp = template_id;
  m_pParentWnd = parent;
}

CDialog::CDialog(LPCTSTR template_name, CWnd* parent) : CDialog() {
  m_lpszTemplateName = template_name;
  m_pParentWnd = parent;
}

CDialog::~CDialog() = default;

WNDPROC* CDialog::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}

// The template takes precedence over a resource name in FindTemplate, and a null parent keeps the
// one set earlier.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent) {
  m_lpDialogTemplate = tmpl;
  if (parent) m_pParentWnd = parent;
  return tmpl != nullptr;
}

BOOL CDialog::FindTemplate(HMODULE* module, LPCDLGTEMPLATE* tmpl) const {
  if (m_lpDialogTemplate) {
    *module = AfxGetResourceHandle();
    *tmpl = m_lpDialogTemplate;
    return TRUE;
  }
  if (!m_lpszTemplateName) return FALSE;
  // Looks for the module that holds the template first, because the resource calls and the dialog
  // creation must use the same one.
  HMODULE m = AfxFindResourceHandle(m_lpszTemplateName, "DIALOG");
  HRSRC r = m ? FindResource(m, m_lpszTemplateName, "DIALOG") : nullptr;
  HGLOBAL g = r ? LoadResource(m, r) : nullptr;
  auto* t = g ? static_cast<LPCDLGTEMPLATE>(LockResource(g)) : nullptr;
  if (!t) return FALSE;
  *module = m;
  *tmpl = t;
  return TRUE;
}

// Links a new window to its object. The object waits in t_making, since the window exists before
// its handle is returned to DoModal or CreateIndirect.
INT_PTR CDialog::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* dialog = t_making;
  if (!dialog || CWnd::FromHandlePermanent(window)) return TRUE;
  // Cleared before any handler runs, so a dialog box opened during initialization is not bound to
  // this object.
  t_making = nullptr;
  if (!dialog->SubclassWindow(window)) return TRUE;
  // This first message reaches the object here; the later ones through
  // the class library's procedure.
  LRESULT result = TRUE;
  try {
    if (!dialog->OnWndMsg(message, wparam, lparam, &result)) result = TRUE;
  } catch (CException* e) {
    e->Delete();
  }
  return result;
}

INT_PTR CDialog::DoModal() {
  HMODULE module = nullptr;
  LPCDLGTEMPLATE tmpl = nullptr;
  if (m_hWnd || !FindTemplate(&module, &tmpl)) return -1;
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  m_bModal = TRUE;
  // Saved and restored so that nested creation works, and so that no stale pointer remains if the
  // window fails before WM_INITDIALOG.
  CDialog* outer = t_making;
  t_making = this;
  INT_PTR r = DialogBoxIndirectParam(module, tmpl, parent, &CDialog::DialogProc, 0);
  t_making = outer;
  m_bModal = FALSE;
  if (m_hWnd) {  // not made through the dialog manager's path
    ::DestroyWindow(m_hWnd);
    if (m_hWnd) Detach();
  }
  return r;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) { return Create(MAKEINTRESOURCE(template_id), parent); }

BOOL CDialog::Create(LPCTSTR template_name, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_lpszTemplateName = template_name;
  if (parent) m_pParentWnd = parent;
  HMODULE module = nullptr;
  LPCDLGTEMPLATE tmpl = nullptr;
  if (!FindTemplate(&module, &tmpl)) return FALSE;
  return CreateIndirect(module, tmpl, m_pParentWnd);
}

BOOL CDialog::CreateIndirect(HMODULE module, LPCDLGTEMPLATE tmpl, CWnd* parent) {
  if (m_hWnd || !tmpl) return FALSE;
  CDialog* outer = t_making;
  t_making = this;
  HWND h = CreateDialogIndirectParam(module, tmpl, parent ? parent->m_hWnd : nullptr, &CDialog::DialogProc, 0);
  t_making = outer;
  // Success also requires that the object is still attached to this window, which is not so if
  // initialization destroyed it.
  return h != nullptr && m_hWnd == h;
}

// A modal dialog must end its message loop, which makes DoModal return `result`. A modeless one is
// just destroyed and the result is dropped.
void CDialog::EndDialog(int result) {
  if (m_bModal) {
    ::EndDialog(m_hWnd, result);
  } else {
    DestroyWindow();
  }
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control || !control->m_hWnd) return;
  ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

BOOL CDialog::UpdateData(BOOL save_and_validate) {
  CDataExchange dx(this, save_and_validate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A rejected entry leaves the dialog open with the focus on the control at fault.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// No exchange takes place, so the variables are not updated from the controls.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    // A handler in the message map comes first; if it handles the message, OnInitDialog is not
    // called from here.
    if (CWnd::OnWndMsg(message, wparam, lparam, result)) return TRUE;
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wparam, lparam, result);
}

BOOL CDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Tool tip requests are answered only when the base class leaves the notification unhandled.
  if (CWnd::OnNotify(wparam, lparam, result)) return TRUE;
  if (!qv::mfc::AnswerToolTip(lparam)) return FALSE;
  if (result) *result = 0;
  return TRUE;
}
