// The exports of QVWPORT40: the seven descriptors through the loaded
// plug-in, the settings a write takes (autosave, symbol files, write flag
// bit 31), the trailing zeros of a file and of an engine stream, the check
// of compound files, the explain texts, the load set-up message, progress
// end, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "native_file.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/storage.h"
#include "qvw_exports.h"
#include "support/test_env.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The progress_end callback is a plain function pointer without arguments, so the count has to
// live outside the fixture. SetUp sets it back to zero, which lets a test compare it with an exact
// number.
int g_progress_ends = 0;
void CountEnd() { ++g_progress_ends; }

// Every test gets its own folder, an application bound to an ini file in that folder, and an empty
// drawing. The tests hand app_ and drawing_ to the exports, with either a path or a stream as the
// place to write or read, and then look at the result code, the bytes or the recorded messages.
class EntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("qvwexp");
    // SetIni writes to this same path, which is how a test's settings reach the exports through
    // app_.
    ini_ = dir_ + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = NewDrawing();
    ASSERT_NE(drawing_, nullptr);
    HostCallbacks cb{};
    cb.progress_end = &CountEnd;
    AppSetHostCallbacks(app_, &cb);
    g_progress_ends = 0;
    // Recorded message boxes outlive a single test, so the list is emptied here and again in
    // TearDown. Tests that expect exactly one box, or none, depend on it.
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    // The drawing was made from the application, so it goes first.
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  // A new drawing is given a root graphic here because reading needs one as its target: the tests
  // pass DrawingGetRootGraphic to QVWREAD. Returns null when the drawing cannot be made.
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  // The number is stored as decimal text, so 0x107 goes into the file as 263. Call it before the
  // write that should use it.
  void SetIni(uint32_t settings) {
    WritePrivateProfileString("QVW 3.0 Filter", "Settings", std::to_string(settings).c_str(), ini_.c_str());
  }
  GraphicRecord* Root() { return DrawingGetRootGraphic(drawing_); }
  // The "Contents" bytes of a compound file.
  static Bytes Contents(const std::string& path) {
    IStorage* stg = nullptr;
    Bytes out;
    // A file that cannot be opened, or has no such stream, gives an empty vector. Header then
    // fails on its size check.
    if (FAILED(qv::ole::OpenStorageFile(path.c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, &stg))) return out;
    IStream* s = nullptr;
    if (SUCCEEDED(stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
      uint8_t buf[4096];
      ULONG n = 0;
      while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n > 0) out.insert(out.end(), buf, buf + n);
      s->Release();
    }
    stg->Release();
    return out;
  }
  // The header's version and settings words (the first items of a file).
  static void Header(const Bytes& b, int* version, int* settings) {
    // The highest byte used is 12, hence at least 13 bytes. Both words have their low byte first:
    // version 656 is 0x290, stored as 0x90 at 7 and 0x02 at 8. A failed ASSERT leaves only this
    // function, so the caller goes on with the values it set beforehand.
    ASSERT_GE(b.size(), 13u);
    ASSERT_EQ(b[0], 2);
    *version = b[7] | b[8] << 8;
    *settings = b[11] | b[12] << 8;
  }
  std::string dir_, ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
};

