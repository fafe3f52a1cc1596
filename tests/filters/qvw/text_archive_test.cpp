// TextArchive: the text of every line form (CR LF everywhere), each read
// taking back what its write wrote, the string and block readers' rules,
// code reads that skip to their "(", and presets and flags on bad text.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "text_archive.h"

namespace {

using qvw::TextArchive;

// Tests TextArchive against real files. Written runs a writer over an emptied file and returns the
// resulting text; Reading stores given text and runs a reader over it. A round trip passes the
// result of Written to Reading. Both use path_, so each call replaces the file of the one before.
class TextArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = qvtest::NewTempDir("qvxarc") + "/a.qvx"; }
  // The text that `write` leaves in a file.
  std::string Written(const std::function<void(TextArchive&)>& write) {
    // Without O_TRUNC a shorter text would keep the tail of the previous case.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    {
      TextArchive a(fd);
      write(a);
      // Flushing first lets the IsGood check cover the flush as well.
      a.Flush();
      EXPECT_TRUE(a.IsGood());
    }
    ::close(fd);
    // Binary mode keeps each CR LF as it stands in the file.
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Runs `read` over a file holding `text`.
  void Reading(const std::string& text, const std::function<void(TextArchive&)>& read) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is opened again.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    int fd = ::open(path_.c_str(), O_RDONLY);
    {
      TextArchive a(fd);
      read(a);
    }
    // The archive never closes the descriptor.
    EXPECT_EQ(::close(fd), 0);
  }
  std::string path_;
};

