// Every form of a drawing with lines, fills, arcs, texts, symbols and many
// colours, checked by the independent checker (dwf_check.py), which
// decodes and parses each file and fails on any byte it cannot account for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dwf_test_support.h"
#include "support/test_env.h"

namespace {

using dwftest::Options;
using modeltest::Drawing;

void Rich(Drawing& d) {
  for (int i = 0; i < 300; ++i) AddLine(d, d.Root(), i, 0, i + 5, 40000.0 * (i % 3), i % 2 ? "0" : "L(1)", 0x10101 * i + 7);
  CPolyLine3D fill;
  fill.m_pen_color = 0x0000FF;
  fill.m_brush_color = 0x00FF00;
  fill.m_brush_style = "SOLID";
  fill.m_closed = 1;
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {50.0, 30.0}, {100.0, 100.0}, {0.0, 100.0}})
    fill.AddVertex(new CVertex3D(x, y, 0));
  fill.CreateGraphic(d.app, d.Root(), d.drawing);
  CArc3D arc;
  arc.SetArc(CVertex3D(50, 50, 0), 20, 0.5, 2.5);
  arc.CreateGraphic(d.app, d.Root(), d.drawing);
  CArc3D ellipse;
  ellipse.SetEllipticalArc(CVertex3D(50, 50, 0), 30, 10, 0, 6.283185307179586, 0.3);
  ellipse.CreateGraphic(d.app, d.Root(), d.drawing);
  AddText(d, "(Text) with \\ and {braces}", 0, 0);
  AddBlock(d, "B1", 0);
  AddBlock(d, "B2", 3);
  Insert(d, d.Root(), "B1", 10);
  Insert(d, d.Root(), "B2", 20);
  Insert(d, d.Root(), "B1", 30);
}

TEST(DwfOracleTest, EveryFormParses) {
  Drawing d;
  Rich(d);
  const std::string dir = qvtest::NewTempDir("dwf_oracle");
  std::string files;
  int n = 0;
  for (const auto& o : {Options(0, 1, 0), Options(0, 0, 0), Options(0, 0, 1), Options(1, 0, 1), Options(1, 0, 0),
                        Options(0, 0, 1, 24)}) {
    std::string out;
    ASSERT_EQ(dwftest::WriteToMemory(d, o, &out), 0);
    const std::string path = dir + "/form" + std::to_string(n++) + ".dwf";
    std::ofstream(path, std::ios::binary) << out;
    files += " " + path;
  }
  const std::string command = "/usr/bin/python3 " QV_TEST_SOURCE_DIR "/dwf_check.py" + files + " > " + dir + "/log";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream log(dir + "/log");
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(log, line)) {
    SCOPED_TRACE(line);
    EXPECT_NE(line.find("(EndOfDWF=1"), std::string::npos);
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 6u);
  // 300 pen colours, a black brush and the page colour: the map keeps 256;
  // the 48 left out (lines, the fill, arcs) are written as colours in 1.00
  // and as the nearest entry in WHIP.
  EXPECT_NE(lines[0].find("(Color=48 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("0x03=48 "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[3].find("0x03="), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("{ColorMap=1"), std::string::npos) << lines[3];
}

// Binary counts hold 65,535 points: longer runs go on in further opcodes,
// longer strips overlap by two points.
TEST(DwfOracleTest, LongRunsAreSplit) {
  Drawing d;
  CPolyLine3D open;
  for (int i = 0; i < 70000; ++i) open.AddVertex(new CVertex3D(i * 0.001, (i % 7) * 0.01, 0));
  open.m_pen_color = 0x0000FF;
  open.CreateGraphic(d.app, d.Root(), d.drawing);
  CPolyLine3D round;
  round.m_pen_color = 0x0000FF;
  round.m_brush_color = 0x00FF00;
  round.m_brush_style = "SOLID";
  round.m_closed = 1;
  for (int i = 0; i < 70000; ++i)
    round.AddVertex(new CVertex3D(50 + 20 * std::cos(i * 6.283185307179586 / 70000),
                                  50 + 20 * std::sin(i * 6.283185307179586 / 70000), 0));
  round.CreateGraphic(d.app, d.Root(), d.drawing);
  std::string out;
  ASSERT_EQ(dwftest::WriteToMemory(d, Options(0, 0, 1), &out), 0);
  const std::string dir = qvtest::NewTempDir("dwf_long");
  std::ofstream(dir + "/long.dwf", std::ios::binary) << out;
  const std::string command =
      "/usr/bin/python3 " QV_TEST_SOURCE_DIR "/dwf_check.py " + dir + "/long.dwf > " + dir + "/log";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream log(dir + "/log");
  std::string line;
  std::getline(log, line);
  // Two strips, and two polylines each for the open run and the outline.
  EXPECT_NE(line.find("0x14=2 "), std::string::npos) << line;
  EXPECT_NE(line.find("0x10=4 "), std::string::npos) << line;
}

}  // namespace
