// The exports of RMSTR40 and the import option: the level filter read from
// the host's INI file and the import dialog that edits it.
#pragma once

#include <cstdint>

#include "filters/filter_dialog.h"
#include "modlx40.h"
#include "ole/types.h"

#define RM3_EXPORT extern "C" __attribute__((visibility("default")))

struct IStream;

namespace rmstr {

// The descriptor's string id.
constexpr uint32_t kDescriptorString = 113;
// The INI section of the option (section names compare without case).
constexpr const char kImportSection[] = "RM3_Import";
constexpr const char kDialogSection[] = "Rm3_Import";
// The help contexts of the import dialog: its Help button and F1.
constexpr uint32_t kImportHelpContext = 0x24930;
constexpr uint32_t kF1HelpContext = 0x4930;
// The level list of the dialog.
constexpr int kLevelList = 1003;

// The level filter of a "Level" value: -1 for "All" (exactly) and for any
// value whose leading decimal number is outside 1 to 20, else that number less 1.
int32_t LevelFilterFromText(const char* text);

// The import dialog: "All", then "1" to "20"; OK writes the selected entry.
class CRm3ImportDialog : public CFilterDialog {
 public:
  CRm3ImportDialog(LPCTSTR ini_file, LPCTSTR ini_section);
  ~CRm3ImportDialog() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// RM3SETUP's body: 1 when the import dialog ended with OK; 0 for export.
int32_t RunRm3Setup(AppRecord* app, int32_t import);

}  // namespace rmstr

RM3_EXPORT int32_t FilterInit(SAFEARRAY** out);
RM3_EXPORT int32_t RM3CHECK(const char* path, IStream* stream);
RM3_EXPORT int32_t RM3EXPLAIN(int32_t code, char* buffer, int32_t size);
RM3_EXPORT int32_t RM3SETUP(AppRecord* app, int32_t import);
RM3_EXPORT int32_t RM3READ(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, intptr_t, int32_t);
