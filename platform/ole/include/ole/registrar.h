// The registrar: applies a registry script (the text of a server's REGISTRY
// resource) to the registry, in register or in removal mode.
//
// Grammar: a root key (HKCR, HKCU, HKLM or their long names) followed by a
// block; a block is '{' entries '}'; an entry is
//   [ForceRemove | NoRemove | Delete] <key name> [= <type> '<text>'] [block]
//   val <value name> = <type> '<text>'
// <type> is s (text) or d (a 32-bit number); a quote inside a text is
// doubled (''); %name% is replaced by the replacement of that name (names
// ignore case) and %% stands for one '%'.  Key names may be bare words,
// {GUID}s or quoted texts.
//
// Register mode: a ForceRemove key is deleted with its sub-keys and then
// written; a Delete key is deleted (nothing is written under it); other
// keys are created or opened.  Removal mode: ForceRemove and plain keys are
// removed after their entries (a plain key only when no sub-key is left
// under it), NoRemove keys stay (their entries are still walked), Delete
// keys and values are left alone except the values of removed keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ole/types.h"

namespace qv::ole {

using RegistryReplacements = std::vector<std::pair<std::string, std::string>>;

// S_OK; DISP_E_EXCEPTION for a script that does not follow the grammar or
// names an unknown replacement (checked before anything is written); the
// HRESULT of the first failing registry call (register mode stops there,
// removal mode goes on and answers S_OK).
HRESULT ApplyRegistryScript(const char* text, size_t size, const RegistryReplacements& replacements, bool do_register);

}  // namespace qv::ole
