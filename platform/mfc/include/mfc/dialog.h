// CDialog: modal and modeless dialogs made from templates by the dialog
// manager, with the object attached to the dialog window; and the data
// exchange between a dialog's controls and its members (CDataExchange, the
// DDX_ and DDV_ functions).  A failed validation shows the framework's
// prompt, puts the focus back on the control last prepared (an edit's whole
// text selected) and throws a CUserException that UpdateData catches.
#pragma once

#include "mfc/cstring.h"
#include "mfc/exceptions.h"
#include "mfc/wnd.h"

class CDataExchange;

class QV_MFC_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  // The template by resource id or name, found through the resource chain.
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  explicit CDialog(LPCTSTR template_name, CWnd* parent = nullptr);
  ~CDialog() override;

  // A template the caller found; TRUE.
  BOOL InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent = nullptr);
  // Runs the dialog manager's modal loop; the code EndDialog gave, or -1
  // when no template is found or the dialog cannot be made.
  virtual INT_PTR DoModal();
  // Modeless: the window made from the template; FALSE when it cannot be.
  virtual BOOL Create(UINT template_id, CWnd* parent = nullptr);
  virtual BOOL Create(LPCTSTR template_name, CWnd* parent = nullptr);
  // Modeless from a template the caller found; TRUE when attached.
  BOOL CreateIndirect(HMODULE module, LPCDLGTEMPLATE tmpl, CWnd* parent);
  void EndDialog(int result);
  void GotoDlgCtrl(CWnd* control);

  // Runs DoDataExchange; FALSE when a validation failed.
  BOOL UpdateData(BOOL save_and_validate = TRUE);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  // Tooltips of a toolbar in the dialog are its command strings (after
  // '\n') unless a handler answers them.
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  WNDPROC* GetSuperWndProcAddr() override;

  LPCTSTR m_lpszTemplateName;  // a name, or MAKEINTRESOURCE of the id
  UINT m_nIDHelp;

 protected:
  virtual void DoDataExchange(CDataExchange* dx);
  // Attaches a dialog window the dialog manager made for `dialog`.
  static INT_PTR DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The template of this dialog and its module; false when none is found.
  BOOL FindTemplate(HMODULE* module, LPCDLGTEMPLATE* tmpl) const;

  CWnd* m_pParentWnd;
  LPCDLGTEMPLATE m_lpDialogTemplate;  // InitModalIndirect's
  BOOL m_bModal;

  DECLARE_MESSAGE_MAP()
};

class QV_MFC_API CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save_and_validate);
  // The control's window, remembered for Fail; throws CNotSupportedException
  // when the dialog has no such control.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Back to the control last prepared (an edit's text selected) and throws
  // a CUserException; while loading, only throws.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl;
  BOOL m_bEditLastControl;
};

// ---- exchange ----
QV_MFC_API void DDX_Text(CDataExchange* dx, int id, int& value);
QV_MFC_API void DDX_Text(CDataExchange* dx, int id, UINT& value);
QV_MFC_API void DDX_Text(CDataExchange* dx, int id, long& value);
QV_MFC_API void DDX_Text(CDataExchange* dx, int id, double& value);
QV_MFC_API void DDX_Text(CDataExchange* dx, int id, float& value);
QV_MFC_API void DDX_Text(CDataExchange* dx, int id, CString& value);
QV_MFC_API void DDX_Check(CDataExchange* dx, int id, int& value);
// `id` starts a group (WS_GROUP); its radio buttons up to the next group
// are counted, other controls skipped.  -1: none checked.
QV_MFC_API void DDX_Radio(CDataExchange* dx, int id, int& value);
QV_MFC_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
QV_MFC_API void DDX_LBIndex(CDataExchange* dx, int id, int& index);
QV_MFC_API void DDX_CBString(CDataExchange* dx, int id, CString& value);
QV_MFC_API void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
QV_MFC_API void DDX_LBString(CDataExchange* dx, int id, CString& value);
QV_MFC_API void DDX_LBStringExact(CDataExchange* dx, int id, CString& value);
QV_MFC_API void DDX_Scroll(CDataExchange* dx, int id, int& value);
// Subclasses the control into `control` once; CNotSupportedException when
// that fails.
QV_MFC_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// ---- validation (after the DDX_ of the same control) ----
QV_MFC_API void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
QV_MFC_API void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max);
QV_MFC_API void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max);
QV_MFC_API void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double min, double max);
QV_MFC_API void DDV_MinMaxFloat(CDataExchange* dx, float const& value, float min, float max);
// Saving: fails on a longer text; loading: limits the edit to max_chars.
QV_MFC_API void DDV_MaxChars(CDataExchange* dx, CString const& value, int max_chars);
