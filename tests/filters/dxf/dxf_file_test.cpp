// The DXF text-file layer: line ends folded as a table of byte strings,
// a line end split across the buffer refill, tell and seek inside and
// outside the buffer, the line readers' size rules and WriteDxfLine's
// carriage returns and limit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dxf_file.h"
#include "dxf_test_support.h"

namespace {

using dxf::DxfFile;

class DxfFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qvtest::NewTempDir("dxffile"); }
  void TearDown() override {
    if (f_) dxf::CloseDxfFile(f_);
  }
  DxfFile* Open(const std::string& bytes) {
    const std::string path = dxftest::WriteFile(dir_, "in.dxf", bytes);
    f_ = dxf::OpenDxfFile(path.c_str(), "rt");
    return f_;
  }
  // Every character up to the end, line ends shown as '|'.
  std::string Chars() {
    std::string out;
    for (int c; (c = dxf::ReadDxfChar(f_)) >= 0;) out += (c == '\r' || c == '\n') ? '|' : static_cast<char>(c);
    return out;
  }
  std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  DxfFile* f_ = nullptr;
};

TEST_F(DxfFileTest, LineEndsFoldAsTheTableSays) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* chars;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", "a|b|"},
      {"LF", "a\nb\n", "a|b|"},
      {"LF CR is one line end", "a\n\rb", "a|b"},
      {"CR CR are two", "a\r\rb", "a||b"},
      {"CR LF CR LF gives an empty line", "a\r\n\r\nb", "a||b"},
      {"a final CR", "a\r", "a|"},
      {"LF LF are two", "a\n\nb", "a||b"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Open(c.bytes), nullptr) << c.name;
    EXPECT_EQ(Chars(), c.chars) << c.name;
    EXPECT_EQ(dxf::ReadDxfChar(f_), -1) << c.name;
    dxf::CloseDxfFile(f_);
  }
}

TEST_F(DxfFileTest, ALineEndSplitAcrossTheRefillCountsOnce) {
  const int n = dxf::kDxfReadBufferBytes;
  std::string bytes(n - 1, 'x');
  bytes += "\r\nyz\n";  // CR is the buffer's last byte, LF the next one's first
  ASSERT_NE(Open(bytes), nullptr);
  std::vector<char> line(n + 8);
  EXPECT_EQ(dxf::ReadDxfLine(line.data(), n + 8, f_), n);
  EXPECT_EQ(dxf::ReadDxfLine(line.data(), n + 8, f_), 3);
  EXPECT_STREQ(line.data(), "yz");
  EXPECT_EQ(dxf::ReadDxfLine(line.data(), n + 8, f_), 0);
  // The same through the whole-line reader.
  dxf::CloseDxfFile(f_);
  ASSERT_NE(Open(bytes), nullptr);
  int64_t used = 0;
  EXPECT_EQ(dxf::ReadDxfLineWhole(line.data(), 8, f_, &used), 8);
  EXPECT_EQ(used, n);
  EXPECT_EQ(dxf::ReadDxfLineWhole(line.data(), 8, f_, &used), 3);
  EXPECT_STREQ(line.data(), "yz");
}

TEST_F(DxfFileTest, TellAndSeekInsideAndOutsideTheBuffer) {
  std::string bytes;
  const int n = dxf::kDxfReadBufferBytes;
  for (int i = 0; i < n + 3000; ++i) bytes += static_cast<char>('a' + i % 26);
  ASSERT_NE(Open(bytes), nullptr);
  for (int i = 0; i < 10; ++i) dxf::ReadDxfChar(f_);
  EXPECT_EQ(dxf::TellDxfFile(f_), 10);  // although a whole buffer was taken
  // Inside the buffer: back 5 and forward 100 from the logical position.
  EXPECT_EQ(dxf::SeekDxfFile(f_, -5, 1), 0);
  EXPECT_EQ(dxf::TellDxfFile(f_), 5);
  EXPECT_EQ(dxf::ReadDxfChar(f_), 'f');
  EXPECT_EQ(dxf::SeekDxfFile(f_, 100, 1), 0);
  EXPECT_EQ(dxf::TellDxfFile(f_), 106);
  EXPECT_EQ(dxf::ReadDxfChar(f_), bytes[106]);
  // Outside: far forward, from the beginning and from the end.
  EXPECT_EQ(dxf::SeekDxfFile(f_, n + 2000, 1), 0);
  EXPECT_EQ(dxf::TellDxfFile(f_), n + 2107);
  EXPECT_EQ(dxf::ReadDxfChar(f_), bytes[n + 2107]);
  EXPECT_EQ(dxf::SeekDxfFile(f_, 1500, 0), 0);
  EXPECT_EQ(dxf::ReadDxfChar(f_), bytes[1500]);
  EXPECT_EQ(dxf::SeekDxfFile(f_, -3, 2), 0);
  EXPECT_EQ(dxf::TellDxfFile(f_), n + 2997);
  EXPECT_EQ(Chars(), bytes.substr(n + 2997));
  // Before the start is a failure, not an exception.
  EXPECT_EQ(dxf::SeekDxfFile(f_, -10, 0), -1);
  EXPECT_EQ(dxf::DxfFileLength(f_), n + 3000);
}

