// The metafile option dialogs and WMFSETUP: "IDD_WMFIMPORT" (palette
// handling and the target area of an import) and "IDD_WMFEXPORT" (range
// and size of an export), each over a settings store filled from the
// host's INI file and written back by OK in the tables' key order.
#include <cstdio>

#include "comctl/common.h"
#include "comctl/updown.h"
#include "filters/descriptor.h"
#include "mfc/wnd.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/ui.h"
#include "wmf_dialogs.h"
#include "wmf_exports.h"

namespace wmf {

namespace {

// Lets the user edit the metafile import and export options held in two file-wide stores. RunSetup
// gets the INI path, loads one store from it and opens the matching dialog, whose procedure shows
// the store in the controls. OK moves the controls back into the store, checks the numbers and
// saves, while Cancel closes without writing the INI file. The stores must be loaded before a
// dialog opens, because WM_INITDIALOG shows whatever they hold.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// The store the dialogs work on and the INI file OK writes to (one set-up
// at a time, on the user-interface thread).
ImportSettings g_import;
ExportSettings g_export;
char g_ini[130] = {};

// The four target choices are consecutive ids from kView, so kView + 3 is kCustom and an offset
// equals the stored insert_to_extents value. The numbers must stay in step with the dialog
// template.
constexpr int kNoPalette = 1001, kView = 1004, kCustom = 1007, kImportDefaults = 1009;
constexpr int kTop = 1017, kLeft = 1018, kHeight = 1011, kWidth = 1012;
constexpr int kTopSpin = 1023, kLeftSpin = 1024, kHeightSpin = 1025, kWidthSpin = 1026;
constexpr int kImportLabels[] = {65530, 65529, 65533, 65531};
// kAll + 1 is the other range button, the one that stands for all_view == 1.
constexpr int kAll = 1002, kMaxResolution = 1010, kExportDefaults = 1008;
constexpr int kHelp = 9;
constexpr DWORD kImportHelp = 149536, kExportHelp = 149552;

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) {
  if (HWND w = GetDlgItem(d, id)) EnableWindow(w, on ? TRUE : FALSE);
}
void Range(HWND d, int id, int lower, int upper) {
  SendDlgItemMessage(d, id, UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}

std::string Text(uint32_t id) {
  char text[128] = {};
  LoadString(Module(), id, text, sizeof text);
  return text;
}

void Complain(HWND d, uint32_t caption, uint32_t text) {
  MessageBox(d, Text(text).c_str(), Text(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// WM_COMMANDHELP with the context to the dialog's owner, then to its
// owners in turn, until one answers.
void Help(HWND d, DWORD context) {
  // A window without an owner passes the search to its parent. The loop ends quietly when the
  // chain runs out.
  for (HWND w = GetWindow(d, GW_OWNER); w; w = GetWindow(w, GW_OWNER) ? GetWindow(w, GW_OWNER) : GetParent(w))
    if (SendMessage(w, WM_COMMANDHELP, 0, static_cast<LPARAM>(context)) != 0) return;
}

void EnableCustom(HWND d, bool on) {
  for (int id : {kTop, kLeft, kHeight, kWidth, kTopSpin, kLeftSpin, kHeightSpin, kWidthSpin}) Enable(d, id, on);
  for (int id : kImportLabels) Enable(d, id, on);
}

void ShowImport(HWND d) {
  // The box is the inverse of the setting: checked means load_palette is 0. ImportOk turns it
  // round again.
  Check(d, kNoPalette, g_import.load_palette == 0);
  for (int i = 0; i < 4; ++i) Check(d, kView + i, g_import.insert_to_extents == i);
  SetDlgItemInt(d, kTop, static_cast<UINT>(g_import.top), TRUE);
  SetDlgItemInt(d, kLeft, static_cast<UINT>(g_import.left), TRUE);
  // Going through uint16_t keeps a negative stored value from being sign-extended: -1 shows as
  // 65535, not 4294967295. Top and left may be negative, so they are shown as signed numbers.
  SetDlgItemInt(d, kHeight, static_cast<uint16_t>(g_import.height), FALSE);
  SetDlgItemInt(d, kWidth, static_cast<uint16_t>(g_import.width), FALSE);
  EnableCustom(d, g_import.insert_to_extents == 3);
}

void EnableSize(HWND d, bool on) {
  // Also covers the two labels that belong to the size edits, given here by their ids.
  for (int id : {kHeight, kWidth, kHeightSpin, kWidthSpin, 65533, 65531}) Enable(d, id, on);
}

void ShowExport(HWND d) {
  Check(d, kMaxResolution, g_export.max_resolution != 0);
  Check(d, kAll, g_export.all_view != 1);
  Check(d, kAll + 1, g_export.all_view == 1);
  // This changes the store as well as the display. Maximum resolution overrides any loaded size,
  // and the clamp then brings both sizes into range before they are shown.
  if (g_export.max_resolution) g_export.height = g_export.width = 8000;
  g_export.height = static_cast<int16_t>(ClampSize(g_export.height));
  g_export.width = static_cast<int16_t>(ClampSize(g_export.width));
  SetDlgItemInt(d, kHeight, static_cast<UINT>(g_export.height), FALSE);
  SetDlgItemInt(d, kWidth, static_cast<UINT>(g_export.width), FALSE);
  EnableSize(d, g_export.max_resolution == 0);
}

// OK of the import dialog: false (the dialog stays) at the first edit
// that fails its check.
bool ImportOk(HWND d) {
  g_import.load_palette = Checked(d, kNoPalette) ? 0 : 1;
  // With none of the first three buttons checked the result is 3, the custom area, and only then
  // are the four edits read.
  g_import.insert_to_extents = Checked(d, kView) ? 0 : Checked(d, kView + 1) ? 1 : Checked(d, kView + 2) ? 2 : 3;
  if (g_import.insert_to_extents == 3) {
    struct Edit {
      int id;
      bool is_signed;
      int16_t* field;
      uint32_t caption, text;
      int16_t reset;
    };
    const Edit edits[] = {{kTop, true, &g_import.top, 19, 20, 0},
                          {kLeft, true, &g_import.left, 19, 20, 0},
                          {kHeight, false, &g_import.height, 14, 18, 1},
                          {kWidth, false, &g_import.width, 15, 18, 1}};
    for (const Edit& e : edits) {
      BOOL ok = FALSE;
      const int16_t v = static_cast<int16_t>(GetDlgItemInt(d, e.id, &ok, e.is_signed ? TRUE : FALSE));
      // The value has already been narrowed to 16 bits, so a height of 40000 arrives as -25536 and
      // is refused just as 0 is. Top and left fail only when the text is not a number.
      if (!ok || (!e.is_signed && v <= 0)) {
        // The store and the edit are put right before the box is shown.
        *e.field = e.reset;
        SetDlgItemInt(d, e.id, static_cast<UINT>(e.reset), e.is_signed ? TRUE : FALSE);
        // Affects the store only. The buttons keep their state, and the next OK works the choice
        // out from them again.
        g_import.insert_to_extents = 0;
        Complain(d, e.caption, e.text);
        return false;
      }
      *e.field = v;
    }
  }
  SaveImportSettings(g_ini, g_import);
  return true;
}

bool ExportOk(HWND d) {
  g_export.all_view = Checked(d, kAll) ? 0 : 1;
  g_export.max_resolution = Checked(d, kMaxResolution) ? 1 : 0;
  if (g_export.max_resolution) {
    g_export.height = g_export.width = 8000;
  } else {
    struct Edit {
      int id;
      int16_t* field;
      uint32_t caption;
    };
    // Height is checked before width, and the first failure returns, so one OK shows at most one
    // message.
    for (const Edit& e : {Edit{kHeight, &g_export.height, 14}, Edit{kWidth, &g_export.width, 15}}) {
      BOOL ok = FALSE;
      // Read as signed so that a negative entry counts as too small.
      const int32_t v = static_cast<int32_t>(GetDlgItemInt(d, e.id, &ok, TRUE));
      int16_t reset = 0;
      uint32_t text = 0;
      // Text that is not a number is treated like one that is too large. So "abc" and 9000 both
      // become 8000, while 49 and -5 become 50.
      if (!ok || v > 8000) reset = 8000, text = 17;
      else if (v < 50) reset = 50, text = 16;
      if (text) {
        *e.field = reset;
        SetDlgItemInt(d, e.id, static_cast<UINT>(reset), FALSE);
        Complain(d, e.caption, text);
        return false;
      }
      *e.field = static_cast<int16_t>(v);
    }
  }
  SaveExportSettings(g_ini, g_export);
  return true;
}

}  // namespace

bool SaveImportSettings(const char* ini, const ImportSettings& s) {
  if (!ini || !*ini) return false;
  const char* section = "WMF_Import";
  auto write = [&](const char* key, const char* value) { return WritePrivateProfileString(section, key, value, ini); };
  char v[5][16];
  std::snprintf(v[0], 16, "%d", s.insert_to_extents);
  std::snprintf(v[1], 16, "%d", s.top);
  std::snprintf(v[2], 16, "%d", s.left);
  std::snprintf(v[3], 16, "%d", s.height);
  std::snprintf(v[4], 16, "%d", s.width);
  // The chain stops at the first write that fails, leaving the later keys as they were.
  return write("LoadPalette", s.load_palette ? "1" : "0") && write("InsertToExtents", v[0]) && write("Top", v[1]) &&
         write("Left", v[2]) && write("Height", v[3]) && write("Width", v[4]);
}

bool SaveExportSettings(const char* ini, const ExportSettings& s) {
  if (!ini || !*ini) return false;
  const char* section = "WMF_Export";
  char v[4][16];
  std::snprintf(v[0], 16, "%d", s.all_view);
  std::snprintf(v[1], 16, "%d", s.max_resolution);
  std::snprintf(v[2], 16, "%d", s.height);
  std::snprintf(v[3], 16, "%d", s.width);
  const char* keys[4] = {"AllView", "MaxResolution", "Height", "Width"};
  // Keys and values are paired by index, so both arrays must keep the same order.
  for (int i = 0; i < 4; ++i)
    if (!WritePrivateProfileString(section, keys[i], v[i], ini)) return false;
  return true;
}

const ImportSettings& ImportStore() { return g_import; }
const ExportSettings& ExportStore() { return g_export; }

int32_t RunSetup(AppRecord* app, int32_t import) {
  g_ini[0] = 0;
  // Without an application or an INI file name no dialog opens, and the caller gets the same 0 as
  // for Cancel. The length passed is one less than the buffer.
  if (!app || !AppGetINIFileName(app, g_ini, 129) || !g_ini[0]) return 0;
  InitCommonControls();
  INT_PTR r;
  if (import) {
    g_import = LoadImportSettings(g_ini);
    r = DialogBoxParam(Module(), "IDD_WMFIMPORT", GetActiveWindow(), &ImpDlgP, 0);
  } else {
    g_export = LoadExportSettings(g_ini);
    r = DialogBoxParam(Module(), "IDD_WMFEXPORT", GetActiveWindow(), &ExpDlgP, 0);
  }
  return r == IDOK ? 1 : 0;
}

}  // namespace wmf

using namespace wmf;

// Answers 1 for messages handled here and 0 for those left to the dialog manager. OK closes the
// dialog only when ImportOk accepts the edits; otherwise it stays open for correction.
WMF_EXPORT INT_PTR ImpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The size spins reach down to 0, which ImportOk refuses and resets to 1.
      Range(d, kHeightSpin, 0, 32767);
      Range(d, kWidthSpin, 0, 32767);
      Range(d, kTopSpin, -32767, 32767);
      Range(d, kLeftSpin, -32767, 32767);
      ShowImport(d);
      return 1;
    case WM_HELP:
      Help(d, kImportHelp);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          if (ImportOk(d)) EndDialog(d, IDOK);
          return 1;
        case IDCANCEL:
          EndDialog(d, IDCANCEL);
          return 1;
        case kImportDefaults:
          // Only the store and the controls go back to the defaults; the INI file keeps its values
          // until OK.
          g_import = ImportSettings{};
          ShowImport(d);
          SetFocus(d);
          return 1;
        case kHelp:
          Help(d, kImportHelp);
          return 1;
        default:
          // Notifications from the other controls, the target buttons included, land here, so the
          // custom fields follow the selection without a case for each button.
          EnableCustom(d, Checked(d, kCustom));
          return 0;
      }
    default:
      return 0;
  }
}

