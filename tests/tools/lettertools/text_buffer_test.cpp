// The text tool's buffer: typed and erased back across the inline limit and
// the block steps, intact at every length; a refused growth keeps the text.
#include <gtest/gtest.h>

#include <string>

#include "modlx40.h"
#include "text_buffer.h"

namespace {

using qv::tools::TextBuffer;

// The letters repeat every 26, which does not divide 256, so text shifted by one place or by a
// whole step fails the comparison.
char Nth(int32_t i) { return static_cast<char>('a' + i % 26); }

TEST(TextBufferTest, TypedAndErasedBackIntactAtEveryLength) {
  for (const int32_t n : {255, 256, 257, 700}) {
    TextBuffer b;
    std::string expect;
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_TRUE(b.Append(Nth(i))) << n;
      expect += Nth(i);
      ASSERT_EQ(b.text(), expect) << n << " " << i;
      // Strictly greater, because the terminating zero needs a place too: 255 characters fill the
      // 256 inline places, and the 256th forces a block.
      ASSERT_GT(b.capacity(), b.length());
    }
    EXPECT_EQ(b.in_block(), n >= 256) << n;
    while (b.length()) {
      b.RemoveLast();
      expect.pop_back();
      ASSERT_EQ(b.text(), expect) << n;
      ASSERT_GT(b.capacity(), b.length());
    }
    EXPECT_FALSE(b.in_block()) << n;
    EXPECT_EQ(b.capacity(), 256);
  }
}

TEST(TextBufferTest, AssignGrowsToTheNextStepAndShrinksBack) {
  TextBuffer b;
  const std::string long_text(600, 'x');
  ASSERT_TRUE(b.Assign(long_text.c_str()));
  // 600 characters and the terminator need 601 places, rounded up to three steps of 256.
  EXPECT_EQ(b.capacity(), 768);
  EXPECT_EQ(b.text(), long_text);
  for (int32_t i = 0; i < 600; ++i) b.RemoveLast();
  EXPECT_FALSE(b.in_block());
  EXPECT_STREQ(b.text(), "");
}

TEST(TextBufferTest, ARefusedGrowthKeepsTheText) {
  TextBuffer b;
  const std::string full(255, 'q');
  ASSERT_TRUE(b.Assign(full.c_str()));
  // The inline space is full at 255 characters, so the next Append must allocate and meets this
  // failure.
  MODLXTestFailAllocation(1);
  EXPECT_FALSE(b.Append('r'));
  MODLXTestFailAllocation(0);
  MODLXResult(1);
  EXPECT_EQ(b.text(), full);
  // The same Append now succeeds, so the refusal left the buffer usable.
  EXPECT_TRUE(b.Append('r'));
  EXPECT_EQ(b.text(), full + "r");
}

}  // namespace
