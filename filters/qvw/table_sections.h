// The table sections of the native drawing file that carry more than plain
// name and text entries.
#pragma once

#include <cstdint>

#include "native_file.h"

namespace qvw {

// The layers section body (after its section code): the count, then per
// layer the attributes that differ from the layer before and its name.
int32_t WriteLayersSection(NativeFileContext& context);
int32_t ReadLayersSection(NativeFileContext& context);

}  // namespace qvw
