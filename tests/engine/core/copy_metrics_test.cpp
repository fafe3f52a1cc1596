// The metrics report of graphics: kind captions, detailed fields, the
// selection summaries, and the plain, separated and tagged forms.
#include <gtest/gtest.h>

#include <string>

#include "copy_fixture.h"
#include "core/infostring.h"

namespace {

using copytest::DrawingFixture;
using namespace qv::engine;

// Adds two helpers to the shared drawing fixture, whose root_ is the parent of the graphics under
// test. A report needs a graphic that belongs to a drawing, so the cases build theirs under root_
// before asking for metrics.
class MetricsTest : public DrawingFixture {
 protected:
  // Takes ownership of the text that GraphicGetMetrics allocates and frees it after copying. A
  // null result becomes "(null)", because building a std::string from a null pointer is undefined;
  // a failed report then shows up as a plain text mismatch.
  std::string Report(GraphicRecord* g, int32_t mask, int32_t flags) {
    char* text = GraphicGetMetrics(g, mask, flags);
    std::string out = text ? text : "(null)";
    MODLXDisposeEx(text);
    return out;
  }
  // Adds the new graphic to the tree as well as building it. The tests keep the returned pointer
  // only to read from it and don't dispose of it themselves.
  GraphicRecord* Placed(const std::vector<std::vector<double>>& points) {
    GraphicRecord* g = NewVertexGraphic(points);
    GraphicAdd(root_, g);
    return g;
  }
};

constexpr int32_t kDetail = GRAPHIC_METRICS_DETAIL;
constexpr int32_t kBars = GRAPHIC_METRICS_BARS;
constexpr int32_t kTags = GRAPHIC_METRICS_TAGS;

// Every line gets a CR LF, the last one included, so the expected text ends in a line break just
// as the tagged report does.
std::string Tagged(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The caption follows the number of vertices: one gives a point, two a line, more a polyline.
// Without bars or tags the fields run together with nothing between them.
TEST_F(MetricsTest, PointsLinesAndPolylines) {
  GraphicRecord* point = Placed({{1, 2}});
  // A 3-4-5 triangle: the length is 5 and the angle is atan(4 / 3), or 53.13 degrees.
  GraphicRecord* line = Placed({{0, 0}, {3, 4}});
  // The repeated first point closes the outline and is counted, hence 5 vertices. The area is 4 *
  // 3 = 12 and the perimeter 4 + 3 + 4 + 3 = 14.
  GraphicRecord* closed = Placed({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}});
  // Without the closing point there is no area; the length is 4 + 3 + 4 = 11 and the two end
  // vertices are listed instead.
  GraphicRecord* open = Placed({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  // The length uses all three axes, sqrt(1 + 1 + 4) = 2.45, while the angle of 45 comes from x and
  // y alone.
  GraphicRecord* slanted = Placed({{0, 0, 0}, {1, 1, 2}});
  struct Case {
    GraphicRecord* g;
    int32_t flags;
    std::string text;
  } cases[] = {
      {point, 0, "Point"},
      {point, kBars, "Point|"},
      {point, kTags, "<txt>Point</txt>\r\n"},
      {point, kDetail, "Graphic TypePointVertex1 in, 2 in"},
      {point, kDetail | kBars, "|Graphic Type|Point|Vertex|1 in, 2 in|"},
      {point, kDetail | kTags,
       Tagged({"<gr3>", "<fld>Graphic Type</fld>", "<txt>Point</txt>", "<fld>Vertex</fld>", "<v3>1 in, 2 in</v3>",
               "</gr3>"})},
      {line, kDetail | kBars, "|Graphic Type|Line|Vertex|0 in, 0 in|Vertex|3 in, 4 in|Length|5 in|Angle|53.13|"},
      {line, 0x8 | kBars, "|Graphic Type|Line|Vertex|0 in, 0 in|Vertex|3 in, 4 in|Length|5 in|Angle|53.13|"},
      {slanted, kDetail | kBars,
       "|Graphic Type|Line|Vertex|0 in, 0 in, 0 in|Vertex|1 in, 1 in, 2 in|Length|2.45 in|Angle|45|"},
      {closed, kDetail | kBars, "|Graphic Type|Polyline|Vertices|5|Area|12|Perimeter|14 in|"},
      {closed, kDetail | kTags,
       Tagged({"<gr3>", "<fld>Graphic Type</fld>", "<txt>Polyline</txt>", "<fld>Vertices</fld>", "<i>5</i>",
               "<fld>Area</fld>", "<n>12</n>", "<fld>Perimeter</fld>", "<n>14 in</n>", "</gr3>"})},
      {open, kDetail | kBars,
       "|Graphic Type|Polyline|Vertices|4|Length|11 in|Vertex|0 in, 0 in|Vertex|0 in, 3 in|"},
      {open, kBars, "Polyline|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.g, 1, c.flags), c.text) << c.flags;
}

// With the children flag the report is about the children that pass the mask: none gives a fixed
// notice, one gives that child's own report, and several give a count out of the total.
TEST_F(MetricsTest, SelectionSummaries) {
  std::vector<GraphicRecord*> g;
  for (int i = 0; i < 4; ++i) g.push_back(Placed({{double(i), 0}}));
  constexpr int32_t kSel = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
  EXPECT_EQ(Report(root_, 5, GRAPHIC_METRICS_CHILDREN), "No selection...");
  EXPECT_EQ(Report(root_, 5, GRAPHIC_METRICS_CHILDREN | kTags), "<hdr>No selection...</hdr>\r\n");
  GraphicSetSelected(g[1], 1);
  EXPECT_EQ(Report(root_, kSel, GRAPHIC_METRICS_CHILDREN | kDetail | kBars), "|Graphic Type|Point|Vertex|1 in, 0 in|");
  GraphicSetSelected(g[3], 1);
  EXPECT_EQ(Report(root_, kSel, GRAPHIC_METRICS_CHILDREN), "2 of 4 selected:");
  EXPECT_EQ(Report(root_, kSel, GRAPHIC_METRICS_CHILDREN | kBars), "2 of 4 selected:|");
  // Two children are still selected, but the first flag picks g[1] and reports it as if it were
  // alone.
  EXPECT_EQ(Report(root_, kSel, GRAPHIC_METRICS_CHILDREN | GRAPHIC_METRICS_FIRST | kDetail | kBars),
            "|Graphic Type|Point|Vertex|1 in, 0 in|");
  EXPECT_EQ(Report(root_, 1, GRAPHIC_METRICS_CHILDREN), "4 of 4 selected:");
  // Created last, since as a further child of root_ it would change the "of 4" totals above.
  GraphicRecord* empty = Placed({});
  EXPECT_EQ(Report(empty, 1, GRAPHIC_METRICS_CHILDREN), "No selection...");
}

TEST_F(MetricsTest, OtherKindsAndTheAttribute) {
  // A vertex graphic that has children and no points of its own is captioned as a group.
  GraphicRecord* group = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(group, NewVertexGraphic({{0, 0}}));
  GraphicAdd(group, NewVertexGraphic({{1, 0}}));
  GraphicAdd(root_, group);
  GraphicRecord* named = Placed({{0, 0}});
  // The same info field is shown as "Attribute" on a point and as "Content" on a text graphic, and
  // for the point only in the detailed form.
  named->info = InfoStringTableReplace(kInfoNone, "door", nullptr);
  GraphicRecord* text = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_TEXT, nullptr, 0);
  GraphicAdd(root_, text);
  text->info = InfoStringTableReplace(kInfoNone, "Hello", nullptr);
  GraphicRecord* eed = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_EED, nullptr, 0);
  GraphicAdd(root_, eed);
  GraphicRecord* data = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  GraphicAdd(root_, data);
  GraphicRecord* mesh = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_MESH, nullptr, 0);
  // The thread counts are written straight into the record; a mesh reports them even without the
  // detail flag.
  mesh->words.mesh.vertical = 3;
  mesh->words.mesh.horizontal = 4;
  GraphicAdd(root_, mesh);
  struct Case {
    GraphicRecord* g;
    int32_t flags;
    std::string text;
  } cases[] = {
      {group, kBars, "Group of graphics|"},
      {group, kDetail | kBars, "|Graphic Type|Group of graphics|Name|\"\"|Members|2|"},
      {named, kDetail | kBars, "|Graphic Type|Point|Vertex|0 in, 0 in|Attribute|door|"},
      {named, kBars, "Point|"},
      {text, kDetail | kBars, "|Graphic Type|Text|Content|Hello|"},
      {eed, kDetail | kBars, "|Graphic Type|Extended data|"},
      {data, kDetail | kBars, "|Graphic Type|Data|Size|0|"},
      {mesh, kBars, "3D Mesh|Vertical threads|3|Horizontal threads|4|"},
      {root_, kBars, "Unknown|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.g, 1, c.flags), c.text) << c.flags;
}

TEST_F(MetricsTest, NothingOutsideADrawing) {
  // Never added to a tree, so it has no drawing to report from, and the test has to dispose of it
  // itself.
  GraphicRecord* loose = NewVertexGraphic({{0, 0}});
  EXPECT_EQ(GraphicGetMetrics(loose, 1, 0), nullptr);
  EXPECT_EQ(GraphicGetMetrics(nullptr, 1, 0), nullptr);
  GraphicDispose(&loose);
}

TEST_F(MetricsTest, AFailedBufferGivesNothing) {
  GraphicRecord* point = Placed({{1, 2}});
  // Armed after the point exists, so that the failing allocation is one made by the report. Zero
  // switches the failure off again for the code that follows.
  qv::engine::heap::FailAllocation(1);
  EXPECT_EQ(GraphicGetMetrics(point, 1, 0), nullptr);
  qv::engine::heap::FailAllocation(0);
  MODLXResult(1);
}

}  // namespace