// Pins the exact text of each form. A tag line carries only the second argument, so (99, 7) gives
// 7. A short is written unsigned, -1 as 65535, while a long keeps its sign. Reals keep six
// significant digits: 123.4567 becomes 123.457 and 1234567 becomes 1.23457e+06. Strings escape
// quotes and backslashes, but a tab goes out raw.
TEST_F(TextArchiveTest, EveryLineForm) {
  struct Case {
    std::function<void(TextArchive&)> write;
    const char* text;
  } cases[] = {
      {[](TextArchive& a) { a.WriteItemType(10); }, "IT( 10 )\r\n"},
      {[](TextArchive& a) { a.WriteSectionCode(255); }, "IS( 255 )\r\n"},
      {[](TextArchive& a) { a.WriteItemTag(99, 7); }, "IE( 7 )\r\n"},
      {[](TextArchive& a) { a.WriteByte(200); }, "200\r\n"},
      {[](TextArchive& a) { a.WriteShort(-1); }, "65535\r\n"},
      {[](TextArchive& a) { a.WriteLong(-1); }, "-1\r\n"},
      {[](TextArchive& a) { a.WriteLong(INT32_MIN); }, "-2147483648\r\n"},
      {[](TextArchive& a) { a.WriteDouble(123.4567); }, "123.457\r\n"},
      {[](TextArchive& a) { a.WriteDouble(0.5); }, "0.5\r\n"},
      {[](TextArchive& a) { a.WriteDouble(1234567.0); }, "1.23457e+06\r\n"},
      {[](TextArchive& a) { a.WriteDouble(0.00001); }, "1e-05\r\n"},
      {[](TextArchive& a) { a.WriteDouble(0.0001); }, "0.0001\r\n"},
      {[](TextArchive& a) { a.WriteDouble(123456.0); }, "123456\r\n"},
      {[](TextArchive& a) { a.WriteFloat(0.1f); }, "0.1\r\n"},
      {[](TextArchive& a) { a.WriteString("a\"b\\c"); }, "\"a\\\"b\\\\c\"\r\n"},
      {[](TextArchive& a) { a.WriteStringZ(""); }, "\"\"\r\n"},
      {[](TextArchive& a) { a.WriteLongString("x\ty"); }, "\"x\ty\"\r\n"},
      {[](TextArchive& a) { a.WriteBlock(nullptr, 0); }, "BLOCK( 0 )\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.text);
  // 20 bytes: a full line of 16 without trailing space, then 4 pairs each
  // followed by a space.
  uint8_t bytes[20];
  // The largest value is 19 * 13 = 247, so nothing wraps; the first two, 00 and 0d, show the zero
  // padding.
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(i * 13);
  EXPECT_EQ(Written([&](TextArchive& a) { a.WriteBlock(bytes, 20); }),
            "BLOCK( 20 )\r\n00 0d 1a 27 34 41 4e 5b 68 75 82 8f 9c a9 b6 c3\r\nd0 dd ea f7 \r\n");
  // A count that exactly fills a line adds no empty line after it, unlike the count of 0 above.
  EXPECT_EQ(Written([&](TextArchive& a) { a.WriteBlock(bytes, 16); }),
            "BLOCK( 16 )\r\n00 0d 1a 27 34 41 4e 5b 68 75 82 8f 9c a9 b6 c3\r\n");
}

// Reads must come in the order of the writes, as the value lines do not say what they hold.
TEST_F(TextArchiveTest, EachReadTakesBackItsWrite) {
  uint8_t bytes[40];
  // Runs from 255 down to 60 without wrapping. 40 bytes make lines of 16, 16 and 8, so the block
  // read has to cross line ends.
  for (int i = 0; i < 40; ++i) bytes[i] = static_cast<uint8_t>(255 - i * 5);
  std::string text = Written([&](TextArchive& a) {
    a.WriteItemType(17);
    a.WriteSectionCode(2);
    a.WriteItemTag(0, 250);
    a.WriteByte(0);
    a.WriteFloat(123.4567f);
    a.WriteDouble(-0.5);
    a.WriteShort(-1);
    a.WriteLong(-1);
    a.WriteString("a\"b\\c");
    a.WriteStringZ("");
    a.WriteBlock(bytes, 40);
    a.WriteLongString("long one");
    a.WriteDouble(1e-300);
  });
  Reading(text, [&](TextArchive& a) {
    EXPECT_EQ(a.ReadItemType(), 17);
    EXPECT_EQ(a.ReadSectionCode(), 2);
    EXPECT_EQ(a.ReadItemTag(0), 250);
    EXPECT_EQ(a.ReadByte(), 0);
    // The text holds 123.457, so the digits past the sixth are gone and the original value cannot
    // be expected.
    EXPECT_FLOAT_EQ(a.ReadFloat(), 123.457f);
    EXPECT_EQ(a.ReadDouble(), -0.5);
    // The line says 65535; the reader has to turn it back into the signed value.
    EXPECT_EQ(a.ReadShort(), -1);
    EXPECT_EQ(a.ReadLong(), -1);
    char s[32] = {};
    // Five characters after unescaping, plus one.
    EXPECT_EQ(a.ReadString(s, sizeof s), 6);
    EXPECT_STREQ(s, "a\"b\\c");
    EXPECT_EQ(a.ReadStringZ(s, sizeof s), 1);  // the count + 1, unlike StreamArchive
    EXPECT_STREQ(s, "");
    uint8_t back[40] = {};
    a.ReadBlock(back, 40);
    EXPECT_EQ(std::memcmp(back, bytes, 40), 0);
    EXPECT_EQ(a.ReadLongString(s, sizeof s), 9);
    EXPECT_STREQ(s, "long one");
    EXPECT_DOUBLE_EQ(a.ReadDouble(), 1e-300);
    EXPECT_TRUE(a.IsGood());
    // Reading the last value does not yet count as reaching the end. It takes one more read, which
    // fails, to set AtEnd and clear IsGood.
    EXPECT_FALSE(a.AtEnd());
    a.ReadByte();
    EXPECT_TRUE(a.AtEnd());
    EXPECT_FALSE(a.IsGood());
  });
}

// Reals that are not finite are written as "%g" writes them and read back;
// other words still fail the read.
TEST_F(TextArchiveTest, RealsThatAreNotFiniteComeBack) {
  const double inf = std::numeric_limits<double>::infinity();
  std::string text = Written([&](TextArchive& a) {
    a.WriteDouble(std::numeric_limits<double>::quiet_NaN());
    a.WriteDouble(inf);
    a.WriteDouble(-inf);
    a.WriteFloat(-std::numeric_limits<float>::infinity());
    a.WriteDouble(-2.5);
    a.WriteDouble(+0.25);
  });
  EXPECT_NE(text.find("nan\r\ninf\r\n-inf\r\n-inf\r\n-2.5\r\n0.25\r\n"), std::string::npos) << text;
  Reading(text, [&](TextArchive& a) {
    EXPECT_TRUE(std::isnan(a.ReadDouble()));
    EXPECT_EQ(a.ReadDouble(), inf);
    EXPECT_EQ(a.ReadDouble(), -inf);
    // The float reader has to accept the same words as the double reader.
    EXPECT_EQ(a.ReadFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(a.ReadDouble(), -2.5);
    EXPECT_EQ(a.ReadDouble(), 0.25);
    EXPECT_TRUE(a.IsGood());
  });
  // A leading plus and the long spelling of infinity are accepted, but a word must match as a
  // whole: "infinityandbeyond" fails although it begins well. Each failure returns 0 and clears
  // IsGood.
  struct Case {
    const char* line;
    double want;
    bool good;
  } cases[] = {{"+3\r\n", 3, true}, {"-Infinity\r\n", -inf, true}, {"nope\r\n", 0, false},
               {"-x\r\n", 0, false}, {"--5\r\n", 0, false}, {"infinityandbeyond\r\n", 0, false}};
  for (const Case& c : cases)
    Reading(c.line, [&](TextArchive& a) {
      EXPECT_EQ(a.ReadDouble(), c.want) << c.line;
      EXPECT_EQ(a.IsGood(), c.good) << c.line;
    });
}

TEST_F(TextArchiveTest, StringReaderRules) {
  Reading("\"abcdef\"\r\n12\r\n\"a\\xb\\\"\"\r\n\"open\r\n", [](TextArchive& a) {
    char s[8] = "zzzzzzz";
    EXPECT_EQ(a.ReadString(s, 4), 4);  // cut to 3, the rest of its line skipped
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(a.ReadLong(), 12);
    EXPECT_EQ(a.ReadString(s, sizeof s), 4);  // "\x" dropped whole
    EXPECT_STREQ(s, "ab\"");
    // With no room even for the terminating null the result is 0, not the 1 that an empty string
    // gives.
    EXPECT_EQ(a.ReadString(s, 0), 0);
  });
  // An unterminated string ends at the file's end with the stream failed.
  Reading("\"never closed", [](TextArchive& a) {
    char s[64];
    // The 12 characters before the end are kept and counted, plus one, although the stream has
    // failed.
    EXPECT_EQ(a.ReadString(s, sizeof s), 13);
    EXPECT_STREQ(s, "never closed");
    EXPECT_FALSE(a.IsGood());
  });
}

TEST_F(TextArchiveTest, BlockReadTakesTheCallersCount) {
  // The 99 in the header has no say: three bytes are asked for and three are taken.
  Reading("BLOCK( 99 )\r\n01 02 03 04 \r\n7\r\n", [](TextArchive& a) {
    uint8_t b[3] = {};
    a.ReadBlock(b, 3);  // the rest of the line "04 " is skipped
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(a.ReadLong(), 7);  // back in decimal
  });
  Reading("BLOCK( 4 )\r\nff 1\r\n", [](TextArchive& a) {
    // Filled with 9 so that the 0 expected in b[3] must have been stored by the read. The line
    // holds only two values, and the single digit "1" counts as one.
    uint8_t b[4] = {9, 9, 9, 9};
    a.ReadBlock(b, 4);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[3], 0);
    EXPECT_FALSE(a.IsGood());
  });
}

TEST_F(TextArchiveTest, CodesSkipToTheirParenthesisWithPresets) {
  // The second line has neither letters nor a closing parenthesis, and its number is still read.
  Reading("XY( 4 )\r\n(9\r\n", [](TextArchive& a) {
    EXPECT_EQ(a.ReadSectionCode(), 4);  // the letters are not checked
    EXPECT_EQ(a.ReadItemTag(0), 9);
  });
  // No "(" within 1024 characters: those are consumed, no number follows.
  Reading(std::string(2000, 'x') + "\r\n", [](TextArchive& a) {
    EXPECT_EQ(a.ReadItemType(), 255);
    EXPECT_FALSE(a.IsGood());
    // 2000 - 1024 = 976 letters are still unread, so the read has failed without reaching the end.
    EXPECT_FALSE(a.AtEnd());
  });
  // Presets: 255 for codes and bytes, 0 for the others; out-of-range
  // numbers are no numbers.
  struct Case {
    // Range depends on the reader. 70000 does not fit 16 bits and gives 0. A long takes the
    // unsigned 32-bit range, so 4294967295 comes back as -1, while 99999999999 gives 0. Blank
    // lines and leading spaces are passed over, and text after the number does not spoil it.
    const char* text;
    // Returns int64_t so that one table can hold byte, short, long and real readers.
    std::function<int64_t(TextArchive&)> read;
    int64_t want;
  } cases[] = {
      {"IS( abc )\r\n", [](TextArchive& a) { return a.ReadSectionCode(); }, 255},
      {"", [](TextArchive& a) { return a.ReadByte(); }, 255},
      {"99999999999999999999999\r\n", [](TextArchive& a) { return a.ReadByte(); }, 255},
      {"70000\r\n", [](TextArchive& a) { return a.ReadShort(); }, 0},
      {"99999999999\r\n", [](TextArchive& a) { return a.ReadLong(); }, 0},
      {"4294967295\r\n", [](TextArchive& a) { return a.ReadLong(); }, -1},
      {"zz\r\n", [](TextArchive& a) { return a.ReadLong(); }, 0},
      {"1e999\r\n", [](TextArchive& a) { return static_cast<int64_t>(a.ReadDouble()); }, 0},
      {"\x01\x02\xff\r\n", [](TextArchive& a) { return static_cast<int64_t>(a.ReadFloat()); }, 0},
      {"  \r\n\r\n  42 trailing\r\n", [](TextArchive& a) { return a.ReadLong(); }, 42},
  };
  // Each case gets its own file and archive, so a failed state cannot carry over to the next.
  for (const Case& c : cases) Reading(c.text, [&](TextArchive& a) { EXPECT_EQ(c.read(a), c.want) << c.text; });
}

TEST_F(TextArchiveTest, TellAndSeekMoveTheReadPosition) {
  Reading("1\r\n2\r\n3\r\n", [](TextArchive& a) {
    EXPECT_EQ(a.Tell(), 0);
    a.ReadLong();
    // "1" with its CR LF is three bytes, so the read has consumed its line end too. The third line
    // therefore starts at 6.
    EXPECT_EQ(a.Tell(), 3);
    a.Seek(6);
    EXPECT_EQ(a.ReadLong(), 3);
    // Seeking also works backwards, to a line already read.
    a.Seek(0);
    EXPECT_EQ(a.ReadLong(), 1);
  });
}

}  // namespace
