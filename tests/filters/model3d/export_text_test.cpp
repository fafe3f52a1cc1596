// The export walk's texts: line layout at several angles and
// justifications, case, the frame and the lines through and under the text,
// the x scale, texts of generated children and exploded texts, and hostile
// text graphics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/graphic.h"
#include "export_recorder.h"

namespace {

constexpr double kDegree = 0.017453292519943295;

struct Line {
  std::string text;
  double x, y, angle, height, width, scale;
  int32_t justification, longest;
};

// Keeps every text line it is given.
struct TextRecorder : Recorder {
  using Recorder::Recorder;
  std::vector<Line> lines;
  int32_t explodes = 0;
  int32_t ExplodesText() override { return explodes; }
  void ExportText(CText3D* t) override {
    lines.push_back({std::string(t->m_text), t->m_placement.x, t->m_placement.y, t->m_angle, t->m_height,
                     t->m_width, t->m_x_scale, t->m_justification, t->m_longest_line});
    Recorder::ExportText(t);
  }
};

void ExportOne(Drawing& d, Recorder& r, GraphicRecord* g) {
  CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
  walker.m_progress_off = 1;
  walker.ExportGraphic(CExportContext(g, CMatrixHolder(), walker.m_default_layer, walker.m_default_pen_color,
                                      walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
}

TEST(ModelExportTextTest, LinesStepDownFromTheFrameCornerWithTheirJustification) {
  struct Case {
    double degrees;
    int16_t justification;
    double along;  // the share of the free frame width before each line
  };
  const Case cases[] = {{0, 0, 0},  {0, 1, 0.5},  {0, 2, 1},  {30, 0, 0}, {30, 2, 1},
                        {30, 1, 0.5}, {90, 0, 0}, {90, 2, 1}, {90, 1, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees, justification " + std::to_string(c.justification));
    Drawing d;
    GraphicRecord* g = AddText(d, "Wide line\nab", c.degrees * kDegree, c.justification);
    ASSERT_NE(g, nullptr);
    TextRecorder r(d);
    ExportOne(d, r, g);
    ASSERT_EQ(r.lines.size(), 2u);
    const double a = TextGetA(g, nullptr), h = TextGetH(g, nullptr) / 2, w = TextGetW(g, nullptr);
    EXPECT_NEAR(a, c.degrees * kDegree, 1e-9);
    VertexRecord* corner = GraphicVertexAt(g, 2);
    const double ux = -h * std::sin(a), uy = h * std::cos(a);
    const char* texts[] = {"Wide line", "ab"};
    for (int i = 0; i < 2; ++i) {
      const Line& l = r.lines[static_cast<size_t>(i)];
      EXPECT_EQ(l.text, texts[i]);
      TextEngineSetup(0, 0, 100 / h, 100 / h);
      const double width = TextEngineWidthOf(h, a, 0, 0, 0, 0, 0, "Arial", 0, texts[i], 0);
      EXPECT_GT(width, 0.0);
      const double shift = c.along * (w - width);
      EXPECT_NEAR(l.x, VertexGetX(corner) + (1 - i) * ux + shift * std::cos(a), 1e-6) << i;
      EXPECT_NEAR(l.y, VertexGetY(corner) + (1 - i) * uy + shift * std::sin(a), 1e-6) << i;
      EXPECT_NEAR(l.height, h, 1e-9);
      EXPECT_NEAR(l.width, w, 1e-9);
      EXPECT_EQ(l.justification & 3, c.justification);
      EXPECT_EQ(l.longest, 9);
    }
    if (c.along == 0) {
      // Left-aligned lines are one line height apart.
      EXPECT_NEAR(std::hypot(r.lines[0].x - r.lines[1].x, r.lines[0].y - r.lines[1].y), h, 1e-9);
    }
  }
}

TEST(ModelExportTextTest, CaseFrameAndDecorationsOnlyWithDecomposition) {
  struct Case {
    const char* what;
    int16_t style;
    const char* text;
    int frames, strokes;  // polylines: frame, and lines through or under per text line
  };
  const Case cases[] = {
      {"upper case", 0x40, "MIXED", 0, 0},
      {"lower case", 0x80, "mixed", 0, 0},
      {"upper case wins over lower", 0xC0, "MIXED", 0, 0},
      {"frame", 0x1000, "MiXed", 1, 0},
      {"line through", 0x4, "MiXed", 0, 1},
      {"line under", 0x100, "MiXed", 0, 1},
      {"everything", 0x1144, "MIXED", 1, 2},
  };
  for (const Case& c : cases) {
    for (int32_t decompose : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (decompose ? "" : ", no polylines"));
      Drawing d;
      GraphicRecord* g = AddText(d, "MiXed", 0, 0, c.style);
      ASSERT_NE(g, nullptr);
      TextRecorder r(d);
      r.decompose = decompose;
      ExportOne(d, r, g);
      ASSERT_EQ(r.lines.size(), 1u);
      EXPECT_EQ(r.lines[0].text, c.text);
      size_t polylines = 0;
      for (size_t at = r.log.find("Polyline"); at != std::string::npos; at = r.log.find("Polyline", at + 1))
        ++polylines;
      EXPECT_EQ(polylines, decompose ? static_cast<size_t>(c.frames + c.strokes) : 0u) << r.log;
      if (!decompose || !c.frames) continue;
      // The frame runs 2, 3, 4, 1, 2 and comes before the text.
      EXPECT_EQ(r.log.rfind("Polyline", 0), 0u) << r.log;
      std::string frame = ":";
      for (int32_t i : {2, 3, 4, 1, 2})
        frame += " " + Num(VertexGetX(GraphicVertexAt(g, i))) + "," + Num(VertexGetY(GraphicVertexAt(g, i)));
      EXPECT_NE(r.log.find(frame + "\n"), std::string::npos) << r.log;
    }
  }
  // The two strokes of one line: through at 0.45 and under at 0.1 of a
  // line height above the start, as long as the line.
  Drawing d;
  GraphicRecord* g = AddText(d, "Stroke", 0, 0, 0x104);
  TextRecorder r(d);
  ExportOne(d, r, g);
  ASSERT_EQ(r.lines.size(), 1u);
  const Line& l = r.lines[0];
  TextEngineSetup(0, 0, 100 / l.height, 100 / l.height);
  const double w = TextEngineWidthOf(l.height, 0, 0, 0, 0, 0, 0, "Arial", 0x104, "Stroke", 0);
  const std::string through = ": " + Num(l.x) + "," + Num(l.y + 0.45 * l.height) + " " + Num(l.x + w) + "," +
                              Num(l.y + 0.45 * l.height) + "\n";
  const std::string under =
      ": " + Num(l.x) + "," + Num(l.y + 0.1 * l.height) + " " + Num(l.x + w) + "," + Num(l.y + 0.1 * l.height) + "\n";
  EXPECT_LT(r.log.find("Text"), r.log.find(through)) << r.log;
  EXPECT_LT(r.log.find(through), r.log.find(under)) << r.log;
  EXPECT_NE(r.log.find(under), std::string::npos) << r.log;
}

TEST(ModelExportTextTest, XScaleOfModeOneAndOtherModes) {
  for (int16_t mode : {1, 2}) {
    Drawing d;
    GraphicRecord* g = AddText(d, "Scaled", 0, 0, 0, mode);
    ASSERT_NE(g, nullptr);
    GraphicSetTextMode(g, mode);
    TextRecorder r(d);
    ExportOne(d, r, g);
    ASSERT_EQ(r.lines.size(), 1u) << mode;
    EXPECT_DOUBLE_EQ(r.lines[0].scale, mode == 1 ? 1.0 : TextGetXScale(g)) << mode;
  }
}

TEST(ModelExportTextTest, GeneratedAndExplodedTextsGoOutAsGraphics) {
  // A text of mode 3 through its children, placed by the text's placement.
  {
    Drawing d;
    GraphicRecord* g = AddText(d, "Child", 0, 0, 0, 2);
    ASSERT_NE(g, nullptr);
    GraphicSetTextMode(g, 3);
    AddLine(d, g, 0, 0, 1, 0);
    TextRecorder r(d);
    CMatrixHolder shift(CVertex3D(), CVertex3D(5, 0, 0), CVertex3D(1, 1, 1), 0.0);
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    walker.ExportGraphic(CExportContext(g, shift, walker.m_default_layer, walker.m_default_pen_color,
                                        walker.m_default_pen_color, walker.m_default_line_style, CRect3D(), -1));
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.log.find(": 5,0 6,0\n"), std::string::npos) << r.log;
  }
  // An exploded text: its outlines once, and gone from the map after.
  {
    Drawing d;
    GraphicRecord* g = AddText(d, "Outline", 0, 0);
    ASSERT_NE(g, nullptr);
    TextRecorder r(d);
    r.explodes = 1;
    CDrawingWalker walker(&r, d.app, d.Root(), d.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    ASSERT_EQ(walker.ExportDrawingToModel(), 0);
    EXPECT_TRUE(r.lines.empty()) << r.log;
    EXPECT_NE(r.log.find("Polyline"), std::string::npos) << r.log;
    EXPECT_TRUE(walker.m_exploded_texts.empty());
  }
  // Invisible texts are left out, children and all, unless asked for.
  for (int32_t invisible : {0, 1}) {
    Drawing d;
    GraphicRecord* g = AddText(d, "Hidden", 0, 0);
    ASSERT_NE(g, nullptr);
    prGraphicSetFlags(g, prGraphicGetFlags(g) & ~0x2u);
    TextRecorder r(d);
    r.invisible = invisible;
    ExportOne(d, r, g);
    EXPECT_EQ(r.lines.size(), invisible ? 1u : 0u);
  }
}

TEST(ModelExportTextTest, HostileTexts) {
  struct Case {
    const char* what;
    void (*spoil)(GraphicRecord*);
    size_t lines;
  };
  const Case cases[] = {
      {"an empty text: one empty line", [](GraphicRecord* g) { GraphicSetInfoString(g, ""); }, 1},
      {"four vertices",
       [](GraphicRecord* g) {
         while (GraphicVertexCount(g, 0, 0xFFFF) > 4) {
           VertexRecord* v = GraphicVertexAt(g, GraphicVertexCount(g, 0, 0xFFFF) - 1);
           GraphicVertexDelete(g, v);
           VertexDispose(&v);
         }
       },
       0},
      {"no vertices",
       [](GraphicRecord* g) {
         while (VertexRecord* v = GraphicVertexAt(g, 0)) {
           GraphicVertexDelete(g, v);
           VertexDispose(&v);
         }
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    GraphicRecord* g = AddText(d, "Text", 0, 0, 0x1000);
    ASSERT_NE(g, nullptr);
    c.spoil(g);
    TextRecorder r(d);
    EXPECT_EQ(modeltest::RaisedCode([&] { ExportOne(d, r, g); }), 0);
    EXPECT_EQ(r.lines.size(), c.lines) << r.log;
  }
}

// A text whose info string cannot be read (its id names no string, as a
// damaged file's record may).  The engine answers such an id with length 0,
// never a negative length, so the text is one empty line (only a negative
// length leaves it out), and nothing is read past.
TEST(ModelExportTextTest, TextWhoseInfoStringCannotBeRead) {
  for (const uint16_t unreadable : {uint16_t{0xFFFE}, uint16_t{0x7FFF}}) {
    SCOPED_TRACE(unreadable);
    Drawing d;
    GraphicRecord* g = AddText(d, "Text", 0, 0, 0x1000);
    ASSERT_NE(g, nullptr);
    const uint16_t kept = g->info;
    g->info = unreadable;
    ASSERT_EQ(GraphicGetInfoString(g, nullptr, 0, nullptr), 0);
    TextRecorder r(d);
    EXPECT_EQ(modeltest::RaisedCode([&] { ExportOne(d, r, g); }), 0);
    ASSERT_EQ(r.lines.size(), 1u) << r.log;
    EXPECT_EQ(r.lines[0].text, "");
    g->info = kept;  // the drawing's disposal releases its own string
  }
}

}  // namespace
