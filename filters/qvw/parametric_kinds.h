// The parametric kinds whose parameters differ between file versions: the
// curve kind and the six dimension kinds, recognised by their names in the
// application's regen-method table, and their 16-bit properties by number
// above the kind's base id.
#pragma once

#include <cstdint>
#include <cstring>

#include "modlx40.h"

namespace qvw {

enum class ParametricKind { kNone, kCurve, kDimension, kLinearDimension };

// Property numbers (ids are the kind's base id plus the number).
constexpr int32_t kCurveTypeNumber = 3;  // $SPLINETYPE
constexpr int32_t kArrow1Number = 4;     // $DIMBLK1
constexpr int32_t kArrow2Number = 5;     // $DIMBLK2

inline ParametricKind ParametricKindOf(AppRecord* app, int32_t method) {
  if (method == 0) return ParametricKind::kNone;
  char name[128] = {};
  if (RegenMethodName(app, method, name, sizeof name) <= 0) return ParametricKind::kNone;
  if (std::strcmp(name, "QVW30CURVE") == 0) return ParametricKind::kCurve;
  if (std::strcmp(name, "QVW25DimLin") == 0) return ParametricKind::kLinearDimension;
  static const char* const kDimensions[] = {"QVW25DimAng", "QVW25DimDia", "QVW25DimRad", "QVW25DimDat",
                                            "QVW25DimLead"};
  for (const char* d : kDimensions)
    if (std::strcmp(name, d) == 0) return ParametricKind::kDimension;
  return ParametricKind::kNone;
}

inline bool IsDimension(ParametricKind k) {
  return k == ParametricKind::kDimension || k == ParametricKind::kLinearDimension;
}

// A property as a 16-bit unsigned value; false when the kind gave none
// (`*value` is then left as it was).
inline bool ReadParameter(AppRecord* app, int32_t method, GraphicRecord* g, int32_t number, uint16_t* value) {
  uint16_t v = *value;
  if (RegenMethodGetPropertyEx(app, method, g, RegenMethodGetBaseID(app, method) + number, 0, VT_UI2, &v) == 0)
    return false;
  *value = v;
  return true;
}
inline void WriteParameter(AppRecord* app, int32_t method, GraphicRecord* g, int32_t number, uint16_t value) {
  RegenMethodSetProperty(app, method, g, RegenMethodGetBaseID(app, method) + number, VT_UI2, &value);
}

// The application whose kinds a file's graphics refer to.
inline AppRecord* KindsApp(AppRecord* app) { return app ? app : AppGetCurrentApp(); }

}  // namespace qvw
