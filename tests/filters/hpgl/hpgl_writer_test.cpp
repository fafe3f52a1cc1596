// The plot file writer, driven operation by operation as the drawing walk
// drives it: the header, the pen map, line types and widths written when
// they change, encoded and fractional numbers, polygons, circles, arcs,
// labels, input windows, non-finite and huge coordinates, and the result
// codes of streams that were never opened or fail.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <streambuf>
#include <string>

#include "filters/drawing_vars.h"
#include "hpgl_test_support.h"
#include "hpgl_writer.h"
#include "win/profile.h"

namespace {

using hpgl::EncodeNumber;
using hpgl::FormatFraction;
using hpgl::HpglWriter;

// Bytes appended to a string; refuses every byte after `limit`.
class StringFile : public std::streambuf {
 public:
  explicit StringFile(std::string* out, size_t limit = SIZE_MAX) : out_(out), limit_(limit) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    if (out_->size() >= limit_) return traits_type::eof();
    out_->push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::string* out_;
  size_t limit_;
};

// A drawing whose limits (0, 0)-(128, 64) fill a paper of 10 by 5 inches:
// 1016 / 12.8 = 79.375 plotter units a drawing unit, so multiples of 8
// plot exactly (8 -> 635).
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Limits(0, 0, 128, 64);
    DrawingSetPaperSize(d_.drawing, 2540, 1270);
  }
  void Limits(double x0, double y0, double x1, double y1) {
    qv::filters::SetViewportVars(d_.Vars(), x0, y0, x1, y1, true);
  }
  // The whole plot of the operations.
  std::string Plot(const std::function<void(HpglWriter&)>& body) {
    std::string out;
    HpglWriter w(d_.app, d_.drawing, CLayer3D(), new StringFile(&out), 1);
    w.BeginDrawing();
    body(w);
    w.EndDrawing();
    return out;
  }
  // What the operations wrote after the header and before "PG;".
  std::string Body(const std::function<void(HpglWriter&)>& body) {
    const std::string header = Plot([](HpglWriter&) {});
    std::string all = Plot(body);
    EXPECT_EQ(all.compare(0, header.size() - 3, header, 0, header.size() - 3), 0) << all;
    EXPECT_EQ(all.substr(all.size() - 3), "PG;");
    return all.substr(header.size() - 3, all.size() - header.size());
  }
  static std::string E(int64_t x, int64_t y) { return EncodeNumber(x) + EncodeNumber(y); }

  hpgltest::Drawing d_;
};

CPolyLine3D* Line(std::initializer_list<std::pair<double, double>> points, int32_t colour = -2) {
  auto* p = new CPolyLine3D();
  p->m_pen_color = colour;
  for (const auto& [x, y] : points) p->AddVertex(new CVertex3D(x, y, 0, 0));
  return p;
}

TEST_F(WriterTest, HeaderOrientationAndMargins) {
  // The documented example: limits 100 by 50 on 2000 by 1000 tenths of a mm.
  Limits(0, 0, 100, 50);
  DrawingSetPaperSize(d_.drawing, 2000, 1000);
  EXPECT_EQ(Plot([](HpglWriter&) {}), "IN;DF;PU;FT2;IP0,0,8000,4000SC;RO90;SP1PG;");
  // Limits given the wrong way round are ordered.
  Limits(100, 50, 0, 0);
  EXPECT_EQ(Plot([](HpglWriter& w) { EXPECT_EQ(w.PlotX(100), 8000); }), "IN;DF;PU;FT2;IP0,0,8000,4000SC;RO90;SP1PG;");
  struct Case {
    int portrait, landscape, w, h;
    const char* rotation;
  } cases[] = {{1, 0, 2000, 1000, "RO90;"}, {1, 0, 1000, 2000, ""},     {0, 1, 1000, 2000, "RO270;"},
               {0, 1, 2000, 1000, ""},      {0, 0, 2000, 1000, ""},     {1, 1, 2000, 2000, ""},
               {1, 1, 1000, 2000, "RO270;"}};
  for (const Case& c : cases) {
    WritePrivateProfileString("EHpgl_Export", "PortraitExport", c.portrait ? "1" : "0", d_.ini.c_str());
    WritePrivateProfileString("EHpgl_Export", "LandscapeExport", c.landscape ? "1" : "0", d_.ini.c_str());
    DrawingSetPaperSize(d_.drawing, c.w, c.h);
    const std::string out = Plot([](HpglWriter&) {});
    EXPECT_EQ(out.substr(out.find("SC;") + 3), std::string(c.rotation) + "SP1PG;") << c.w << " " << c.h;
  }
  // Margins in millimetres: the window inside them, in plotter units.
  DrawingSetPaperSize(d_.drawing, 2540, 1270);
  DrawingSetPaperMargins(d_.drawing, 10, 5, 20, 2.5);
  EXPECT_EQ(Plot([](HpglWriter&) {}), "IN;DF;PU;FT2;IP0,0,10160,5080IW400,100,9360,4880SC;RO90;SP1PG;");
}

