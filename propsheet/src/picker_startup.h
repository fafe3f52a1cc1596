// The pickers' part of the library's load and unload.
#pragma once

#include "win/types.h"

namespace qv::propsheet {
// Registers "QVComboBox" and "QVListBox" for the module; true when both are.
bool RegisterPickerClasses(HINSTANCE module);
// Deletes the pickers' shared font (when the library is unloaded).
void DeleteSharedPickerFont();
}  // namespace qv::propsheet
