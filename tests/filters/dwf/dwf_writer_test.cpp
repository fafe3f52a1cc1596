// The DWF writer over small drawings: each form's header, attribute opcodes
// only on change, polylines, fills, arcs, texts, symbols and markers, the
// options, and the failures that keep the earlier file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dwf_test_support.h"
#include "win/profile.h"

namespace {

using dwftest::Expand;
using dwftest::Options;
using dwftest::WriteToMemory;
using modeltest::Drawing;

std::string Printable(const std::string& s) {
  std::string out;
  char buf[8];
  for (unsigned char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n' || (c >= 32 && c < 127 && c != '\\')) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// A red line from (0, 0) to (100, 50) on layer "0".
void OneLine(Drawing& d) { AddLine(d, d.Root(), 0, 0, 100, 50, "0", 0x0000FF); }

std::string Write(Drawing& d, const dwf::DwfOptions& o) {
  std::string out;
  EXPECT_EQ(WriteToMemory(d, o, &out), 0);
  return Expand(out, o.version);
}

const char kHeader100[] =
    "(DWF V01.00)\r\n(DrawingInfo\r\n\t(Creator Quovalen(tm) DWF Filter)\r\n"
    "\t(Scale 0.003051850948 0.001525925474 inch)\r\n\t(Bounds\t0,0\t32767,32767)\r\n)\r\n"
    "(View\t0,0\t32767,32767)\r\n(Background 255)\r\n";

TEST(DwfWriterTest, EachFormsHeaderAndALine) {
  Drawing d;
  OneLine(d);
  EXPECT_EQ(Printable(Write(d, Options(0, 1, 0))), Printable(std::string(kHeader100) + "C 1\r\nL\t0,0\t32767,32767\r\n(EndOfDWF)\r\n"));
  const std::string binary = std::string(kHeader100) + std::string("c\x01\x0C\0\0\0\0\xFF\x7F\xFF\x7F", 11) +
                             "(EndOfDWF)\r\n";
  EXPECT_EQ(Printable(Write(d, Options(0, 0, 0))), Printable(binary));
  // Compressed: the same bytes after the header line.
  std::string raw;
  ASSERT_EQ(WriteToMemory(d, Options(0, 0, 1), &raw), 0);
  EXPECT_EQ(raw.compare(0, 21, std::string("(DWF V01.00)\r\n{\0\0\0\0\x23\x01", 21)), 0);
  EXPECT_EQ(Printable(Expand(raw, 1.0f)), Printable(binary));
  // WHIP: equal units in x and y.
  const std::string whip = Write(d, Options(1, 0, 1));
  EXPECT_EQ(whip.rfind("(DWF V00.25)\r\n", 0), 0u);
  EXPECT_NE(whip.find("(Scale 0.003051850948 0.003051850948 inch)"), std::string::npos);
  EXPECT_NE(whip.find("(Bounds\t0,0\t32767,16383)"), std::string::npos);
}

TEST(DwfWriterTest, AttributesOnlyOnChange) {
  Drawing d;
  AddLine(d, d.Root(), 0, 0, 100, 50, "0", 0x0000FF);
  AddLine(d, d.Root(), 0, 10, 100, 50, "0", 0x0000FF);
  AddLine(d, d.Root(), 0, 20, 100, 50, "W(a)ll", 0x0000FF);
  AddLine(d, d.Root(), 0, 30, 100, 50, "W(a)ll", 0x123456);
  const std::string out = Write(d, Options(0, 1, 0));
  const std::string body = out.substr(out.find("(Background"));
  EXPECT_EQ(Printable(body), Printable("(Background 0)\r\nC 2\r\nL\t0,0\t32767,32767\r\nL\t0,6553\t32767,32767\r\n"
                                       "(Layer 1 W\\(a\\)ll)\r\nL\t0,13106\t32767,32767\r\n"
                                       "C 3\r\nL\t0,19660\t32767,32767\r\n(EndOfDWF)\r\n"));
  // A colour outside the default map: the map is written, four a line
  // (the page colour, the lines' black brush, then their pens).
  EXPECT_NE(out.find("(ColorMap 4\r\n 255,255,255,255 0,0,0,255 255,0,0,255 86,52,18,255)\r\n"),
            std::string::npos);
}

}  // namespace
