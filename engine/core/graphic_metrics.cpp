// The metrics report: a text describing a graphic or a selection, plain,
// with "|" separators or with tags, its captions from the engine's string
// table.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/infostring.h"
#include "core/metrics.h"
#include "core/vertex.h"
#include "modlx/drawing.h"
#include "modlx/heap.h"
#include "modlx/regen.h"
#include "modlx/units.h"
#include "modlx/vertex.h"

namespace qv::engine::metrics {
namespace {

// Body tests each entry for null before calling it, so a report can be made before any handler is
// set.
MetricsSeams g_seams;

constexpr int32_t kWorkBuffer = 128;
// A further coordinate of a point is added only while more than this many
// characters of the work buffer are free.
constexpr size_t kPointReserve = 32;
constexpr double kZeroZ = 1e-7;

// Both reserved info values give an empty text, so callers test only for emptiness and never pass
// those values to InfoStringText.
std::string InfoText(const GraphicRecord* g) {
  std::string text;
  if (g->info != kInfoNone && g->info != kInfoFollow) InfoStringText(g->info, &text);
  return text;
}

// Item adds the text and its separators for everything except the block marks. Tags win over bars,
// and with neither the texts follow each other unseparated. The work buffer is borrowed from
// GraphicGetMetrics and overwritten by each conversion, so a result must reach out_ or a string
// before the next one.
class Writer final : public Report {
 public:
  Writer(DrawingRecord* d, int32_t flags, char* work)
      : drawing_(d), tags_(flags & GRAPHIC_METRICS_TAGS), bars_(!tags_ && (flags & GRAPHIC_METRICS_BARS)),
        detailed_(flags & (GRAPHIC_METRICS_DETAIL | 0x8)), work_(work) {}

  void Field(uint32_t caption) override { Item("<fld>", "</fld>\r\n", LoadEngineString(caption, kWorkBuffer - 1)); }
  void Caption(uint32_t caption) override {
    Item("<txt>", "</txt>\r\n", LoadEngineString(caption, kWorkBuffer - 1));
  }
  // An empty name is written as two quote marks, so the item stays visible; a longer one is cut to
  // 127 characters.
  void Name(const std::string& name) override {
    Item("<txt>", "</txt>\r\n", name.empty() ? std::string("\"\"") : name.substr(0, kWorkBuffer - 1));
  }
  void FreeText(const std::string& text) override { Item("<par>", "</par>\r\n", text); }
  void Integer(int32_t value) override {
    std::snprintf(work_, kWorkBuffer, "%ld", static_cast<long>(value));
    Item("<i>", "</i>\r\n", work_);
  }
  void Number(double value) override {
    DoubleToString(0, value, 6, work_, nullptr, 0, 1);
    Item("<n>", "</n>\r\n", work_);
  }
  void Distance(double value) override { Item("<n>", "</n>\r\n", DistanceText(value)); }
  void Angle(double radians) override {
    DrawingStdAngleToText(drawing_, radians, work_, kWorkBuffer, 0);
    Item("<n>", "</n>\r\n", work_);
  }
  bool Detailed() const override { return detailed_; }

  void Point(const VertexRecord* v, bool with_z) override {
    std::string text = DistanceText(v->x);
    // The y coordinate depends on the length of x: 95 characters leave 33 free and y is added, 96
    // leave 32 and it is dropped.
    if (kWorkBuffer - text.size() > kPointReserve) text += ", " + DistanceText(v->y);
    if (with_z && kWorkBuffer - text.size() > kPointReserve) text += ", " + DistanceText(v->z);
    Item("<v3>", "</v3>\r\n", text);
  }
  void Summary(const std::string& text) { Item("<hdr>", "</hdr>\r\n", text); }
  // In bar mode only the opening writes a mark. Since Item puts its bar after the text, a detailed
  // report starts and ends with a bar and CloseBlock has nothing to add.
  void OpenBlock() {
    if (tags_)
      out_ += "<gr3>\r\n";
    else if (bars_)
      out_ += "|";
  }
  void CloseBlock() {
    if (tags_) out_ += "</gr3>\r\n";
  }
  const std::string& Text() const { return out_; }

