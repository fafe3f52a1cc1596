// The sample dimension of the pages' preview: for each dimension kind a
// dimension in unit coordinates over a part outline (a closed shape, with
// a circle for the diameter, radial and leader samples).  Sees the engine
// through modlx40.h only.
#include <strings.h>

#include <cstring>
#include <vector>

#include "dim_pages.h"

namespace qv::rulegen {

namespace {

struct Point {
  double x, y;
};
struct Circle {
  Point centre;
  double radius;
  int32_t pen, brush;
};
// One sample serves up to two dimension kinds; the second name is null when there is just one. All
// coordinates are in the same unit space, so the vertices fit the outline they are drawn over.
struct Sample {
  const char* kinds[2];
  std::vector<Point> vertices;
  std::vector<Point> outline;  // the first three pen up
  bool circle;
  Circle hole;
};

// Built on the first call and kept, so the pointers handed out by SampleOf stay valid.
// DimPreviewGraphic relies on the leader sample being the last entry.
const std::vector<Sample>& Samples() {
  // The distance from the hole's centre (0.425, 0.375) to the sample's second vertex (0.65, 0.3),
  // about 0.237, so the circle passes through that vertex. It has to be defined before the list
  // that uses it.
  static const double kHoleRadius = std::hypot(0.65 - 0.425, 0.3 - 0.375);
  static const std::vector<Sample> samples = {
      {{"QVW25DimLin", nullptr},
       {{0.35, 0.35}, {0.2, 0.4}, {0.35, 0.35}, {0.45, 0.65}, {0.45, 0.65}, {0.45, 0.65}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.45}, {0.2, 0.4}, {0.15, 0.25}, {0.3, 0.2}, {0.35, 0.35},
        {0.8, 0.2}, {1.05, 0.2}, {1.05, 0.05}, {0.05, 0.05}},
       false, {}},
      {{"QVW25DimAng", nullptr},
       {{0.325, 0.125}, {0.2, 0.5}, {0.575, 0.25}, {0.5, 0.65}, {0.5, 0.65}, {0.5, 0.65}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.5}, {0.2, 0.5}, {0.325, 0.125}, {0.575, 0.25},
        {1.05, 0.25}, {1.05, 0.05}, {0.05, 0.05}},
       false, {}},
      {{"QVW25DimDia", "QVW25DimRad"},
       {{0.425, 0.375}, {0.65, 0.3}, {0.65, 0.6}, {0.65, 0.6}, {0.65, 0.6}},
       {{0.04, 0.02}, {1.06, 0.04}, {0.05, 0.025}, {0.05, 0.5}, {0.2, 0.45}, {0.8, 0.25}, {1.05, 0.25},
        {1.05, 0.025}, {0.05, 0.025}},
       true, {{0.425, 0.375}, kHoleRadius, 0x80, 0xC0C0C0}},
      {{"QVW25DimDat", nullptr},
       {{0, 0}, {0.2, 0.45}, {0.6, 0.6}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.65}, {0.25, 0.65}, {0.25, 0.55}, {0.2, 0.45},
        {0.25, 0.35}, {0.25, 0.25}, {1.05, 0.25}, {1.05, 0.05}, {0.05, 0.05}},
       false, {}},
      {{"QVW25DimLead", nullptr},
       {{0, 0}, {0, 0}, {0.2, 0.2}, {0.45, 0.45}, {0.525, 0.45}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.65}, {0.35, 0.65}, {0.35, 0.25}, {1.05, 0.25},
        {1.05, 0.05}, {0.05, 0.05}},
       true, {{0.2, 0.2}, 0.1, 0, 0xFFFFFF}},
  };
  return samples;
}

// Finds the sample by the method's registered name, ignoring case. Method 0, a method without a
// name and an unlisted kind all give null.
const Sample* SampleOf(int32_t method) {
  char name[64] = "";
  if (!method || RegenMethodName(AppGetCurrentApp(), method, name, sizeof name) <= 0) return nullptr;
  for (const Sample& s : Samples())
    for (const char* kind : s.kinds)
      if (kind && strcasecmp(kind, name) == 0) return &s;
  return nullptr;
}

// Adds the points, each with the default flags, pen down from `down_from`.
void AddVertices(GraphicRecord* g, const std::vector<Point>& points, size_t down_from) {
  // A single record is refilled for each point and disposed after the loop.
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return;
  const uint32_t up = VERTEX_FLAGS_DEFAULT & ~static_cast<uint32_t>(VERTEX_PEN_DOWN);
  for (size_t i = 0; i < points.size(); ++i) {
    VertexSet(v, points[i].x, points[i].y, 0);
    // The flags are set anew for each point, as the record still carries those of the point
    // before.
    prVertexSetFlags(v, i >= down_from ? up | VERTEX_PEN_DOWN : up);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
}

void Paint(GraphicRecord* g, int32_t pen, int32_t brush) {
  GraphicSetPenColor(g, pen);
  GraphicSetBrushColor(g, brush);
  GraphicSetBrushStyle(g, 1);
}

}  // namespace

// Builds the dimension with its outline as a child graphic. The result is null when the method has
// no sample or the graphic cannot be created, so callers must allow for that.
GraphicRecord* DimPreviewGraphic(int32_t method) {
  GraphicRecord* dim = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!dim) return nullptr;
  const Sample* sample = SampleOf(method);
  if (!sample) {
    // The empty graphic was created before the lookup and has to be released on this path.
    GraphicDispose(&dim);
    return nullptr;
  }
  // Passing the full count as `down_from` leaves every point pen up: the points define the
  // dimension and draw no line themselves.
  AddVertices(dim, sample->vertices, sample->vertices.size());
  GraphicSetRegenMethod(dim, method);
  // The address identifies the leader sample as the last in the list; a sample added after it
  // would receive the text instead.
  if (sample == &Samples().back()) {
    static const char kText[] = "2D Hole";
    if (void* data = MODLXNewEx(static_cast<int32_t>(sizeof kText))) {
      // The size includes the terminating null: 7 characters and 1 make 8 bytes.
      std::memcpy(data, kText, sizeof kText);
      // What is disposed is the pointer the call returns, not the block just handed over.
      MODLXDisposeEx(GraphicSetKindData(dim, data, static_cast<int32_t>(sizeof kText)));
    }
  }
  if (GraphicRecord* outline = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0)) {
    // The first two points lie just outside the shape and the third is its start; the line is
    // drawn from the fourth point on and ends where it began.
    AddVertices(outline, sample->outline, 3);
    GraphicSetClosed(outline, 1);
    Paint(outline, 0, 0xC0C000);
    // Adds the mark to the flags already set instead of replacing them.
    prGraphicSetFlags(outline, prGraphicGetFlags(outline) | kOutlineFlag);
    if (sample->circle)
      if (GraphicRecord* circle = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_ARC, nullptr, 1)) {
        const Circle& c = sample->hole;
        ArcSetXYR(circle, c.centre.x, c.centre.y, 0, c.radius);
        Paint(circle, c.pen, c.brush);
        // The circle belongs to the outline, not to the dimension, so it is attached before the
        // outline is added below.
        GraphicAdd(outline, circle);
      }
    GraphicAdd(dim, outline);
  }
  return dim;
}

}  // namespace qv::rulegen
