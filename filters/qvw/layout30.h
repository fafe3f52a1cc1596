// What the 3.0 layout of graphic records does differently from the current
// one: which writes use it, the graphics it leaves out, the parameters that
// curves and dimensions carry converted into their data children (put back
// when the record is done), and the flag word carrying hatch cross and
// brush winding.
#pragma once

#include <cstdint>

#include "native_file.h"
#include "parametric_kinds.h"

namespace qvw {

// Settings bit 8 without symbol form.
inline bool UsesLayout30(uint32_t settings) { return (settings & kSettingFile30) && !IsSymbolForm(settings); }

// Meshes, viewports and surfaces are not written in the 3.0 layout.
bool LeftOutOfLayout30(int32_t kind);

// Bits 17-18 of the flag word take the hatch cross, bits 19-20 the brush
// winding.
uint32_t Layout30FlagWord(GraphicRecord* g, uint32_t flags);

// The parameter conversion of one record: made before anything of the
// graphic is written, it stores the 3.0 values of the curve type or the
// two arrowhead kinds in the graphic; its destructor puts back every value
// it really read, however the record ends.  The graphic's flag word stays
// what it was (setting a parameter marks a graphic for regeneration, which
// must not happen to the converted values).
class ParameterConversion {
 public:
  ParameterConversion(NativeFileContext& c, GraphicRecord* g, bool layout30);
  ~ParameterConversion();
  ParameterConversion(const ParameterConversion&) = delete;
  ParameterConversion& operator=(const ParameterConversion&) = delete;
  ParametricKind kind() const { return kind_; }

 private:
  AppRecord* app_ = nullptr;
  GraphicRecord* graphic_ = nullptr;
  int32_t method_ = 0;
  ParametricKind kind_ = ParametricKind::kNone;
  uint32_t flags_ = 0;
  int32_t count_ = 0;
  int32_t numbers_[2] = {};
  uint16_t kept_[2] = {};
};

// The 3.0 values.
uint16_t CurveTypeFor30(uint16_t type);
uint16_t ArrowFor30(uint16_t arrow);

}  // namespace qvw
