// Drawing opcodes: fills as strips or polygons with their outlines, arcs
// and circles, escaped texts, symbols with their sizes patched, markers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dwf_test_support.h"

namespace {

using dwftest::Expand;
using dwftest::Options;
using dwftest::WriteToMemory;
using modeltest::Drawing;

std::string Write(Drawing& d, const dwf::DwfOptions& o) {
  std::string out;
  EXPECT_EQ(WriteToMemory(d, o, &out), 0);
  return Expand(out, o.version);
}

// What follows the header (after the "(Background" line).
std::string Body(const std::string& file) {
  const size_t at = file.find("(Background");
  return at == std::string::npos ? "" : file.substr(file.find('\n', at) + 1);
}

void AddSquare(Drawing& d, int32_t pen, int32_t brush) {
  CPolyLine3D p;
  p.m_pen_color = pen;
  p.m_brush_color = brush;
  p.m_brush_style = "SOLID";
  p.m_closed = 1;
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}, {0.0, 0.0}})
    p.AddVertex(new CVertex3D(x, y, 0));
  ASSERT_NE(p.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
}

TEST(DwfOpcodesTest, SquareFills) {
  {
    Drawing d;
    AddSquare(d, 0x0000FF, 0x00FF00);
    // Binary: "F", the brush colour, a strip 0, 1, 3, 2, then the outline.
    const std::string body = Body(Write(d, Options(0, 0, 0)));
    const std::string strip("F" "c\x03" "\x14\x04" "\0\0\0\0" "\xFF\x7F\0\0" "\x01\x80\xFF\x7F" "\xFF\x7F\0\0", 21);
    ASSERT_GE(body.size(), strip.size());
    EXPECT_EQ(body.substr(0, strip.size()), strip);
    EXPECT_EQ(body.substr(strip.size(), 5), std::string("fc\x01\x10\x05", 5));
  }
  {
    Drawing d;
    AddSquare(d, 0x00FF00, 0x00FF00);
    // Same pen and brush: the strip alone.
    const std::string body = Body(Write(d, Options(0, 0, 0)));
    EXPECT_EQ(body.substr(21), "(EndOfDWF)\r\n");
  }
  {
    Drawing d;
    AddSquare(d, 0x0000FF, 0x00FF00);
    EXPECT_EQ(Body(Write(d, Options(0, 1, 0))),
              "F\r\nC 3\r\nP  4\t0,0\t32767,0\t32767,32767\t0,32767\r\n"
              "f\r\nC 1\r\nP  5\t0,0\t32767,0\t32767,32767\t0,32767\r\n\t0,0\r\n(EndOfDWF)\r\n");
  }
}

TEST(DwfOpcodesTest, ArcsAndCircles) {
  Drawing d;
  CArc3D circle;
  circle.SetCircle(CVertex3D(50, 50, 0), 10);
  circle.m_pen_color = 0x0000FF;
  circle.CreateGraphic(d.app, d.Root(), d.drawing);
  CArc3D arc;
  arc.SetArc(CVertex3D(50, 50, 0), 20, 0, 1.5707963267948966);
  arc.m_pen_color = 0x0000FF;
  arc.CreateGraphic(d.app, d.Root(), d.drawing);
  EXPECT_EQ(Body(Write(d, Options(0, 1, 0))),
            "C 1\r\nR\t23405,23405, 4681 0, 0\r\nR\t23405,23405, 9362 0, 16384\r\n(EndOfDWF)\r\n");
  // Binary: "r" for the full circle, 0x92 with the angles for the arc.
  const std::string body = Body(Write(d, Options(0, 0, 0)));
  EXPECT_EQ(body.substr(0, 15), std::string("c\x01r\x6D\x5B\0\0\x6D\x5B\0\0\x49\x12\0\0", 15));
  EXPECT_EQ(body.substr(15, 17), std::string("\x92\0\0\0\0\0\0\0\0\x92\x24\0\0\0\0\0\x40", 17));
  // WHIP: no arcs; the walk sends polylines.
  const std::string whip = Body(Write(d, Options(1, 0, 0)));
  std::string sink;
  dwf::CDwfExporter whip_exporter(d.app, d.drawing, d.Root(), 1, "x", std::make_unique<dwftest::MemoryFile>(&sink),
                                  1, Options(1, 0, 1));
  EXPECT_EQ(whip_exporter.ExportArc(&circle), 0);
  EXPECT_NE(whip.find('\x10'), std::string::npos);
}

TEST(DwfOpcodesTest, TextsSymbolsAndMarkers) {
  Drawing d;
  AddText(d, "a(b)c\\'{}", 0, 0);
  AddBlock(d, "B1", 0);
  Insert(d, d.Root(), "B1", 10);
  EXPECT_EQ(Body(Write(d, Options(0, 1, 0))),
            "(Glyph 6\t0,0 32767 (\r\n(LinePattern ----)\r\nL\t0,0\t32767,0\r\n))\r\n"
            "C 0\r\n(Text\t2003,-22936\t32767,9830 a\\(b\\)c\\\\\\'\\{\\})\r\n"
            "G 6\r\nS 1006\r\nM 1 \t10063,0\r\n(EndOfDWF)\r\n");
  // Binary: the symbol's size counts the bytes after it up to its "}".
  const std::string plain = Write(d, Options(0, 0, 0));
  const size_t open = plain.find(std::string("\x03\0\x06\0", 4));
  ASSERT_NE(open, std::string::npos);
  const size_t size_at = open - 4;
  const uint32_t size = static_cast<uint8_t>(plain[size_at]) | static_cast<uint8_t>(plain[size_at + 1]) << 8;
  EXPECT_EQ(plain[size_at - 1], '{');
  EXPECT_EQ(plain[size_at + 4 + size - 1], '}');
  // Compressed: compression stops for the symbol and starts again after it,
  // so the expanded file is the plain one.
  std::string raw;
  ASSERT_EQ(WriteToMemory(d, Options(0, 0, 1), &raw), 0);
  const std::string moniker("{\0\0\0\0\x23\x01", 7);
  EXPECT_NE(raw.find(moniker, raw.find(moniker) + 1), std::string::npos);
  EXPECT_EQ(Expand(raw, 1.0f), plain);
  // Insertions the walk must explode: turned, mirrored, half-turned.
  dwf::DwfOptions o = Options(0, 0, 0);
  std::string sink;
  dwf::CDwfExporter e(d.app, d.drawing, d.Root(), 1, "x", std::make_unique<dwftest::MemoryFile>(&sink), 1, o);
  struct Case {
    double m00, m01, m10, m11;
    int32_t expected;
  } cases[] = {{2, 0, 0, 2, 1}, {0, 1, -1, 0, 0}, {1, 0, 0, -1, 0}, {-1, 0, 0, -1, 0}, {1, 0, 0, 2, 0}};
  for (const Case& c : cases) {
    CMatrixHolder m;
    m.SetElement(c.m00, 0, 0);
    m.SetElement(c.m01, 0, 1);
    m.SetElement(c.m10, 1, 0);
    m.SetElement(c.m11, 1, 1);
    EXPECT_EQ(e.CanExportInsertAsSymbol(m), c.expected) << c.m00 << " " << c.m11;
  }
  dwf::CDwfExporter whip(d.app, d.drawing, d.Root(), 1, "x", std::make_unique<dwftest::MemoryFile>(&sink), 1,
                         Options(1, 0, 1));
  EXPECT_EQ(whip.CanExportInsertAsSymbol(CMatrixHolder()), 0);
}

}  // namespace