TEST_F(DxfFileTest, LineReadersKeepSizeMinusOneCharacters) {
  ASSERT_NE(Open("abcdef\nxy\nlast"), nullptr);
  char line[8];
  EXPECT_EQ(dxf::ReadDxfLine(line, 0, f_), 0);
  EXPECT_EQ(dxf::ReadDxfLine(line, 4, f_), 4);  // "abc"; "def" starts the next line
  EXPECT_STREQ(line, "abc");
  EXPECT_EQ(dxf::ReadDxfLine(line, 8, f_), 4);
  EXPECT_STREQ(line, "def");
  int64_t used = 0;
  EXPECT_EQ(dxf::ReadDxfLineWhole(line, 2, f_, &used), 2);  // "x" kept, "y" dropped
  EXPECT_STREQ(line, "x");
  EXPECT_EQ(used, 3);
  // The last line without a line end: a line for the whole reader, the end
  // of the file for the plain one.
  const int64_t at = dxf::TellDxfFile(f_);
  EXPECT_EQ(dxf::ReadDxfLineWhole(line, 8, f_, &used), 5);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(dxf::ReadDxfLineWhole(line, 8, f_, &used), 0);
  ASSERT_EQ(dxf::SeekDxfFile(f_, at, 0), 0);
  EXPECT_EQ(dxf::ReadDxfLine(line, 8, f_), 0);
}

TEST_F(DxfFileTest, WriteLineInsertsCarriageReturnsWithinItsLimit) {
  const std::string path = dir_ + "/out.dxf";
  DxfFile* out = dxf::OpenDxfFile(path.c_str(), "wt");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(dxf::WriteDxfLine("a\n", out), 3);
  EXPECT_EQ(dxf::WriteDxfLine(std::string(300, 'z').c_str(), out), -1);
  EXPECT_EQ(dxf::WriteDxfLine(std::string(257, 'y').c_str(), out), 257);
  EXPECT_EQ(dxf::WriteDxfLine(std::string(258, 'y').c_str(), out), -1);
  EXPECT_EQ(dxf::WriteDxfBytes("0123", 2, 2, out), 2);
  EXPECT_EQ(dxf::WriteDxfBytes("0123", 0, 2, out), 0);
  EXPECT_EQ(dxf::CloseDxfFile(out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ReadBack(path), "a\r\n" + std::string(257, 'y') + "0123");
}

TEST_F(DxfFileTest, FailuresAreResults) {
  DxfFile* none = nullptr;
  EXPECT_EQ(dxf::CloseDxfFile(none), -1);
  EXPECT_EQ(dxf::OpenDxfFile((dir_ + "/missing.dxf").c_str(), "rt"), nullptr);
  EXPECT_EQ(dxf::OpenDxfFile((dir_ + "/x.dxf").c_str(), "qq"), nullptr);
  EXPECT_EQ(dxf::OpenDxfFile((dir_ + "/no/such/dir/x.dxf").c_str(), "wt"), nullptr);
  EXPECT_EQ(dxf::TellDxfFile(nullptr), -1);
  EXPECT_EQ(dxf::ReadDxfChar(nullptr), -1);
}

}  // namespace
