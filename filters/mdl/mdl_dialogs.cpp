// The MDL option dialogs and MDLSETUP.  The import dialog picks the view an
// import sees the model through and whether the model stays in its model
// space block; the export dialog whether texts are written as outlines.  OK
// writes the keys to the host's INI file as decimal text.
#include "mdl_dialogs.h"

#include <cstdio>

#include "filters/descriptor.h"
#include "filters/dialog_help.h"
#include "mdl_exports.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/ui.h"

namespace mdl {

namespace {

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

constexpr int kModelSpaceBox = 1001, kMainView = 1002, kExplodeBox = 1005, kHelp = 9;

// What the dialogs work on (one set-up at a time, on the user-interface
// thread); the import values stay from an earlier set-up.
ImportOptions g_import;
int32_t g_explode_text = 0;
char g_ini[130] = {};

void WriteKey(const char* section, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileString(section, key, text, g_ini);
}

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

}  // namespace

const ImportOptions& ImportDialogSettings() { return g_import; }
int32_t ExportDialogExplodeText() { return g_explode_text; }

int32_t RunMdlSetup(AppRecord* app, int32_t import) {
  g_ini[0] = 0;
  if (!IniFileOf(app, g_ini, 129)) return 0;
  INT_PTR r;
  if (import) {
    LoadImportKeys(g_ini, &g_import);
    r = DialogBoxParam(Module(), "IDD_MDLIMPORT", GetActiveWindow(), &ImpDlgP, 0);
  } else {
    g_explode_text = ReadExplodeText(g_ini);
    r = DialogBoxParam(Module(), "IDD_MDLEXPORT", GetActiveWindow(), &ExpDlgP, 0);
  }
  return r == 1 ? 1 : 0;
}

}  // namespace mdl

using namespace mdl;

namespace {

// What both dialogs do alike: the opening (`show`), OK (`save`, then the
// dialog ends with 1), Cancel (0), and the Help button and F1 with the topic.
INT_PTR OptionDialog(HWND d, UINT message, WPARAM wparam, uint32_t topic, void (*show)(HWND), void (*save)(HWND)) {
  switch (message) {
    case WM_INITDIALOG:
      show(d);
      return 1;
    case WM_HELP:
      qv::filters::SendHelpRequest(d, topic);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          save(d);
          EndDialog(d, 1);
          return 1;
        case IDCANCEL:
          EndDialog(d, 0);
          return 1;
        case kHelp:
          qv::filters::SendHelpRequest(d, topic);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void ShowImport(HWND d) {
  if (g_import.view_index >= 0 && g_import.view_index <= 2)
    CheckDlgButton(d, kMainView + g_import.view_index, BST_CHECKED);
  CheckDlgButton(d, kModelSpaceBox, g_import.model_space ? BST_CHECKED : BST_UNCHECKED);
}

// The keys are written only when a view is checked.
void SaveImport(HWND d) {
  for (int i = 0; i < 3; ++i) {
    if (!Checked(d, kMainView + i)) continue;
    g_import.view_index = i;
    g_import.model_space = Checked(d, kModelSpaceBox) ? 1 : 0;
    WriteKey("MDL_Import", "AdjustViewpoint", g_import.view_index);
    WriteKey("MDL_Import", "CreatModSpaceView", g_import.model_space);
    return;
  }
}

void ShowExport(HWND d) { CheckDlgButton(d, kExplodeBox, g_explode_text ? BST_CHECKED : BST_UNCHECKED); }

void SaveExport(HWND d) {
  g_explode_text = Checked(d, kExplodeBox) ? 1 : 0;
  WriteKey("MDL_Export", "ExplodeText", g_explode_text);
}

}  // namespace

MDL_EXPORT INT_PTR ImpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM) {
  return OptionDialog(d, message, wparam, kImportHelpTopic, &ShowImport, &SaveImport);
}

MDL_EXPORT INT_PTR ExpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM) {
  return OptionDialog(d, message, wparam, kExportHelpTopic, &ShowExport, &SaveExport);
}

MDL_EXPORT int32_t MDLSETUP(AppRecord* app, int32_t import) {
  try {
    return RunMdlSetup(app, import);
  } catch (...) {
    return 0;
  }
}
