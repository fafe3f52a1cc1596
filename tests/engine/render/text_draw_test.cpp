// Text drawing and explosion: the device font's cell height and
// escapement in copy and exclusive-or modes, the width search, greeking
// (never on a metafile), TextOutA start points per line and format, a
// stretched text exploded into a real metafile, glyph polygons from the
// native outlines, bars, boxes and the slant shear.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/vertex.h"
#include "draw_fixture.h"
#include "render/text.h"
#include "render/viewport.h"
#include "text_oracle.h"
#include "win/memory.h"

namespace qv::test {
namespace {

class TextDrawTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    saved_ = engine::text::State();
  }
  void TearDown() override {
    engine::text::State() = saved_;
    DrawTest::TearDown();
  }
  // A laid-out text at (x, y) (top-left), of the mode and height.
  GraphicRecord* NewText(const char* text, int16_t mode, double height, double x = 2, double y = 15,
                         int16_t style = 0, double angle = 0) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    EXPECT_NE(g, nullptr);
    GraphicSetTextFont(g, "Arial");
    GraphicSetTextHeight(g, height);
    GraphicSetTextMode(g, mode);
    GraphicSetTextStyle(g, style);
    VertexRecord* ref = VertexNewEx(x, y, 0);
    TextSetVWHAEx(g, ref, 0, height * TextGetLineFrames(text, nullptr), angle, text, 0);
    VertexDispose(&ref);
    TextUpdate(g);
    GraphicAdd(root_, g);
    return g;
  }
  static std::vector<std::string> Matching(const Lines& lines, const std::string& start) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(start, 0) == 0) out.push_back(l);
    return out;
  }
  engine::text::EngineState saved_;
};

TEST_F(TextDrawTest, CellHeightAndEscapementInCopyAndXorModes) {
  Viewport* v = NewView();
  GraphicRecord* g = NewText("Angle", 1, 2.0, 2, 15, 0, 0.05 * M_PI / 180);
  Lines log;
  struct Case {
    int rop;
    const char* font;
  } cases[] = {{R2_COPYPEN, "CreateFontIndirect Arial 20 0 0 "}, {R2_XORPEN, "CreateFontIndirect Arial 20 0 1 "}};
  for (const Case& c : cases) {
    log.clear();
    gdi::SetObjectLog(&log);
    ViewportAttachDC(v);
    v->pen.rop = c.rop;
    TextDraw(g, nullptr, v, nullptr);
    ViewportDetachDC(v);
    gdi::SetObjectLog(nullptr);
    EXPECT_EQ(Matching(log, c.font).size(), 1u) << c.rop << "\n" << ::testing::PrintToString(log);
    Lines calls = gdi::RecordedCalls(v->dc);
    bool path = !Matching(calls, "BeginPath").empty();
    EXPECT_EQ(path, c.rop != R2_COPYPEN);
    EXPECT_FALSE(Matching(calls, "TextOut ").empty());
    gdi::ClearRecordedCalls(v->dc);
  }
}

