// Real metafiles from other programs (tests/data/wmf, made by its script):
// each imports with result 0, and the visible lines, shapes and texts and
// their bounding box before placement match the SVG that the independent
// converter made of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using namespace wmf;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Tally {
  int lines = 0, shapes = 0, texts = 0;
  std::vector<std::pair<double, double>> firsts;  // each line's and shape's first point
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  void Take(double x, double y) {
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
};

// The converter's SVG: <line> and <polyline> are lines, <polygon>, <path>,
// <rect> and <ellipse> shapes; the box of their points in its pixels (y
// down).
Tally SvgTally(const std::string& svg) {
  Tally t;
  const std::regex element("<(line|polyline|polygon|path|rect|ellipse|text)\\b([^>]*)>");
  const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string kind = (*it)[1], attrs = (*it)[2];
    if (kind == "text") {
      ++t.texts;
      continue;
    }
    (kind == "line" || kind == "polyline" ? t.lines : t.shapes)++;
    std::string coords;
    std::smatch m;
    if (std::regex_search(attrs, m, std::regex("(points|d)=\"([^\"]*)\""))) coords = m[2];
    for (const char* a : {"x1", "y1", "x2", "y2"})
      if (std::regex_search(attrs, m, std::regex(std::string(" ") + a + "=\"([^\"]*)\""))) coords += " " + m[1].str();
    std::vector<double> v;
    for (auto n = std::sregex_iterator(coords.begin(), coords.end(), number); n != std::sregex_iterator(); ++n)
      v.push_back(std::stod(n->str()));
    for (size_t i = 0; i + 1 < v.size(); i += 2) t.Take(v[i], v[i + 1]);
    if (v.size() >= 2) t.firsts.emplace_back(v[0], v[1]);
  }
  return t;
}

// The records as the converter plays them: it leaves out poly-polygons
// with an empty part.  *clip gets the clip rectangle it cuts its picture
// to (left, top, right, bottom), when the file sets one.
std::vector<uint8_t> AsTheConverterPlays(const std::string& data, std::vector<int16_t>* clip) {
  std::vector<uint8_t> out(data.begin(), data.end());
  const Bytes file(out.data(), out.size());
  const size_t start = HeaderStart(file) + kHeaderSize;
  std::vector<uint8_t> kept(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start));
  RecordCursor cursor(file, start);
  Record r;
  size_t at = start;
  while (cursor.Next(&r)) {
    const size_t end = cursor.position();
    bool drop = false;
    if (r.function == kPolyPolygon)
      for (uint16_t i = 0; i < r.params.UWord(0); ++i) drop |= r.params.UWord(1 + i) == 0;
    if (r.function == 0x0416)
      *clip = {r.params.Word(3), r.params.Word(2), r.params.Word(1), r.params.Word(0)};
    if (!drop) kept.insert(kept.end(), out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
    if (r.function == kEof) break;
  }
  return kept;
}

// Our graphics in the holder before placement as the converter draws
// them: texts, open graphics with a visible pen, closed ones with a
// visible pen or a fill.
Tally HolderTally(GraphicRecord* holder, TableRecord* styles) {
  Tally t;
  const int16_t invisible = LineStyleGetID(styles, "$INVISIBLE");
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(holder, &it, 0, 1); g; g = GraphicNext(holder, &it, 0, 1)) {
    const int32_t kind = GraphicGetKind(g);
    if (kind == GRAPHIC_KIND_TEXT) {
      ++t.texts;
      continue;
    }
    const bool closed = GraphicGetClosed(g) != 0 || kind == GRAPHIC_KIND_ARC;
    const bool pen = invisible == 0 || GraphicGetPenStyle(g) != invisible;
    if (!pen && !(closed && GraphicGetBrushStyle(g) != 0)) continue;
    (closed ? t.shapes : t.lines)++;
    if (VertexRecord* v = GraphicVertexAt(g, 0)) t.firsts.emplace_back(VertexGetX(v), VertexGetY(v));
    for (int32_t i = 0; i < GraphicVertexCount(g, 0, -1); ++i) {
      VertexRecord* v = GraphicVertexAt(g, i);
      t.Take(VertexGetX(v), VertexGetY(v));
    }
  }
  return t;
}

TEST(WmfRealFiles, ImportAndMatchTheIndependentConvertersSvg) {
  struct Case {
    const char* name;
    int lines, shapes, texts;  // as counted in the kept SVG
  };
  const Case cases[] = {
      {"editor_gvim", 0, 21, 0},
      {"editor_tablet", 9, 24, 0},
      {"office_dependencies", 2, 308, 34},
  };
  const std::string dir = std::string(QV_SOURCE_ROOT) + "/tests/data/wmf/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = Slurp(dir + c.name + ".wmf");
    ASSERT_GT(data.size(), 22u);
    const Bytes file(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::vector<int16_t> clip;
    const std::vector<uint8_t> played = AsTheConverterPlays(data, &clip);
    // The whole import.
    wmftest::Drawing d;
    ASSERT_EQ(ReadMetafile(file.data(), file.size(), c.name, d.Root(), d.drawing, d.app), 0);
    EXPECT_GT(d.Count(), 0);
    // The graphics before placement against the SVG.
    wmftest::Drawing before;
    WmfReader reader(before.app, before.Root(), before.drawing, ImportSettings{}, c.name);
    ASSERT_EQ(reader.Read(Bytes(played.data(), played.size())), 0);
    const Tally ours = HolderTally(reader.holder(), DrawingGetTable(before.drawing, "_LineStyles_"));
    const std::string svg = Slurp(dir + c.name + ".svg");
    const Tally theirs = SvgTally(svg);
    EXPECT_EQ(theirs.lines, c.lines);
    EXPECT_EQ(theirs.shapes, c.shapes);
    EXPECT_EQ(theirs.texts, c.texts);
    EXPECT_EQ(ours.lines, theirs.lines);
    EXPECT_EQ(ours.shapes, theirs.shapes);
    EXPECT_EQ(ours.texts, theirs.texts);
    // The converter stretches the box of what it draws over its picture,
    // each axis on its own: every line and shape starts at the same place
    // in that box, within a pixel (our y axis points up).  (A file with a
    // clip rectangle is cut to it by the converter in a way of its own and
    // is compared by its counts only.)
    ASSERT_EQ(ours.firsts.size(), theirs.firsts.size());
    if (!clip.empty()) continue;
    const double sx = (theirs.x2 - theirs.x1) / (ours.x2 - ours.x1);
    const double sy = (theirs.y2 - theirs.y1) / (ours.y2 - ours.y1);
    int off = 0;
    for (size_t i = 0; i < ours.firsts.size(); ++i) {
      const double x = theirs.x1 + (ours.firsts[i].first - ours.x1) * sx;
      const double y = theirs.y1 + (ours.y2 - ours.firsts[i].second) * sy;
      if (std::fabs(x - theirs.firsts[i].first) > 1 || std::fabs(y - theirs.firsts[i].second) > 1) ++off;
    }
    EXPECT_EQ(off, 0);
  }
}

}  // namespace