TEST_F(WriterTest, DegenerateLimitsAndPaper) {
  struct Case {
    double x1, y1;
    int w, h;
    double scale;
  } cases[] = {
      {0, 0, 2540, 1270, 1.0},        // no extent
      {128, 0, 2540, 1270, 10.0 / 128},  // one axis takes the other's
      {0, 64, 2540, 1270, 5.0 / 64},
      {128, 64, 0, 0, 1.0},           // a paper without size
      {128, 64, 2540, 1270, 5.0 / 64},
  };
  for (const Case& c : cases) {
    Limits(0, 0, c.x1, c.y1);
    DrawingSetPaperSize(d_.drawing, c.w, c.h);
    Plot([&](HpglWriter& w) { EXPECT_DOUBLE_EQ(w.Scale(), c.scale) << c.x1 << " " << c.y1 << " " << c.w; });
  }
}

TEST(HpglPenMap, ColoursToPens) {
  struct Case {
    uint32_t colour;
    int32_t pen;
  } cases[] = {{0xFFFFFF, 0}, {0xFEFFFF, 1}, {0x808080, 0 + 1}, {0x000000, 1}, {0x0000FF, 2}, {0x00FF00, 3},
               {0x00FFFF, 4}, {0xFF0000, 5}, {0xFF00FF, 6},     {0xFFFF00, 6}, {0x7F7F7F, 1}, {0x000080, 2},
               {0x8000C0, 6}, {0xFFFFFFFE, 1}};
  for (const Case& c : cases) EXPECT_EQ(hpgl::PenOfColour(c.colour), c.pen) << std::hex << c.colour;
}

TEST(HpglNumbers, EncodedAndFractional) {
  struct Enc {
    int64_t n;
    const char* text;
  } encoded[] = {{0, "_"},      {1, "a"},      {-1, "b"},   {15, "}"},        {-15, "~"}, {16, "?`"},
                 {-16, "@`"},   {511, "]~"},   {512, "??`"}, {1 << 30, "??????a"}, {-(1 << 30), "@?????a"}};
  for (const Enc& e : encoded) EXPECT_EQ(EncodeNumber(e.n), e.text) << e.n;
  struct Frac {
    double v;
    const char* text;
  } fractions[] = {{0, "0"},          {-0.5, "-0.5"},        {8000.000000000001, "8000"}, {1.0 / 3, "0.333333"},
                   {999999, "999999"}, {999999.5, "1000000"}, {1e6, "1000000"},          {1.016e6, "1016000"},
                   {1234567, "1234570"}, {7.62e-05, "0.0000762"}, {0.0001, "0.0001"},      {-1.5e-5, "-0.000015"}};
  for (const Frac& f : fractions) EXPECT_EQ(FormatFraction(f.v), f.text) << f.v;
  // No exponent however small or large.
  for (double v : {1e-300, 3.5e-20, 2e15, -7e22}) EXPECT_EQ(FormatFraction(v).find('e'), std::string::npos) << v;
}

