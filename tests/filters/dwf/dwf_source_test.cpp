// The reader's input buffer: pushed sources read before the rest, put back
// with and without room, the position of the file beneath, the file size,
// and compressed blocks expanded as they are read.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "dwf_source.h"

namespace {

std::unique_ptr<std::stringbuf> Memory(const std::string& s) { return std::make_unique<std::stringbuf>(s, std::ios::in); }

std::string ReadAll(std::streambuf& b) {
  std::string out;
  for (int c = b.sbumpc(); c != std::char_traits<char>::eof(); c = b.sbumpc()) out += static_cast<char>(c);
  return out;
}

int64_t Position(std::streambuf& b) {
  return static_cast<int64_t>(static_cast<std::streamoff>(b.pubseekoff(0, std::ios::cur, std::ios::in)));
}

TEST(DwfSourceTest, PushedSourcesPutBackAndPosition) {
  dwf::CDwfSourceBuffer b(Memory("abcdef"));
  EXPECT_EQ(b.FileSize(), 6);
  EXPECT_EQ(b.sbumpc(), 'a');
  EXPECT_EQ(b.sbumpc(), 'b');
  static const char kInner[] = "XY";
  b.PushSource(kInner, 2);
  static const char kInnermost[] = "1";
  b.PushSource(kInnermost, 1);
  EXPECT_EQ(b.Depth(), 2u);
  // The position is the file's, whatever is pushed above it.
  EXPECT_EQ(Position(b), 2);
  EXPECT_EQ(b.sbumpc(), '1');
  // Put back with room (the same byte) and without (another byte, or at
  // the start of an area): read again in that order.
  EXPECT_EQ(b.sputbackc('1'), '1');
  EXPECT_EQ(b.sbumpc(), '1');
  EXPECT_EQ(b.sbumpc(), 'X');
  EXPECT_EQ(b.sputbackc('Q'), 'Q');
  EXPECT_EQ(b.sbumpc(), 'Q');
  EXPECT_EQ(b.sbumpc(), 'Y');
  EXPECT_EQ(b.sbumpc(), 'c');
  EXPECT_EQ(Position(b), 3);
  EXPECT_EQ(b.sputbackc('z'), 'z');
  EXPECT_EQ(ReadAll(b), "zdef");
  EXPECT_EQ(b.Depth(), 0u);
  EXPECT_EQ(Position(b), 6);
  EXPECT_EQ(b.FileSize(), 6);
}

TEST(DwfSourceTest, CompressedBlocksExpandAsRead) {
  // "ab" then a run of 4 more 'b' (offset 0), the end token, then plain "!".
  const std::string tokens = std::string("\x12" "ab" "\x00\x00", 5) + std::string("\x00}", 2) + "!";
  dwf::CDwfLzSourceBuffer b(Memory(tokens));
  b.SetVersion(1.0f);
  ASSERT_TRUE(b.StartDecompression());
  EXPECT_TRUE(b.Decompressing());
  EXPECT_EQ(b.sbumpc(), 'a');
  // Put back across a chunk's start is read first.
  EXPECT_EQ(b.sputbackc('#'), '#');
  EXPECT_EQ(ReadAll(b), "#bbbbb!");
  EXPECT_FALSE(b.Decompressing());
  EXPECT_EQ(b.Error(), 0);
  // A block opened while one is open is refused.
  dwf::CDwfLzSourceBuffer c(Memory(std::string("\x01" "a", 2)));
  c.SetVersion(1.0f);
  ASSERT_TRUE(c.StartDecompression());
  EXPECT_FALSE(c.StartDecompression());
  EXPECT_EQ(c.Error(), -32762);
  // What the chunk holds is read out; then the input ends.
  EXPECT_EQ(ReadAll(c), "a");
}

}  // namespace
