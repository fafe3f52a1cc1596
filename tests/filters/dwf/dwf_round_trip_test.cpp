// A mixed drawing written in every DWF form and read into a new drawing:
// what the format carries comes back in the file's scale within one DWF
// unit.  Both drawings are compared through the model library's export
// walk (blocks exploded, arcs kept), so the comparison sees what a writer
// would see.
//
// Not carried by the format, so not compared: block names (symbols come
// back as "Marker_n-v"), fonts, text angles and styles, hatches, groups,
// layer colours and line types, OLE graphics; in WHIP 0.25 also arcs,
// texts and symbols, which are written as polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "dwf_test_support.h"
#include "gdi/headless.h"
#include "support/picture.h"

namespace {

using dwftest::Options;
using modeltest::Drawing;

// One graphic as the walk exported it, flattened so that both drawings can be compared field by
// field. The number fields change meaning with kind: an arc keeps its radii in a and b and its
// angles in start and end, while a text keeps its justification in start.
struct Item {
  std::string kind;  // "line", "fill", "arc", "text", "insert"
  std::vector<CVertex3D> points;
  int32_t pen = 0, brush = 0, visible = 1;
  std::string layer, style, info, text, block;
  double width = 0, a = 0, b = 0, start = 0, end = 0, rotation = 0, height = 0;
  int32_t full = 0;
};

// Stands where a file writer would stand in the walk, but keeps an Item for each graphic instead
// of writing it.
struct Collector : CModelExporter {
  std::vector<Item> items;
  // Handed to the walker as the answer for each insert: 0 has blocks exploded into their lines, 1
  // has them arrive whole in ExportInsert.
  int32_t symbols = 0;
  explicit Collector(Drawing& d) : CModelExporter(d.app, d.drawing, CLayer3D()) {}
  static void Attributes(Item& it, const CCommonAttr& a) {
    it.pen = a.m_pen_color;
    it.layer = static_cast<const char*>(a.m_layer);
    it.style = static_cast<const char*>(a.m_line_style);
    it.info = static_cast<const char*>(a.m_info);
    // Reduced to 0 or 1, so that two different non-zero flags still compare equal.
    it.visible = a.m_visible != 0;
    it.width = a.m_pen_width;
  }
  int32_t CanDecompose() override { return 1; }
  // Hidden graphics must reach the list too, because the test looks each of them up and compares
  // its visible flag.
  int32_t ExportsInvisible() override { return 1; }
  int32_t CanExportInsertAsSymbol(CMatrixHolder) override { return symbols; }
  void ExportPolyline(CPolyLine3D* p) override {
    Item it;
    Attributes(it, *p);
    // Being closed is not enough for a fill: a closed outline without a brush style counts as a
    // line.
    it.kind = p->m_closed && !p->m_brush_style.IsEmpty() ? "fill" : "line";
    it.brush = p->m_brush_color;
    // Vertices are copied whole, flag included, since Segments later reads the flag to tell drawn
    // strokes from pen moves.
    for (int i = 0; i < p->VertexCount(); ++i) it.points.push_back(*p->Vertex(i));
    items.push_back(it);
  }
  int32_t ExportArc(CArc3D* arc) override {
    Item it;
    Attributes(it, *arc);
    it.kind = "arc";
    it.points.push_back(arc->m_centre);
    it.a = arc->m_major_radius;
    it.b = arc->m_minor_radius;
    it.start = arc->m_start_angle;
    it.end = arc->m_end_angle;
    it.rotation = arc->m_rotation;
    it.full = arc->m_full_turn;
    items.push_back(it);
    return 1;
  }
  void ExportText(CText3D* t) override {
    Item it;
    Attributes(it, *t);
    it.kind = "text";
    it.text = static_cast<const char*>(t->m_text);
    // The first point is the middle of the text box, the second the insertion point. Half the
    // width and height are added along the axes, so this is the middle only for text that is not
    // turned.
    it.points.push_back(CVertex3D(t->m_placement.x + t->m_width / 2, t->m_placement.y + t->m_height / 2, 0));
    it.points.push_back(t->m_insertion);
    it.height = t->m_height;
    it.start = t->m_justification;
    items.push_back(it);
  }
  void ExportInsert(CInsert3D* insert) override {
    Item it;
    Attributes(it, *insert);
    it.kind = "insert";
    it.block = static_cast<const char*>(insert->m_block_name);
    items.push_back(it);
  }
};

// Runs one walk and returns the items in the order they were exported. The symbols answer must be
// set before the walk starts. A failed walk is recorded with EXPECT, because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::vector<Item> Collect(Drawing& d, int32_t symbols) {
  Collector c(d);
  c.symbols = symbols;
  CDrawingWalker walker(&c, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "walk");
  walker.m_progress_off = 1;
  EXPECT_EQ(walker.ExportDrawingToModel(), 0);
  return c.items;
}