TEST_F(WriterTest, PolylineRunsAndRepeatedPoints) {
  // Pen up to the first point, down through the rest, a repeated plotter
  // point (8.001 plots as 8) not written; the run closed with the pen up.
  EXPECT_EQ(Body([](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> p(Line({{8, 8}, {16, 8}, {16.001, 8.001}, {16, 16}}));
              w.ExportPolyline(p.get());
            }),
            "PE7<=" + E(635, 635) + "=" + E(1270, 635) + "=" + E(1270, 1270) + ";PU");
  // A move mark lifts the pen inside the run; the next polyline starting
  // where the last ended writes no move; an empty one writes nothing.
  EXPECT_EQ(Body([](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> p(Line({{8, 8}, {16, 8}, {24, 8}, {32, 8}}));
              p->Vertex(2)->flag = 1;
              w.ExportPolyline(p.get());
              std::unique_ptr<CPolyLine3D> q(Line({{32, 8}, {32, 16}}));
              w.ExportPolyline(q.get());
              CPolyLine3D empty;
              w.ExportPolyline(&empty);
            }),
            "PE7<=" + E(635, 635) + "=" + E(1270, 635) + "<=" + E(1905, 635) + "=" + E(2540, 635) + "=" +
                E(2540, 1270) + ";PU");
}

TEST_F(WriterTest, AttributesWrittenWhenTheyChange) {
  EXPECT_EQ(Body([](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> a(Line({{0, 0}, {8, 0}}, 0x0000FF));
              w.ExportPolyline(a.get());  // red: pen 2
              std::unique_ptr<CPolyLine3D> b(Line({{0, 8}, {8, 8}}, 0x0000FE));
              w.ExportPolyline(b.get());  // another red: the same pen, nothing written
              std::unique_ptr<CPolyLine3D> c(Line({{0, 16}, {8, 16}}, 0xFFFF00));
              c->m_line_style = "DASHED";
              const double dashes[2] = {2.0, -1.2};
              c->SetDashPattern(dashes, 2, 2.0);
              c->m_pen_width = 0.8;
              w.ExportPolyline(c.get());  // cyan: pen 6; dashes 6.4 units = 12.7 mm on paper
              std::unique_ptr<CPolyLine3D> k(Line({{0, 24}, {8, 24}}, 0xFFFF00));
              k->m_line_style = "$CONSTRUCTION";
              w.ExportPolyline(k.get());  // never written
              std::unique_ptr<CPolyLine3D> e(Line({{0, 32}, {8, 32}}, 0xFFFF00));
              e->m_line_style = "SOMETHING";  // unknown: solid
              e->m_pen_width = 0.8;
              w.ExportPolyline(e.get());
            }),
            // The first point is where the pen stands: no move; the run
            // goes on into the next polyline of the same pen.
            "SP2PDPE7=" + E(635, 0) + "<=" + E(0, 635) + "=" + E(635, 635) + ";PUSP6LT3,12.7PW1.5875PE7<=" +
                E(0, 1270) + "=" + E(635, 1270) + ";PULTPE7<=" + E(0, 2540) + "=" + E(635, 2540) + ";PU");
}

TEST_F(WriterTest, PenStateCarriedInsideARun) {
  // Inside a run a pen change is carried by the next point; after it the
  // state is written when the run closes.
  EXPECT_EQ(Body([](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> p(Line({{8, 8}, {16, 8}}));
              w.ExportPolyline(p.get());
              CText3D t(CCommonAttr(), CVertex3D(0, 0, 0), "A", "", 0.0, 8, 8, 0, 0, 2);
              t.m_longest_line = 1;
              t.m_placement = t.m_insertion;
              w.ExportText(&t);
            }),
            "PE7<=" + E(635, 635) + "=" + E(1270, 635) + "<=" + E(127, 127) + ";PDDI10000,0SI1.016,0.873125LBA\x03");
}

