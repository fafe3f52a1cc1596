// The 3.0 layout's own steps: left-out kinds, the old flag word and the
// parameter conversion of curves and dimensions.
#include "layout30.h"

namespace qvw {

// Adapts graphics to the 3.0 record layout by rejecting some kinds, packing two attributes into
// the flag word and swapping parameter values inside the graphic itself. A ParameterConversion
// overwrites those values when made and restores them when destroyed, so it must live until the
// record and its children are written.
bool LeftOutOfLayout30(int32_t kind) {
  return kind == GRAPHIC_KIND_MESH || kind == GRAPHIC_KIND_VIEWPORT || kind == GRAPHIC_KIND_SURFACE;
}

uint32_t Layout30FlagWord(GraphicRecord* g, uint32_t flags) {
  flags = (flags & ~(3u << 17)) | ((static_cast<uint32_t>(GraphicGetHatchCross(g)) & 3u) << 17);
  flags = (flags & ~(3u << 19)) | ((static_cast<uint32_t>(GraphicGetBrushWinding(g)) & 3u) << 19);
  return flags;
}

uint16_t CurveTypeFor30(uint16_t type) { return type == 1 ? 0 : 1; }

// Values 4 to 10 drop by three, so 4 becomes 1 and 10 becomes 7; larger values also give 7, and 0
// to 3 pass unchanged.
uint16_t ArrowFor30(uint16_t arrow) {
  if (arrow > 10) return 7;
  if (arrow >= 4) return static_cast<uint16_t>(arrow - 3);
  return arrow;
}

ParameterConversion::ParameterConversion(NativeFileContext& c, GraphicRecord* g, bool layout30) {
  if (!layout30) return;
  method_ = GraphicGetRegenMethod(g);
  if (method_ == 0) return;
  app_ = KindsApp(c.app);
  kind_ = ParametricKindOf(app_, method_);
  if (kind_ == ParametricKind::kNone) return;
  // Set after the early returns, so a conversion that changed nothing leaves it null and the
  // destructor does nothing.
  graphic_ = g;
  flags_ = prGraphicGetFlags(g);
  auto convert = [&](int32_t number, uint16_t (*to30)(uint16_t)) {
    uint16_t v = 0;
    // A value the kind did not give is neither converted nor put back.
    if (!ReadParameter(app_, method_, g, number, &v)) return;
    numbers_[count_] = number;
    kept_[count_] = v;
    ++count_;
    WriteParameter(app_, method_, g, number, to30(v));
  };
  if (kind_ == ParametricKind::kCurve) {
    convert(kCurveTypeNumber, &CurveTypeFor30);
  } else {
    convert(kArrow1Number, &ArrowFor30);
    convert(kArrow2Number, &ArrowFor30);
  }
  prGraphicSetFlags(g, flags_);
}

ParameterConversion::~ParameterConversion() {
  if (!graphic_) return;
  for (int32_t i = 0; i < count_; ++i) WriteParameter(app_, method_, graphic_, numbers_[i], kept_[i]);
  prGraphicSetFlags(graphic_, flags_);
}

}  // namespace qvw