// Mixed takes these by index with a fixed count of nine, so its loop must change along with this
// list.
const char* const kPatterns[] = {"CONTINUOUS", "DASHED", "DOT", "DASHDOT", "DIVIDE",
                                 "DASH3DOT", "BORDER", "CENTER", "PHANTOM"};

// Adds one polyline under parent. pen_up_at is the index of the vertex that gets flag 1, meaning
// that the stroke leading to it is not drawn; -1 matches no index and leaves the line unbroken.
GraphicRecord* Line(Drawing& d, GraphicRecord* parent, std::vector<std::pair<double, double>> pts, int32_t pen,
                    const char* layer = "0", const char* style = "CONTINUOUS", int pen_up_at = -1, int visible = 1) {
  CPolyLine3D p;
  p.m_visible = visible;
  p.m_pen_color = pen;
  p.m_layer = layer;
  p.m_line_style = style;
  for (size_t i = 0; i < pts.size(); ++i)
    p.AddVertex(new CVertex3D(pts[i].first, pts[i].second, 0, static_cast<int>(i) == pen_up_at ? 1 : 0));
  return p.CreateGraphic(d.app, parent, d.drawing);
}

// The named patterns as line styles of the drawing.
void AddPatternStyles(Drawing& d) {
  // The dashes are the same for all the names, as only names are compared after reading. Styles
  // that already exist are left alone, so this can be run on either drawing.
  const double dash[2] = {2.0, -1.0};
  for (const char* name : kPatterns)
    if (LineStyleGetID(d.Styles(), name) == 0) LineStyleNew(d.Styles(), name, 0, 0, 2, dash);
}

