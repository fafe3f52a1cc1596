// Internal side of the metrics report: caption ids, and the seam through
// which kinds built elsewhere describe themselves.
#pragma once

#include <cstdint>
#include <string>

struct GraphicRecord;
struct DrawingRecord;
struct VertexRecord;

namespace qv::engine::metrics {

enum Caption : uint32_t {
  kCircle = 28672,
  kEllipse,
  kArc,
  kEllipticalArc,
  kMesh,
  kViewport,
  kText,
  kExternalObject,
  kGroup,
  kPoint,
  kLine,
  kPolyline,
  kData,
  kExtendedData,
  kBlockInsertion,
  kSurface,
  kUnknown,
  kCenter,
  kRadius,
  kCircumference,
  kArea,
  kRotation,
  kMajorRadius,
  kMinorRadius,
  kStart,
  kEnd,
  kArcLength,
  kWedgeArea,
  kVerticalThreads,
  kHorizontalThreads,
  kName,
  kContent,
  kExternalType,
  kMembers,
  kVertex,
  kAttribute = 28708,
  kNoSelection = 28709,
  kSelectedOf = 28710,
  kGraphicType = 28711,
  kLength = 28712,
  kAngle,
  kVertices,
  kPerimeter,
  kSize,
  kFacets,
};

// The writer of one report, as kinds built elsewhere use it.
class Report {
 public:
  virtual ~Report() = default;
  virtual void Field(uint32_t caption) = 0;
  virtual void Caption(uint32_t caption) = 0;
  virtual void Name(const std::string& name) = 0;
  virtual void FreeText(const std::string& text) = 0;
  virtual void Integer(int32_t value) = 0;
  virtual void Number(double value) = 0;
  virtual void Distance(double value) = 0;
  virtual void Angle(double radians) = 0;
  // A point as x, y (and z when asked).
  virtual void Point(const VertexRecord* v, bool with_z) = 0;
  virtual bool Detailed() const = 0;
};

// What the kinds built elsewhere add: the caption and fields of an arc,
// a viewport frame, a block insertion and an OLE object, true when they
// wrote them (the "Attribute" field follows then); default: nothing is
// written for them.  And a surface's facet count (default 0).
struct MetricsSeams {
  bool (*arc)(GraphicRecord* g, Report& report) = nullptr;
  bool (*viewport)(GraphicRecord* g, Report& report) = nullptr;
  bool (*insert)(GraphicRecord* g, Report& report) = nullptr;
  bool (*ole)(GraphicRecord* g, Report& report) = nullptr;
  int32_t (*facet_count)(GraphicRecord* g) = nullptr;
};
const MetricsSeams& GetMetricsSeams();
void SetMetricsSeams(const MetricsSeams& seams);

}  // namespace qv::engine::metrics
