// Hostile input through DXFREAD: a drawing cut at every byte, random
// bytes, the fuzz target's seeds and the inputs it once failed on (each
// read as the target reads it, into a fresh drawing), and an exception
// leaving the reader (through the solid loader's seam), which the export
// turns into -9 after its clean-up.
#include <gtest/gtest.h>

#include <dirent.h>

#include <new>
#include <string>
#include <vector>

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

// Every seed and regression input of the fuzz target reads to a result
// code or a count, with its explain text, and leaves nothing behind
// (ASan).
TEST(DxfBadInput, FuzzSeedsAndRegressionInputs) {
  const std::string dir = std::string(QV_SOURCE_ROOT) + "/fuzz/seeds/dxf_read";
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  ASSERT_GE(files.size(), 8u);
  bool regression_seen = false;
  dxftest::Drawing host;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    regression_seen |= f.find("regression_") != std::string::npos;
    DrawingRecord* d = AppDrawingNewEx(host.app, 0, nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    DrawingSetGraphic(d, GraphicNewEx(host.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    const int32_t r = DXFREAD(f.c_str(), nullptr, DrawingGetRootGraphic(d), d, host.app, 0, 0);
    EXPECT_TRUE(r >= 0 || (r >= -10 && r <= -2)) << r;
    if (r < 0) {
      char text[64];
      EXPECT_GT(DXFEXPLAIN(r, text, sizeof text), 0);
    }
    DrawingDispose(&d);
  }
  EXPECT_TRUE(regression_seen);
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
