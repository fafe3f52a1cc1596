// A mixed drawing written as a model and read back into a new drawing: the
// same polylines, curves, texts and layers; and the reference host saving
// an opened drawing as a model and drawing the model it wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "mdl_exports.h"
#include "mdl_test_support.h"
#include "modlx/kinds.h"

namespace {

using mdl::MdlPoint;
using mdltest::AddCurve;
using mdltest::AddPolyline;
using mdltest::Children;
using mdltest::Drawing;
using mdltest::Points;


std::vector<MdlPoint> ControlPoints(GraphicRecord* g) {
  std::vector<MdlPoint> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    if (!(VertexGetFlags(v) & 0x1000)) out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  return out;
}

TEST(MdlRoundTrip, MixedDrawingReadsBackTheSame) {
  Drawing d;
  const uint16_t walls = LayerNew(d.drawing, "Walls", 1, 0, 0, 0x0000FF, 0, 0);
  const uint16_t hidden = LayerNew(d.drawing, "Notes", 0, 0, 0, -2, 0, 0);
  GraphicRecord* open = AddPolyline(d.app, d.Root(), {{0, 0, 0}, {10.5, 0.25, 1}, {12, 7, -2}}, 0x0000FF);
  GraphicSetLayer(open, static_cast<int16_t>(walls));
  AddPolyline(d.app, d.Root(), {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}, {1, 1, 0}}, 0x808080);
  AddCurve(d, {{0, 0, 0}, {2, 3, 0}, {5, -1, 0}, {7, 2, 0}}, walls);
  GraphicRecord* text = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicAdd(d.Root(), text);
  VertexRecord* v = VertexNewEx(3, 4, 0);
  TextSetVWHAEx(text, v, 0, 2, 0.5, "Room 1", 8);
  VertexDispose(&v);
  GraphicSetLayer(text, static_cast<int16_t>(hidden));
  GraphicSetPenColor(text, 0x00FF00);

  const std::string path = d.Path("mixed.mdl");
  ASSERT_EQ(MDLWRITE(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), 1);
  // Read into a new drawing of the same application (the kinds' state is
  // the current application's).
  struct Second {
    DrawingRecord* drawing;
    ~Second() { DrawingDispose(&drawing); }
    GraphicRecord* Root() const { return DrawingGetRootGraphic(drawing); }
  } back{AppDrawingNewEx(d.app, 0, nullptr, nullptr)};
  ASSERT_NE(back.drawing, nullptr);
  DrawingSetGraphic(back.drawing, GraphicNewEx(d.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  ASSERT_EQ(MDLREAD(path.c_str(), nullptr, back.Root(), back.drawing, d.app, 0, 0), 0);
  const auto before = Children(d.Root());
  const auto after = Children(back.Root());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < 3; ++i) {
    const auto a = i == 2 ? ControlPoints(before[i]) : Points(before[i]);
    const auto b = i == 2 ? ControlPoints(after[i]) : Points(after[i]);
    ASSERT_EQ(a.size(), b.size()) << i;
    for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(mdltest::Near(a[k], b[k], 1e-6)) << i << "." << k;
    EXPECT_EQ(mdltest::LayerName(back.drawing, after[i]), mdltest::LayerName(d.drawing, before[i])) << i;
    // Colours come back as their nearest ramp entries (three ramps of 77).
    const int32_t ca = GraphicGetPenColor(after[i]), cb = GraphicGetPenColor(before[i]);
    for (int shift : {0, 8, 16}) EXPECT_LE(std::abs(((ca >> shift) & 0xFF) - ((cb >> shift) & 0xFF)), 2) << i;
  }
  EXPECT_EQ(GraphicGetPenColor(after[0]), 0x0000FF);
  EXPECT_EQ(GraphicGetClosed(after[1]), 1);
  EXPECT_EQ(GraphicGetRegenMethod(after[2]), RegenMethodFromName(d.app, "QVW30CURVE"));
  // The text: its characters, angle, layer and colour; the format keeps its
  // box, from which the height comes back by the format's rule.
  char chars[32] = {};
  TextGetText(after[3], chars, sizeof chars);
  EXPECT_STREQ(chars, "Room 1");
  EXPECT_NEAR(TextGetA(after[3], nullptr), 0.5, 1e-6);
  EXPECT_EQ(mdltest::LayerName(back.drawing, after[3]), "Notes");
  EXPECT_EQ(LayerGetVisible(back.drawing, static_cast<uint16_t>(GraphicGetLayer(after[3]))), 0);
  EXPECT_EQ(GraphicGetPenColor(after[3]), 0x00FF00);
  const MdlPoint start = Points(after[3])[0];
  EXPECT_LT(std::hypot(start.x - 3, start.y - 4), 2.0);
  // Written again, the model gives the same polyline and curve records.
  ASSERT_EQ(MDLWRITE(d.Path("second.mdl").c_str(), nullptr, back.Root(), back.drawing, d.app, 1), 1);
  const std::string first = qvtest::ReadFile(path), second = qvtest::ReadFile(d.Path("second.mdl"));
  std::vector<mdltest::Record> r1, r2;
  ASSERT_TRUE(mdltest::ParseRecords(first, &r1));
  ASSERT_TRUE(mdltest::ParseRecords(second, &r2));
  ASSERT_EQ(r1.size(), r2.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r1[i].type, r2[i].type);
    ASSERT_EQ(r1[i].points.size(), r2[i].points.size());
    for (size_t k = 0; k < r1[i].points.size(); ++k) EXPECT_TRUE(mdltest::Near(r1[i].points[k], r2[i].points[k], 1e-6));
  }
  EXPECT_EQ(r2[3].text, "Room 1");
}

