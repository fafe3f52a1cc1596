// Property sheets: a dialog with a tab control (12320) over its pages and
// a bottom row of OK (1), Cancel (2), Apply (12321) and Help (9), 50 by 14
// dialog units each.  A page's window is made from its template (looked up
// in the page class's own module first, then along the resource chain) at
// its first activation.  Activating a page runs its OnSetActive (which
// reloads the page's data on every activation but the first); leaving it
// runs OnKillActive (which saves and validates it), and a failure keeps the
// page.  The sheet is a dialog of the dialog manager, so its modal loop is
// the dialog manager's.
#pragma once

#include <vector>

#include "mfc/dialog.h"

#define AFX_IDC_TAB_CONTROL 12320
#define ID_APPLY_NOW 12321
#define PSM_PRESSBUTTON 1137u
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

class CPropertySheet;

class QV_MFC_API CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  // A caption id of 0 takes the template's caption.
  explicit CPropertyPage(UINT template_id, UINT caption_id = 0);
  ~CPropertyPage() override;

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  void OnOK() override;
  void OnCancel() override;
  // Marks the page changed (Apply becomes enabled) or unchanged.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const;
  // The tab's text: the caption string, else the template's caption.
  CString GetCaption() const;

  UINT m_nIDTemplate;
  UINT m_nIDCaption;
  CPropertySheet* m_pSheet;
  BOOL m_bFirstSetActive;
  // How often the page's window was made (tests).
  int m_nCreated;

 protected:
  BOOL m_bChanged;
};

class QV_MFC_API CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
  explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT select_page = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  int GetPageCount() const;
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // FALSE when the page cannot be left or the new one not made.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  int GetPageIndex(CPropertyPage* page) const;
  void PressButton(int button);

  INT_PTR DoModal() override;
  // Modeless; the sheet is destroyed by OK and Cancel.
  BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD ex_style = 0);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  CString m_strCaption;
  BOOL m_bModeless;
  UINT m_nStartPage;

 protected:
  // The sheet's template, sized for its pages (empty when a page has none).
  BOOL BuildTemplate();
  BOOL MakePage(CPropertyPage* page);
  void ShowPage(int index);
  void FinishOK();
  void FinishCancel();

  std::vector<CPropertyPage*> m_pages;
  std::vector<WORD> m_template;
  int m_nActive;
};
