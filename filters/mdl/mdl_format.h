// The MDL model file's layout: header offsets and sizes, record types and
// head sizes, and the little-endian field codecs both directions use (every
// field read and written byte by byte, never through a struct overlay).
#pragma once

#include <cstdint>
#include <cstring>

namespace mdl {

constexpr int32_t kHeaderSize = 23853;   // version 150 on
constexpr int32_t kHeaderSize110 = 16697;  // versions 110 to 149
constexpr int32_t kHeaderSizeOld = 10632;  // below 110
constexpr int32_t kIdentSize = 40;
constexpr int32_t kVersion = 150;

constexpr const char* kIdentification = "Computer Easy 3D Design Plus";
constexpr const char* kOtherIdentification = "NAPCAD/3D by Napier Graphics";

// Header offsets.
constexpr int32_t kVersionAt = 40;
constexpr int32_t kViewsAt = 42;  // three views of 48 bytes
constexpr int32_t kViewSize = 48;
constexpr int32_t kScaleAt = 186;
constexpr int32_t kLastRampIndexAt = 194;
constexpr int32_t kPaletteAt = 199;  // 256 entries of 4 bytes
constexpr int32_t kRampTableAt = 1227;  // 256 entries of 2 bytes
constexpr int32_t kLayersAt = 1739;  // 256 layers of 32 bytes
constexpr int32_t kLayerSize = 32;
constexpr int32_t kLayerNameChars = 30;
constexpr int32_t kFontAt = 10007;
constexpr int32_t kGridStepAt = 10311;
constexpr int32_t kMaterialsAt = 16502;  // 50 materials of 138 bytes
constexpr int32_t kMaterialSize = 138;

// Record types of the object stream.
enum RecordType : uint8_t {
  kEndOfModel = 0,
  kOpenPolyline = 1,
  kClosedPolyline = 2,
  kGroupStart = 3,
  kGroupEnd = 4,
  kCurve = 5,
  kText = 6,
};

constexpr int32_t kPolylineHead = 5;
constexpr int32_t kTextHead = 79;
constexpr int32_t kGroupHeadOld = 3;
constexpr int32_t kGroupHead = 78;
constexpr int32_t kPointSize = 24;

// Groups nest at most this deep in a file (read and written).
constexpr int32_t kMaxGroupDepth = 256;

// The header's length for a version.
inline int32_t HeaderSizeOf(int32_t version) {
  if (version >= 150) return kHeaderSize;
  if (version >= 110) return kHeaderSize110;
  return kHeaderSizeOld;
}

inline int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline uint16_t GetUint16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline double GetDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline float GetFloat(const uint8_t* p) {
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | p[i];
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void PutInt16(uint8_t* p, int32_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
inline void PutDouble(uint8_t* p, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}
inline void PutFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

struct MdlPoint {
  double x = 0, y = 0, z = 0;
};

inline MdlPoint GetPoint(const uint8_t* p) { return {GetDouble(p), GetDouble(p + 8), GetDouble(p + 16)}; }
inline void PutPoint(uint8_t* p, const MdlPoint& v) {
  PutDouble(p, v.x);
  PutDouble(p + 8, v.y);
  PutDouble(p + 16, v.z);
}

// One view of the header: centre, the angles in degrees (about y, then
// about x negated) and the zoom.
struct MdlView {
  MdlPoint centre;
  double first_angle = 0, second_angle = 0, zoom = 0;
};

inline MdlView GetView(const uint8_t* header, int32_t index) {
  const uint8_t* p = header + kViewsAt + index * kViewSize;
  return {GetPoint(p), GetDouble(p + 24), GetDouble(p + 32), GetDouble(p + 40)};
}
inline void PutView(uint8_t* header, int32_t index, const MdlView& v) {
  uint8_t* p = header + kViewsAt + index * kViewSize;
  PutPoint(p, v.centre);
  PutDouble(p + 24, v.first_angle);
  PutDouble(p + 32, v.second_angle);
  PutDouble(p + 40, v.zoom);
}

}  // namespace mdl