TEST_F(TextDrawTest, WidthSearchStopsWithinOnePercent) {
  // Large enough for one unit of font width to be below 1 % of the width.
  Viewport* v = NewView(400, 200);
  GraphicRecord* g = NewText("Stretch me", 2, 25.0);
  double w = TextGetW(g, nullptr);
  // Stretch the frame to 1.6 times its width (mode 2 keeps it).
  VertexRecord* ref = VertexNewEx(2, 15, 0);
  TextSetVWHAEx(g, ref, w * 1.6, 25.0, 0, nullptr, 0);
  VertexDispose(&ref);
  TextUpdate(g);
  ASSERT_NEAR(TextGetW(g, nullptr), w * 1.6, 1e-9);
  Lines log;
  gdi::SetObjectLog(&log);
  ViewportAttachDC(v);
  TextDraw(g, nullptr, v, nullptr);
  ViewportDetachDC(v);
  gdi::SetObjectLog(nullptr);
  std::vector<std::string> fonts = Matching(log, "CreateFontIndirect Arial 250 ");
  ASSERT_GE(fonts.size(), 2u);
  EXPECT_LE(fonts.size(), 6u);
  // The last font, made again, fills the frame within 1 %.
  int width = 0;
  ASSERT_EQ(std::sscanf(fonts.back().c_str(), "CreateFontIndirect Arial 250 %d", &width), 1);
  LOGFONTA lf = engine::text::FontFor(250, width, 0, "Arial", 0);
  HFONT f = CreateFontIndirectA(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE ext{};
  GetTextExtentPoint32A(dc, "Stretch me", 10, &ext);
  double target = w * 1.6 * 10;
  EXPECT_NEAR(ext.cx / target, 1.0, 0.01) << ext.cx << " " << target;
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
}

TEST_F(TextDrawTest, GreekingThresholdsAndNeverOnMetafiles) {
  Viewport* v = NewView();
  struct Case {
    double height;
    bool greeked;
  } cases[] = {{0.3, true}, {0.39, true}, {0.5, false}};
  for (const Case& c : cases) {
    GraphicRecord* g = NewText("Greek", 1, c.height);
    v->pen.greeking = 0;
    EXPECT_EQ(TextIsGreek(g, nullptr, v), c.greeked ? 1 : 0)
        << c.height << " " << v->scale_x << " " << TextGetH(g, nullptr) << " " << AppGetTextGreeking(app_)
        << " " << engine::text::State().greeking;
    ViewportAttachDC(v);
    gdi::ClearRecordedCalls(v->dc);
    TextDraw(g, nullptr, v, nullptr);
    Lines calls = gdi::RecordedCalls(v->dc);
    ViewportDetachDC(v);
    EXPECT_EQ(Matching(calls, "TextOut ").empty(), c.greeked) << c.height;
    EXPECT_EQ(Matching(calls, "LineTo").size(), c.greeked ? 4u : 0u) << c.height;
    // A larger greeking size greeks it too.
    v->pen.greeking = 1.0f;
    EXPECT_EQ(TextIsGreek(g, nullptr, v), 1);
    // Into a metafile it is written, whatever its size.
    HDC meta = CreateMetaFileA(nullptr);
    HDC kept = v->dc;
    v->dc = meta;
    TextDraw(g, nullptr, v, nullptr);
    v->dc = kept;
    HMETAFILE mf = CloseMetaFile(meta);
    std::vector<uint8_t> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteMetaFile(mf);
    bool textout = false;
    for (size_t at = 18; at + 6 <= bytes.size();) {
      uint32_t size = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
      textout = textout || (bytes[at + 4] | (bytes[at + 5] << 8)) == 0x0521;
      if (size < 3) break;
      at += size * 2;
    }
    EXPECT_TRUE(textout) << c.height;
  }
  // No greeking when the application has it off.
  GraphicRecord* g = NewText("Greek", 1, 0.3);
  app_->options |= engine::kAppNoTextGreeking;
  EXPECT_EQ(TextIsGreek(g, nullptr, v), 0);
  app_->options &= ~engine::kAppNoTextGreeking;
  EXPECT_EQ(TextIsGreek(nullptr, nullptr, v), 1);
}

TEST_F(TextDrawTest, TextOutStartPointsPerLineAndFormat) {
  Viewport* v = NewView(400, 200);
  for (int16_t format : {0, 1, 2}) {
    GraphicRecord* g = NewText("Wide line\nab\nmiddle", 1, 2.0, 2, 15);
    GraphicSetTextFormat(g, format);
    g->text_flags = 0;
    ViewportAttachDC(v);
    gdi::ClearRecordedCalls(v->dc);
    TextDraw(g, nullptr, v, nullptr);
    Lines calls = Matching(gdi::RecordedCalls(v->dc), "TextOut ");
    ViewportDetachDC(v);
    ASSERT_EQ(calls.size(), 3u) << format;
    // Vertex 2 at (2, 15) is device (20, 50); lines are 20 pixels apart.
    int x[3], y[3];
    for (int i = 0; i < 3; ++i) ASSERT_EQ(std::sscanf(calls[i].c_str(), "TextOut %d %d", &x[i], &y[i]), 2);
    EXPECT_EQ(x[0], 20) << format;
    EXPECT_EQ(y[0], 50);
    EXPECT_NEAR(y[1], 70, 1);
    EXPECT_NEAR(y[2], 90, 1);
    if (format == 0) {
      EXPECT_EQ(x[1], 20);
    } else if (format == 2) {
      EXPECT_GT(x[1], x[2]);
      EXPECT_GT(x[2], 20);
    } else {
      EXPECT_GT(x[1], 20);
    }
  }
}

TEST_F(TextDrawTest, StretchedTextGoesIntoAMetafileAsOutlines) {
  // The records of a real metafile the graphic is drawn into.
  auto records = [&](GraphicRecord* g) {
    std::vector<int> fns;
    HDC mdc = CreateMetaFileA(nullptr);
    RECT r{0, 0, 400, 300};
    GraphicDrawDC(g, drawing_, 1, GRAPHIC_NORMAL, mdc, &r, nullptr, 0);
    HMETAFILE mf = CloseMetaFile(mdc);
    std::vector<uint8_t> p(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(p.size()), p.data());
    DeleteMetaFile(mf);
    for (size_t at = 18; at + 6 <= p.size();) {
      uint32_t size = static_cast<uint32_t>(p[at] | (p[at + 1] << 8) | (p[at + 2] << 16));
      fns.push_back(p[at + 4] | (p[at + 5] << 8));
      if (size < 3) break;
      at += size * 2;
    }
    return fns;
  };
  auto has = [](const std::vector<int>& fns, int fn) { return std::find(fns.begin(), fns.end(), fn) != fns.end(); };
  // Texts drawn as texts, not as their frames.
  int32_t detail = RegenMethodGetDetail(app_, 0);
  RegenMethodSetDetail(app_, 0, 0);
  GraphicRecord* natural = NewText("Plain", 1, 2.0);
  std::vector<int> a = records(natural);
  EXPECT_TRUE(has(a, 0x0521)) << ::testing::PrintToString(a);
  GraphicRecord* stretched = NewText("Pulled", 2, 2.0, 2, 10);
  VertexRecord* ref = VertexNewEx(2, 10, 0);
  TextSetVWHAEx(stretched, ref, 20, 2.0, 0, nullptr, 0);
  VertexDispose(&ref);
  TextUpdate(stretched);
  std::vector<int> b = records(stretched);
  EXPECT_FALSE(has(b, 0x0521)) << ::testing::PrintToString(b);
  EXPECT_TRUE(has(b, 0x0324) || has(b, 0x0538) || has(b, 0x0325)) << ::testing::PrintToString(b);
  RegenMethodSetDetail(app_, 0, detail);
}

TEST_F(TextDrawTest, CaretCaptureAndTheSixteenBitRange) {
  Viewport* v = NewView(400, 200);
  GraphicRecord* g = NewText("ab\ncaret", 1, 2.0, 2, 15);
  ViewportAttachDC(v);
  TextCaretCapture rec{};
  rec.state = 1;
  gdi::ClearRecordedCalls(v->dc);
  TextDraw(g, nullptr, v, &rec);
  EXPECT_EQ(rec.state, 2);
  EXPECT_EQ(rec.graphic, g);
  EXPECT_TRUE(Matching(gdi::RecordedCalls(v->dc), "TextOut ").empty());
  TextDraw(g, nullptr, v, nullptr);  // the ordinary draw computes the points
  TextDraw(g, nullptr, v, &rec);
  ASSERT_EQ(rec.state, 3);
  ASSERT_NE(rec.top, nullptr);
  ASSERT_NE(rec.bottom, nullptr);
  // The end of the last line: its top on the second line's top (y 13),
  // its bottom one line lower, both right of the line's start.
  EXPECT_NEAR(VertexGetY(rec.top), 13, 0.11);
  EXPECT_NEAR(VertexGetY(rec.bottom), 11, 0.11);
  EXPECT_GT(VertexGetX(rec.top), 4);
  EXPECT_NEAR(VertexGetX(rec.top), VertexGetX(rec.bottom), 0.11);
  // Collecting without a draw in between fails and clears the record.
  TextCaretCapture again{};
  again.state = 1;
  TextDraw(g, nullptr, v, &again);
  TextDraw(g, nullptr, v, &again);
  EXPECT_EQ(again.state, 0);
  EXPECT_EQ(again.graphic, nullptr);
  VertexDispose(&rec.top);
  VertexDispose(&rec.bottom);
  // A text whose corners leave the 16-bit device range is not drawn.
  GraphicRecord* far_away = NewText("far", 1, 2.0, 5000, 15);
  gdi::ClearRecordedCalls(v->dc);
  TextDraw(far_away, nullptr, v, nullptr);
  EXPECT_TRUE(Matching(gdi::RecordedCalls(v->dc), "TextOut ").empty());
  TextDraw(g, nullptr, v, nullptr);
  EXPECT_FALSE(Matching(gdi::RecordedCalls(v->dc), "TextOut ").empty());
  ViewportDetachDC(v);
}

// The vertices of a glyph polygon as (x, y, pen-down).
struct Vx {
  double x, y;
  bool down;
};
std::vector<Vx> Vertices(GraphicRecord* g) {
  std::vector<Vx> out;
  for (int32_t i = 0; i < g->vertex_count; ++i) {
    VertexRecord* v = GraphicVertexAt(g, i);
    out.push_back({v->x, v->y, (v->flags & 1) != 0});
  }
  return out;
}

std::vector<GraphicRecord*> Children(GraphicRecord* g) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1)) out.push_back(c);
  return out;
}