 private:
  void Item(const char* open, const char* close, const std::string& text) {
    if (tags_) out_ += open;
    out_ += text;
    if (tags_)
      out_ += close;
    else if (bars_)
      out_ += "|";
  }
  // Returns a copy, because Point converts up to three values through the same work buffer.
  std::string DistanceText(double value) {
    DrawingStdNumericToText(drawing_, value, work_, kWorkBuffer, 0);
    return work_;
  }

  DrawingRecord* drawing_;
  bool tags_;
  // Must stay declared after tags_: members are initialised in declaration order and the
  // constructor reads tags_ to set this one.
  bool bars_;
  bool detailed_;
  char* work_;
  std::string out_;
};

// "Attribute" with the graphic's info string, in detailed reports of a
// graphic that has one.
void AttributeField(Writer& w, const GraphicRecord* g) {
  if (!w.Detailed()) return;
  std::string info = InfoText(g);
  if (info.empty()) return;
  w.Field(kAttribute);
  w.FreeText(info);
}

// One answer serves both ends, so the two points show the same choice of coordinates. With z
// values 0 and 5, both are written with z.
bool HasZ(const VertexRecord* a, const VertexRecord* b) {
  return std::fabs(a->z) > kZeroZ || std::fabs(b->z) > kZeroZ;
}

// The order of the tests decides the caption: a regen method comes before children, and children
// before vertices. A graphic with a regen method and children is therefore reported as an external
// object.
void VertexGraphicBody(Writer& w, GraphicRecord* g) {
  bool detailed = w.Detailed();
  if (g->regen_id != 0) {
    w.Caption(kExternalObject);
    if (detailed) {
      char name[kWorkBuffer] = "";
      AppRecord* app = GraphicGetApp(g);
      // A graphic without an application of its own has its method name looked up in the current
      // one.
      if (!app) app = CurrentApp();
      RegenMethodName(app, g->regen_id, name, sizeof name);
      w.Field(kExternalType);
      w.Name(name);
    }
    AttributeField(w, g);
    return;
  }
  if (g->child_count > 0) {
    w.Caption(kGroup);
    if (detailed) {
      w.Field(kName);
      // The name is the info string itself, so a group that has one shows it here and again as its
      // attribute.
      w.Name(InfoText(g));
      w.Field(kMembers);
      w.Integer(g->child_count);
    }
    AttributeField(w, g);
    return;
  }
  VertexRecord* first = g->first_vertex;
  // The vertices form a ring, so the one before the first is the last. With no vertices both
  // pointers are null, and the polyline branch then writes only the count 0.
  VertexRecord* last = first ? first->prev : nullptr;
  if (g->vertex_count == 1) {
    w.Caption(kPoint);
    if (detailed) {
      w.Field(kVertex);
      w.Point(first, std::fabs(first->z) > kZeroZ);
    }
  } else if (g->vertex_count == 2) {
    w.Caption(kLine);
    if (detailed) {
      bool z = HasZ(first, last);
      w.Field(kVertex);
      w.Point(first, z);
      w.Field(kVertex);
      w.Point(last, z);
      // Length is measured in space, the angle only in the xy plane. From (0,0,0) to (3,4,12) the
      // length is 13 and the angle atan2(4,3), about 0.927 radians.
      double dx = last->x - first->x, dy = last->y - first->y, dz = last->z - first->z;
      w.Field(kLength);
      w.Distance(std::sqrt(dx * dx + dy * dy + dz * dz));
      w.Field(kAngle);
      w.Angle(std::atan2(dy, dx));
    }
  } else {
    w.Caption(kPolyline);
    if (detailed) {
      w.Field(kVertices);
      w.Integer(g->vertex_count);
      if (g->vertex_count >= 3) {
        double area = 0, perimeter = 0;
        GraphicGetAreaPerim(g, &area, &perimeter);
        // Equal end points mean a closed outline, which gets an area. An open one reports the same
        // perimeter value as its length, followed by its two ends.
        if (VertexEqual(first, last)) {
          w.Field(kArea);
          w.Number(area);
          w.Field(kPerimeter);
          w.Distance(perimeter);
        } else {
          bool z = HasZ(first, last);
          w.Field(kLength);
          w.Distance(perimeter);
          w.Field(kVertex);
          w.Point(first, z);
          w.Field(kVertex);
          w.Point(last, z);
        }
      }
    }
  }
  AttributeField(w, g);
}

// Without detail there is no block and no type field, usually just a caption; mesh and surface
// write their counts even then.
void Body(Writer& w, GraphicRecord* g) {
  bool detailed = w.Detailed();
  if (detailed) {
    w.OpenBlock();
    w.Field(kGraphicType);
  }
  switch (g->kind) {
    case GRAPHIC_KIND_ARC:
      // The handler writes the captions itself, and its result decides whether the attribute
      // follows. The OLE case adds the attribute whatever its handler does.
      if (g_seams.arc && g_seams.arc(g, w)) AttributeField(w, g);
      break;
    case GRAPHIC_KIND_MESH:
      w.Caption(kMesh);
      w.Field(kVerticalThreads);
      w.Integer(g->words.mesh.vertical);
      w.Field(kHorizontalThreads);
      w.Integer(g->words.mesh.horizontal);
      break;
    case GRAPHIC_KIND_VIEWPORT:
      if (g_seams.viewport && g_seams.viewport(g, w)) AttributeField(w, g);
      break;
    case GRAPHIC_KIND_TEXT:
      w.Caption(kText);
      if (detailed) {
        w.Field(kContent);
        w.FreeText(InfoText(g));
      }
      break;
    case GRAPHIC_KIND_VERTEX:
      VertexGraphicBody(w, g);
      break;
    case GRAPHIC_KIND_DATA:
      w.Caption(kData);
      if (detailed) {
        w.Field(kSize);
        w.Integer(g->data_length);
      }
      break;
    case GRAPHIC_KIND_OLE:
      if (g_seams.ole) g_seams.ole(g, w);
      AttributeField(w, g);
      break;
    case GRAPHIC_KIND_EED:
      w.Caption(kExtendedData);
      break;
    case GRAPHIC_KIND_INSERT:
      if (g_seams.insert && g_seams.insert(g, w)) AttributeField(w, g);
      break;
    case GRAPHIC_KIND_SURFACE:
      w.Caption(kSurface);
      w.Field(kFacets);
      w.Integer(g_seams.facet_count ? g_seams.facet_count(g) : 0);
      break;
    default:
      w.Caption(kUnknown);
      break;
  }
  if (detailed) w.CloseBlock();
}

}  // namespace

// The table is copied, so later changes to the caller's structure have no effect until it is set
// again.
void SetMetricsSeams(const MetricsSeams& seams) { g_seams = seams; }
const MetricsSeams& GetMetricsSeams() { return g_seams; }

}  // namespace qv::engine::metrics

