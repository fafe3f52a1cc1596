// The QVX exports: check, read and write refusals, no trailing integer,
// progress end, explain texts, the OLE flag of a text file, symbol form,
// a failed save that keeps the old file, and hostile text files (cut at
// every line, garbage, huge numbers, overlong lines) failing with codes.
// The recording archive shows the writer issues the same operations over
// StreamArchive and TextArchive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive.h"
#include "native_file.h"
#include "ole/storage.h"
#include "qvw_exports.h"
#include "support/test_env.h"
#include "table_sections.h"
#include "text_archive.h"
#include "win/profile.h"
#include "win/ui.h"

namespace {

// The progress_end callback takes no argument, so the count has to be a global; SetUp sets it back
// to 0 for each test.
int g_ends = 0;
void CountEnd() { ++g_ends; }
// Returning 0 from the progress step asks the running save to stop, and QVXWRITE then returns
// -4102.
int16_t StopAtOnce(int32_t, const char*) { return 0; }

// Forwards every operation and records its number (1 to 29).
class RecordingArchive final : public qvw::NativeArchive {
 public:
  // Only a reference is kept, so the inner archive has to outlive the recorder.
  explicit RecordingArchive(qvw::NativeArchive& inner) : in_(inner) {}
  std::vector<int> ops;
  void WriteItemType(uint8_t v) override { ops.push_back(1), in_.WriteItemType(v); }
  void WriteSectionCode(uint8_t v) override { ops.push_back(2), in_.WriteSectionCode(v); }
  void WriteItemTag(int32_t c, uint8_t v) override { ops.push_back(3), in_.WriteItemTag(c, v); }
  void WriteByte(uint8_t v) override { ops.push_back(4), in_.WriteByte(v); }
  void WriteFloat(float v) override { ops.push_back(5), in_.WriteFloat(v); }
  void WriteDouble(double v) override { ops.push_back(6), in_.WriteDouble(v); }
  void WriteShort(int16_t v) override { ops.push_back(7), in_.WriteShort(v); }
  // The comma operator records first and then yields the inner call's value, so the caller gets
  // the same result as it would without the recorder.
  int32_t WriteLong(int32_t v) override { return ops.push_back(8), in_.WriteLong(v); }
  void WriteString(const char* t) override { ops.push_back(9), in_.WriteString(t); }
  void WriteStringZ(const char* t) override { ops.push_back(10), in_.WriteStringZ(t); }
  void WriteBlock(const void* d, uint32_t n) override { ops.push_back(11), in_.WriteBlock(d, n); }
  uint8_t ReadItemType() override { return ops.push_back(12), in_.ReadItemType(); }
  uint8_t ReadSectionCode() override { return ops.push_back(13), in_.ReadSectionCode(); }
  uint8_t ReadItemTag(int32_t c) override { return ops.push_back(14), in_.ReadItemTag(c); }
  uint8_t ReadByte() override { return ops.push_back(15), in_.ReadByte(); }
  float ReadFloat() override { return ops.push_back(16), in_.ReadFloat(); }
  double ReadDouble() override { return ops.push_back(17), in_.ReadDouble(); }
  int16_t ReadShort() override { return ops.push_back(18), in_.ReadShort(); }
  int32_t ReadLong() override { return ops.push_back(19), in_.ReadLong(); }
  int32_t ReadString(char* b, int32_t n) override { return ops.push_back(20), in_.ReadString(b, n); }
  int32_t ReadStringZ(char* b, int32_t n) override { return ops.push_back(21), in_.ReadStringZ(b, n); }
  void ReadBlock(void* d, uint32_t n) override { ops.push_back(22), in_.ReadBlock(d, n); }
  int32_t Tell() override { return ops.push_back(23), in_.Tell(); }
  void Seek(uint32_t p) override { ops.push_back(24), in_.Seek(p); }
  void Flush() override { ops.push_back(25), in_.Flush(); }
  int32_t IsGood() override { return ops.push_back(26), in_.IsGood(); }
  int32_t AtEnd() override { return ops.push_back(27), in_.AtEnd(); }
  void WriteLongString(const char* t) override { ops.push_back(28), in_.WriteLongString(t); }
  int32_t ReadLongString(char* b, int32_t n) override { return ops.push_back(29), in_.ReadLongString(b, n); }