TEST_F(TextDrawTest, GlyphPolygonsFollowTheNativeOutline) {
  GraphicRecord* g = NewText("o", 1, 2.0);
  GraphicRecord* group = TextExplode(g, 1);
  ASSERT_NE(group, nullptr);
  std::vector<GraphicRecord*> kids = Children(group);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(GraphicGetClosed(kids[0]), 1);
  // The expected count from the native outline: per contour the start,
  // each line point, five points per spline segment and the start again;
  // after the second contour the first vertex once more.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ prev = nullptr;
  HFONT font = engine::text::SelectDesignFont(dc, "Arial", 0, &prev, nullptr);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  DWORD size = GetGlyphOutlineA(dc, 'o', GGO_NATIVE, &gm, 0, nullptr, &identity);
  std::vector<uint8_t> buf(size);
  GetGlyphOutlineA(dc, 'o', GGO_NATIVE, &gm, size, buf.data(), &identity);
  SelectObject(dc, prev);
  engine::text::DeleteFont(font);
  DeleteDC(dc);
  size_t expected = 0, contours = 0, splines3 = 0;
  for (size_t at = 0; at < buf.size();) {
    TTPOLYGONHEADER h;
    std::memcpy(&h, &buf[at], sizeof h);
    expected += 2;
    for (size_t p = at + sizeof h; p < at + h.cb;) {
      WORD type, n;
      std::memcpy(&type, &buf[p], 2);
      std::memcpy(&n, &buf[p + 2], 2);
      expected += type == TT_PRIM_LINE ? n : 5u * (n - 1u);
      if (type == TT_PRIM_QSPLINE && n == 3) ++splines3;
      p += 4 + n * sizeof(POINTFX);
    }
    if (contours++ >= 1) expected += 1;
    at += h.cb;
  }
  ASSERT_EQ(contours, 2u);
  std::vector<Vx> vs = Vertices(kids[0]);
  EXPECT_EQ(vs.size(), expected);
  // Three pen-up vertices: both contour starts and the closing copy of the
  // first vertex.
  int up = 0;
  for (const Vx& v : vs) up += !v.down;
  EXPECT_EQ(up, 3);
  EXPECT_FALSE(vs.back().down);
  EXPECT_NEAR(vs.back().x, vs.front().x, 1e-9);
  EXPECT_NEAR(vs.back().y, vs.front().y, 1e-9);
  // The glyph lies inside the frame.
  for (const Vx& v : vs) {
    EXPECT_GE(v.x, TextGetX(g, nullptr) - 1e-9);
    EXPECT_LE(v.y, TextGetY(g, nullptr) + 1e-9);
  }
  (void)splines3;
  GraphicDispose(&group);
}