using namespace qv::engine;
using namespace qv::engine::metrics;

// The mask matters only with the children flag. The result is a separate block that nothing here
// keeps, so it passes to the caller; null means no graphic or drawing, no memory, or an empty
// report.
MODLX_API char* MODLX_CALL GraphicGetMetrics(GraphicRecord* graphic, int32_t mask, int32_t flags) {
  DrawingRecord* d = GraphicGetDrawing(graphic);
  if (!graphic || !d) return nullptr;
  auto* work = static_cast<char*>(MODLXNewEx(kWorkBuffer));
  auto* captions = static_cast<char*>(MODLXNewEx(kWorkBuffer));
  char* result = nullptr;
  if (work && captions) {
    Writer w(d, flags, work);
    if (flags & GRAPHIC_METRICS_CHILDREN) {
      int32_t normal = graphic->child_count;
      // A graphic without normal children is not searched at all and gives the "no selection"
      // text.
      int32_t matching = normal > 0 ? GraphicCount(graphic, 0, mask) : 0;
      if (matching == 0) {
        w.Summary(LoadEngineString(kNoSelection, kWorkBuffer - 1));
      } else if (matching == 1 || (flags & GRAPHIC_METRICS_FIRST)) {
        uintptr_t it = 0;
        Body(w, GraphicFirst(graphic, &it, 0, mask));
      } else {
        std::string format = LoadEngineString(kSelectedOf, kWorkBuffer - 1);
        // The loaded caption is itself the format string, so its text must take two long values:
        // first the matching children, then all normal ones.
        std::snprintf(captions, kWorkBuffer, format.c_str(), static_cast<long>(matching), static_cast<long>(normal));
        w.Summary(captions);
      }
    } else {
      Body(w, graphic);
    }
    // A plain short report of an arc without a handler writes nothing, for example, and so returns
    // null.
    if (!w.Text().empty()) result = StrDupBlock(w.Text().c_str());
  }
  MODLXDisposeEx(work);
  MODLXDisposeEx(captions);
  return result;
}
