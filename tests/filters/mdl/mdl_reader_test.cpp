// The MDL import: header lengths by version and both identifications, the
// view matrix per view index, polylines, curves and groups, layers, text
// geometry, the set-up of an empty target, the model-space placement,
// progress and every failure code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mdl_test_support.h"

namespace {

using mdl::MdlPoint;
using mdltest::Children;
using mdltest::Drawing;
using mdltest::ModelFile;
using mdltest::Near;
using mdltest::Points;
using mdltest::Read;

// All nine coordinates differ, so a swapped axis, a lost point or a wrong offset shows up in the
// comparisons.
const std::vector<MdlPoint> kTriangle = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

// The header's length depends on the version, and the records follow it directly. A wrong length
// would start the reading of records at the wrong byte, so getting the triangle back intact proves
// the length chosen. The versions sit on both sides of the limits 110 and 150.
TEST(MdlReader, HeaderLengthsByVersionAndBothIdentifications) {
  struct Case {
    int version;
    const char* ident;
  };
  for (const Case& c : {Case{100, mdl::kIdentification}, Case{109, mdl::kIdentification},
                        Case{110, mdl::kOtherIdentification}, Case{120, mdl::kIdentification},
                        Case{149, mdl::kIdentification}, Case{150, mdl::kOtherIdentification}}) {
    Drawing d;
    ModelFile f;
    f.version = c.version;
    f.ident = c.ident;
    // Bytes an older header must not keep (inside the 16697 bytes of 110 on).
    for (int i = 10150; i < 10160; ++i) f.header[static_cast<size_t>(i)] = 0x5A;
    f.Poly(1, kTriangle).End();
    std::vector<uint8_t> header;
    ASSERT_EQ(Read(d, f.Bytes(), {}, nullptr, &header), 0) << c.version;
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u) << c.version;
    const auto points = Points(made[0]);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(Near(points[2], {7, 8, 9})) << c.version;
    const bool old = c.version < 150;
    // Versions 110 to 149 do have these bytes in the file, yet they must read as 0; only the row
    // for 150 keeps 0x5A.
    EXPECT_EQ(header[10150], old ? 0 : (c.version >= 110 ? 0x5A : 0)) << c.version;
    // For versions below 150 the reader fills in defaults of its own: the two flags become 1 and
    // the two doubles 10000 and -10000. Version 150 hands over what its header holds, which is 0
    // here.
    EXPECT_EQ(header[10103], old ? 1 : 0) << c.version;
    EXPECT_EQ(mdl::GetDouble(header.data() + 10104), old ? 10000.0 : 0.0) << c.version;
    EXPECT_EQ(mdl::GetDouble(header.data() + 10120), old ? -10000.0 : 0.0) << c.version;
    EXPECT_EQ(header[23658], old ? 1 : 0) << c.version;
  }
}

// Worked with (1, 2, 3): view 1 maps (x, y, z) to (x, z, -y), giving (1, 3, -2), and view 2 maps
// it to (z, y, -x), giving (3, 2, -1). The three values differ so that each axis and sign can be
// told apart.
TEST(MdlReader, ViewMatrixPerViewIndex) {
  struct Case {
    int index;
    MdlPoint seen;
  };
  // View 0 sees the model as it is, view 1 turned about x by -90 degrees,
  // view 2 about y by 90; an index outside 0 to 2 reads as 0.
  for (const Case& c : {Case{0, {1, 2, 3}}, Case{1, {1, 3, -2}}, Case{2, {3, 2, -1}}, Case{7, {1, 2, 3}},
                        Case{-1, {1, 2, 3}}}) {
    Drawing d;
    ModelFile f;
    f.Poly(1, {{1, 2, 3}, {1, 2, 3}}).End();
    mdl::ImportOptions o;
    o.view_index = c.index;
    ASSERT_EQ(Read(d, f.Bytes(), o), 0);
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(Near(Points(made[0])[0], c.seen, 1e-9)) << c.index;
  }
}