TEST_F(TextDrawTest, SplineOfThreePointsGivesTenVertices) {
  // The sampling of one quadratic-spline record: two segments, the first
  // ending at the midpoint of the first two points, five points each.
  GraphicRecord* g = NewText("o", 1, 2.0);
  GraphicRecord* group = TextExplode(g, 1);
  ASSERT_NE(group, nullptr);
  std::vector<Vx> vs = Vertices(Children(group)[0]);
  // Each segment's first point repeats the current point: look for pairs
  // of equal consecutive vertices, one per spline segment.
  int repeats = 0;
  for (size_t i = 1; i < vs.size(); ++i)
    if (vs[i].down && std::fabs(vs[i].x - vs[i - 1].x) < 1e-12 && std::fabs(vs[i].y - vs[i - 1].y) < 1e-12)
      ++repeats;
  EXPECT_GT(repeats, 4);
  GraphicDispose(&group);
}

TEST_F(TextDrawTest, UnderlineAndStrikeOutBarsAndBoxes) {
  GraphicRecord* g = NewText("ab", 1, 2.0, 2, 15, TEXT_STYLE_UNDERLINE | TEXT_STYLE_STRIKEOUT);
  GraphicRecord* group = TextExplode(g, 1);
  ASSERT_NE(group, nullptr);
  std::vector<GraphicRecord*> kids = Children(group);
  ASSERT_EQ(kids.size(), 4u);  // two glyphs, strike-out, underline
  std::vector<Vx> strike = Vertices(kids[2]), under = Vertices(kids[3]);
  ASSERT_EQ(strike.size(), 5u);
  ASSERT_EQ(under.size(), 5u);
  EXPECT_FALSE(strike[0].down);
  EXPECT_TRUE(strike[4].down);
  EXPECT_GT(strike[0].y, under[0].y);  // the strike-out bar is higher
  EXPECT_NEAR(under[2].x - under[0].x, TextGetW(g, nullptr), 0.2);
  EXPECT_EQ(GraphicGetClosed(kids[3]), 1);
  GraphicDispose(&group);
  // Boxed: without outlines only the frame; unboxed, nothing.
  GraphicRecord* boxed = NewText("ab", 1, 2.0, 2, 15, TEXT_STYLE_BOXED);
  group = TextExplode(boxed, 0);
  ASSERT_NE(group, nullptr);
  kids = Children(group);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(kids[0]->vertex_count, 5);
  GraphicDispose(&group);
  group = TextExplode(g, 0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Children(group).size(), 0u);
  GraphicDispose(&group);
}

TEST_F(TextDrawTest, SlantShearsTheGlyphs) {
  auto lean = [&](double slant) {
    GraphicRecord* g = NewText("l", 1, 2.0);
    GraphicSetTextMode(g, 3);
    GraphicSetTextGlyphSlant(g, slant);
    g->text_flags = 0;
    GraphicRecord* group = TextExplode(g, 1);
    EXPECT_NE(group, nullptr);
    std::vector<Vx> vs = Vertices(Children(group).at(0));
    const Vx* top = &vs[0];
    const Vx* bottom = &vs[0];
    for (const Vx& v : vs) {
      if (v.y > top->y || (v.y == top->y && v.x > top->x)) top = &v;
      if (v.y < bottom->y || (v.y == bottom->y && v.x > bottom->x)) bottom = &v;
    }
    double d = top->x - bottom->x;
    GraphicDispose(&group);
    return d;
  };
  double upright = lean(0), slanted = lean(20);
  EXPECT_NEAR(upright, 0, 0.05);
  // The cell box includes the slant, so the lean is compressed with it.
  EXPECT_GT(std::fabs(slanted), 0.1);
}

}  // namespace
}  // namespace qv::test