// Fills the drawing that both tests write. The test finds some items by colour alone: pen 0x00AA00
// marks the broken line and brushes 0x00CCFF and 0xAA00AA the two fills, so a new item must not
// reuse them. Everything should also stay within -10 to 210 across and -10 to 155 up, the area
// that Draw shows.
void Mixed(Drawing& d) {
  AddPatternStyles(d);
  TableSetStringVarEx(DrawingGetTable(d.drawing, "_DrawingDefaults_"), "$PAGECOLOR", "3368601");  // 0x336699
  LayerNew(d.drawing, "Walls", 1, 0, 0, 0x00FF00, 0, 0);
  LayerNew(d.drawing, "Hidden", 0, 0, 0, 0x0000FF, 0, 0);
  Line(d, d.Root(), {{0, 0}, {100, 0}}, 0x0000FF, "Walls");
  // The pen is up on the way to vertex 3, so (30,20) to (60,25) is not drawn and two runs remain:
  // the first three points and the last two.
  Line(d, d.Root(), {{0, 10}, {30, 10}, {30, 20}, {60, 25}, {80, 40}}, 0x00AA00, "0", "CONTINUOUS", 3);
  // Each style gets its own pen, from 0x010203 up to 0x09121B for i = 8; no colour byte overflows
  // into the next, so all nine differ.
  for (int i = 0; i < 9; ++i)
      Line(d, d.Root(), {{0, 50.0 + i}, {40, 50.0 + i}}, 0x010203 * (i + 1), "0", kPatterns[i]);
  {  // a world width and a link
    CPolyLine3D p;
    p.m_pen_color = 0x804020;
    p.m_pen_width = 0.75;
    p.m_scale_system = 0;
    p.m_info = "URL http://example.org/plan";
    p.AddVertex(new CVertex3D(10, 70, 0));
    p.AddVertex(new CVertex3D(90, 75, 0));
    p.CreateGraphic(d.app, d.Root(), d.drawing);
  }
  Line(d, d.Root(), {{5, 80}, {95, 80}}, 0x999999, "Hidden");
  // Here the line's own visible flag is cleared, while the line before it keeps its flag and
  // differs only by its layer.
  Line(d, d.Root(), {{5, 85}, {95, 86}}, 0x777777, "0", "CONTINUOUS", -1, 0);
  // Sets both the closed flag and a brush style, the two things Collector asks for before it calls
  // a polyline a fill.
  auto fill = [&](std::vector<std::pair<double, double>> pts, int32_t pen, int32_t brush) {
    CPolyLine3D p;
    p.m_pen_color = pen;
    p.m_brush_color = brush;
    p.m_brush_style = "SOLID";
    p.m_closed = 1;
    for (const auto& [x, y] : pts) p.AddVertex(new CVertex3D(x, y, 0));
    p.CreateGraphic(d.app, d.Root(), d.drawing);
  };
  fill({{110, 0}, {150, 0}, {150, 30}, {110, 30}}, 0x202020, 0x00CCFF);             // convex
  // The corner at (130,55) points inwards: the outline turns left at (150,40) and right at
  // (130,55), which is what makes it concave.
  fill({{110, 40}, {150, 40}, {130, 55}, {150, 70}, {110, 70}}, 0x0000AA, 0xAA00AA);  // concave
  CArc3D circle;
  circle.m_pen_color = 0x0055AA;
  // The three arcs have centres of their own, at y 20, 50 and 80, because the test pairs arcs by
  // centre alone.
  circle.SetCircle(CVertex3D(170, 20, 0), 10);
  circle.CreateGraphic(d.app, d.Root(), d.drawing);
  CArc3D arc;
  arc.m_pen_color = 0x0055AA;
  arc.SetArc(CVertex3D(170, 50, 0), 12, 0.5, 2.5);
  arc.CreateGraphic(d.app, d.Root(), d.drawing);
  CArc3D ellipse;
  ellipse.m_pen_color = 0x0055AA;
  ellipse.SetEllipticalArc(CVertex3D(170, 80, 0), 15, 6, 0.25, 4.0, 0.4);
  ellipse.CreateGraphic(d.app, d.Root(), d.drawing);
  // The brackets in the text are a test in themselves, since DWF operators are written in brackets
  // too and the text must not be taken for one.
  CText3D(CCommonAttr(), CVertex3D(20, 100, 0, 1), "Plan (first floor)", "Arial", 0, 8, 60, 1, 0, 2)
      .CreateGraphic(d.app, d.Root(), d.drawing);
  // A block with two lines, placed uniformly scaled and rotated.
  GraphicRecord* block = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
  // These go under the block's own root, not the drawing's, so they show up only where the block
  // is inserted.
  Line(d, block, {{0, 0}, {10, 0}}, 0xFF0000);
  Line(d, block, {{0, 0}, {0, 5}}, 0xFF0000);
  std::unique_ptr<CBlock3D> b(static_cast<CBlock3D*>(CBlock3D().NewInstance()));
  b->m_block_name = "Door";
  b->CreateGraphic(d.app, block, d.drawing);
  // Exploded, this insert doubles the block's lines, giving (120,90) to (140,90) and (120,90) to
  // (120,100).
  CInsert3D(CFillAttr(), "Door", CMatrixHolder(CVertex3D(), CVertex3D(120, 90, 0), CVertex3D(2, 2, 2), 0.0))
      .CreateGraphic(d.app, d.Root(), d.drawing);
  CInsert3D(CFillAttr(), "Door", CMatrixHolder(CVertex3D(), CVertex3D(160, 110, 0), CVertex3D(1, 1, 1), 0.5))
      .CreateGraphic(d.app, d.Root(), d.drawing);
}