TEST_F(WriterTest, FilledPolygonsAndWhiteOutlines) {
  auto square = [](int32_t fill) {
    CPolyLine3D* p = Line({{8, 8}, {16, 8}, {16, 16}, {8, 16}}, 0x000000);
    p->m_closed = 1;
    p->m_brush_color = fill;
    p->m_brush_style = "SOLID";
    return p;
  };
  const std::string outline = "=" + E(1270, 635) + "=" + E(1270, 1270) + "=" + E(635, 1270);
  EXPECT_EQ(Body([&](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> p(square(0x0000FF));
              w.ExportPolyline(p.get());
            }),
            // The outline in polygon mode, back to the start, fill and edge,
            // then the pen moved to the last point again.
            "PE7<=" + E(635, 635) + ";PUPM0PDPE7" + outline + ";PDSP2PUPE7<=" + E(635, 635) +
                ";PUPM2FPSP1EPPE7<=" + E(635, 1270) + ";PU");
  // White: an outline only, no polygon mode.
  EXPECT_EQ(Body([&](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> p(square(0xFFFFFF));
              w.ExportPolyline(p.get());
            }),
            "PE7<=" + E(635, 635) + outline + ";PU");
}

TEST_F(WriterTest, CirclesAndArcs) {
  EXPECT_EQ(Body([](HpglWriter& w) {
              CArc3D c;
              c.SetCircle(CVertex3D(16, 16, 0), 8);
              EXPECT_EQ(w.ExportArc(&c), 1);
              // Centred left of the limits: still a circle, with signed numbers.
              CArc3D out;
              out.SetCircle(CVertex3D(-8, 16, 0), 8);
              out.m_full_turn = 1;
              EXPECT_EQ(w.ExportArc(&out), 1);
              // Filled in blue.
              CArc3D f;
              f.SetCircle(CVertex3D(32, 16, 0), 8);
              f.m_filled = 1;
              f.m_brush_color = 0xFF0000;
              EXPECT_EQ(w.ExportArc(&f), 1);
              // An arc from (24, 16) a quarter turn about (16, 16).
              CArc3D a(CFillAttr(), CVertex3D(16, 16, 0), CVertex3D(24, 16, 0), CVertex3D(16, 24, 0), 0.0,
                       1.5707963267948966, 0, 8, 8, 0);
              EXPECT_EQ(w.ExportArc(&a), 1);
              // A negative sweep goes the long way round.
              CArc3D b(CFillAttr(), CVertex3D(16, 16, 0), CVertex3D(16, 24, 0), CVertex3D(24, 16, 0),
                       1.5707963267948966, 0.0, 0, 8, 8, 0);
              EXPECT_EQ(w.ExportArc(&b), 1);
            }),
            "PA1270,1270PDCI635PUPA-635,1270PDCI635PUPA2540,1270PM0PDCI635SP5PM2FPSP1EP" +
                std::string("PUPA1905,1270PDAA1270,1270,90AA1270,1270,270"));
  // Refused, to come back as polylines: ellipses, arcs centred outside.
  Plot([](HpglWriter& w) {
    CArc3D e(CFillAttr(), CVertex3D(16, 16, 0), CVertex3D(24, 16, 0), CVertex3D(24, 16, 0), 0.0, 6.28, 0, 8, 4, 1);
    EXPECT_EQ(w.ExportArc(&e), 0);
    for (const auto& [x, y] : {std::pair{-1.0, 16.0}, {16.0, -1.0}, {129.0, 16.0}, {16.0, 65.0}}) {
      CArc3D a(CFillAttr(), CVertex3D(x, y, 0), CVertex3D(x + 8, y, 0), CVertex3D(x, y + 8, 0), 0.0, 1.0, 0, 8, 8, 0);
      EXPECT_EQ(w.ExportArc(&a), 0) << x << " " << y;
    }
  });
}