WMF_EXPORT INT_PTR ExpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The spins allow values below 50; ExportOk enforces that lower limit.
      Range(d, kHeightSpin, 0, 8000);
      Range(d, kWidthSpin, 0, 8000);
      ShowExport(d);
      return 1;
    case WM_HELP:
      Help(d, kExportHelp);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          if (ExportOk(d)) EndDialog(d, IDOK);
          return 1;
        case IDCANCEL:
          EndDialog(d, IDCANCEL);
          return 1;
        case kExportDefaults:
          g_export = ExportSettings{};
          // ShowExport also applies its size rules to the fresh defaults and sets whether the size
          // fields are enabled.
          ShowExport(d);
          return 1;
        case kMaxResolution:
          if (Checked(d, kMaxResolution)) {
            g_export.height = g_export.width = 8000;
            g_export.max_resolution = 1;
            SetDlgItemInt(d, kHeight, 8000, FALSE);
            SetDlgItemInt(d, kWidth, 8000, FALSE);
            EnableSize(d, false);
          } else {
            // The edits become available again still showing 8000, as the earlier size is not
            // kept.
            g_export.max_resolution = 0;
            EnableSize(d, true);
          }
          return 1;
        case kHelp:
          Help(d, kExportHelp);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

// Stops C++ exceptions from reaching the host; a failure then looks the same as a cancelled
// dialog.
WMF_EXPORT int32_t WMFSETUP(AppRecord* app, int32_t import) {
  try {
    return RunSetup(app, import);
  } catch (...) {
    return 0;
  }
}
