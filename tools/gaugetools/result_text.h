// The result texts of the measuring tools' records: strings 1001 to 1012
// of the plug-in, kept whole with their line ends.
#pragma once

#include <cstdint>

#include "motionkit.h"

namespace qv::tools {

// Appends string id of the plug-in to the record (nothing when missing).
void AppendResultString(MeasureResultRecord* record, uint32_t id);

}  // namespace qv::tools