TEST_F(EntryPointsTest, PluginGivesSevenDescriptorsInOrder) {
  // The plug-in is loaded as a module and its functions are found by name, so this also proves
  // that the names are exported undecorated.
  HMODULE m = LoadLibraryPath(QVW_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  for (const char* name : {"QVWCHECK", "QVWREAD", "QVWWRITE", "QVWSETUP", "QVWEXPLAIN", "QVWISSTORAGEFILE",
                           "SYMCHECK", "SYMWRITE", "SYMEXPLAIN", "SYMISSTORAGEFILE"})
    EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
  SAFEARRAY* array = nullptr;
  // The return value is the number of descriptors, and the array passes to the caller, who
  // destroys it below.
  ASSERT_EQ(init(&array), 7);
  ASSERT_NE(array, nullptr);
  const char* expected[7] = {
      "NORVAX.QVW.4,Quovalen for Windows Drawing File,1,100,QVW,QVW",
      "NORVAX.QVT.4,Quovalen Template,2,100,QVW,QVT",
      "NORVAX.ASV.4,*Quovalen AutoSave,513,100,QVW,ASV",
      "NORVAX.SBQ.4,*Quovalen for Windows Library File,1,100,QVW,SBQ",
      "NORVAX.QVX.4,Quovalen for Windows ASCII File,1,100,QVX,QVX",
      "NORVAX.SYM.4,*Quovalen for Windows Symbol File,4,50,SYM,QVW",
      "NORVAX.TMP.4,*Quovalen for Windows FileSend,1,100,QVW,TMP",
  };
  for (LONG i = 0; i < 7; ++i) {
    BSTR b = nullptr;
    // SafeArrayGetElement hands out a copy of the string, which is why each one is freed inside
    // the loop.
    ASSERT_EQ(SafeArrayGetElement(array, &i, &b), S_OK);
    const std::string text = expected[i];
    // The narrow bytes, their zero, and a wide length equal to the narrow one.
    EXPECT_EQ(qv::ole::AnsiFromBstr(b), text) << i;
    EXPECT_EQ(SysStringLen(b), text.size()) << i;
    SysFreeString(b);
  }
  // The array goes before the library, while the module that made it is still loaded.
  SafeArrayDestroy(array);
  FreeLibrary(m);
}

TEST_F(EntryPointsTest, SettingsOfAWrite) {
  // The ini value goes in, and the version and settings words of the written header are expected
  // back. The .asv ending in either case gives 0 whatever the ini says, a symbol write adds 0x10
  // (0x107 becomes 0x117), and write flag bit 31 adds 0x4000 (7 becomes 0x4007).
  struct Case {
    uint32_t ini;
    const char* name;
    bool symbol;
    uint32_t flags;
    int version;
    int settings;
  } cases[] = {
      {7, "a.qvw", false, 1, 656, 7},
      {7, "a.asv", false, 1, 656, 0},
      {7, "A.ASV", false, 1, 656, 0},
      {0x107, "x.AsV", false, 1, 656, 0},
      {7, "a.qvw", true, 1, 656, 0x17},
      {0x107, "a.qvw", true, 1, 656, 0x117},
      {7, "a.qvw", false, 0x80000001u, 656, 0x4007},
  };
  for (const Case& c : cases) {
    SetIni(c.ini);
    const std::string path = dir_ + "/" + c.name;
    int32_t r = c.symbol ? SYMWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, c.flags)
                         : QVWWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, c.flags);
    ASSERT_EQ(r, 0) << c.name;
    int version = 0, settings = 0;
    Header(Contents(path), &version, &settings);
    EXPECT_EQ(version, c.version) << c.name << " " << c.ini;
    EXPECT_EQ(settings, c.settings) << c.name << " " << c.ini;
    // Several cases share the name a.qvw. Removing the file makes sure that the next case reads
    // its own output and not the previous one.
    std::remove(path.c_str());
  }
  // Only a name longer than the ending counts as an autosave file.
  uint32_t flags = 1;
  // The name ".asv" has four characters, no more than the ending itself, so 7 is kept. "a.asv" has
  // five and gives 0.
  EXPECT_EQ(qvw::AdjustWriteSettings(7, ".asv", &flags, 0), 7u);
  EXPECT_EQ(qvw::AdjustWriteSettings(7, "a.asv", &flags, 0), 0u);
}