 private:
  qvw::NativeArchive& in_;
};

// Each test gets its own directory, ini file and app, and a drawing that has just a root graphic.
// The progress_end callback counts in g_ends how many calls reported their end.
class QvxEntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("qvxexp");
    ini_ = dir_ + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    WritePrivateProfileString("QVW 3.0 Filter", "Settings", "7", ini_.c_str());
    drawing_ = NewDrawing();
    HostCallbacks cb{};
    cb.progress_end = &CountEnd;
    AppSetHostCallbacks(app_, &cb);
    g_ends = 0;
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  void SmallDrawing() {
    LayerNew(drawing_, "Walls", 1, 0, 0, 0xFF, 0, 2);
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (int i = 0; i < 3; ++i) {
      VertexRecord* v = VertexNewEx(i * 1.25, i, 0);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicSetInfoString(g, "say \"hi\"");
    GraphicAdd(DrawingGetRootGraphic(drawing_), g);
  }
  // A missing file gives an empty string, which the tests use to show that the temporary file is
  // gone. Binary mode keeps each CR LF as two characters.
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  int32_t ReadText(const std::string& text) {
    const std::string path = dir_ + "/in.qvx";
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // QVXREAD opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    DrawingRecord* d = NewDrawing();
    int32_t r = QVXREAD(path.c_str(), nullptr, DrawingGetRootGraphic(d), d, app_, nullptr, 0);
    DrawingDispose(&d);
    return r;
  }
  std::string dir_, ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
};

TEST_F(QvxEntryPointsTest, RefusalsTrailAndProgress) {
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  const std::string path = dir_ + "/a.qvx";
  EXPECT_EQ(QVXCHECK(nullptr, nullptr), 0);
  // a.qvx does not exist yet, and a missing file without a stream gives -4097, so this 0 shows
  // that the stream is looked at before the file.
  EXPECT_EQ(QVXCHECK(path.c_str(), s), 0);
  EXPECT_EQ(QVXCHECK((dir_ + "/none.qvx").c_str(), nullptr), -4097);
  EXPECT_EQ(QVXREAD(path.c_str(), s, DrawingGetRootGraphic(drawing_), drawing_, app_, nullptr, 0), -4097);
  EXPECT_EQ(QVXREAD(nullptr, nullptr, DrawingGetRootGraphic(drawing_), drawing_, app_, nullptr, 0), -4097);
  EXPECT_EQ(QVXREAD((dir_ + "/none.qvx").c_str(), nullptr, nullptr, drawing_, app_, nullptr, 0), -4097);
  EXPECT_EQ(QVXWRITE(path.c_str(), s, nullptr, drawing_, app_, 1), -4097);
  EXPECT_EQ(QVXWRITE(nullptr, nullptr, nullptr, drawing_, app_, 1), -4097);
  EXPECT_TRUE(s->Bytes().empty());
  s->Release();
  EXPECT_EQ(g_ends, 0);

  SmallDrawing();
  ASSERT_EQ(QVXWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  EXPECT_EQ(g_ends, 1);
  const std::string text = Text(path);
  // "IS( 2 )" is 7 characters and CR LF makes 9, so the tenth is the first digit of the next line.
  EXPECT_EQ(text.substr(0, 10), "IS( 2 )\r\n3");
  // The closing section takes 9 + 2 + 1 + 2 = 14 characters, so a match at size - 14 proves that
  // nothing follows it.
  EXPECT_EQ(text.substr(text.size() - 14), "IS( 255 )\r\n0\r\n");
  EXPECT_NE(text.find("\"say \\\"hi\\\"\"\r\n"), std::string::npos);
  EXPECT_EQ(QVXCHECK(path.c_str(), nullptr), 0);
  // The read value (6th argument) is never dereferenced.
  DrawingRecord* back = NewDrawing();
  EXPECT_EQ(QVXREAD(path.c_str(), nullptr, DrawingGetRootGraphic(back), back, app_,
                    reinterpret_cast<void*>(uintptr_t{8}), 0),
            0);
  EXPECT_EQ(g_ends, 2);
  DrawingDispose(&back);
  // Nothing left beside the file.
  EXPECT_EQ(Text(path + ".~" + std::to_string(getpid()) + ".tmp"), "");
}

TEST_F(QvxEntryPointsTest, ExplainSetupAndSymbolForm) {
  for (int32_t code : {-4097, -4101, -8202, -8194, 3}) {
    // The buffers start with different text, so they can only be equal once the calls have written
    // to them.
    char a[128] = "x", b[128] = "y";
    EXPECT_EQ(QVXEXPLAIN(code, a, sizeof a), QVWEXPLAIN(code, b, sizeof b));
    EXPECT_STREQ(a, b);
  }
  EXPECT_EQ(QVXSETUP(app_, 1), 1);
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].caption, "Quovalen v4 Load Setup");
  EXPECT_EQ(QVXSETUP(app_, 0), QVWSETUP(app_, 0));