// Compares each axis by itself and ignores z. A NaN coordinate is never near anything.
bool Near(const CVertex3D& p, const CVertex3D& q, double tol) {
  return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

// Pen-down segments of the lines and fill outlines.
struct Segment {
  CVertex3D a, b;
  // Points into the vector given to Segments, which must therefore outlive the segments and not be
  // resized.
  const Item* item;
};
// Pairs neighbouring points and multiplies them by k, which brings the original into the file's
// scale. The edge that closes a fill counts only if the walk repeats the first point.
std::vector<Segment> Segments(const std::vector<Item>& items, double k) {
  std::vector<Segment> out;
  for (const Item& it : items) {
    if (it.kind != "line" && it.kind != "fill") continue;
    for (size_t i = 1; i < it.points.size(); ++i) {
      if (it.points[i].flag != 0) continue;
      const CVertex3D& p = it.points[i - 1];
      const CVertex3D& q = it.points[i];
      out.push_back({CVertex3D(p.x * k, p.y * k, 0), CVertex3D(q.x * k, q.y * k, 0), &it});
    }
  }
  return out;
}

// The parameter is an index into the list of forms inside the test.
class DwfRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DwfRoundTrip, WhatTheFormCarriesComesBack) {
  static const dwf::DwfOptions kForms[] = {Options(0, 0, 1), Options(0, 0, 0), Options(0, 1, 0), Options(1, 0, 1),
                                          Options(1, 0, 0)};
  dwf::DwfOptions o = kForms[GetParam()];
  // Without this the invisible graphics would be left out of the file and the search for their
  // segments would fail.
  o.export_invisible = 1;
  const bool v100 = !o.whip;
  Drawing d;
  Mixed(d);
  std::string file;
  ASSERT_EQ(dwftest::WriteToMemory(d, o, &file), 0);
  // The fuzz target's seeds are these files: QV_DWF_KEEP names a folder.
  if (const char* keep = std::getenv("QV_DWF_KEEP"))
    std::ofstream(std::string(keep) + "/mixed_form" + std::to_string(GetParam()) + ".dwf", std::ios::binary) << file;

  // Pens live in the current application's table: the drawing read shares it.
  Drawing back(d.app);
  AddPatternStyles(back);
  // The reader is built here, not through ReadFromMemory, because its state is needed afterwards
  // for the size of a file unit.
  dwf::CDwfReader reader(std::make_unique<std::stringbuf>(file, std::ios::in), "mixed.dwf", back.app, back.Root(),
                         back.drawing);
  reader.SetProgressOff();
  ASSERT_EQ(reader.Read(), 1);
  char units[32] = {};
  TableGetStringVarEx(DrawingGetTable(d.drawing, "_DrawingDefaults_"), "$LUNAME", units, sizeof units);
  // Metres are kept as they are and other units are turned into inches, so a drawing in
  // millimetres would have k = 1/25.4 and its 100 long wall would come back about 3.937 long.
  const double k = std::strcmp(units, "m") == 0 ? 1.0 : InchesPerUnit(units);
  // One file unit, with a little added for rounding in the floating point sums.
  const double tol = reader.State()->m_x_unit * 1.001 + 1e-9;
  // A zero scale would shrink every original point to the origin and make the comparison
  // meaningless.
  ASSERT_GT(k, 0.0);