// The reference host: its sample drawing saved natively, opened and saved
// as a model, and the model opened and drawn.
TEST(MdlRoundTrip, ReferenceHostSavesAndOpensAModel) {
  Drawing d;
  auto run = [&](const std::string& args, const std::string& out) {
    const std::string command = std::string("'") + QVHOST_PATH + "' " + args + " >'" + out + "' 2>&1";
    return std::system(command.c_str());
  };
  const std::string native = d.Path("sample.qvw"), model = d.Path("sample.mdl"), picture = d.Path("model.png");
  ASSERT_EQ(run("--save '" + native + "'", d.Path("save.log")), 0) << qvtest::ReadFile(d.Path("save.log"));
  ASSERT_EQ(run("--open '" + native + "' --save '" + model + "' '" + d.Path("native.png") + "'", d.Path("open.log")), 0)
      << qvtest::ReadFile(d.Path("open.log"));
  EXPECT_NE(qvtest::ReadFile(d.Path("open.log")).find("saved " + model), std::string::npos)
      << qvtest::ReadFile(d.Path("open.log"));
  EXPECT_EQ(MDLCHECK(model.c_str(), nullptr), 0);
  ASSERT_EQ(run("--open '" + model + "' '" + picture + "'", d.Path("model.log")), 0)
      << qvtest::ReadFile(d.Path("model.log"));
  const std::string log = qvtest::ReadFile(d.Path("model.log"));
  const size_t at = log.find("opened " + model + ": ");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_GT(std::atoi(log.c_str() + at + model.size() + 9), 10) << log;
  EXPECT_GT(qvtest::ReadFile(picture).size(), 1000u);
}

}  // namespace

namespace {

// With QV_MDL_WRITE_SEEDS=<folder>: the fuzz target's seeds, each an options
// byte and a model file: the builder's older versions, second
// identification and group kinds, and the writer's files.
TEST(MdlSeeds, WrittenWhenAsked) {
  const char* folder = std::getenv("QV_MDL_WRITE_SEEDS");
  if (!folder || !*folder) GTEST_SKIP() << "QV_MDL_WRITE_SEEDS not set";
  int n = 0;
  auto seed = [&](char options, const std::string& bytes) {
    qvtest::WriteFile(std::string(folder) + "/seed" + std::to_string(n++) + ".bin", std::string(1, options) + bytes);
  };
  using mdltest::ModelFile;
  const std::vector<MdlPoint> box = {{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 3, 1}};
  for (int version : {100, 120, 150}) {
    ModelFile f;
    f.version = version;
    if (version == 120) f.ident = mdl::kOtherIdentification;
    f.Layer(1, "Walls", true).Layer(2, "", false).Palette(12, 255, 0, 0).Palette(40, 0, 128, 255);
    f.Poly(1, box, 12, 1).Poly(2, box, 40, 2).Poly(5, {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {0, 0, 0}}, 12, 3);
    f.Group(1, version == 150 ? 1 : 0).Text({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, "Room", 12, 1);
    f.Group(2, version == 150 ? 2 : 0).Poly(1, box).Text({0, 0, 0}, {4, 0, 0}, {4, 0, 1}, "Up").EndGroup();
    f.EndGroup().End();
    seed(static_cast<char>(version == 150 ? 5 : 2), f.Bytes());
  }
  Drawing d;
  AddPolyline(d.app, d.Root(), {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 0, 0}}, 0x00FF00);
  AddCurve(d, {{0, 0, 0}, {2, 3, 0}, {5, -1, 0}}, LayerNew(d.drawing, "Curves", 1, 0, 0, 0x0000FF, 0, 0));
  GraphicRecord* arc = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 1);
  GraphicAdd(d.Root(), arc);
  ArcSetXYRRSERot(arc, 3, 3, 0, 2, 1, 0, 3.0, 0.2);
  GraphicRecord* text = GraphicNewEx(d.app, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicAdd(d.Root(), text);
  VertexRecord* v = VertexNewEx(1, 1, 0);
  TextSetVWHAEx(text, v, 0, 1, 0.3, "Two\nlines", 8);
  VertexDispose(&v);
  std::string bytes;
  ASSERT_EQ(mdltest::WriteModel(d, &bytes), 1);
  seed(0, bytes);
  seed(6, bytes);
}

}  // namespace
