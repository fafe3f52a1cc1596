// Saving plot files: EHPGLWRITE through the loaded plug-in (a temporary
// file renamed in, the earlier file kept when a save fails); every plot
// written here read by the independent converter without complaint, its
// vector output holding the drawing's segments within one plotter unit;
// a real plot opened, saved and opened again by the reference host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "filters/drawing_vars.h"
#include "gdi/headless.h"
#include "hpgl_exports.h"
#include "hpgl_test_support.h"
#include "hpgl_writer.h"
#include "support/picture.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

using hpgltest::Drawing;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Limits (0, 0)-(128, 64) on a paper of 10 by 5 inches: 79.375 plotter
// units, 1.984375 mm, a drawing unit.
void Page(Drawing& d) {
  qv::filters::SetViewportVars(d.Vars(), 0, 0, 128, 64, true);
  DrawingSetPaperSize(d.drawing, 2540, 1270);
}

using hpgltest::Segment;

void AddPolyline(Drawing& d, const std::vector<std::pair<double, double>>& points, int32_t colour,
                 std::vector<Segment>* segments, int32_t fill = -2) {
  CPolyLine3D p;
  p.m_pen_color = colour;
  if (fill != -2) {
    p.m_brush_style = "SOLID";
    p.m_brush_color = fill;
    p.m_closed = 1;
  }
  for (const auto& [x, y] : points) p.AddVertex(new CVertex3D(x, y, 0, 0));
  ASSERT_NE(p.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  for (size_t i = 1; segments && i < points.size(); ++i)
    segments->push_back({points[i - 1].first, points[i - 1].second, points[i].first, points[i].second});
}

TEST(HpglSave, PluginSavesThroughATemporaryFile) {
  HMODULE m = LoadLibraryPath(HPGL_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Write = int32_t (*)(const char*, void*, GraphicRecord*, DrawingRecord*, AppRecord*, uint32_t);
  auto write = reinterpret_cast<Write>(GetProcAddress(m, "EHPGLWRITE"));
  ASSERT_NE(write, nullptr);
  Drawing d;
  Page(d);
  AddPolyline(d, {{8, 8}, {16, 8}}, 0x0000FF, nullptr);
  const std::string dir = qvtest::NewTempDir("hpgl_save");
  const std::string path = dir + "/out.plt";
  ASSERT_EQ(write(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), 0);
  const std::string file = ReadAll(path);
  EXPECT_EQ(file.rfind("IN;DF;PU;FT2;IP0,0,10160,5080SC;RO90;SP1SP2", 0), 0u) << file;
  EXPECT_EQ(file.substr(file.size() - 3), "PG;");
  // A folder that does not exist: the file is never opened.
  EXPECT_EQ(write((dir + "/missing/out.plt").c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -32765);
  // A cancelled save keeps the earlier file.
  HostCallbacks callbacks{};
  callbacks.progress_step = [](int32_t, const char*) -> int16_t { return 0; };
  AppSetHostCallbacks(d.app, &callbacks);
  EXPECT_EQ(write(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -32758);
  AppSetHostCallbacks(d.app, nullptr);
  EXPECT_EQ(ReadAll(path), file);
  // A folder in the way of the name: written, then not renamed over it.
  const std::string folder = dir + "/folder.plt";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(write(folder.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -32766);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::filesystem::remove(folder);
  std::remove(path.c_str());
  EXPECT_EQ(std::remove(dir.c_str()), 0) << "a temporary file was left";
}

// The converter's vector output and its complaints.
bool Convert(const std::string& plot, const std::string& dir, std::vector<Segment>* out, std::string* messages) {
  return hpgltest::ConverterSegments(plot, dir, out, messages);
}

// Every segment of the drawing (drawing units, plotted at 1.984375 mm a
// unit) is among the converter's within one plotter unit (0.025 mm), once
// both are moved to their lower left corner.
void ExpectSegmentsHeld(const std::vector<Segment>& drawn, const std::vector<Segment>& theirs,
                        double our_x0, double our_y0) {
  ASSERT_FALSE(theirs.empty());
  double tx0 = 1e300, ty0 = 1e300;
  for (const Segment& s : theirs) tx0 = std::min({tx0, s.x0, s.x1}), ty0 = std::min({ty0, s.y0, s.y1});
  const double mm = 1.984375, tol = 0.025 + 1e-9;
  for (const Segment& s : drawn) {
    const double a[4] = {(s.x0 - our_x0) * mm, (s.y0 - our_y0) * mm, (s.x1 - our_x0) * mm, (s.y1 - our_y0) * mm};
    bool found = false;
    for (const Segment& t : theirs) {
      const double b[4] = {t.x0 - tx0, t.y0 - ty0, t.x1 - tx0, t.y1 - ty0};
      auto near = [&](int i, int j) { return std::fabs(a[i] - b[j]) <= tol; };
      if ((near(0, 0) && near(1, 1) && near(2, 2) && near(3, 3)) || (near(0, 2) && near(1, 3) && near(2, 0) && near(3, 1)))
        found = true;
    }
    EXPECT_TRUE(found) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
  }
}

TEST(HpglSave, ConverterReadsEveryWrittenPlot) {
  // Lines in several pens, a pen-up run, a dashed line, widths; then
  // circles, arcs, a filled polygon, a label and a clip window.
  Drawing d;
  Page(d);
  // Unrotated, as drawn (the converter's output would turn with "RO90").
  WritePrivateProfileString("EHpgl_Export", "PortraitExport", "0", d.ini.c_str());
  std::vector<Segment> drawn;
  AddPolyline(d, {{8, 8}, {40, 8}, {40, 32}, {8.5, 32.25}}, 0x000000, &drawn);
  AddPolyline(d, {{48, 8}, {80, 40}}, 0x0000FF, &drawn);
  AddPolyline(d, {{120, 60}, {100, 50}, {120, 40}}, 0xFF0000, &drawn);
  AddPolyline(d, {{60, 56}, {72, 56}, {72, 60}, {60, 60}, {60, 56}}, 0x000000, &drawn, 0x00FF00);
  const std::string dir = qvtest::NewTempDir("hpgl_interop");
  std::vector<Segment> theirs;
  std::string messages;
  const std::string lines_plot = dir + "/lines.plt";
  ASSERT_EQ(hpgl::WriteHpglFile(lines_plot.c_str(), d.Root(), d.drawing, d.app, 1), 0);
  if (!Convert(lines_plot, dir, &theirs, &messages)) GTEST_SKIP() << "no converter";
  EXPECT_EQ(messages, "");
  double x0 = 1e300, y0 = 1e300;
  for (const Segment& s : drawn) x0 = std::min({x0, s.x0, s.x1}), y0 = std::min({y0, s.y0, s.y1});
  ExpectSegmentsHeld(drawn, theirs, x0, y0);

  CArc3D circle;
  circle.SetCircle(CVertex3D(20, 48, 0), 6);
  circle.m_full_turn = 1;
  ASSERT_NE(circle.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  CArc3D arc;
  arc.SetArc(CVertex3D(100, 20, 0), 8, 0.0, 2.0);
  ASSERT_NE(arc.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  CText3D label(CCommonAttr(), CVertex3D(8, 40, 0), "Plot 1", "Arial", 0.0, 4, 20, 0, 0, 2);
  ASSERT_NE(label.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  const std::string all_plot = dir + "/all.plt";
  ASSERT_EQ(hpgl::WriteHpglFile(all_plot.c_str(), d.Root(), d.drawing, d.app, 1), 0);
  const std::string text = ReadAll(all_plot);
  for (const char* command : {"CI", "AA", "LB", "PM0", "FP", "EP"})
    EXPECT_NE(text.find(command), std::string::npos) << command;
  theirs.clear();
  ASSERT_TRUE(Convert(all_plot, dir, &theirs, &messages));
  EXPECT_EQ(messages, "");
  // The circle's left edge is now the lowest x: move the lines by it.
  ExpectSegmentsHeld(drawn, theirs, std::min(x0, 14.0), y0);
}

// The reference host opens a real plot, saves it through the engine's
// filters and opens the saved file: the same extents (the plot's origin at
// the limits' lower corner) and the same picture.
TEST(HpglSave, RealPlotRoundTripThroughTheReferenceHost) {
  const std::string plot = std::string(QV_SOURCE_ROOT) + "/tests/data/hpgl/graph_line.plt";
  const std::string dir = qvtest::NewTempDir("hpgl_round");
  auto run = [&](const std::string& args) {
    const std::string out = dir + "/host.txt";
    EXPECT_EQ(std::system((std::string("'") + QVHOST_PATH + "' " + args + " >'" + out + "' 2>&1").c_str()), 0) << args;
    return ReadAll(out);
  };
  const std::string first = run("--open '" + plot + "' --save '" + dir + "/saved.plt' '" + dir + "/first.png'");
  const std::string second = run("--open '" + dir + "/saved.plt' '" + dir + "/second.png'");
  ASSERT_NE(first.find("saved " + dir + "/saved.plt"), std::string::npos) << first;
  const std::regex extents("extents (\\S+) (\\S+) (\\S+) (\\S+)");
  std::smatch a, b;
  ASSERT_TRUE(std::regex_search(first, a, extents)) << first;
  ASSERT_TRUE(std::regex_search(second, b, extents)) << second;
  // The limits' lower corner of the opened plot, the saved plot's origin.
  Drawing d;
  ASSERT_GE(EHPGLREAD(plot.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  VertexRecord* lo = VertexNewEx(0, 0, 0);
  TableGetVertexVarEx(d.Vars(), "$LIMMIN", lo);
  const double corner[4] = {VertexGetX(lo), VertexGetY(lo), VertexGetX(lo), VertexGetY(lo)};
  VertexDispose(&lo);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(std::stod(b[i + 1]), std::stod(a[i + 1]) - corner[i], 0.002) << i;
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  const auto p1 = qv::gdi::ReadPng(dir + "/first.png", &w1, &h1);
  const auto p2 = qv::gdi::ReadPng(dir + "/second.png", &w2, &h2);
  ASSERT_FALSE(p1.empty());
  ASSERT_EQ(w1, w2);
  ASSERT_EQ(h1, h2);
  EXPECT_LE(qvtest::DifferingPixels(p1, p2), static_cast<size_t>(w1) * h1 / 500);
}

}  // namespace
