// The checked streams: every typed write and read in text and binary mode
// with both byte orders, the range, end-of-file, bad and fail codes of the
// reads, the write errors, the manipulators; the message formatters and
// the default sheet.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model_test_support.h"

namespace {

using modeltest::RaisedCode;

// Takes at most `limit` bytes, then refuses every further one.
class LimitedBuffer : public std::streambuf {
 public:
  // No put area is set up, so the stream buffer base passes characters on to overflow, where the
  // limit is counted. A limit of 0 refuses the very first byte.
  explicit LimitedBuffer(size_t limit) : limit_(limit) {}
  std::string bytes;

 protected:
  // An eof argument asks for a flush and carries no byte, so it is answered with a value other
  // than eof, which means success. The size is tested before the push: with a limit of 3 the
  // fourth byte is refused and bytes stays at three.
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (bytes.size() >= limit_) return traits_type::eof();
    bytes.push_back(static_cast<char>(c));
    return c;
  }

 private:
  size_t limit_;
};

// A medium that fails: every read throws.
class BrokenBuffer : public std::streambuf {
 protected:
  // There is no get area, so the first attempt to fetch a character ends up here.
  int underflow() override { throw std::runtime_error("medium failed"); }
};

// The caller owns the returned stream; the tests put it in a unique_ptr. A binary value of 0 makes
// no mode call, so the stream stays in the mode it was constructed with, which the tests rely on
// being text.
CCheckedIStream* Input(const std::string& bytes, int binary, int order) {
  auto* in = new CCheckedIStream(new std::stringbuf(bytes, std::ios::in));
  if (binary) in->SetBinary();
  in->SetByteOrder(order);
  return in;
}

// One typed value: written and read by its type letter.
struct Typed {
  char type;  // C u8, c s8, H u16, h s16, L u32, l s32, f float, d double
  // A double holds every 8, 16 and 32 bit integer exactly, so one field serves all the types and
  // the results can be compared with plain equality.
  double value;
};

// The value is cast to the type of the letter before the call, so it must fit that type. An
// unknown letter writes nothing.
void Write(CCheckedOStream& out, const Typed& t) {
  switch (t.type) {
    case 'C': out.WriteUnsignedChar(static_cast<uint8_t>(t.value)); break;
    case 'c': out.WriteSignedChar(static_cast<int8_t>(t.value)); break;
    case 'H': out.WriteUnsignedShort(static_cast<uint16_t>(t.value)); break;
    case 'h': out.WriteShort(static_cast<int16_t>(t.value)); break;
    case 'L': out.WriteUnsignedLong(static_cast<uint32_t>(t.value)); break;
    case 'l': out.WriteLong(static_cast<int32_t>(t.value)); break;
    case 'f': out.WriteFloat(static_cast<float>(t.value)); break;
    case 'd': out.WriteDouble(t.value); break;
  }
}

// Returns every type widened to double, which loses nothing. Any letter without a case of its own
// is read as a double, unlike in Write.
double Read(CCheckedIStream& in, char type) {
  switch (type) {
    case 'C': { uint8_t v = 0; in.ReadUnsignedChar(v); return v; }
    case 'c': { int8_t v = 0; in.ReadSignedChar(v); return v; }
    case 'H': { uint16_t v = 0; in.ReadUnsignedShort(v); return v; }
    case 'h': { int16_t v = 0; in.ReadShort(v); return v; }
    case 'L': { uint32_t v = 0; in.ReadUnsignedLong(v); return v; }
    case 'l': { int32_t v = 0; in.ReadLong(v); return v; }
    case 'f': { float v = 0; in.ReadFloat(v); return v; }
    default: { double v = 0; in.ReadDouble(v); return v; }
  }
}

// Uses a new stream for each value, so nothing carries over between forms. The limit of 100 is far
// above the longest form in the table, and the bytes are copied into the result while the stream
// still exists.
std::string Written(const Typed& t, int binary, int order) {
  auto* buffer = new LimitedBuffer(100);
  CCheckedOStream out(buffer, 1);
  out.m_binary = binary;
  out.m_byte_order = order;
  Write(out, t);
  return buffer->bytes;
}

