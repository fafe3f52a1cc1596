// The MDL options read from the host's INI file and the screen factors.
#include "mdl_options.h"

#include <cstdlib>

#include "win/metrics.h"
#include "win/profile.h"

namespace mdl {

namespace {

// The key's decimal value into `value`; false (value kept) when the key is
// absent or empty.
bool ReadKey(const char* ini, const char* section, const char* key, int32_t* value) {
  if (!ini || !*ini) return false;
  char text[32] = {};
  // The empty default makes an absent key look like an empty one. Text without leading digits
  // still counts as present: "abc" stores 0, "2x" stores 2.
  if (GetPrivateProfileString(section, key, "", text, sizeof text, ini) == 0 || !text[0]) return false;
  *value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

}  // namespace

bool IniFileOf(AppRecord* app, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  // Cleared first so that the buffer holds an empty string when there is no application.
  buffer[0] = 0;
  return app && AppGetINIFileName(app, buffer, size - 1) && buffer[0];
}

void LoadImportKeys(const char* ini, ImportOptions* options) {
  if (!options) return;
  if (!ReadKey(ini, "MDL_Import", "AdjustViewpoint", &options->view_index)) return;
  ReadKey(ini, "MDL_Import", "CreatModSpaceView", &options->model_space);
}

ImportOptions ReadImportOptions(AppRecord* app) {
  ImportOptions options;
  char ini[260];
  if (IniFileOf(app, ini, sizeof ini)) LoadImportKeys(ini, &options);
  return options;
}

int32_t ReadExplodeText(const char* ini) {
  int32_t value = 0;
  // The result of ReadKey can be ignored, since an absent key leaves the 0 set above; a stored
  // number is returned unchanged, not reduced to 0 or 1.
  ReadKey(ini, "MDL_Export", "ExplodeText", &value);
  return value;
}

int32_t ReadExplodeText(AppRecord* app) {
  char ini[260];
  return IniFileOf(app, ini, sizeof ini) ? ReadExplodeText(ini) : 0;
}

int32_t ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// Heights match exactly, with no ranges: 1080 and 600 both take the last factor.
double ImportScreenFactor(int32_t height) {
  if (height == 480) return 0.02834645669291;
  if (height == 768) return 0.03484251968504;
  return 0.03169291338583;
}

// Each value is the reciprocal of ImportScreenFactor for the same height (35.2778 * 0.0283465 is
// about 1), so a change to one table needs the matching change in the other.
double ExportZoom(int32_t height) {
  if (height == 480) return 35.27777777778;
  if (height == 768) return 28.70056497175;
  return 31.55279503106;
}

}  // namespace mdl
