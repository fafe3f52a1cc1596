// The filters' file layer: the edge list as a table (zero sizes, whole
// items, seeks from each origin, line-end pairs and runs of three, the
// 256-byte limit), the modes, and failing writes and seeks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/filter_file.h"
#include "support/test_env.h"

namespace {

std::string Path(const std::string& name) {
  // The directory is made at the first call and then shared by all tests of this program, so file
  // names must differ where contents must not mix.
  static const std::string dir = qvtest::NewTempDir("filter_file");
  return dir + "/" + name;
}

std::string WithBytes(const std::string& name, const std::string& bytes) {
  return qvtest::WriteFile(Path(name), bytes);
}

// Every character until the end, -1 included.
std::vector<int> Characters(const std::string& bytes) {
  CFile* f = FilterFileOpen(WithBytes("chars.txt", bytes).c_str(), "rt");
  std::vector<int> out;
  // A failed open gives an empty list. No case expects that, because even the empty file yields
  // one -1.
  if (!f) return out;
  // The bound keeps a reader that never reports the end from looping for ever.
  for (int i = 0; i < 64; ++i) {
    const int c = FilterFileGetChar(f);
    out.push_back(c);
    if (c < 0) break;
  }
  FilterFileClose(f);
  return out;
}

TEST(FilterFile, LineEndPairsReadAsOneAndRunsOfThreeAsTwo) {
  struct Case {
    std::string bytes;
    std::vector<int> chars;
  };
  // Two line-end characters in a row, alike or not, read as one, and the second of them is the one
  // returned: CR LF gives LF, LF CR gives CR. In a run of three the third stands alone. The byte
  // 0xE9 must come back as 233, since a negative value would look like the end.
  const std::vector<Case> cases = {
      {"A\r\nB", {'A', '\n', 'B', -1}},
      {"A\n\rB", {'A', '\r', 'B', -1}},
      {"A\r\rB", {'A', '\r', 'B', -1}},
      {"A\n\nB", {'A', '\n', 'B', -1}},
      {"A\r\n\rB", {'A', '\n', '\r', 'B', -1}},
      {"A\nB\r", {'A', '\n', 'B', '\r', -1}},
      {"\xE9", {0xE9, -1}},
      {"", {-1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Characters(c.bytes), c.chars) << c.bytes;
  // A pair split over the 1024-byte buffer still reads as one.
  std::string long_line(1023, 'x');
  // After 1023 characters the CR is the last byte of the first 1024 and the LF is the first byte
  // of the next block.
  long_line += "\r\nZ";
  const std::vector<int> read = Characters(long_line);
  ASSERT_GE(read.size(), 1u);
  CFile* f = FilterFileOpen(WithBytes("split.txt", long_line).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 1023; ++i) ASSERT_EQ(FilterFileGetChar(f), 'x');
  EXPECT_EQ(FilterFileGetChar(f), '\n');
  EXPECT_EQ(FilterFileGetChar(f), 'Z');
  // The position counts bytes and not characters returned: 1023 + 2 for the pair + 1 = 1026.
  EXPECT_EQ(FilterFileTell(f), 1026);
  EXPECT_EQ(FilterFileGetChar(f), -1);
  FilterFileClose(f);
}

TEST(FilterFile, WholeItemsZeroSizesAndSeeksFromEachOrigin) {
  CFile* f = FilterFileOpen(WithBytes("items.bin", std::string(41, 'a')).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[64];
  EXPECT_EQ(FilterFileRead(buffer, 0, 5, f), 0u);
  EXPECT_EQ(FilterFileRead(buffer, 5, 0, f), 0u);
  EXPECT_EQ(FilterFileRead(buffer, 42, 1, f), 0u);  // 41 bytes: no whole item
  // The read returned no whole item but still used up the bytes it found, so the position is at
  // the end.
  EXPECT_EQ(FilterFileTell(f), 41);
  struct Seek {
    int32_t offset, origin, result, position;
  };
  // The rows build on each other: -2 from the current place 10 gives 8, and 3 past 40 gives 43,
  // beyond the end, which is allowed. A seek to before the start fails and leaves the position at
  // -1, so the last row fails too.
  const Seek seeks[] = {{10, 0, 0, 10}, {-2, 1, 0, 8}, {-1, 2, 0, 40}, {3, 1, 0, 43}, {0, 0, 0, 0},
                        {-5, 0, -1, -1}, {-1, 1, -1, -1}};
  for (const Seek& s : seeks) {
    EXPECT_EQ(FilterFileSeek(f, s.offset, s.origin), s.result) << s.offset << "," << s.origin;
    EXPECT_EQ(FilterFileTell(f), s.position) << s.offset << "," << s.origin;
  }
  // A good seek from the start makes the file usable again after the failed ones.
  ASSERT_EQ(FilterFileSeek(f, 0, 0), 0);
  EXPECT_EQ(FilterFileRead(buffer, 10, 1, f), 1u);
  EXPECT_EQ(FilterFileSeek(f, -2, 1), 0);
  EXPECT_EQ(FilterFileTell(f), 8);
  EXPECT_EQ(FilterFileRead(buffer, 4, 8, f), 8u);  // 33 bytes left: 8 whole items
  // Characters after a seek come from the new place.
  ASSERT_EQ(FilterFileSeek(f, 40, 0), 0);
  EXPECT_EQ(FilterFileGetChar(f), 'a');
  EXPECT_EQ(FilterFileGetChar(f), -1);
  EXPECT_EQ(FilterFileClose(f), 0);
}

TEST(FilterFile, TextLinesAndTheirLimit) {
  const std::string path = Path("lines.txt");
  CFile* f = FilterFileOpen(path.c_str(), "wt");
  ASSERT_NE(f, nullptr);
  // The line feed is written as CR LF, so two characters give a count of 3.
  EXPECT_EQ(FilterFilePutString("x\n", f), 3);
  EXPECT_EQ(FilterFileTell(f), 3);
  EXPECT_EQ(FilterFilePutString(std::string(255, 'y').c_str(), f), 255);  // 255 and the zero fit
  EXPECT_EQ(FilterFilePutString(std::string(256, 'y').c_str(), f), -1);
  EXPECT_EQ(FilterFilePutString((std::string(254, 'y') + "\n").c_str(), f), -1);  // 257 with CR and zero
  EXPECT_EQ(FilterFileWrite("ab", 0, 1, f), 0u);
  EXPECT_EQ(FilterFileWrite("ab", 1, 2, f), 2u);
  EXPECT_EQ(FilterFileClose(f), 0);
  // The refused strings must have left nothing behind, not even a part.
  EXPECT_EQ(qvtest::ReadFile(path), "x\r\n" + std::string(255, 'y') + "ab");
  // "wb" truncates what was there.
  f = FilterFileOpen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  FilterFileClose(f);
  EXPECT_EQ(qvtest::ReadFile(path), "");
}

TEST(FilterFile, OpenFailuresAndFailingWritesAndSeeks) {
  EXPECT_EQ(FilterFileOpen(Path("missing/none.bin").c_str(), "rb"), nullptr);
  EXPECT_EQ(FilterFileOpen(Path("mode.bin").c_str(), "ab"), nullptr);
  EXPECT_EQ(FilterFileOpen(nullptr, "rb"), nullptr);
  CFile* f = FilterFileOpen(Path("closed.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FilterFileWrite("abcd", 4, 1, f), 1u);
  EXPECT_EQ(FilterFileTell(f), 4);
  // The CFile is closed without the layer's knowledge. Each later call must report failure through
  // its return value, and FilterFileClose must still accept the pointer.
  f->Close();  // the file goes away underneath
  EXPECT_EQ(FilterFileWrite("abcd", 4, 1, f), 0u);
  EXPECT_EQ(FilterFileTell(f), -1);
  EXPECT_EQ(FilterFilePutString("x", f), -1);
  EXPECT_EQ(FilterFileSeek(f, 0, 0), -1);
  EXPECT_EQ(FilterFileTell(f), -1);
  char c;
  EXPECT_EQ(FilterFileRead(&c, 1, 1, f), 0u);
  EXPECT_EQ(FilterFileGetChar(f), -1);
  EXPECT_EQ(FilterFileClose(f), 0);
  // An open resets the position.
  f = FilterFileOpen(WithBytes("again.bin", "z").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FilterFileTell(f), 0);
  FilterFileClose(f);
}

}  // namespace
