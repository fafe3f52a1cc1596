// RM3SETUP and the import dialog "IDD_ROOMASTERIMPORT": the level list
// ("All", "1" to "20") opened on the saved "Level" (the first entry that
// begins with it, else "All"); OK writes the selected entry back.
#include <cstdio>

#include "rm3_exports.h"
#include "win/controls.h"
#include "win/profile.h"

namespace rmstr {

// Carries the plan level between the host's INI file and a list box. RunRm3Setup fills the shared
// module values first, then builds the dialog on the INI path and runs it. OnInitDialog and OnOK
// take the section and file from those module values, not from the dialog object, so both must be
// in place before the dialog opens.
CRm3ImportDialog::CRm3ImportDialog(LPCTSTR ini_file, LPCTSTR ini_section)
    : CFilterDialog("IDD_ROOMASTERIMPORT", ini_file, ini_section) {}

CRm3ImportDialog::~CRm3ImportDialog() = default;

BOOL CRm3ImportDialog::OnInitDialog() {
  CFilterDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kLevelList);
  ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All"));
  for (unsigned i = 1; i <= 20; ++i) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "%u", i);
    ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
  const qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  char level[10] = {};
  GetPrivateProfileString(m.ini_section, "Level", "All", level, sizeof level, m.ini_file);
  // A start of -1 searches from the top, so a saved "1" meets the entry "1" before "10".
  LRESULT found = ::SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(level));
  if (found == LB_ERR) found = 0;
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  return TRUE;
}

void CRm3ImportDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, kLevelList);
  // This is what gets saved when the list reports no selection.
  char text[16] = "1";
  const LRESULT selected = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  if (selected != LB_ERR) ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  const qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  WritePrivateProfileString(m.ini_section, "Level", text, m.ini_file);
  EndDialog(IDOK);
}

int32_t RunRm3Setup(AppRecord* app, int32_t import) {
  if (!import) return 0;
  qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  m.import = import;
  m.help = {kImportHelpContext, 0, kF1HelpContext};
  char ini[257] = {};
  if (app) AppGetINIFileName(app, ini, 256);
  CRm3ImportDialog dialog(ini, kDialogSection);
  // Cancel answers 0, the same as a call for export.
  return RunDialogFromTemplate(dialog) == IDOK ? 1 : 0;
}

}  // namespace rmstr
