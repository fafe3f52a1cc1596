// The arrow blocks of dimensions: the 13 arrow types and their block
// names, shared by the import (name to type) and the export (type to name).
#pragma once

#include <cstdint>

namespace dxf {

// The block name of the arrow type; null for a type the table lacks.
const char* ArrowBlockName(int32_t type);
// The arrow type of a block name (without case); 6 for an unknown name.
uint16_t ArrowTypeOf(const char* name);

}  // namespace dxf