TEST(MdlReader, ClosedPolylinesAndCurves) {
  Drawing d;
  ModelFile f;
  const std::vector<MdlPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Type 2 is a closed polyline, type 1 an open one and type 5 a curve. The two curves differ only
  // in whether the last point repeats the first.
  f.Poly(2, square).Poly(1, square).Poly(5, {{0, 0, 0}, {2, 1, 0}, {3, 0, 0}, {0, 0, 0}});
  f.Poly(5, {{0, 0, 0}, {2, 1, 0}, {3, 0, 0}}).End();
  ASSERT_EQ(Read(d, f.Bytes()), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 4u);
  // Closing a type 2 polyline adds its first point again at the end, so four points become five.
  // The same square as type 1 stays at four and open.
  EXPECT_EQ(Points(made[0]).size(), 5u);
  EXPECT_TRUE(Near(Points(made[0])[4], {0, 0, 0}));
  EXPECT_EQ(GraphicGetClosed(made[0]), 1);
  EXPECT_EQ(Points(made[1]).size(), 4u);
  EXPECT_EQ(GraphicGetClosed(made[1]), 0);
  const int32_t curve = RegenMethodFromName(d.app, "QVW30CURVE");
  ASSERT_NE(curve, 0) << "the curve kind is not installed";
  for (int i : {2, 3}) {
    EXPECT_EQ(GraphicGetRegenMethod(made[static_cast<size_t>(i)]), curve);
    // The property is asked for as VT_I2, which writes 16 bits, so the variable must have just
    // that size.
    int16_t spline = 0;
    RegenMethodGetPropertyEx(d.app, curve, made[static_cast<size_t>(i)], RegenMethodGetBaseID(d.app, curve) + 3, 0,
                             VT_I2, &spline);
    EXPECT_EQ(spline, 1);
  }
  // A curve has no type of its own for being closed: the flag follows from its last point
  // coinciding with its first.
  EXPECT_EQ(GraphicGetClosed(made[2]), 1);
  EXPECT_EQ(GraphicGetClosed(made[3]), 0);
  // The count is static and outlives the reader; it starts again with each read, which the two
  // rounds of the nested group test rely on.
  EXPECT_EQ(mdl::MdlReader::GraphicsCounted(), 4);
}

// Group heads are longer from version 150 on. Reading one with the wrong length would put the rest
// of the stream out of step, so the shape of the tree is what checks the length.
TEST(MdlReader, NestedGroupsWithShortAndLongHeads) {
  for (int version : {149, 150}) {
    Drawing d;
    ModelFile f;
    f.version = version;
    f.Layer(3, "Outer", true).Layer(4, "Inner", true);
    // The outer group holds a polyline, a group within a group around another polyline, and a
    // closed polyline. One more polyline follows at the top level, which shows that the last
    // EndGroup returns there.
    f.Group(3, 0).Poly(1, kTriangle).Group(4, version == 150 ? 1 : 0).Group(4, version == 150 ? 2 : 0);
    f.Poly(1, kTriangle).EndGroup().EndGroup().Poly(2, kTriangle).EndGroup().Poly(1, kTriangle).End();
    ASSERT_EQ(Read(d, f.Bytes()), 0) << version;
    const auto top = Children(d.Root());
    ASSERT_EQ(top.size(), 2u) << version;
    EXPECT_EQ(mdltest::LayerName(d.drawing, top[0]), "Outer");
    const auto outer = Children(top[0]);
    ASSERT_EQ(outer.size(), 3u) << version;
    EXPECT_EQ(Points(outer[0]).size(), 3u);
    EXPECT_EQ(mdltest::LayerName(d.drawing, outer[1]), "Inner");
    EXPECT_EQ(GraphicGetClosed(outer[2]), 1);
    const auto middle = Children(outer[1]);
    ASSERT_EQ(middle.size(), 1u);
    ASSERT_EQ(Children(middle[0]).size(), 1u);
    EXPECT_EQ(Points(Children(middle[0])[0]).size(), 3u);
    // Groups count as well as what is in them: three groups and four polylines make 7.
    EXPECT_EQ(mdl::MdlReader::GraphicsCounted(), 7);
  }
}

