// MDLSETUP's two option dialogs over the module's settings: "IDD_MDLIMPORT"
// (the view and the model space block) and "IDD_MDLEXPORT" (exploded text).
#pragma once

#include <cstdint>

#include "mdl_options.h"

namespace mdl {

constexpr uint32_t kImportHelpTopic = 149584;
constexpr uint32_t kExportHelpTopic = 149600;

// MDLSETUP's body: 0 without an INI file name (no dialog), else 1 after OK
// and 0 after Cancel in either dialog.
int32_t RunMdlSetup(AppRecord* app, int32_t import);

// The settings the dialogs show (tests): kept from one set-up to the next.
const ImportOptions& ImportDialogSettings();
int32_t ExportDialogExplodeText();

}  // namespace mdl
