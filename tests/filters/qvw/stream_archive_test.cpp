// The binary archive: byte encodings, strings cut to their buffer, the
// stream's end, direct transfers of whole buffers, positions with
// read-ahead given back, and the failure flag.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive.h"
#include "ole/storage.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Holds the stream's reference for the length of a test. Declare it before the archive that uses
// it: locals are destroyed in reverse order, and a storing archive still writes to the stream when
// it is destroyed.
struct Stream {
  qv::ole::MemoryStream* s;
  explicit Stream(const Bytes& b = {}) : s(qv::ole::MemoryStream::Create(b.data(), b.size())) {}
  ~Stream() { s->Release(); }
};

TEST(StreamArchiveTest, EncodesEveryValueLittleEndianWithoutPadding) {
  struct Case {
    const char* what;
    std::function<void(qvw::NativeArchive&)> write;
    Bytes bytes;
  };
  // The low byte comes first: 258 is 0x0102 and gives 02 01 00 00, and the double 1.0 is
  // 0x3FF0000000000000, so F0 3F ends it. Of the two arguments of WriteItemTag only the second, 3,
  // shows up in the bytes.
  const Case cases[] = {
      {"long 258", [](qvw::NativeArchive& a) { EXPECT_EQ(a.WriteLong(258), 0); }, {0x02, 0x01, 0x00, 0x00}},
      {"long -1", [](qvw::NativeArchive& a) { a.WriteLong(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"short -2", [](qvw::NativeArchive& a) { a.WriteShort(-2); }, {0xFE, 0xFF}},
      {"double 1.0", [](qvw::NativeArchive& a) { a.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"float 1.0", [](qvw::NativeArchive& a) { a.WriteFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"codes and byte",
       [](qvw::NativeArchive& a) {
         a.WriteSectionCode(2);
         a.WriteItemTag(2, 3);
         a.WriteItemType(7);
         a.WriteByte(0xAB);
       },
       {0x02, 0x03, 0x07, 0xAB}},
      {"string abc", [](qvw::NativeArchive& a) { a.WriteString("abc"); }, {0x03, 'a', 'b', 'c'}},
      {"empty string", [](qvw::NativeArchive& a) { a.WriteString(""); }, {0x00}},
      {"long string abc", [](qvw::NativeArchive& a) { a.WriteLongString("abc"); }, {0x03, 0x00, 'a', 'b', 'c'}},
      {"zero-terminated abc", [](qvw::NativeArchive& a) { a.WriteStringZ("abc"); }, {'a', 'b', 'c', 0x00}},
      {"block", [](qvw::NativeArchive& a) { a.WriteBlock("\x01\x02", 2); }, {0x01, 0x02}},
  };
  for (const Case& c : cases) {
    // A new stream for each case, so the bytes compared are those of one write function alone.
    Stream st;
    {
      qvw::StreamArchive a(st.s);
      c.write(a);
      EXPECT_TRUE(st.s->Bytes().empty()) << c.what << ": bytes wait in the buffer";
    }  // destroying a storing archive flushes it
    EXPECT_EQ(st.s->Bytes(), c.bytes) << c.what;
  }
}

TEST(StreamArchiveTest, OverlongStringsAreCutToWhatTheirLengthCanSay) {
  Stream st;
  {
    qvw::StreamArchive a(st.s);
    // The length is a single byte, so 300 characters are cut to 255. The byte written next would
    // be misplaced if the other 45 were stored as well.
    a.WriteString(std::string(300, 'x').c_str());
    a.WriteByte(0x7A);
  }
  ASSERT_EQ(st.s->Bytes().size(), 1u + 255u + 1u);
  EXPECT_EQ(st.s->Bytes()[0], 255);
  EXPECT_EQ(st.s->Bytes().back(), 0x7A);
}

TEST(StreamArchiveTest, ReadStringKeepsWhatFitsAndSkipsTheRest) {
  Bytes b = {10, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0x7A};
  Stream st(b);
  qvw::StreamArchive a(st.s);
  // Filled with question marks so that the terminating zero in the last place can be seen to have
  // been written.
  char buf[4] = {'?', '?', '?', '?'};
  // The result counts the terminator: three characters and the zero make 4. The other seven of the
  // ten stored characters are skipped.
  EXPECT_EQ(a.ReadString(buf, 4), 4);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(a.ReadByte(), 0x7A) << "the next read starts after the string";
  EXPECT_EQ(a.IsGood(), 1);
}

TEST(StreamArchiveTest, StringFormsReadBack) {
  Stream st;
  {
    qvw::StreamArchive w(st.s);
    // 5000 does not fit the one-byte length of WriteString, while the long form stores its length
    // in two bytes.
    w.WriteLongString(std::string(5000, 'q').c_str());
    w.WriteStringZ("hello world");
    w.WriteString("tail");
  }
  // Writing left the stream at its end, so it is rewound before the second archive reads it.
  ASSERT_EQ(st.s->Seek({}, STREAM_SEEK_SET, nullptr), S_OK);
  qvw::StreamArchive a(st.s);
  char buf[8];
  // Seven characters and the zero fill the buffer, and the zero is counted. The remaining 4993
  // characters have to be passed over for the next string to be found.
  EXPECT_EQ(a.ReadLongString(buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "qqqqqqq");
  // Seven characters are kept and counted without the zero. The unread "orld" is skipped up to its
  // terminator, or the next read would take its first byte as a length.
  EXPECT_EQ(a.ReadStringZ(buf, sizeof buf), 7) << "no + 1 for the zero-terminated form";
  EXPECT_STREQ(buf, "hello w");
  EXPECT_EQ(a.ReadString(buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "tail");
  EXPECT_EQ(a.ReadString(buf, 0), 0) << "size 0 stores nothing";
  EXPECT_EQ(a.IsGood(), 0) << "that read found the end";
}

TEST(StreamArchiveTest, TheStreamsEndReadsPresetsAndSetsTheFlag) {
  Stream st(Bytes{0x05});
  qvw::StreamArchive a(st.s);
  EXPECT_EQ(a.ReadSectionCode(), 5);
  // Taking the last byte does not set the flag. Only the read that finds nothing does, as the next
  // lines show.
  EXPECT_EQ(a.AtEnd(), 0);
  // A read past the end yields a fixed value for its kind: 255 for codes and tags, 0 for numbers,
  // and an empty string, whose result 1 counts just the terminator.
  EXPECT_EQ(a.ReadSectionCode(), 255);
  EXPECT_EQ(a.AtEnd(), 1);
  EXPECT_EQ(a.ReadLong(), 0);
  EXPECT_EQ(a.ReadDouble(), 0.0);
  EXPECT_EQ(a.ReadShort(), 0);
  EXPECT_EQ(a.ReadItemTag(1), 255);
  char buf[8] = {'?'};
  EXPECT_EQ(a.ReadString(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
}

TEST(StreamArchiveTest, BigBlocksGoStraightToTheStreamInWholeBuffers) {
  Bytes block(5000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  Stream st;
  qvw::StreamArchive a(st.s);
  a.WriteBlock(block.data(), 5000);
  // 5000 bytes are two whole buffers of 2048 and a rest of 904, which waits in the archive until
  // the flush.
  EXPECT_EQ(st.s->WriteCalls(), (std::vector<ULONG>{2048, 2048}));
  a.Flush();
  EXPECT_EQ(st.s->WriteCalls(), (std::vector<ULONG>{2048, 2048, 904}));
  EXPECT_EQ(st.s->Bytes(), block);

  // Read back in one block: the bytes arrive whole and in order.
  ASSERT_EQ(st.s->Seek({}, STREAM_SEEK_SET, nullptr), S_OK);
  qvw::StreamArchive r(st.s);
  Bytes got(5000);
  // One byte is read first so that the block read begins inside a buffer and must join what is
  // buffered with what it fetches from the stream.
  r.ReadByte();
  r.ReadBlock(got.data(), 4999);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 4999, block.begin() + 1));
  EXPECT_EQ(r.IsGood(), 1);
}

TEST(StreamArchiveTest, TellFlushesAndGivesReadAheadBack) {
  {
    Stream st;
    qvw::StreamArchive a(st.s);
    a.WriteBlock("0123456789", 10);
    // Tell has to empty the buffer first, as the stream's own position would still be 0 with ten
    // bytes waiting.
    EXPECT_EQ(a.Tell(), 10);
    EXPECT_EQ(st.s->Bytes().size(), 10u);
  }
  Bytes hundred(100);
  // Each byte holds its own offset, so the value read tells where the read took place.
  for (int i = 0; i < 100; ++i) hundred[i] = static_cast<uint8_t>(i);
  Stream st(hundred);
  qvw::StreamArchive a(st.s);
  uint8_t ten[10];
  a.ReadBlock(ten, 10);
  EXPECT_GT(st.s->Position(), 10u) << "the archive read ahead";
  // Tell reports the reader's position and moves the stream back to it, so others can go on using
  // the stream from there.
  EXPECT_EQ(a.Tell(), 10);
  EXPECT_EQ(st.s->Position(), 10u);
  EXPECT_EQ(a.ReadByte(), 10);
  // After a seek the next read starts exactly there, whatever was buffered.
  a.Seek(50);
  EXPECT_EQ(a.ReadByte(), 50);
  a.Seek(3);
  EXPECT_EQ(a.ReadByte(), 3);
  // Skipping more than a buffer's worth moves the stream forward.
  Bytes big(6000);
  // 251 does not divide the buffer size, so landing one buffer off would give another value. At
  // 5000 the byte is 231.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i % 251);
  Stream bs(big);
  qvw::StreamArchive b(bs.s);
  EXPECT_EQ(b.ReadByte(), 0);
  b.Seek(5000);
  EXPECT_EQ(b.ReadByte(), 5000 % 251);
}

TEST(StreamArchiveTest, TheFailureFlagStaysUntilASeek) {
  Stream st;
  // The limit lets the first whole buffer of 2048 through and leaves only 100 bytes for the
  // second.
  st.s->SetWriteLimit(2048 + 100);
  qvw::StreamArchive a(st.s);
  Bytes block(4096, 0x11);
  a.WriteBlock(block.data(), 4096);  // the direct write is cut short
  EXPECT_EQ(a.IsGood(), 0);
  st.s->SetWriteLimit(-1);
  a.WriteLong(1);
  a.Flush();  // a complete flush does not hide the lost bytes
  EXPECT_EQ(a.IsGood(), 0);
  // AtEnd answers from the same flag as IsGood, so a failed write reads as the end too.
  EXPECT_EQ(a.AtEnd(), 1);
  a.Seek(0);
  EXPECT_EQ(a.IsGood(), 1);
  // A short flush sets it as well.
  Stream full;
  // Three bytes are one short of a long. WriteLong only fills the buffer, so the failure appears
  // at the flush and not before.
  full.s->SetWriteLimit(3);
  qvw::StreamArchive b(full.s);
  b.WriteLong(7);
  EXPECT_EQ(b.IsGood(), 1);
  b.Flush();
  EXPECT_EQ(b.IsGood(), 0);
}

TEST(StreamArchiveTest, ABufferThatCannotBeHadSetsTheFlag) {
  qvw::ArchiveAllocHook old = qvw::SetArchiveAllocFailure([] { return true; });
  // The stream does hold four bytes, so the 0 read below comes from the missing buffer and not
  // from the data.
  Stream st(Bytes{1, 2, 3, 4});
  {
    qvw::StreamArchive a(st.s);
    EXPECT_EQ(a.ReadLong(), 0);
    EXPECT_EQ(a.AtEnd(), 1);
  }
  Stream out;
  {
    qvw::StreamArchive a(out.s);
    a.WriteLong(5);
    // Here the write itself fails, unlike a short flush, because there is no buffer to put the
    // bytes in. Destroying the archive adds nothing to the stream either.
    EXPECT_EQ(a.IsGood(), 0);
  }
  EXPECT_TRUE(out.s->Bytes().empty());
  qvw::SetArchiveAllocFailure(old);
}

TEST(StreamArchiveTest, TellAnswersMinusOneWhenTheStreamCannotSay) {
  Stream st;
  st.s->SetFailSeeks(true);
  qvw::StreamArchive a(st.s);
  // Tell depends on the stream's Seek to learn the position, and the result -1 cannot be taken for
  // one.
  EXPECT_EQ(a.Tell(), -1);
}

}  // namespace

namespace {

// The first transfer fixes the direction: a write to an archive that has
// read (with bytes still in its buffer) is lost and sets the flag, and a
// read from one that has written gives the preset and sets it too.
TEST(StreamArchiveTest, TransfersAgainstTheFirstDirectionFail) {
  Stream in(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  qvw::StreamArchive r(in.s);
  EXPECT_EQ(r.ReadByte(), 1);
  r.WriteByte(0xAA);
  r.WriteLong(0x55555555);
  EXPECT_EQ(r.IsGood(), 0);
  // The seek clears the flag and lets reading go on from offset 1. The long that follows is made
  // of the bytes 3, 4, 5, 6, low byte first.
  r.Seek(1);
  EXPECT_EQ(r.ReadByte(), 2);  // the lost writes are nowhere
  EXPECT_EQ(r.ReadLong(), 0x06050403);
  EXPECT_EQ(in.s->Bytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  Stream out;
  qvw::StreamArchive w(out.s);
  w.WriteLong(0x01020304);
  // The refused reads give their presets and leave the four waiting bytes alone, so the flush
  // still stores the long although the flag is set.
  EXPECT_EQ(w.ReadByte(), 0xFF);
  EXPECT_EQ(w.ReadShort(), 0);
  EXPECT_EQ(w.IsGood(), 0);
  w.Flush();
  EXPECT_EQ(out.s->Bytes(), (Bytes{4, 3, 2, 1}));
}

}  // namespace