TEST(MdlReader, LayersByHeaderNameOrNumberHiddenByTheHeader) {
  Drawing d;
  const uint16_t existing = LayerNew(d.drawing, "Walls", 1, 0, 0, 0x00FF00, 0, 0);
  ModelFile f;
  // The last argument is the visible flag. "Walls" is marked hidden but already exists in the
  // drawing, so its flag must have no effect. Layers 7 and 8 have no name and get one made from
  // their number.
  f.Layer(2, "Walls", false).Layer(5, "Doors", false).Layer(7, "", false).Layer(8, "", true);
  f.Palette(20, 10, 20, 30);
  f.Poly(1, kTriangle, 20, 2).Poly(1, kTriangle, 0, 5).Poly(1, kTriangle, 0, 7).Poly(1, kTriangle, 0, 8);
  f.Poly(1, kTriangle, 0, 7).End();
  ASSERT_EQ(Read(d, f.Bytes()), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(GraphicGetLayer(made[0]), existing);
  EXPECT_EQ(LayerGetVisible(d.drawing, existing), 1);  // an existing layer is taken as it is
  // The pen colour comes from the file's palette entry 20, with red in the lowest byte, then
  // green, then blue.
  EXPECT_EQ(GraphicGetPenColor(made[0]), 10 | (20 << 8) | (30 << 16));
  struct Expect {
    size_t at;
    const char* name;
    int visible;
  };
  // New layers take their visibility from the header, and each has the colour -2, whatever the
  // colours of the graphics on it.
  for (const Expect& e : {Expect{1, "Doors", 0}, Expect{2, "LayerMDL_7", 0}, Expect{3, "LayerMDL_8", 1},
                          Expect{4, "LayerMDL_7", 0}}) {
    EXPECT_EQ(mdltest::LayerName(d.drawing, made[e.at]), e.name);
    const uint16_t id = static_cast<uint16_t>(GraphicGetLayer(made[e.at]));
    EXPECT_EQ(LayerGetVisible(d.drawing, id), e.visible) << e.name;
    EXPECT_EQ(LayerGetColor(d.drawing, id), -2) << e.name;
  }
  // Two polylines on the unnamed layer 7 must share one layer; the second finds the one made for
  // the first.
  EXPECT_EQ(GraphicGetLayer(made[2]), GraphicGetLayer(made[4]));
}

TEST(MdlReader, TextGeometry) {
  const double kHalfPi = 1.5707963267948966;
  // A box 4 wide and 1 high for "AB": height 2.35 * 4 / 2, the reference
  // point 0.2 of it below the base line.
  mdl::TextPlacement t = mdl::PlaceText({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, 2, {{}, 0, 0, 1});
  ASSERT_TRUE(t.made);
  EXPECT_NEAR(t.height, 4.7, 1e-12);
  EXPECT_NEAR(t.angle, 0, 1e-12);
  EXPECT_TRUE(Near(t.reference, {0, -0.94, 0}, 1e-12));
  // Turned a quarter: the reference point goes 0.2 h to the right.
  t = mdl::PlaceText({1, 1, 0}, {1, 5, 0}, {0, 5, 0}, 2, {{}, 0, 0, 1});
  ASSERT_TRUE(t.made);
  EXPECT_NEAR(t.angle, kHalfPi, 1e-12);
  EXPECT_TRUE(Near(t.reference, {1.94, 1, 0}, 1e-12));
  // Standing in the x-z plane: edge-on in the main view, seen in view 1.
  EXPECT_FALSE(mdl::PlaceText({0, 0, 0}, {4, 0, 0}, {4, 0, 1}, 2, {{}, 0, 0, 1}).made);
  // The same corners with the view turned by 90 degrees are no longer edge-on. The height is again
  // 4.7, because only the text's direction in space has changed.
  t = mdl::PlaceText({0, 0, 0}, {4, 0, 0}, {4, 0, 1}, 2, {{}, 0, 90, 1});
  ASSERT_TRUE(t.made);
  EXPECT_NEAR(t.elevation, kHalfPi, 1e-12);
  EXPECT_NEAR(t.azimuth, -kHalfPi, 1e-12);
  EXPECT_NEAR(t.height, 4.7, 1e-9);
  // No characters, no box.
  EXPECT_FALSE(mdl::PlaceText({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, 0, {{}, 0, 0, 1}).made);
  EXPECT_FALSE(mdl::PlaceText({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2, {{}, 0, 0, 1}).made);

  Drawing d;
  ModelFile f;
  // Six text records, of which two become graphics: the edge-on and the empty ones are dropped.
  // They still have to be read to their end, or "ABCDE" after them would be lost.
  f.Text({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, "AB", 0, 0);
  f.Text({0, 0, 0}, {4, 0, 0}, {4, 0, 1}, "edge-on");
  f.Text({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, "");
  f.RawText({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, 0, "");
  f.RawText({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, 5, "ABCDE");  // no zero within its length
  f.Text({0, 0, 0}, {4, 0, 0}, {4, 0, 1}, "up");
  f.End();
  mdl::ImportOptions o;
  ASSERT_EQ(Read(d, f.Bytes(), o), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 2u);
  char text[32] = {};
  TextGetText(made[0], text, sizeof text);
  EXPECT_STREQ(text, "AB");
  // The text graphic gets 0.95 of the height that PlaceText works out, so 4.465 for 4.7.
  EXPECT_NEAR(TextGetH(made[0], nullptr), 0.95 * 4.7, 1e-9);
  EXPECT_NEAR(TextGetA(made[0], nullptr), 0, 1e-12);
  EXPECT_TRUE(Near(Points(made[0])[0], {0, -0.94, 0}, 1e-9));
  TextGetText(made[1], text, sizeof text);
  EXPECT_STREQ(text, "ABCDE");
  // In view 1 the standing text is made, turned up into the x-z plane.
  Drawing up;
  ModelFile g;
  g.Text({0, 0, 0}, {4, 0, 0}, {4, 0, 1}, "up").End();
  o.view_index = 1;
  o.model_space = 1;  // the model as read, not turned by the view
  ASSERT_EQ(Read(up, g.Bytes(), o), 0);
  TableRecord* blocks = BlocksFromDrawing(up.drawing);
  GraphicRecord* model = BlockGetGraphic(blocks, BlocksFindBlock(blocks, "$MODEL_SPACE"));
  ASSERT_NE(model, nullptr);
  const auto texts = Children(model);
  ASSERT_EQ(texts.size(), 1u);
  // The points all lie at y = 0, so the text stands in the x-z plane as its corners do.
  for (const MdlPoint& p : Points(texts[0])) EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST(MdlReader, SetUpOnlyIntoAnEmptyTarget) {
  struct Case {
    int screen;
    double factor;
    std::vector<MdlPoint> model;
    int width, height;
    double grid;
  };
  // The screen height selects the factor in the scale. The model's extent selects the paper's
  // orientation: wider than high gives 2794 by 2159, higher than wide the reverse, and the square
  // one counts as wide.
  const std::vector<Case> cases = {
      {480, 0.02834645669291, {{0, 0, 0}, {8, 2, 1}}, 2794, 2159, 0},
      {768, 0.03484251968504, {{0, 0, 0}, {2, 8, 1}}, 2159, 2794, 2},
      {1000, 0.03169291338583, {{0, 0, 0}, {4, 4, 0}}, 2794, 2159, 0.25},
  };
  for (const Case& c : cases) {
    // The screen height has to be in place before the read, which works out the scale from it.
    mdltest::ScreenHeight screen(c.screen);
    Drawing d;
    ModelFile f;
    f.View(0, {1, 2, 0}, 0, 0, 3).Scale(40).Grid(c.grid).Poly(1, c.model).End();
    ASSERT_EQ(Read(d, f.Bytes()), 0);
    // Zoom 3 and scale 40 come from the file. For the first row this is 3 * 40 * 0.02834645669291
    // * 0.1, about 0.34016.
    const double s = 3 * 40 * c.factor * 0.1;
    VertexRecord* v = VertexNewEx(0, 0, 0);
    DrawingGetScale(d.drawing, v);
    EXPECT_NEAR(VertexGetX(v), s, 1e-9) << c.screen;
    int32_t w = 0, h = 0;
    DrawingGetPaperSize(d.drawing, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    ASSERT_TRUE(TableGetVertexVarEx(d.Vars(), "$LIMMIN", v));
    // The limits lie evenly about the view's centre (1, 2). In the first row 508 * s is 172.8 and
    // 2794 / 172.8 about 16.17, so x runs from about -15.17 to 17.17.
    EXPECT_NEAR(VertexGetX(v), 1 - c.width / (508 * s), 1e-9);
    EXPECT_NEAR(VertexGetY(v), 2 - c.height / (508 * s), 1e-9);
    ASSERT_TRUE(TableGetVertexVarEx(d.Vars(), "$LIMMAX", v));
    EXPECT_NEAR(VertexGetX(v), 1 + c.width / (508 * s), 1e-9);
    ASSERT_TRUE(TableGetVertexVarEx(d.Vars(), "$GRIDORTHOSTEP", v));
    // A grid step of 0 in the file is replaced by 0.5; other steps are taken unchanged.
    EXPECT_EQ(VertexGetX(v), c.grid == 0 ? 0.5 : c.grid);
    double x = 0;
    TableGetNumericVarEx(d.Vars(), "$VPXMAX", &x);
    EXPECT_NEAR(x, c.model[1].x, 1e-12);
    TableGetNumericVarEx(d.Vars(), "$VPYMIN", &x);
    EXPECT_NEAR(x, 0, 1e-12);
    VertexDispose(&v);
  }
  // A zoom of 0 sets up with the scale 1; a target with graphics keeps
  // every setting.
  Drawing d;
  ModelFile f;
  f.View(0, {}, 0, 0, 0).Poly(1, kTriangle).End();
  ASSERT_EQ(Read(d, f.Bytes()), 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  DrawingGetScale(d.drawing, v);
  EXPECT_EQ(VertexGetX(v), 1.0);
  // The target now holds the first model. The scale and paper size are set to values no set-up
  // above gives, so that a second set-up could not go unnoticed.
  DrawingSetScale(d.drawing, 7);
  DrawingSetPaperSize(d.drawing, 1000, 2000);
  ModelFile g;
  g.Scale(99).Grid(3).Poly(1, {{50, 0, 0}, {90, 1, 0}}).End();
  ASSERT_EQ(Read(d, g.Bytes()), 0);
  DrawingGetScale(d.drawing, v);
  EXPECT_EQ(VertexGetX(v), 7.0);
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(d.drawing, &w, &h);
  EXPECT_EQ(w, 1000);
  ASSERT_TRUE(TableGetVertexVarEx(d.Vars(), "$GRIDORTHOSTEP", v));
  // 0.5 is left from the first read; the 3 of the second file must not arrive, although its
  // graphics are added.
  EXPECT_EQ(VertexGetX(v), 0.5);
  VertexDispose(&v);
  EXPECT_EQ(Children(d.Root()).size(), 2u);
}

// One file read in two ways. Without the flag the points are turned into view 2 and placed
// directly. With it they stay as read inside the "$MODEL_SPACE" block, and an insertion that is a
// view goes into the target. $TILEMODE is 1 in the first case and 0 in the second.
TEST(MdlReader, ModelSpaceFlagAgainstTheMove) {
  ModelFile f;
  f.View(2, {}, 90, 0, 1).Poly(1, {{1, 2, 3}, {4, 5, 6}}).Poly(2, kTriangle).End();
  mdl::ImportOptions o;
  o.view_index = 2;
  {
    Drawing d;
    ASSERT_EQ(Read(d, f.Bytes(), o), 0);
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(Near(Points(made[0])[0], {3, 2, -1}, 1e-9));
    int32_t tile = -1;
    TableGetIntVarEx(d.Vars(), "$TILEMODE", &tile);
    EXPECT_EQ(tile, 1);
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(d.drawing), "$MODEL_SPACE"), 0);
  }
  o.model_space = 1;
  Drawing d;
  // An existing model space keeps its graphics and takes the model's after them.
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  GraphicRecord* kept = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  mdltest::AddPolyline(d.app, kept, {{9, 9, 9}, {8, 8, 8}});
  // The first round has no such block, so the reader must make it; the second one finds a block
  // whose graphic already holds a polyline.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) BlocksAddBlock(blocks, "$MODEL_SPACE", kept);
    ASSERT_EQ(Read(d, f.Bytes(), o), 0);
    const uint16_t id = BlocksFindBlock(blocks, "$MODEL_SPACE");
    ASSERT_NE(id, 0);
    GraphicRecord* model = BlockGetGraphic(blocks, id);
    const auto inside = Children(model);
    if (round == 1) {
      // The block must still have the very same graphic, so the model is added to it and does not
      // replace it.
      EXPECT_EQ(model, kept);
      ASSERT_EQ(inside.size(), 3u);
      EXPECT_TRUE(Near(Points(inside[0])[0], {9, 9, 9}));
      EXPECT_TRUE(Near(Points(inside[1])[0], {1, 2, 3}));
    } else {
      ASSERT_EQ(inside.size(), 2u);
      EXPECT_TRUE(Near(Points(inside[0])[0], {1, 2, 3}));  // kept as read
      BlockDelete(blocks, id);
      // The block's graphic goes; a new one takes the name next round.
      GraphicRecord* old = model;
      GraphicAttach(old, nullptr);
      GraphicDispose(&old);
    }
    const auto placed = Children(d.Root());
    // The target is not emptied between the rounds: the insertion of the first one stays, and the
    // new one comes last.
    ASSERT_EQ(placed.size(), static_cast<size_t>(round + 1));
    GraphicRecord* insertion = placed.back();
    EXPECT_EQ(GraphicGetKind(insertion), GRAPHIC_KIND_INSERT);
    EXPECT_EQ(InsertGetBlockID(insertion), id);
    EXPECT_EQ(InsertIsView(insertion), 1);
    int32_t tile = -1;
    TableGetIntVarEx(d.Vars(), "$TILEMODE", &tile);
    EXPECT_EQ(tile, 0);
  }
}

// The host callbacks are plain function pointers without a context argument, so what they record
// has to be static. A test must clear it before use.
struct Progress {
  static inline std::vector<int32_t> begins, steps;
  static inline int ends = 0;
  static void Begin(int32_t total, const char*) { begins.push_back(total); }
  static int16_t Step(int32_t position, const char*) {
    steps.push_back(position);
    return 1;
  }
  static void End() { ++ends; }
};

TEST(MdlReader, ProgressReportsEveryFifthPart) {
  Drawing d;
  // Static storage keeps the address handed to the application valid, and the callbacks are taken
  // off again before the drawing goes.
  static const HostCallbacks callbacks{&Progress::Begin, &Progress::Step, &Progress::End, nullptr, nullptr};
  AppSetHostCallbacks(d.app, &callbacks);
  Progress::begins.clear(), Progress::steps.clear(), Progress::ends = 0;
  ModelFile f;
  f.View(1, {}, 0, 90, 1);
  for (int i = 0; i < 2000; ++i) f.Poly(1, kTriangle);
  f.End();
  const size_t size = f.Bytes().size();
  // Seen in view 1 the model is turned as it moves into the target, which
  // reports too.
  mdl::ImportOptions o;
  o.view_index = 1;
  ASSERT_EQ(Read(d, f.Bytes(), o), 0);
  ASSERT_EQ(Progress::begins.size(), 1u);
  EXPECT_EQ(Progress::begins[0], static_cast<int32_t>(size));
  EXPECT_EQ(Progress::ends, 1);
  // Positions at least a twentieth apart, in order; then the move's reports.
  ASSERT_GE(Progress::steps.size(), 20u);
  // Follows the reports as long as the positions do not fall. The first drop marks where the
  // reports of the move begin, so ending before the last step proves that the move reported too.
  int32_t last = 0;
  size_t i = 0;
  for (; i < Progress::steps.size() && Progress::steps[i] >= last; ++i) {
    // The first report has no predecessor to keep a distance from. Later ones must be at least 5
    // percent of the file's size apart.
    if (i > 0) {
      EXPECT_GE(static_cast<int64_t>(Progress::steps[i] - last) * 100 / static_cast<int64_t>(size), 5);
    }
    last = Progress::steps[i];
  }
  EXPECT_LT(i, Progress::steps.size());
  AppSetHostCallbacks(d.app, nullptr);
}

// The codes sort the failures: -1 for contents that make no sense, -2 for an end byte while a
// group is open, and -3 for a file that stops too early or has an unknown identification.
TEST(MdlReader, EveryFailureCodeLeavesTheTargetAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::string bytes;
    int32_t code;
  };
  // A row builds only as much as it needs, so it can leave out the end byte or write a raw type
  // byte straight to the stream.
  auto file = [](auto build) {
    ModelFile f;
    build(f);
    return f.Bytes();
  };
  auto deep = [](int depth) {
    ModelFile f;
    for (int i = 0; i < depth; ++i) f.Group();
    f.Poly(1, kTriangle);
    for (int i = 0; i < depth; ++i) f.EndGroup();
    f.End();
    return f.Bytes();
  };
  // A complete file to cut. 3 bytes past the header end inside the polyline's 6-byte head, 6 + 30
  // end inside its second 24-byte point, and dropping 2 bytes takes the end byte and the last byte
  // of the text.
  const std::string whole = file([](ModelFile& f) { f.Poly(1, kTriangle).Text({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, "T").End(); });
  const std::vector<Case> cases = {
      {"type 7", file([](ModelFile& f) { f.Poly(1, kTriangle).stream.U8(7); }), -1},
      {"type 255 in a group", file([](ModelFile& f) { f.Group().stream.U8(255); }), -1},
      {"end byte in a group", file([](ModelFile& f) { f.Group().Poly(1, kTriangle).End(); }), -2},
      {"cut inside a group", file([](ModelFile& f) { f.Group().Poly(1, kTriangle); }), -3},
      {"no end byte", file([](ModelFile& f) { f.Poly(1, kTriangle); }), -3},
      {"cut head", whole.substr(0, mdl::kHeaderSize + 3), -3},
      {"cut points", whole.substr(0, mdl::kHeaderSize + 6 + 30), -3},
      {"cut text", whole.substr(0, whole.size() - 2), -3},
      {"cut group head", file([](ModelFile& f) { f.Group(); }).substr(0, mdl::kHeaderSize + 40), -3},
      {"cut header", whole.substr(0, 5000), -3},
      {"empty file", "", -3},
      {"other identification",
       file([](ModelFile& f) {
         f.ident = "Computer Easy 3D Design Plu";
         f.End();
       }),
       -3},
      {"point not a number", file([&](ModelFile& f) { f.Poly(1, {{1, nan, 0}}).End(); }), -1},
      {"text corner not a number",
       file([&](ModelFile& f) { f.Text({0, 0, 0}, {1, 0, 0}, {1, 1, INFINITY}, "T").End(); }), -1},
      {"view angle not a number", file([&](ModelFile& f) { f.View(0, {}, nan, 0, 1).End(); }), -1},
      {"scale not a number", file([&](ModelFile& f) { f.Scale(INFINITY).End(); }), -1},
      {"grid step not a number", file([&](ModelFile& f) { f.Grid(nan).End(); }), -1},
      {"257 groups deep", deep(257), -1},
  };
  for (const Case& c : cases) {
    // A new drawing for each row, since the checks below ask that it holds no graphics and no
    // model-space block. Even what was read correctly before the failure must not remain in the
    // target.
    Drawing d;
    ASSERT_EQ(Read(d, c.bytes), c.code) << c.name;
    EXPECT_EQ(Children(d.Root(), -1).size(), 0u) << c.name;
    double x = 0;
    // The variable may be missing or hold an ordinary value; an extent beyond 1e9 would be a trace
    // of the failed read.
    EXPECT_FALSE(TableGetNumericVarEx(d.Vars(), "$VPXMAX", &x) && x > 1e9) << c.name;
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(d.drawing), "$MODEL_SPACE"), 0) << c.name;
  }
  Drawing d;
  // 256 nested groups are the deepest accepted, one less than the row that fails above.
  EXPECT_EQ(Read(d, deep(256)), 0);
  // Without a file the status is set as soon as the reader is constructed, and Read answers -6
  // instead of using the null pointer.
  mdl::MdlReader none(nullptr, d.app, d.Root(), d.drawing, "x.mdl");
  EXPECT_EQ(none.Status(), mdl::kStatusNoFile);
  EXPECT_EQ(none.Read(), -6);
}

}  // namespace
