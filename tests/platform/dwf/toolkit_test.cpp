// The LZ compressor and the decoder: round trips over many kinds of input
// and hand-made tokens for the decoder's edge cases under both history
// rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dwf/toolkit.h"
#include "memory_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string CompressAll(WT_LZ_Compressor& c, std::string* sink, const Bytes& in, size_t piece) {
  sink->clear();
  EXPECT_EQ(c.start(), 0);
  for (size_t at = 0; at < in.size(); at += piece) {
    const size_t n = std::min(piece, in.size() - at);
    EXPECT_EQ(c.compress(static_cast<int>(n), in.data() + at), 0);
  }
  EXPECT_EQ(c.stop(), 0);
  return *sink;
}

Bytes Decode(const std::string& block, float version, int* result) {
  Bytes out;
  EXPECT_GE(block.size(), 9u);
  EXPECT_EQ(block.compare(0, 7, std::string("{\0\0\0\0\x23\x01", 7)), 0);
  size_t at = 7;
  CDwfLzDecoder d(version);
  *result = d.DecodeBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(), &at, &out);
  EXPECT_EQ(at, block.size());
  return out;
}

TEST(DwfCodecTest, RoundTrips) {
  std::mt19937 rng(7);
  struct Case {
    const char* name;
    Bytes data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  Bytes random(100000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  cases.push_back({"random", random});
  cases.push_back({"run", Bytes(200000, 'x')});
  Bytes text;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = "L\t" + std::to_string(i * 7 % 1000) + "," + std::to_string(i % 333) + "\r\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  cases.push_back({"text past 65536", text});
  Bytes literals_270(270);
  for (size_t i = 0; i < literals_270.size(); ++i) literals_270[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  cases.push_back({"270 distinct bytes", literals_270});
  Bytes repeat = literals_270;
  repeat.insert(repeat.end(), literals_270.begin(), literals_270.end());
  cases.push_back({"a repeat", repeat});
  std::string sink;
  dwftest::MemoryFile file(&sink);
  WT_LZ_Compressor reused(&file, 65536);
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{4093}, size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      const std::string block = CompressAll(reused, &sink, c.data, piece);
      for (float version : {0.25f, 1.00f}) {
        int result = 1;
        EXPECT_EQ(Decode(block, version, &result), c.data);
        EXPECT_EQ(result, 0);
      }
      if (c.data.size() >= 100000 && std::string(c.name) != "random") {
        EXPECT_LT(block.size(), c.data.size() * 6 / 10);
      }
    }
  }
}

// Tokens decoded from hand-made bytes.
Bytes DecodeTokens(const Bytes& tokens, float version, int* result) {
  CDwfLzDecoder d(version);
  Bytes out;
  size_t at = 0;
  *result = d.DecodeBlock(tokens.data(), tokens.size(), &at, &out);
  return out;
}

TEST(DwfCodecTest, DecoderEdges) {
  int r = 1;
  // Empty block: only the end token.
  EXPECT_TRUE(DecodeTokens({0, '}'}, 1.0f, &r).empty());
  EXPECT_EQ(r, 0);
  // Literal count 15 + 255 = 270.
  Bytes t{0x0F, 255};
  for (int i = 0; i < 270; ++i) t.push_back(static_cast<uint8_t>(i));
  t.push_back(0);
  t.push_back('}');
  Bytes got = DecodeTokens(t, 1.0f, &r);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(got.size(), 270u);
  EXPECT_EQ(got[269], static_cast<uint8_t>(269));
  // One literal 'a', then a match of 15 + 3 + 255 = 273 at offset 0: a run.
  got = DecodeTokens({0xF1, 'a', 255, 0, 0, 0, '}'}, 1.0f, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(got, Bytes(274, 'a'));
  // "ab" then a 4-byte match with offset 1 (two back): "ababab".
  got = DecodeTokens({0x12, 'a', 'b', 1, 0, 0, '}'}, 1.0f, &r);
  EXPECT_EQ(got, (Bytes{'a', 'b', 'a', 'b', 'a', 'b'}));
  // Truncated: inside the literals, inside the offset, without the "}".
  for (const Bytes& bad : {Bytes{0x05, 'a', 'b'}, Bytes{0x11, 'a', 0}, Bytes{0x01, 'a', 0}, Bytes{0x01, 'a', 0, 'x'},
                           Bytes{0x0F}, Bytes{}}) {
    DecodeTokens(bad, 1.0f, &r);
    EXPECT_EQ(r, -1);
  }
}

TEST(DwfCodecTest, OffsetsAcrossTheWrap) {
  // Literal tokens of 270 bytes each.
  auto literal_tokens = [](const Bytes& fill) {
    Bytes warm;
    for (size_t at = 0; at < fill.size();) {
      const size_t n = std::min<size_t>(270, fill.size() - at);
      warm.push_back(static_cast<uint8_t>(n >= 15 ? 15 : n));
      if (n >= 15) warm.push_back(static_cast<uint8_t>(n - 15));
      warm.insert(warm.end(), fill.begin() + static_cast<long>(at), fill.begin() + static_cast<long>(at + n));
      at += n;
    }
    return warm;
  };
  int r = 1;
  {
    // Version 1.00 starts at 12415: after 53,123 bytes the position is 2; a
    // match with offset 3 reads 65534, 65535, 0 and 1.
    Bytes fill;
    for (int i = 0; i < 53123; ++i) fill.push_back(static_cast<uint8_t>(i % 241 + 1));
    Bytes tokens = literal_tokens(fill);
    tokens.insert(tokens.end(), {0x10, 3, 0, 0, '}'});
    Bytes got = DecodeTokens(tokens, 1.0f, &r);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(got.size(), fill.size() + 4);
    EXPECT_EQ(Bytes(got.end() - 4, got.end()), (Bytes{fill[53119], fill[53120], fill[53121], fill[53122]}));
  }

  // Version 0.22: offsets are positions from 0; once wrapped, the position
  // is added.  Fill 65,536 bytes, then refer to "absolute" 1.
  Bytes fill;
  for (int i = 0; i < 65536; ++i) fill.push_back(static_cast<uint8_t>(i % 251));
  const Bytes warm = literal_tokens(fill);
  // Not wrapped yet inside: an offset 3 token before the fill's end.
  Bytes before{0x11, 'z', 3, 0, 0, '}'};
  Bytes got = DecodeTokens(before, 0.22f, &r);
  EXPECT_EQ(got, (Bytes{'z', 0, 0, 0, 0}));  // absolute 3.. of an empty history; 'z' went to 0
  Bytes with_fill = warm;
  with_fill.insert(with_fill.end(), {0x11, 'z', 3, 0, 0, '}'});
  got = DecodeTokens(with_fill, 0.22f, &r);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(got.size(), 65536u + 5);
  // Wrapped: position 0 got 'z', so position 1 is the source base; offset 3 -> 4.
  EXPECT_EQ(got[65537], fill[4]);
  EXPECT_EQ(got[65540], fill[7]);
}

TEST(DwfCodecTest, RefusingTargetReportsAnError) {
  std::string sink;
  dwftest::MemoryFile file(&sink, 20);
  WT_LZ_Compressor c(&file, 65536);
  EXPECT_EQ(c.start(), 0);
  Bytes random(5000);
  std::mt19937 rng(3);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  c.compress(static_cast<int>(random.size()), random.data());
  EXPECT_NE(c.stop(), 0);
  EXPECT_EQ(sink.size(), 20u);
}

}  // namespace
