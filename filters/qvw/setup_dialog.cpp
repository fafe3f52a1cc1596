// The save-options dialog "QVWSAVESETUP" and the set-up exports: the
// dialog shows the INI settings word (full precision, faster load, the 3.0
// layout) and OK stores the boxes' bits back as decimal text, keeping every
// other bit; loading has nothing to set up and says so.
#include <cstdio>
#include <cstring>

#include "filters/descriptor.h"
#include "qvw_exports.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/ui.h"

namespace qvw {

namespace {

constexpr uint32_t kLoadSetupCaption = 4114;
constexpr uint32_t kLoadSetupText = 4115;
constexpr int kBoxFile30 = 1005;
constexpr int kRadioFaster = 1001;
constexpr int kRadioSmaller = 1002;
constexpr int kBoxFullPrecision = 1003;
constexpr uint32_t kBitFullPrecision = 0x1;
constexpr uint32_t kBitsFasterLoad = 0x2 | 0x4;
constexpr uint32_t kBitFile30 = 0x100;

// The INI file the dialog edits, set by the set-up call that runs it (one
// call at a time, on the user-interface thread).
char g_setup_ini[260] = {};

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

uint32_t IniSettings() {
  if (!g_setup_ini[0]) return kDefaultSettings;
  return GetPrivateProfileInt(kSettingsSection, kSettingsKey, static_cast<INT>(kDefaultSettings), g_setup_ini);
}

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

uint32_t WithBit(uint32_t settings, uint32_t bits, bool on) { return on ? settings | bits : settings & ~bits; }

}  // namespace

int32_t RunSaveSetup(AppRecord* app) {
  g_setup_ini[0] = 0;
  if (app) AppGetINIFileName(app, g_setup_ini, sizeof g_setup_ini);
  INT_PTR r = DialogBoxParam(Module(), "QVWSAVESETUP", GetActiveWindow(), &SetupDlg, 0);
  return r == -1 ? -1 : static_cast<int32_t>(r);
}

int32_t ShowLoadSetup(AppRecord* app) {
  char text[128] = {}, caption[128] = {};
  LoadString(Module(), kLoadSetupText, text, sizeof text);
  LoadString(Module(), kLoadSetupCaption, caption, sizeof caption);
  AppRecord* owner = app ? app : AppGetCurrentApp();
  MessageBox(owner ? AppGetWindow(owner) : nullptr, text, caption, MB_OK);
  return 1;
}

}  // namespace qvw

using namespace qvw;

QVW_EXPORT INT_PTR SetupDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const uint32_t s = IniSettings();
      Check(dialog, kBoxFullPrecision, (s & kBitFullPrecision) != 0);
      const bool faster = (s & kBitsFasterLoad) != 0;
      Check(dialog, kRadioFaster, faster);
      Check(dialog, kRadioSmaller, !faster);
      Check(dialog, kBoxFile30, (s & kBitFile30) != 0);
      return 1;
    }
    case WM_COMMAND:
      // The whole wParam: a notification other than a click is no command.
      if (wparam == IDOK) {
        uint32_t s = IniSettings();
        s = WithBit(s, kBitFullPrecision, Checked(dialog, kBoxFullPrecision));
        s = WithBit(s, kBitsFasterLoad, Checked(dialog, kRadioFaster));
        s = WithBit(s, kBitFile30, Checked(dialog, kBoxFile30));
        if (g_setup_ini[0]) {
          char text[16];
          std::snprintf(text, sizeof text, "%u", s);
          WritePrivateProfileString(kSettingsSection, kSettingsKey, text, g_setup_ini);
        }
        EndDialog(dialog, 0);
        return 1;
      }
      if (wparam == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

QVW_EXPORT int32_t QVWSETUP(AppRecord* app, int32_t import) { return import ? ShowLoadSetup(app) : RunSaveSetup(app); }
QVW_EXPORT int32_t QVXSETUP(AppRecord* app, int32_t import) { return QVWSETUP(app, import); }