  const std::vector<Item> original = Collect(d, 0);
  const std::vector<Item> read = Collect(back, 0);
  const std::vector<Segment> want = Segments(original, k), got = Segments(read, 1.0);
  // Guards against a walk that finds next to nothing, which would let the loop below pass
  // unnoticed. Mixed gives 16 strokes from its lines, 7 from the fills without their closing edges
  // and 4 from the two inserts.
  ASSERT_GE(want.size(), 20u);
  for (const Segment& w : want) {
    const Segment* found = nullptr;
    // A segment may come back with its ends swapped. Where several lie on the same points, as a
    // fill and its separate outline do, one with the right pen replaces an earlier match, so the
    // attributes are compared with the proper partner.
    for (const Segment& g : got)
      if ((Near(w.a, g.a, tol) && Near(w.b, g.b, tol)) || (Near(w.a, g.b, tol) && Near(w.b, g.a, tol))) {
        if (!found || g.item->pen == w.item->pen) found = &g;
      }
    SCOPED_TRACE(std::to_string(w.a.x) + "," + std::to_string(w.a.y) + " " + std::to_string(w.b.x) + "," +
                 std::to_string(w.b.y));
    ASSERT_NE(found, nullptr);
    const Item& g = *found->item;
    EXPECT_EQ(g.pen, w.item->pen);
    EXPECT_EQ(g.layer, w.item->layer);
    EXPECT_EQ(g.visible, w.item->visible);
    EXPECT_EQ(g.info, w.item->info);
    EXPECT_NEAR(g.width, w.item->width * k, tol);
    EXPECT_EQ(g.style, w.item->style);
  }
  // A pen-up run comes back as a graphic of its own.
  int runs = 0;
  for (const Item& it : read)
    if (it.kind == "line" && it.pen == 0x00AA00) ++runs;
  EXPECT_EQ(runs, 2);
  // Fills with their colour, outlines separate (WHIP writes a concave
  // fill as its outline only).
  for (int32_t brush : {0x00CCFF, 0xAA00AA}) {
    int fills = 0;
    for (const Item& it : read)
      if (it.kind == "fill" && it.brush == brush) ++fills;
    // The condition groups as (v100 or convex brush) ? 1 : 0, because || binds tighter than ?:.
    EXPECT_EQ(fills, v100 || brush == 0x00CCFF ? 1 : 0) << brush;
  }
  // Layers made; the page colour.
  EXPECT_NE(LayerGetID(back.drawing, "Walls"), 0);
  EXPECT_NE(LayerGetID(back.drawing, "Hidden"), 0);
  char page[32] = {};
  // Mixed set the colour in the drawing's own table, but after reading it is looked up in the
  // application's defaults.
  TableGetStringVarEx(AppGetTable(back.app, "_SystemDefaults_"), "$PAGECOLOR", page, sizeof page);
  EXPECT_STREQ(page, "3368601");

  int arcs = 0, texts = 0, markers = 0;
  for (const Item& it : read) {
    if (it.kind == "arc") {
      ++arcs;
      bool matched = false;
      for (const Item& w : original) {
        if (w.kind != "arc" || !Near(CVertex3D(w.points[0].x * k, w.points[0].y * k, 0), it.points[0], tol))
          continue;
        // Angles are stored in 65536 steps a turn, so one step, about 0.000096 radians, is
        // allowed.
        const double turn = 2 * M_PI / 65536 * 1.001;
        // A full circle need not keep its start and end, so only the full flag is checked for it.
        // The remainder brings each difference to between minus and plus half a turn, so angles a
        // whole turn apart agree.
        matched = std::fabs(it.a - w.a * k) <= tol && std::fabs(it.b - w.b * k) <= tol &&
                  (w.full ? it.full != 0
                          : std::fabs(std::remainder(it.start - w.start, 2 * M_PI)) <= turn &&
                                std::fabs(std::remainder(it.end - w.end, 2 * M_PI)) <= turn) &&
                  std::fabs(std::remainder(it.rotation - w.rotation, 2 * M_PI)) <= turn;
      }
      EXPECT_TRUE(matched) << it.points[0].x << "," << it.points[0].y;
    } else if (it.kind == "text") {
      ++texts;
      EXPECT_EQ(it.text, "Plan (first floor)");
      EXPECT_NEAR(it.height, 8 * k, tol);
      for (const Item& w : original)
        if (w.kind == "text") {
          // Read back centred on the middle of the box the file gave.
          EXPECT_EQ(it.start, 5);
          // The original's box middle is compared with the insertion point read back, hence
          // points[0] against points[1].
          EXPECT_TRUE(Near(CVertex3D(w.points[0].x * k, w.points[0].y * k, 0), it.points[1], tol))
              << w.points[0].x * k << "," << w.points[0].y * k << " " << it.points[1].x << "," << it.points[1].y;
        }
    }
  }
  // A second walk is needed, since the first one exploded the inserts. rfind with position 0 tests
  // only whether the name starts with the prefix.
  for (const Item& it : Collect(back, 1))
    if (it.kind == "insert" && it.block.rfind("Marker_", 0) == 0) ++markers;
  EXPECT_EQ(arcs, v100 ? 3 : 0);
  EXPECT_EQ(texts, v100 ? 1 : 0);
  // Two inserts were placed but one marker is expected in the 1.00 forms; the lines of both were
  // already covered by the segment check.
  EXPECT_EQ(markers, v100 ? 1 : 0);
}