TEST(ModelStreamTest, EveryTypedValueBothWaysInEveryForm) {
  struct Case {
    Typed value;
    const char* text;
    std::string big, little;  // binary with byte order 1 and 0
  };
  // The forms holding zero bytes need an explicit length, since a plain literal would end at the
  // first zero. As a float, 1.5 is 0x3FC00000, and its bytes from low to high are 00 00 C0 3F, so
  // these rows expect a little-endian machine.
  const Case cases[] = {
      {{'C', 200}, "200", "\xC8", "\xC8"},
      {{'c', -2}, "-2", "\xFE", "\xFE"},
      {{'H', 0x1234}, "4660", "\x12\x34", "\x34\x12"},
      {{'h', -2}, "-2", "\xFF\xFE", "\xFE\xFF"},
      {{'L', 0x12345678}, "305419896", "\x12\x34\x56\x78", "\x78\x56\x34\x12"},
      {{'l', -2}, "-2", "\xFF\xFF\xFF\xFE", "\xFE\xFF\xFF\xFF"},
      // Floats and doubles keep memory order whatever the byte order.
      {{'f', 1.5}, "1.5", std::string("\0\0\xC0\x3F", 4), std::string("\0\0\xC0\x3F", 4)},
      {{'d', 1.0}, "1", std::string("\0\0\0\0\0\0\xF0\x3F", 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
      {{'d', -0.125}, "-0.125", std::string("\0\0\0\0\0\0\xC0\xBF", 8), std::string("\0\0\0\0\0\0\xC0\xBF", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.value.type) + " " + c.text);
    EXPECT_EQ(Written(c.value, 0, 0), c.text);
    EXPECT_EQ(Written(c.value, 1, 1), c.big);
    EXPECT_EQ(Written(c.value, 1, 0), c.little);
    EXPECT_EQ(Written(c.value, 1, 7), c.little) << "any order but 1 is least significant first";
    struct Form {
      std::string bytes;
      int binary, order;
    };
    // The text form has white space in front to show that it is skipped, and a newline behind
    // because a number that runs into the end of the input raises kUnexpectedEof. The binary forms
    // hold the bare bytes, as nothing is skipped there.
    for (const Form& f : {Form{std::string(" \n ") + c.text + "\n", 0, 1}, Form{c.big, 1, 1},
                          Form{c.little, 1, 0}}) {
      std::unique_ptr<CCheckedIStream> in(Input(f.bytes, f.binary, f.order));
      double got = 0;
      EXPECT_EQ(RaisedCode([&] { got = Read(*in, c.value.type); }), 0) << "form " << f.binary << f.order;
      EXPECT_EQ(got, c.value.value);
      // The input is used up: one more read of the type is past the end.
      EXPECT_EQ(RaisedCode([&] { Read(*in, c.value.type); }), model3d::kUnexpectedEof);
    }
  }
}

// Text rows that are meant to get past the end-of-file check finish with a blank. Without it the
// number would touch the end of the input and raise kUnexpectedEof, whatever its value.
TEST(ModelStreamTest, ReadCodes) {
  struct Case {
    const char* what;
    std::string bytes;
    int binary;
    char type;
    int32_t code;
    double value;  // when the code is 0
  };
  // Signed 32-bit text is accepted from -2147483647 to 2147483647. Unsigned 32-bit text wraps
  // negatives: -5 gives 4294967296 - 5 = 4294967291, and -4294967297 wraps to 4294967295. The
  // upper limit is tested before the fraction is dropped, so 4294967295.5 is refused although it
  // would truncate to a legal value.
  const Case cases[] = {
      {"empty input, text", "", 0, 'd', model3d::kUnexpectedEof, 0},
      {"empty input, binary byte", "", 1, 'C', model3d::kUnexpectedEof, 0},
      {"half a 16-bit value", "\x12", 1, 'H', model3d::kUnexpectedEof, 0},
      {"three bytes of a float", "abc", 1, 'f', model3d::kUnexpectedEof, 0},
      {"a number ending the input", "42", 0, 'l', model3d::kUnexpectedEof, 0},
      {"not a number", "abc ", 0, 'l', model3d::kIllegalFormat, 0},
      {"not a number, double", "x ", 0, 'd', model3d::kIllegalFormat, 0},
      {"u8 255", "255 ", 0, 'C', 0, 255},
      {"u8 256", "256 ", 0, 'C', model3d::kIllegalValue, 0},
      {"u8 -1", "-1 ", 0, 'C', model3d::kIllegalValue, 0},
      {"s8 -128", "-128 ", 0, 'c', 0, -128},
      {"s8 128", "128 ", 0, 'c', model3d::kIllegalValue, 0},
      {"s8 -129", "-129 ", 0, 'c', model3d::kIllegalValue, 0},
      {"u16 65535", "65535 ", 0, 'H', 0, 65535},
      {"u16 65536", "65536 ", 0, 'H', model3d::kIllegalValue, 0},
      {"u16 negative", "-5 ", 0, 'H', model3d::kIllegalValue, 0},
      {"s16 -32768", "-32768 ", 0, 'h', 0, -32768},
      {"s16 32768", "32768 ", 0, 'h', model3d::kIllegalValue, 0},
      {"beyond 64 bits", "99999999999999999999 ", 0, 'C', model3d::kIllegalValue, 0},
      {"beyond 64 bits, negative", "-99999999999999999999 ", 0, 'h', model3d::kIllegalValue, 0},
      {"s32 2147483647", "2147483647 ", 0, 'l', 0, 2147483647},
      {"s32 -2147483647", "-2147483647 ", 0, 'l', 0, -2147483647},
      {"s32 -2147483648", "-2147483648 ", 0, 'l', model3d::kIllegalValue, 0},
      {"s32 2147483648", "2147483648 ", 0, 'l', model3d::kIllegalValue, 0},
      {"s32 truncated", "-7.9 ", 0, 'l', 0, -7},
      {"s32 far beyond", "1e300 ", 0, 'l', model3d::kIllegalValue, 0},
      {"u32 4294967295", "4294967295 ", 0, 'L', 0, 4294967295.0},
      {"u32 just above", "4294967295.5 ", 0, 'L', model3d::kIllegalValue, 0},
      {"u32 -5 kept as two's complement", "-5 ", 0, 'L', 0, 4294967291.0},
      {"u32 large negative truncated", "-4294967297 ", 0, 'L', 0, 4294967295.0},
      {"u32 below the 64-bit range", "-1e19 ", 0, 'L', model3d::kIllegalValue, 0},
      {"double beyond its range", "1e999 ", 0, 'd', model3d::kIllegalValue, 0},
      {"float beyond its range", "1e39 ", 0, 'f', model3d::kIllegalValue, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CCheckedIStream> in(Input(c.bytes, c.binary, 1));
    double got = 0;
    EXPECT_EQ(RaisedCode([&] { got = Read(*in, c.type); }), c.code);
    // A row with a code has no value to compare, since its read did not complete.
    if (c.code == 0) {
      EXPECT_EQ(got, c.value);
    }
  }
}

TEST(ModelStreamTest, WordsExpectedCharactersAndBrokenMedia) {
  CString word;
  std::unique_ptr<CCheckedIStream> text(Input("  plan  x\ty", 0, 0));
  // ReadString skips the two leading blanks and stops at the one after "plan"; ReadExpectedChar
  // then skips the blanks up to x. Each call returns the stream, which allows the chain.
  EXPECT_EQ(RaisedCode([&] { text->ReadString(word).ReadExpectedChar('x'); }), 0);
  EXPECT_STREQ(word, "plan");
  // The tab is skipped and y is found in place of z, so a wrong character is a format error and
  // not an end of file.
  EXPECT_EQ(RaisedCode([&] { text->ReadExpectedChar('z'); }), model3d::kIllegalFormat);

  // Binary mode skips no white space: the blank is the character read.
  std::unique_ptr<CCheckedIStream> binary(Input("ab x", 1, 0));
  // ReadString ends at the blank without consuming it, so the blank is still there for the next
  // read.
  EXPECT_EQ(RaisedCode([&] { binary->ReadString(word).ReadExpectedChar(' '); }), 0);
  EXPECT_STREQ(word, "ab");
  std::unique_ptr<CCheckedIStream> spaced(Input(" x", 1, 0));
  EXPECT_EQ(RaisedCode([&] { spaced->ReadExpectedChar('x'); }), model3d::kIllegalFormat);
  // Switching back to text skips white space again.
  std::unique_ptr<CCheckedIStream> back(Input(" x", 1, 0));
  back->SetText();
  EXPECT_EQ(RaisedCode([&] { back->ReadExpectedChar('x'); }), 0);

  // A throwing buffer and a stream with no buffer at all must both give kReadError, kept apart
  // from the kUnexpectedEof of an input that merely ran out.
  for (int binary_mode : {0, 1}) {
    CCheckedIStream broken(new BrokenBuffer);
    if (binary_mode) broken.SetBinary();
    EXPECT_EQ(RaisedCode([&] { Read(broken, 'H'); }), model3d::kReadError) << binary_mode;
    CCheckedIStream none;
    EXPECT_EQ(RaisedCode([&] { Read(none, 'd'); }), model3d::kReadError) << binary_mode;
  }
  // OpenFile returns a stream object even when the file cannot be opened; the failure shows at the
  // first read.
  std::unique_ptr<CCheckedIStream> missing(CCheckedIStream::OpenFile("/nonexistent/model.qvfix"));
  EXPECT_EQ(RaisedCode([&] { missing->ReadString(word); }), model3d::kReadError);
}

TEST(ModelStreamTest, WriteCodesAndManipulators) {
  // The first byte the medium refuses raises, with the open flag's code.
  for (int binary : {0, 1}) {
    // The open flag does not block writing: with 0 the first value still goes through. It only
    // selects the code raised once the buffer refuses a byte.
    for (int open : {1, 0}) {
      // Three bytes let the first value through and cut the second in both modes. In text, "7"
      // takes one byte and "300" gets two of its three; in binary, each value takes two bytes and
      // the second gets one.
      auto* buffer = new LimitedBuffer(3);
      CCheckedOStream out(buffer, open);
      out.m_binary = binary;
      EXPECT_EQ(RaisedCode([&] { out.WriteUnsignedShort(7); }), 0);
      EXPECT_EQ(RaisedCode([&] { out.WriteUnsignedShort(300); }),
                open ? model3d::kWriteError : model3d::kFileNotOpen)
          << binary << open;
      // Bytes accepted before the refusal stay in the buffer, so a failed write can leave part of
      // a value behind.
      EXPECT_EQ(buffer->bytes.size(), 3u);
    }
  }
  CCheckedOStream unattached;
  EXPECT_EQ(RaisedCode([&] { unattached.WriteDouble(1.0); }), model3d::kFileNotOpen);
  std::unique_ptr<CCheckedOStream> denied(CCheckedOStream::OpenFile("/nonexistent/dir/out.bin"));
  // As with reading, a failed OpenFile still returns an object, here with m_open at 0, and the
  // first write raises.
  EXPECT_EQ(denied->m_open, 0);
  EXPECT_EQ(RaisedCode([&] { denied->WriteLong(1); }), model3d::kFileNotOpen);

  // TextNewLine and WriteTextInt write in text mode only, and in binary
  // mode do not even look at the stream.
  auto* buffer = new LimitedBuffer(100);
  CCheckedOStream out(buffer, 1);
  out.WriteTextInt(-42) << TextNewLine;
  out << BinaryOn;
  EXPECT_EQ(out.m_binary, 1);
  out.WriteTextInt(5) << TextNewLine;
  out.WriteShort(1);
  // The manipulators are plain functions that return the stream, so they can be called directly as
  // well as used with the shift operator.
  BinaryOff(out).WriteShort(1);
  // Eight bytes: three for -42, two for CR LF, two for the binary 1 with its low byte first, and
  // one for the text 1. The literal is split because \01 would be read as a single octal escape.
  EXPECT_EQ(buffer->bytes, std::string("-42\r\n\x01\0" "1", 8));
  // With a limit of 0 any attempted byte would raise, so code 0 in binary mode proves that nothing
  // was sent.
  CCheckedOStream failed(new LimitedBuffer(0), 1);
  failed << BinaryOn;
  EXPECT_EQ(RaisedCode([&] { failed.WriteTextInt(1) << TextNewLine; }), 0);
  failed << BinaryOff;
  EXPECT_EQ(RaisedCode([&] { failed << TextNewLine; }), model3d::kWriteError);
}

// A locale that groups digits and writes a decimal comma.
struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3 asks for groups of three digits: 1234567 would print as 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

TEST(ModelStreamTest, TextNumbersInTheCLocaleWhateverTheGlobalOne) {
  // The global locale must change before the streams are built, because a standard stream takes
  // its locale at construction. The locale object owns the facet and deletes it.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  auto* buffer = new LimitedBuffer(100);
  CCheckedOStream out(buffer, 1);
  out.WriteDouble(1234567.5).WriteUnsignedLong(1234567);
  CCheckedIStream in(new std::stringbuf("2.5 1234 ", std::ios::in));
  double a = 0, b = 0;
  in.ReadDouble(a).ReadDouble(b);
  // Restored before the checks, so that later tests do not run with the comma locale.
  std::locale::global(saved);
  // Six significant digits turn 1234567.5 into 1.23457e+06. The integer follows with no separator
  // and no digit grouping.
  EXPECT_EQ(buffer->bytes, "1.23457e+061234567");
  EXPECT_EQ(a, 2.5);
  EXPECT_EQ(b, 1234);
}

TEST(ModelMessageTest, FormattersAndTheirLimit) {
  CString text;
  FormatResourceMessage(text, 30100, "plan.qvfix", 12);
  EXPECT_STREQ(text, "plan.qvfix has 12 objects");
  FormatMessageText(text, "%d-%s", 7, "x");
  EXPECT_STREQ(text, "7-x");
  // The text still holds "7-x" here, so an empty result shows that the old content is cleared and
  // not kept.
  FormatResourceMessage(text, 39999, "unused");
  EXPECT_STREQ(text, "") << "a missing string formats nothing";
  const std::string long_text(2000, 'a');
  FormatResourceMessage(text, 30101, long_text.c_str());
  EXPECT_EQ(text.GetLength(), 1023) << "the 1024-character buffer keeps its terminator";
  // The first argument alone overfills the buffer, so the b is cut off and the length stays at
  // 1023.
  FormatMessageText(text, "%s%s", long_text.c_str(), "b");
  EXPECT_EQ(text.GetLength(), 1023);
}

TEST(ModelMessageTest, DefaultSheetIsUsLetterBothWays) {
  // A stub that reads nothing and yields no objects, so the answers checked below come from the
  // base class.
  struct Base : CModelImporter {
    Base() : CModelImporter(nullptr, nullptr, nullptr, "") { m_progress_off = 1; }
    void BeginRead() override {}
    CCommonGr* NextObject() override { return nullptr; }
  } importer;
  int32_t size[2] = {0, 0};
  importer.GetDefaultSheetSize(size, 1);
  // The sizes are in tenths of a millimetre: 11 in is 279.4 mm, giving 2794, and 8.5 in is 215.9
  // mm, giving 2159. A second argument of 1 puts the long side first, 0 the short side.
  EXPECT_EQ(size[0], 2794);
  EXPECT_EQ(size[1], 2159);
  importer.GetDefaultSheetSize(size, 0);
  EXPECT_EQ(size[0], 2159);
  EXPECT_EQ(size[1], 2794);
  EXPECT_STREQ(importer.GetUnitsName(), "in");
  EXPECT_EQ(importer.EstimateObjectCount(), 100);
  CRect3D rect;
  EXPECT_EQ(importer.GetContentRect(rect), 0);
}

}  // namespace
