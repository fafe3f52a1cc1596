// The file filters' option dialogs: a dialog made from a template among the
// filter module's own resources, whose Help button and F1 are sent up the
// window chain with the filter's help contexts; the module-wide values of
// the SETUP call being run; texts of the module's string table.
#pragma once

#include <cstdint>

#include "mfc/cstring.h"
#include "mfc/dialog.h"

namespace qv::filters {

// The help contexts a filter gives its dialogs: the Help button's in the
// import and in the export dialog, and F1's in both.
struct FilterHelpContexts {
  uint32_t import_help = 0;
  uint32_t export_help = 0;
  uint32_t f1_help = 0;
};

// What one filter module keeps while a call runs (each filter library that
// links this frame has its own copy; no locking: calls come from the user
// interface thread).
struct FilterModuleValues {
  HMODULE instance = nullptr;  // the filter module
  int32_t import = 0;          // the running SETUP call: 1 import, 0 export
  CString ini_file;            // of the dialog being shown
  CString ini_section;
  FilterHelpContexts help;
};

// The module's record; its instance is the library that links this frame.
FilterModuleValues& FilterModule();

}  // namespace qv::filters

// A filter's option dialog.  The constructor keeps the template's name and
// stores the INI names in the module's record for the dialog's own code.
class CFilterDialog : public CDialog {
 public:
  CFilterDialog(LPCTSTR template_name, LPCTSTR ini_file, LPCTSTR ini_section);
  ~CFilterDialog() override;

  CString m_template_name;

 protected:
  // The Help button (command 9): the import or export context by the
  // module's import flag; WM_HELP (F1): the F1 context.
  void OnHelpButton();
  LRESULT OnHelpKey(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()
};

// Runs the dialog from its template among the filter module's dialog
// resources; DoModal's result, -1 when the module has no such template.
int RunDialogFromTemplate(CFilterDialog& dialog);
// Loads a string of the filter module (at most 255 characters) into the
// text; the number of characters loaded, 0 (an empty text) when missing.
int LoadStringToCString(UINT id, CString& text);