  // Engine flag bit 31: symbol form leaves out template macros (16),
  // styles (12) and style associations (13).
  const std::string full = dir_ + "/full.qvx", symbol = dir_ + "/symbol.qvx";
  ASSERT_EQ(QVXWRITE(full.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  // 0x80000001 is the first save's 1 with bit 31 added, so that bit alone accounts for the
  // difference between the files.
  ASSERT_EQ(QVXWRITE(symbol.c_str(), nullptr, nullptr, drawing_, app_, 0x80000001u), 0);
  for (const char* code : {"IS( 16 )", "IS( 12 )", "IS( 13 )"}) {
    // Finding the code in the full file first keeps the next check from passing just because the
    // drawing has no such section.
    EXPECT_NE(Text(full).find(code), std::string::npos) << code;
    EXPECT_EQ(Text(symbol).find(code), std::string::npos) << code;
  }
  EXPECT_NE(Text(symbol).find("656\r\n"), std::string::npos);
}

TEST_F(QvxEntryPointsTest, TextFilesHoldNoOleGraphic) {
  GraphicRecord* ole = GraphicNewEx(app_, -1, GRAPHIC_KIND_OLE, nullptr, 0);
  ASSERT_NE(ole, nullptr);
  GraphicAdd(DrawingGetRootGraphic(drawing_), ole);
  // The binary file keeps it ...
  const std::string binary = dir_ + "/ole.qvw";
  ASSERT_EQ(QVWWRITE(binary.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  DrawingRecord* kept = NewDrawing();
  ASSERT_EQ(QVWREAD(binary.c_str(), nullptr, DrawingGetRootGraphic(kept), kept, app_, nullptr, 0), 0);
  uintptr_t at = 0;
  // The graphic has to survive the binary trip, or its absence from the text file would prove
  // nothing.
  EXPECT_NE(GraphicFirst(DrawingGetRootGraphic(kept), &at, 0, 1), nullptr);
  DrawingDispose(&kept);
  // ... the text file, which no filter calls a storage file, does not.
  EXPECT_EQ(AppIsStorageFile(app_, "ole.qvx"), 0);
  const std::string path = dir_ + "/ole.qvx";
  ASSERT_EQ(QVXWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  DrawingRecord* back = NewDrawing();
  ASSERT_EQ(QVXREAD(path.c_str(), nullptr, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  uintptr_t it = 0;
  EXPECT_EQ(GraphicFirst(DrawingGetRootGraphic(back), &it, 0, 1), nullptr);
  DrawingDispose(&back);
}

TEST_F(QvxEntryPointsTest, FailedSaveKeepsTheExistingFile) {
  const std::string path = dir_ + "/keep.qvx";
  std::ofstream(path) << "old";
  WritePrivateProfileString("QVW 3.0 Filter", "Settings", "7", ini_.c_str());
  EXPECT_EQ(QVXWRITE((dir_ + "/no/such/a.qvx").c_str(), nullptr, nullptr, drawing_, app_, 1), -4097);
  // A save the user stops midway.
  for (int i = 0; i < 60; ++i) SmallDrawing();
  HostCallbacks cb{};
  cb.progress_step = &StopAtOnce;
  AppSetHostCallbacks(app_, &cb);
  EXPECT_EQ(QVXWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), -4102);
  // The old text is intact after the stop, so the save cannot have been written over path as it
  // went.
  EXPECT_EQ(Text(path), "old");
  EXPECT_EQ(Text(path + ".~" + std::to_string(getpid()) + ".tmp"), "");
  // With the stop still in place, the next save could end with -4102 before the full disk had a
  // chance to show.
  cb.progress_step = nullptr;
  AppSetHostCallbacks(app_, &cb);
  // A full disk: the lost output is -4099, never 0.
  if (::access("/dev/full", W_OK) == 0) {
    // On Linux each write to /dev/full fails with ENOSPC, yet opening it succeeds, so the failure
    // comes up while the archive is putting out its text.
    int fd = ::open("/dev/full", O_WRONLY);
    int32_t r;
    {
      qvw::TextArchive archive(fd);
      qvw::NativeFileContext c;
      c.archive = &archive;
      c.app = app_;
      c.drawing = drawing_;
      c.settings = 7;
      c.sections = &qvw::DrawingFileSections();
      // The code is taken while the archive still exists, so the lost output has to be noticed by
      // WriteNativeFile itself; an error found only in the archive's destructor would come too
      // late for it.
      r = qvw::WriteNativeFile(c, 1);
    }
    ::close(fd);
    EXPECT_EQ(r, -4099);
  }
}

// Kind data longer than the reader's pieces: one written block, read in
// several ReadBlock calls.
TEST_F(QvxEntryPointsTest, LongBlockReadInPieces) {
  GraphicRecord* parent = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(1, 2, 0);
  GraphicVertexAdd(parent, v);
  VertexDispose(&v);
  GraphicAdd(DrawingGetRootGraphic(drawing_), parent);
  GraphicRecord* data = GraphicNewEx(app_, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  // 150001 is odd, so pieces of any even size leave a shorter last piece to read.
  std::vector<uint8_t> bytes(150'001);
  // i * 7 alone repeats every 256 bytes; adding i / 251 breaks that. Byte 0 is 0, while byte 256
  // is 1792 + 1 = 1793, which is 1 as a byte, so a piece read twice or out of place is likely to
  // show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  ASSERT_TRUE(GraphicReplaceKindData(data, bytes.data(), static_cast<int32_t>(bytes.size())));
  GraphicAdd(parent, data);
  const std::string path = dir_ + "/long.qvx";
  ASSERT_EQ(QVXWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  DrawingRecord* back = NewDrawing();
  ASSERT_EQ(QVXREAD(path.c_str(), nullptr, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  uintptr_t it = 0, ci = 0;
  GraphicRecord* p = GraphicFirst(DrawingGetRootGraphic(back), &it, 0, 1);
  ASSERT_NE(p, nullptr);
  GraphicRecord* d = GraphicFirst(p, &ci, 0, 1);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(GraphicGetKindDataLength(d), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(std::memcmp(GraphicGetKindDataBytes(d), bytes.data(), bytes.size()), 0);
  DrawingDispose(&back);
}

TEST_F(QvxEntryPointsTest, WriterIssuesTheSameOperationsOverBothArchives) {
  SmallDrawing();
  // Each run wraps its archive in a new recorder and returns the list by value, as the recorder
  // ends with the call. The writer gets just the recorder, so no operation can bypass the list.
  auto run = [&](qvw::NativeArchive& inner) {
    RecordingArchive rec(inner);
    qvw::NativeFileContext c;
    c.archive = &rec;
    c.app = app_;
    c.drawing = drawing_;
    c.settings = 7;
    c.sections = &qvw::DrawingFileSections();
    EXPECT_EQ(qvw::WriteNativeFile(c, 1), 0);
    return rec.ops;
  };
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  std::vector<int> binary;
  {
    qvw::StreamArchive archive(s);
    binary = run(archive);
  }
  s->Release();
  const std::string path = dir_ + "/rec.qvx";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  std::vector<int> text;
  {
    qvw::TextArchive archive(fd);
    text = run(archive);
  }
  ::close(fd);
  // Two empty or very short lists could compare equal as well; the lower bound rules that out.
  EXPECT_GT(binary.size(), 50u);
  // The lists hold operation numbers, not arguments, so a different value passed to the same
  // operation would not show here.
  EXPECT_EQ(text, binary);
}

TEST_F(QvxEntryPointsTest, HostileTextFailsWithCodes) {
  SmallDrawing();
  const std::string path = dir_ + "/good.qvx";
  ASSERT_EQ(QVXWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  const std::string good = Text(path);
  ASSERT_EQ(ReadText(good), 0);
  // Cut at every character: never complete, never a crash.
  for (size_t n = 0; n + 1 < good.size(); n += 1) {
    // The read also runs for the last two cuts, where the result is not checked. The longest cut
    // that has to fail has size - 4 characters and ends in "IS( 255 )" and a lone CR.
    int32_t r = ReadText(good.substr(0, n));
    // Only the last line's CR LF or the final "0" may go.
    if (n + 3 >= good.size()) continue;
    EXPECT_LT(r, 0) << n;
  }
  // A bad start gives -8194, whether it is empty, garbage or a number with too many digits. After
  // the start IS( 2 ) and 0, section 77 gives -4100, the non-numeric zz gives -4101, and a string
  // of three million characters without a closing quote gives -8193.
  struct Case {
    std::string text;
    int32_t want;
  } cases[] = {
      {"", -8194},
      {"garbage\r\n", -8194},
      {std::string(5'000'000, 'x'), -8194},
      {"IS( 2 )\r\n99999999999999999999\r\n", -8194},
      {"IS( 2 )\r\n0\r\nIS( 77 )\r\n", -4100},
      {"IS( 2 )\r\n0\r\nIS( zz )\r\n0\r\n", -4101},
      {"IS( 2 )\r\n0\r\nIS( 1 )\r\n2147483647\r\nIE( 1 )\r\nIT( 1 )\r\n\"" + std::string(3'000'000, 'a'), -8193},
      {std::string("\x00\x01\xff\xfe(\x02", 6) + std::string(10000, '\0'), -8194},
  };
  // The message shows 40 characters at most, since some of the texts run to millions.
  for (const Case& c : cases) EXPECT_EQ(ReadText(c.text), c.want) << c.text.substr(0, 40);
}

}  // namespace