TEST_F(WriterTest, Labels) {
  struct Case {
    double angle;
    const char* direction;
  } cases[] = {{0.0, "DI10000,0"},
               {5e-8, "DI10000,0"},
               {1.5707963267948966, "DI0,10000"},
               {3.141592653589793, "DI-10000,0"},
               {-1.5707963267948966, "DI0,-10000"},
               {0.5235987755982988, "DI8660.25,5000"}};
  for (const Case& c : cases) {
    const std::string out = Body([&](HpglWriter& w) {
      CText3D t(CCommonAttr(), CVertex3D(16, 16, 0), "AB\x03" "C", "Font", c.angle, 8, 32, 0, 0, 2);
      t.m_longest_line = 4;
      t.m_placement = t.m_insertion;
      w.ExportText(&t);
    });
    EXPECT_NE(out.find(std::string(";PD") + c.direction + "SI1.016,0.873125LBABC\x03"), std::string::npos) << out;
  }
  // Without a character count the box width is one character.
  const std::string out = Body([](HpglWriter& w) {
    CText3D t(CCommonAttr(), CVertex3D(0, 0, 0), "", "", 0, 8, 8, 0, 0, 2);
    t.m_placement = CVertex3D(16, 16, 0);  // where the walk laid the line out
    w.ExportText(&t);
  });
  EXPECT_EQ(out, "PE7<=" + E(1397, 1397) + ";PDDI10000,0SI1.016,0.873125LB\x03");
}

TEST_F(WriterTest, ClipWindowsAndExplodedText) {
  auto clips = [](HpglWriter& w) {
    CRect3D r;
    r.first = CVertex3D(8, 8, 0);
    r.second = CVertex3D(16, 24, 0);
    w.ExportClip(&r);
    r.second = r.first;
    w.ExportClip(&r);
  };
  EXPECT_EQ(Body(clips), "IW635,635,1270,1905IW");
  DrawingSetPaperMargins(d_.drawing, 10, 5, 20, 2.5);
  EXPECT_EQ(Body(clips), "IW635,635,1270,1905IW400,100,9360,4880");
  Plot([](HpglWriter& w) { EXPECT_EQ(w.ExplodesText(), 0); });
  WritePrivateProfileString("EHpgl_Export", "ExplodeText", "1", d_.ini.c_str());
  Plot([](HpglWriter& w) {
    EXPECT_EQ(w.ExplodesText(), 1);
    EXPECT_EQ(w.ReservedHookA(nullptr), 0);
    EXPECT_EQ(w.ReservedFlagC(), 1);
  });
}

TEST_F(WriterTest, HugeAndNonFiniteCoordinates) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  EXPECT_EQ(Body([&](HpglWriter& w) {
              std::unique_ptr<CPolyLine3D> p(Line({{1e300, -1e300}, {8, 8}}));
              w.ExportPolyline(p.get());
              for (double bad : {inf, nan}) {
                std::unique_ptr<CPolyLine3D> q(Line({{8, 8}, {bad, 8}}));
                w.ExportPolyline(q.get());
                CArc3D c;
                c.SetCircle(CVertex3D(bad, 8, 0), 8);
                EXPECT_EQ(w.ExportArc(&c), 1);
                CText3D t(CCommonAttr(), CVertex3D(8, bad, 0), "A", "", 0, 8, 8, 0, 0, 2);
                t.m_placement = t.m_insertion;
                w.ExportText(&t);
              }
            }),
            "PE7<=" + E(hpgl::kPlotterLimit, -hpgl::kPlotterLimit) + "=" + E(635, 635) + ";PU");
}

TEST_F(WriterTest, StreamsNeverOpenedOrFailing) {
  std::unique_ptr<CPolyLine3D> p(Line({{0, 0}, {8, 8}}));
  // The walk's codes: the file was never opened, or refused bytes.
  EXPECT_EQ(hpgl::WriteHpglTo(nullptr, 0, "x.plt", d_.Root(), d_.drawing, d_.app, 1), -32765);
  std::string out;
  EXPECT_EQ(hpgl::WriteHpglTo(new StringFile(&out, 0), 1, "x.plt", d_.Root(), d_.drawing, d_.app, 1), -32766);
  // Bytes refused part of the way.
  out.clear();
  EXPECT_EQ(hpgl::WriteHpglTo(new StringFile(&out, 20), 1, "x.plt", d_.Root(), d_.drawing, d_.app, 1), -32766);
  out.clear();
  EXPECT_EQ(hpgl::WriteHpglTo(new StringFile(&out), 1, "x.plt", d_.Root(), d_.drawing, d_.app, 1), 0);
  EXPECT_EQ(out, "IN;DF;PU;FT2;IP0,0,10160,5080SC;RO90;SP1PG;");
}

}  // namespace