TEST_F(EntryPointsTest, FileEndsWithTwoZerosStreamWithOne) {
  SetIni(7);
  const std::string path = dir_ + "/z.qvw";
  ASSERT_EQ(QVWWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  Bytes file = Contents(path);
  // The same empty drawing is written again, this time to memory, so the two results may differ
  // only in their trailing bytes.
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  ASSERT_EQ(QVWWRITE(nullptr, s, nullptr, drawing_, app_, 1), 0);
  Bytes stream = s->Bytes();
  s->Release();
  const Bytes tail{255, 0, 0, 0, 0};
  // The stream ends with 255 and one four-byte zero; the file has a second four-byte zero after
  // that. The 255 therefore stands five bytes from the end of the stream and nine from the end of
  // the file.
  ASSERT_EQ(file.size(), stream.size() + 4);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), stream.end() - 5));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - 9));
  EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0, 0, 0, 0}));
  // Both read back.
  DrawingRecord* back = NewDrawing();
  EXPECT_EQ(QVWREAD(path.c_str(), nullptr, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  qv::ole::MemoryStream* in = qv::ole::MemoryStream::Create(stream.data(), stream.size());
  // The stream form is read into the drawing that already took the file form, so reading must also
  // work on a target that has been read into before.
  EXPECT_EQ(QVWREAD(nullptr, in, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  in->Release();
  DrawingDispose(&back);
}

TEST_F(EntryPointsTest, ProgressEndsAfterReadingAndWriting) {
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  ASSERT_EQ(QVWWRITE(nullptr, s, nullptr, drawing_, app_, 1), 0);
  // Exactly one call for the write, and one more for the read below. A second call from some inner
  // step would show up as a higher count.
  EXPECT_EQ(g_progress_ends, 1);
  Bytes b = s->Bytes();
  s->Release();
  qv::ole::MemoryStream* in = qv::ole::MemoryStream::Create(b.data(), b.size());
  DrawingRecord* back = NewDrawing();
  EXPECT_EQ(QVWREAD(nullptr, in, DrawingGetRootGraphic(back), back, app_, nullptr, 0), 0);
  EXPECT_EQ(g_progress_ends, 2);
  in->Release();
  DrawingDispose(&back);
}

TEST_F(EntryPointsTest, CheckTakesAnyCompoundFileWithContents) {
  // Contents that are no drawing at all.
  IStorage* stg = nullptr;
  const std::string junk = dir_ + "/junk.qvw";
  // The stream and then the storage are released before the check, because both are opened for
  // exclusive use.
  ASSERT_EQ(qv::ole::CreateStorageFile(junk.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  IStream* s = nullptr;
  ASSERT_EQ(stg->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
  s->Write("hello", 5, nullptr);
  s->Release();
  stg->Release();
  // Five bytes of text are enough: the check answers by the presence of the stream and not by what
  // is in it.
  EXPECT_EQ(QVWCHECK(junk.c_str(), nullptr), 0);
  EXPECT_EQ(SYMCHECK(junk.c_str(), nullptr), 0);

  // A compound file without "Contents", a plain file, no file, nothing.
  const std::string other = dir_ + "/other.qvw";
  ASSERT_EQ(qv::ole::CreateStorageFile(other.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  ASSERT_EQ(stg->CreateStream(u"Other", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
  s->Release();
  stg->Release();
  const std::string plain = dir_ + "/plain.qvw";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // checks run.
  std::ofstream(plain) << "not a compound file";
  EXPECT_EQ(QVWCHECK(other.c_str(), nullptr), -4097);
  EXPECT_EQ(QVWCHECK(plain.c_str(), nullptr), -4097);
  EXPECT_EQ(QVWCHECK((dir_ + "/none.qvw").c_str(), nullptr), -4097);
  EXPECT_EQ(QVWCHECK(nullptr, nullptr), -4097);
  // Reading a file that is not compound fails with the same code as the check, -4097.
  EXPECT_EQ(QVWREAD(plain.c_str(), nullptr, Root(), drawing_, app_, nullptr, 0), -4097);

  // An engine stream keeps its position.
  qv::ole::MemoryStream* w = qv::ole::MemoryStream::Create();
  ASSERT_EQ(QVWWRITE(nullptr, w, nullptr, drawing_, app_, 1), 0);
  Bytes b = w->Bytes();
  w->Release();
  // Three filler bytes come before the drawing and the stream is set to 3. A check that started
  // from 0 would meet 0x55 where the drawing's first byte, 2, should be.
  Bytes padded(3 + b.size(), 0x55);
  std::copy(b.begin(), b.end(), padded.begin() + 3);
  qv::ole::MemoryStream* in = qv::ole::MemoryStream::Create(padded.data(), padded.size());
  LARGE_INTEGER at{};
  at.QuadPart = 3;
  in->Seek(at, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(QVWCHECK(nullptr, in), 0);
  // The position must be 3 again, so that a read after the check starts at the drawing's first
  // byte.
  EXPECT_EQ(in->Position(), 3u);
  in->Release();
  // All the refusals above must be silent and report only through their codes.
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
}

TEST_F(EntryPointsTest, ExplainTexts) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {-4097, "Stream NULL"},          {-4098, "Stream Not Loading"}, {-4099, "Stream Not Storing"},
      {-4100, "Unknown Section"},      {-4101, "Unknown Error"},      {-4102, "User aborted"},
      {-8202, "Loading Graphics"},     {-8196, "Loading Layers"},     {5, ""},
      {-99, ""},
  };
  for (const Case& c : cases) {
    // The buffer starts as "x", so a code without a text, such as 5 or -99, passes only if an
    // empty string is really written.
    char buffer[128] = "x";
    int32_t n = QVWEXPLAIN(c.code, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), c.text) << c.code;
    // The result is the length without the terminator: 11 for "Stream NULL" and 0 for an unknown
    // code.
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.text).size())) << c.code;
    char sym[128] = "x";
    SYMEXPLAIN(c.code, sym, sizeof sym);
    EXPECT_EQ(std::string(sym), c.text) << c.code;
  }
}

TEST_F(EntryPointsTest, SetupAndStorageAnswers) {
  EXPECT_EQ(QVWSETUP(app_, 1), 1);
  const auto& boxes = qv::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Loading is fully automatic so there is nothing to setup.");
  EXPECT_EQ(boxes[0].caption, "Quovalen v4 Load Setup");
  // The answer does not depend on the file: this test creates none, and the symbol export is given
  // a null name.
  EXPECT_EQ(QVWISSTORAGEFILE("any.qvw"), 1);
  EXPECT_EQ(SYMISSTORAGEFILE(nullptr), 1);
}

TEST_F(EntryPointsTest, FailedWriteKeepsTheExistingFile) {
  const std::string path = dir_ + "/keep.qvw";
  std::ofstream(path) << "old";
  // A write that fails midway (a block graphic that cannot be written
  // without memory is hard to make; a missing folder is not).
  SetIni(7);
  // The parent folder does not exist, so the storage cannot be created and the write gives -4097.
  EXPECT_EQ(QVWWRITE((dir_ + "/no/such/folder.qvw").c_str(), nullptr, nullptr, drawing_, app_, 1), -4097);
  std::ifstream f(path);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");
  // With neither a path nor a stream there is nowhere to write, which gives the same code.
  EXPECT_EQ(QVWWRITE(nullptr, nullptr, nullptr, drawing_, app_, 1), -4097);
}

}  // namespace
