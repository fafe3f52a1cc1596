// Real plot files of other programs (tests/data/hpgl, made by its script):
// each reads through EHPGLREAD with a non-negative result and graphics, and
// the line plots' pen-down segments and box agree with the converter's
// vector output at true size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "hpgl_exports.h"
#include "hpgl_test_support.h"

namespace {

TEST(HpglRealFiles, EachFileReads) {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_ROOT) / "tests/data/hpgl";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // These two describe and build the folder's contents and are not plots.
    if (name == "PROVENANCE" || name == "make-plots.sh") continue;
    ++files;
    // A new drawing for each file keeps the count below free of graphics from the file before.
    hpgltest::Drawing d;
    const int32_t r = EHPGLREAD(entry.path().c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
    EXPECT_GE(r, 0) << name;
    // The count is checked as well as the result, because texts are left out of the result: a plot
    // of labels alone may return 0.
    EXPECT_GT(d.Count(), 0) << name;
  }
  // Without this an empty or thinned-out folder would pass, as the loop would have little or
  // nothing to check.
  EXPECT_GE(files, 10);
}

}  // namespace

namespace {

struct Box {
  // The box starts inside out, so the first point added sets all four sides.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

TEST(HpglRealFiles, LinePlotsAgreeWithTheConverter) {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_ROOT) / "tests/data/hpgl";
  for (const char* name : {"converter_acad.hp", "converter_lt.hp"}) {
    hpgltest::Drawing d;
    // Solid lines only: the converter cuts dashed ones into their dashes.
    std::ifstream in(dir / name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // LT with its parameters, such as "LT2,4", becomes a bare "LT", which selects a solid line.
    const std::string plot = d.Write("solid.plt", std::regex_replace(text, std::regex("LT[-0-9., ]*"), "LT"));
    std::vector<hpgltest::Segment> segments;
    // The converter is an outside program; where it cannot be run the test is skipped rather than
    // failed.
    if (!hpgltest::ConverterSegments(plot, d.dir, &segments)) GTEST_SKIP() << "no converter";
    const int theirs = static_cast<int>(segments.size());
    Box their_box;
    for (const hpgltest::Segment& s : segments) their_box.Add(s.x0, s.y0), their_box.Add(s.x1, s.y1);
    ASSERT_GE(EHPGLREAD(plot.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0) << name;
    int ours = 0;
    Box our_box;
    for (int32_t i = 0; i < d.Count(); ++i) {
      const auto v = hpgltest::Vertices(d.At(i));
      // A segment ends at vertex k and is drawn if that vertex is pen-down. Moves and segments of
      // no length are left out so that the counts can be compared exactly.
      for (size_t k = 1; k < v.size(); ++k)
        if (v[k].down && (std::fabs(v[k].x - v[k - 1].x) > 1e-9 || std::fabs(v[k].y - v[k - 1].y) > 1e-9)) {
          ++ours;
          our_box.Add(v[k - 1].x, v[k - 1].y);
          our_box.Add(v[k].x, v[k].y);
        }
    }
    EXPECT_EQ(ours, theirs) << name;
    // Only widths and heights are compared, so a different origin does not matter. The tolerance
    // is one plotter unit, 0.025 mm.
    EXPECT_NEAR(our_box.x1 - our_box.x0, their_box.x1 - their_box.x0, 0.025) << name;
    EXPECT_NEAR(our_box.y1 - our_box.y0, their_box.y1 - their_box.y0, 0.025) << name;
  }
}

}  // namespace
