// The arrow-block table of dimensions.
#include "dxf_arrows.h"

#include <strings.h>

namespace dxf {

namespace {

// Translates between arrow types and block names through one table whose index is the type, so the
// order of the entries is the mapping itself.
const char* const kArrowNames[13] = {"_NONE",          "_QVAD_FILLED15", "_QVAD_OPEN15",   "_QVAD_CLOSED15",
                                     "_QVAD_FILLED30", "_OPEN",          "_CLOSED",        "_QVAD_FILLED45",
                                     "_OPEN90",        "_QVAD_CLOSED45", "_OBLIQUE",       "_ORIGIN",
                                     "_DOT"};

}  // namespace

const char* ArrowBlockName(int32_t type) { return type >= 0 && type < 13 ? kArrowNames[type] : nullptr; }

// A null name gets the same answer as an unknown one: 6, which is "_CLOSED".
uint16_t ArrowTypeOf(const char* name) {
  if (!name) return 6;
  for (uint16_t i = 0; i < 13; ++i)
    if (strcasecmp(kArrowNames[i], name) == 0) return i;
  return 6;
}

}  // namespace dxf
