// Paper-space viewports written as VIEWPORT records: the overall viewport
// first, a viewport graphic after it, a stored record written as it was,
// none with the Unblock option; the view values of a placement frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dxf_options.h"
#include "dxf_write_support.h"
#include "export_builder.h"
#include "import_context.h"

namespace {

using dxfwrite::Group;

std::vector<std::vector<Group>> Viewports(const std::vector<Group>& written) {
  return dxfwrite::EntitiesOfType(written, "VIEWPORT");
}

// Gives the text of the first group with this code, so a repeated code such as 1070 is judged by
// its first occurrence. A missing group and an empty value both come back as "", which the
// stored-record test uses to show that no 1000 group was written.
std::string Value(const std::vector<Group>& v, int code) {
  for (const Group& g : v)
    if (g.first == code) return g.second;
  return "";
}

// The corners (10,10) and (30,20) fix the numbers the tests expect: width 30 - 10 = 20 in group
// 40, height 20 - 10 = 10 in group 41, and centre x (10 + 30) / 2 = 20 in group 10.
GraphicRecord* ViewportGraphic(dxfwrite::Saving& s) {
  GraphicRecord* g = GraphicNewEx(s.app, 0, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
  ViewportGraphicSetVertices(g, 10, 10, 30, 20);
  GraphicAdd(s.Root(), g);
  return g;
}

// Reads the file keeping the model space; the number of view insertions
// that arrive, -1 when the read fails.
int ReadViews(dxftest::Drawing& back, const std::string& path) {
  dxf::DxfImportContext context(back.app, back.Root(), back.drawing,
                                static_cast<int16_t>(dxf::kDefaultImportOptions | dxf::kOptionModelSpace));
  if (dxftest::RunReader(context, path) <= 0) return -1;
  // Finish has to follow the reader and come before the count, which looks at the drawing as the
  // completed import leaves it.
  context.Finish();
  int views = 0;
  uintptr_t it = 0;
  // The kind is tested first, so InsertIsView is asked about insertions alone.
  for (GraphicRecord* g = GraphicFirst(back.Root(), &it, 0, -1); g; g = GraphicNext(back.Root(), &it, 0, -1))
    views += GraphicGetKind(g) == GRAPHIC_KIND_INSERT && InsertIsView(g);
  return views;
}

TEST(DxfViewportExport, OverallThenEachViewport) {
  dxfwrite::Saving s;
  dxfwrite::Poly(s.app, s.Root(), {{0, 0, 0}, {40, 30, 0}});
  ViewportGraphic(s);
  ASSERT_EQ(s.Save(), 0);
  const auto ports = Viewports(s.Written());
  ASSERT_EQ(ports.size(), 2u);
  // Group 69 is the viewport's number and 68 its status; the overall viewport takes number 1 and
  // the graphic's own follows with 2.
  EXPECT_EQ(Value(ports[0], 69), "1");
  EXPECT_EQ(Value(ports[0], 68), "1");
  EXPECT_EQ(Value(ports[1], 69), "2");
  EXPECT_EQ(Value(ports[1], 40), "20.0");
  EXPECT_EQ(Value(ports[1], 41), "10.0");
  EXPECT_EQ(Value(ports[1], 10), "20.0");
  for (const auto& p : ports) {
    EXPECT_EQ(Value(p, 67), "1");
    EXPECT_EQ(Value(p, 1000), "MVIEW");
    EXPECT_EQ(Value(p, 1070), "16") << "the data's version";
  }
  if (dxfwrite::OracleAvailable()) {
    // compare gives 0 when the line starts with "error ", so each such line from the oracle is
    // reported with its text.
    for (const std::string& l : dxfwrite::Oracle(s.path)) EXPECT_NE(l.compare(0, 6, "error "), 0) << l;
  }
  // Read back keeping the model space, the viewport graphic comes back as
  // a view insertion.
  dxftest::Drawing back;
  EXPECT_EQ(ReadViews(back, s.path), 1);
}

TEST(DxfViewportExport, StoredRecordAndUnblock) {
  {
    dxfwrite::Saving s;
    GraphicRecord* g = ViewportGraphic(s);
    // Value initialisation zeroes the fields that are not set below, so no indeterminate bytes go
    // into the data graphic.
    dxf::DxfViewportRecord stored{};
    stored.centre = {5, 6, 0};
    stored.width = 7;
    stored.height = 8;
    stored.status = 3;
    stored.id = 9;
    stored.frozen_layers = 77;
    GraphicRecord* data = GraphicNewEx(s.app, -1, GRAPHIC_KIND_DATA, nullptr, 0);
    // The record travels as raw bytes with its exact size, so the layout of DxfViewportRecord is
    // part of what this case depends on.
    ASSERT_EQ(GraphicReplaceKindData(data, &stored, static_cast<int32_t>(sizeof stored)), 1);
    // The data graphic goes under the viewport graphic, not under the root; that ties the stored
    // record to this viewport.
    GraphicAdd(g, data);
    ASSERT_EQ(s.Save(), 0);
    const auto ports = Viewports(s.Written());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(Value(ports[0], 69), "9") << "the stored record as it was";
    EXPECT_EQ(Value(ports[0], 40), "7.0");
    EXPECT_EQ(Value(ports[0], 1000), "") << "with no data of its own";
    // Numbering goes on from the stored number: 9 is kept, so the next record is 10.
    EXPECT_EQ(Value(ports[1], 69), "10");
  }
  {
    dxfwrite::Saving s;
    ViewportGraphic(s);
    dxf::DxfExportOptions o;
    // 62 has its lowest bit clear, so the or gives 63 and adds the Unblock flag to the others.
    o.flags = 62 | 1;
    char ini[1024] = "";
    AppGetINIFileName(s.app, ini, sizeof ini);
    // The options reach the writer through the application's INI file, so they must be saved
    // before Save runs.
    ASSERT_EQ(dxf::SaveDxfExportOptions(ini, o), 1);
    ASSERT_EQ(s.Save(), 0);
    EXPECT_TRUE(Viewports(s.Written()).empty()) << "Unblock writes no viewport";
  }
}

TEST(DxfViewportExport, ViewFromFrame) {
  // The points are absolute, so an axis is its end point less o. Here c - o is (4,4,0): along the
  // unit x axis (1,0,0) that gives 4, and along the doubled axis (2,0,0) it gives 4 / 2 = 2. The
  // quarter turn has x axis (0,1,0), which again measures 4.
  const double o[3] = {1, 2, 3}, c[3] = {5, 6, 3};
  struct Case {
    const char* what;
    double ex[3], ey[3], ez[3];
    double centre_x, twist;
    dxf::DxfPoint3 direction;
  } cases[] = {
      {"unit frame", {2, 2, 3}, {1, 3, 3}, {1, 2, 4}, 4, 0, {0, 0, 1}},
      {"doubled x axis", {3, 2, 3}, {1, 3, 3}, {1, 2, 4}, 2, 0, {0, 0, 1}},
      {"a quarter turn", {1, 3, 3}, {0, 2, 3}, {1, 2, 4}, 4, M_PI / 2, {0, 0, 1}},
      {"axis of no length", {1, 2, 3}, {1, 3, 3}, {1, 2, 4}, 0, 0, {0, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    dxf::DxfViewportRecord r{};
    dxf::ViewFromFrame(o, k.ex, k.ey, k.ez, c, &r);
    EXPECT_NEAR(r.view_centre_x, k.centre_x, 1e-12);
    // The absolute value leaves the sign of the twist open; the quarter turn may come back as plus
    // or minus pi / 2.
    EXPECT_NEAR(std::fabs(r.view_twist), k.twist, 1e-12);
    EXPECT_NEAR(r.view_direction.z, k.direction.z, 1e-12);
    // An axis of no length would give infinities or NaN if it were divided by, so each view value
    // is checked to be finite.
    for (double v : {r.view_centre_x, r.view_centre_y, r.view_twist, r.view_target.x, r.view_target.y,
                     r.view_target.z, r.view_direction.x, r.view_direction.y, r.view_direction.z})
      EXPECT_TRUE(std::isfinite(v));
  }
}


// A viewport graphic saved, read back as a view insertion and saved again
// gives the same viewports: the insertion keeps the viewport's frame, and
// saving once more changes nothing.
TEST(DxfViewportExport, ViewportGraphicRoundTrip) {
  dxfwrite::Saving s;
  dxfwrite::Poly(s.app, s.Root(), {{0, 0, 0}, {40, 30, 0}});
  ViewportGraphic(s);
  ASSERT_EQ(s.Save(), 0);
  const auto written = Viewports(s.Written());
  ASSERT_EQ(written.size(), 2u);
  std::vector<std::vector<std::vector<Group>>> again;
  std::string path = s.path;
  for (int round = 0; round < 2; ++round) {
    dxftest::Drawing back;
    ASSERT_EQ(ReadViews(back, path), 1);
    // The path moves on to the file about to be written, so the second round reads the first
    // round's output rather than the original save.
    path = back.dir + "/again.dxf";
    ASSERT_EQ(DXFWRITE(path.c_str(), nullptr, nullptr, back.drawing, back.app, 1), 0);
    again.push_back(Viewports(dxfwrite::Groups(dxfwrite::ReadAll(path))));
  }
  for (const auto& ports : again) {
    ASSERT_EQ(ports.size(), 2u);
    // Against the first save, just the second viewport's placement, size, space, status and number
    // are compared; the two later saves must agree in full.
    for (int code : {10, 20, 40, 41, 67, 68, 69})
      EXPECT_EQ(Value(ports[1], code), Value(written[1], code)) << "group " << code;
  }
  EXPECT_EQ(again[0], again[1]);
}

}  // namespace
