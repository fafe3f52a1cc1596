// CFileDialog: the open and save file dialogs of the platform, with the
// filter given as "|"-separated description and pattern pairs (ended by
// "||"), the flags, a default extension, name and folder.  Headless, the
// platform's responder answers it.
#pragma once

#include <vector>

#include "mfc/dialog.h"
#include "win/commdlg.h"

class QV_MFC_API CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  explicit CFileDialog(BOOL open_dialog, LPCTSTR default_ext = nullptr, LPCTSTR file_name = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                       CWnd* parent = nullptr);
  ~CFileDialog() override;

  // IDOK with the choice, IDCANCEL when cancelled or refused.
  INT_PTR DoModal() override;

  // The whole path chosen (with several, the first), its name, the name
  // without extension, the extension without its dot.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileTitle() const;
  CString GetFileExt() const;
  BOOL GetReadOnlyPref() const;
  // The chosen paths one by one (several with OFN_ALLOWMULTISELECT).
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  // The record handed to the platform; callers may change it before DoModal
  // (lpstrInitialDir, lpstrTitle, nFilterIndex, Flags).
  OPENFILENAMEA m_ofn;
  BOOL m_bOpenFileDialog;

 protected:
  std::vector<char> m_filter;   // the pairs, each ended by a zero
  std::vector<char> m_file;     // the name buffer
  std::vector<char> m_title;    // the name alone
  CString m_strDefExt;
};
