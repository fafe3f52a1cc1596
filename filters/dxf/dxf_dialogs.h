// The DXF option dialogs and DXFSETUP: "IDD_DLGIMPORT" (the colour map, what
// a file may overwrite, unknown objects, file units) and "IDD_DIALOG1"
// (decimals, unblocking, exploded text, the block to export), each over
// the module's option record, loaded from the host's INI file and saved
// back by OK.
#pragma once

#include <cstdint>

#include "dxf_options.h"
#include "win/window.h"

namespace dxf {

// The help contexts of the two dialogs.
constexpr uint32_t kImportHelpContext = 0x24800;
constexpr uint32_t kExportHelpContext = 0x24810;

// Runs the dialog of the direction; 1 after OK, 0 after Cancel or without
// an INI file (nothing is shown then).
int32_t RunDxfSetup(AppRecord* app, int32_t import);
// The records the dialogs work on (tests).
const DxfImportOptions& ImportDialogOptions();
const DxfExportOptions& ExportDialogOptions();

}  // namespace dxf