// The upper end is not included, so this runs forms 0 to 4, one for each entry of kForms.
INSTANTIATE_TEST_SUITE_P(Forms, DwfRoundTrip, ::testing::Range(0, 5));

}  // namespace

namespace {

// The drawing drawn fitted into 480 by 360 pixels: the pixels, kept as a
// PNG in the build's picture folder too.
std::vector<uint32_t> Draw(Drawing& d, const std::string& png, double k) {
  // The area is 220 by 165 units, the same 4 to 3 shape as the window, so nothing is stretched.
  // Scaling it by k puts a drawing read back on the same pixels as the original.
  qvtest::View v(d.drawing, 480, 360, -10 * k, -10 * k, 210 * k, 155 * k);
  DrawingRedraw(d.drawing, v.view, nullptr, 1);
  EXPECT_TRUE(qv::gdi::SaveWindowPng(v.window, png));
  int32_t w = 0, h = 0;
  return qv::gdi::CopyWindowPixels(v.window, &w, &h);
}

// Each form read back and drawn: the 1.00 forms match the original's
// picture within a small tolerance (fonts and text layout are not
// carried); WHIP's pictures are kept to be looked at.
TEST(DwfRoundTripPictures, FormsDrawLikeTheOriginal) {
  static const dwf::DwfOptions kForms[] = {Options(0, 0, 1), Options(0, 0, 0), Options(0, 1, 0), Options(1, 0, 1),
                                          Options(1, 0, 0)};
  Drawing d;
  Mixed(d);
  const std::string dir = QV_PICTURE_DIR;
  const std::vector<uint32_t> original = Draw(d, dir + "/dwf_mixed_original.png", 1.0);
  char units[32] = {};
  TableGetStringVarEx(DrawingGetTable(d.drawing, "_DrawingDefaults_"), "$LUNAME", units, sizeof units);
  const double k = std::strcmp(units, "m") == 0 ? 1.0 : InchesPerUnit(units);
  for (int form = 0; form < 5; ++form) {
    SCOPED_TRACE(form);
    dwf::DwfOptions o = kForms[form];
    o.export_invisible = 1;
    std::string file;
    ASSERT_EQ(dwftest::WriteToMemory(d, o, &file), 0);
    Drawing back(d.app);
    AddPatternStyles(back);
    ASSERT_EQ(dwftest::ReadFromMemory(back, file), 1);
    // The drawing read back is in the file's scale, so its view is scaled by k, where the original
    // was drawn with 1.0.
    const std::vector<uint32_t> got = Draw(back, dir + "/dwf_mixed_form" + std::to_string(form) + ".png", k);
    if (o.whip) continue;
    // At most 2 percent may differ: 3456 of the 172800 pixels.
    EXPECT_LE(qvtest::DifferingPixels(got, original), original.size() / 50);
  }
}

}  // namespace
