// Hostile input through DXFREAD: a drawing cut at every byte, random
// bytes, and an exception leaving the reader (through the solid loader's
// seam), which the export turns into -9 after its clean-up.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "dxf_exports.h"
#include "dxf_reader.h"
#include "dxf_test_support.h"

namespace {

using dxftest::Pairs;

const std::string kDrawing =
    Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "9", "$EXTMIN", "10", "0", "20", "0", "30",
           "0", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "1", "0", "LAYER", "2",
           "W", "62", "3", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "W", "10",
           "1.5", "11", "2", "0", "INSERT", "66", "1", "2", "B", "0", "ATTRIB", "2", "T", "1", "v", "0", "SEQEND", "0",
           "MTEXT", "1", "{a\\Pb}", "0", "ENDSEC", "0", "EOF"});

TEST(DxfBadInput, ADrawingCutAtEveryByte) {
  dxftest::Drawing d;
  const std::string path = d.dir + "/cut.dxf";
  for (size_t cut = 0; cut < kDrawing.size(); ++cut) {
    dxftest::WriteFile(d.dir, "cut.dxf", kDrawing.substr(0, cut));
    const int32_t r = DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
    // Only the cut of the very last line end still reads.
    if (cut == kDrawing.size() - 1) EXPECT_EQ(r, 4) << cut;
    else EXPECT_TRUE(r == -6 || r == -7) << cut << ": " << r;
  }
  dxftest::WriteFile(d.dir, "cut.dxf", kDrawing);
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 4);
}

TEST(DxfBadInput, RandomBytesAndMangledDrawings) {
  dxftest::Drawing d;
  const std::string path = d.dir + "/random.dxf";
  uint64_t seed = 77;
  auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
  for (int run = 0; run < 300; ++run) {
    std::string bytes = kDrawing;
    if (run % 2 == 0) {
      bytes.resize(next() % 3000);
      for (char& c : bytes) c = static_cast<char>(next() >> 33);
    } else {
      for (int k = 0; k < 8; ++k) bytes[(next() >> 20) % bytes.size()] = static_cast<char>(next() >> 40);
    }
    dxftest::WriteFile(d.dir, "random.dxf", bytes);
    const int32_t r = DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
    EXPECT_GE(r, -10);
    EXPECT_LE(r, 64);
  }
}

int32_t ThrowingLoader(dxf::DxfFile*, GraphicRecord*, DrawingRecord*, AppRecord*) { throw std::bad_alloc(); }

TEST(DxfBadInput, AnExceptionLeavingTheReaderIsNotEnoughMemory) {
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(
      d.dir, "solid.dxf",
      Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "0", "3DSOLID", "1", "abc", "0", "ENDSEC", "0", "EOF"}));
  const dxf::DxfAcisLoader old = dxf::SetDxfAcisLoader(&ThrowingLoader);
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), -9);
  dxf::SetDxfAcisLoader(old);
  EXPECT_EQ(dxf::LastReadLineCount(), 10);  // kept by the clean-up
  // The module is usable again: the file was closed, the buffer emptied.
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 2);
}

}  // namespace
