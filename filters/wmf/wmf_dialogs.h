// The option dialogs of the metafile filter and the saving of both
// settings (wmf_dialogs.cpp).
#pragma once

#include <cstdint>

#include "win/types.h"
#include "wmf_reader.h"
#include "wmf_writer.h"

namespace wmf {

// The six import keys, then the four export keys, in the tables' order;
// false at the first write that fails (the rest are not written).
bool SaveImportSettings(const char* ini_file, const ImportSettings& settings);
bool SaveExportSettings(const char* ini_file, const ExportSettings& settings);
// WMFSETUP's body: 0 without an INI file name (no dialog); else 1 after
// OK, 0 after Cancel.
int32_t RunSetup(AppRecord* app, int32_t import);

// The settings the dialogs work on (read-outs for tests).
const ImportSettings& ImportStore();
const ExportSettings& ExportStore();

}  // namespace wmf
