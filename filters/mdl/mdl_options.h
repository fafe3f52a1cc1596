// The MDL filter's options in the host's INI file (sections "MDL_Import" and
// "MDL_Export", decimal text) and the screen-dependent factors of the
// import's page set-up and the export's zoom.
#pragma once

#include <cstdint>

#include "modlx40.h"

namespace mdl {

struct ImportOptions {
  int32_t view_index = 0;   // AdjustViewpoint: 0 main view, 1 and 2 the alternative views
  int32_t model_space = 0;  // CreatModSpaceView: keep the model in "$MODEL_SPACE" and insert it
};

// The keys into `options`: a key absent or empty keeps the value it has;
// without AdjustViewpoint CreatModSpaceView is not read either.
void LoadImportKeys(const char* ini_file, ImportOptions* options);
// The import's options as a read takes them (both 0 first); without an
// application or INI file name the defaults.
ImportOptions ReadImportOptions(AppRecord* app);
// ExplodeText of "MDL_Export" (0 when absent).
int32_t ReadExplodeText(const char* ini_file);
int32_t ReadExplodeText(AppRecord* app);

// The application's INI file name into the buffer; false when it has none.
bool IniFileOf(AppRecord* app, char* buffer, int32_t size);

// The screen height in pixels (GetSystemMetrics) and the factors chosen by
// it: 480, 768 and any other height.
int32_t ScreenHeight();
double ImportScreenFactor(int32_t height);
double ExportZoom(int32_t height);

}  // namespace mdl
