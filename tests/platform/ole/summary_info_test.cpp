// The summary-information set: typed properties set, removed and read
// back, its stream written and read again byte for byte, compound files
// opened for writing to add it (the independent olefile reader sees the
// same title, author and creation time), and hostile streams refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ole/storage.h"
#include "ole/summary_info.h"
#include "support/test_env.h"

namespace {

using namespace qv::ole;

// Checks the summary set from both sides: what the setters store must come back through the
// getters, and the bytes in between must have the expected layout at fixed offsets. SetPtr owns
// one set for a scope, and FillSample gives it six known properties that the round-trip, damage
// and compound-file tests share. Written and ReadBack work in memory, so a test can compare or
// patch the bytes before reading them into a second set. The last test takes the same properties
// through a real storage, where the stream is released, then the storage committed and released,
// before the file is opened again.
struct SetPtr {
  SummaryInfo* p = NewSummaryInfo();
  ~SetPtr() { FreeSummaryInfo(&p); }
};

// EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT; after a
// failure the caller gets whatever was written, possibly nothing.
std::string Written(const SummaryInfo* set) {
  std::string bytes;
  EXPECT_TRUE(WriteSummaryInfoBytes(set, &bytes));
  return bytes;
}

HRESULT ReadBack(const std::string& bytes, SummaryInfo* set) {
  return ReadSummaryInfoBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), set);
}

// Copies the four bytes instead of casting the pointer, so the offset may be unaligned. The caller
// must keep at + 4 within the string, and the value is taken in the host's byte order.
uint32_t At32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::string Shell(const std::string& cmd) { return qvtest::CommandOutput(cmd); }

// Python's errors are discarded, so a missing interpreter or module gives no "1" line and the
// answer is false.
bool OlefileInstalled() { return Shell("/usr/bin/python3 -c 'import olefile; print(1)' 2>/dev/null") == "1\n"; }

// A failed ASSERT leaves only this function, so the calling test goes on with a partly filled set.
// The security value 0 is there to show that a zero is stored and not taken as absent.
void FillSample(SummaryInfo* set) {
  ASSERT_TRUE(SetSummaryString(set, kSummaryTitle, "Floor plan \xE9tage 2"));
  ASSERT_TRUE(SetSummaryString(set, kSummaryAuthor, "R. Quill"));
  ASSERT_TRUE(SetSummaryString(set, kSummaryKeywords, "plan"));
  ASSERT_TRUE(SetSummaryInt32(set, kSummarySecurity, 0));
  ASSERT_TRUE(SetSummaryDate(set, kSummaryCreated, 2026, 3, 14, 15, 9, 26));
  const uint8_t picture[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(SetSummaryClipboard(set, kSummaryThumbnail, -1, 3, picture, sizeof picture), S_OK);
}

TEST(SummaryInfoTest, PropertiesRoundTripThroughTheStream) {
  SetPtr set;
  FillSample(set.p);
  const std::string bytes = Written(set.p);
  // The stream head: byte order, one section of the summary format at 48.
  ASSERT_GE(bytes.size(), 56u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFE);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFF);
  // The head takes 28 bytes, the format id 16 and the section's offset 4, so the section itself
  // starts at 28 + 16 + 4 = 48.
  EXPECT_EQ(At32(bytes, 24), 1u);
  EXPECT_EQ(std::memcmp(bytes.data() + 28, &kSummaryInformationFormat, 16), 0);
  EXPECT_EQ(At32(bytes, 44), 48u);
  EXPECT_EQ(At32(bytes, 48), bytes.size() - 48) << "the section runs to the stream's end";
  EXPECT_EQ(At32(bytes, 52), 7u) << "the code page and the six properties, no dictionary";
  EXPECT_EQ(bytes.size() % 4, 0u);

  SetPtr back;
  ASSERT_EQ(ReadBack(bytes, back.p), S_OK);
  // The code page is written as a property but left out of this count: 7 in the stream, 6 here.
  EXPECT_EQ(SummaryPropertyCount(back.p), 6u);
  std::string text;
  ASSERT_TRUE(GetSummaryString(back.p, kSummaryTitle, &text));
  EXPECT_EQ(text, "Floor plan \xE9tage 2");
  ASSERT_TRUE(GetSummaryString(back.p, kSummaryAuthor, &text));
  EXPECT_EQ(text, "R. Quill");
  // Starts at -1 so that the stored 0 cannot be mistaken for an untouched variable.
  int32_t security = -1;
  ASSERT_TRUE(GetSummaryInt32(back.p, kSummarySecurity, &security));
  EXPECT_EQ(security, 0);
  FILETIME ft{}, want{};
  ASSERT_TRUE(GetSummaryFileTime(back.p, kSummaryCreated, &ft));
  ASSERT_TRUE(GetSummaryFileTime(set.p, kSummaryCreated, &want));
  EXPECT_EQ(ft.dwLowDateTime, want.dwLowDateTime);
  EXPECT_EQ(ft.dwHighDateTime, want.dwHighDateTime);
  // The file time is the local moment in UTC.
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026; tm_isdst -1 lets
  // mktime decide whether summer time applies on that date.
  local.tm_year = 126, local.tm_mon = 2, local.tm_mday = 14, local.tm_hour = 15, local.tm_min = 9,
  local.tm_sec = 26, local.tm_isdst = -1;
  // File times begin in 1601, 11644473600 seconds before 1970, and count units of 100 ns, hence
  // the factor 10000000 below.
  const int64_t seconds = static_cast<int64_t>(std::mktime(&local)) + 11644473600;
  EXPECT_EQ((uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime), static_cast<uint64_t>(seconds) * 10000000u);
  SummaryThumbnail t;
  ASSERT_TRUE(GetSummaryThumbnail(back.p, &t));
  EXPECT_EQ(t.size, 5u);
  EXPECT_EQ(t.marker, -1);
  ASSERT_NE(t.format, nullptr);
  EXPECT_EQ(t.format[0], 3);
  EXPECT_EQ(std::memcmp(t.data, "\1\2\3\4\5", 5), 0);
  EXPECT_EQ(Written(back.p), bytes) << "read and written again, byte for byte";
}

TEST(SummaryInfoTest, SettersRemoveReplaceAndRefuse) {
  SetPtr set;
  EXPECT_TRUE(SetSummaryString(set.p, kSummaryKeywords, "a"));
  EXPECT_TRUE(SetSummaryString(set.p, kSummaryKeywords, "b"));
  EXPECT_EQ(SummaryPropertyCount(set.p), 1u) << "a second set replaces";
  EXPECT_TRUE(SetSummaryString(set.p, kSummaryKeywords, ""));
  EXPECT_FALSE(SummaryHasProperty(set.p, kSummaryKeywords)) << "an empty text removes";
  EXPECT_FALSE(SetSummaryString(set.p, kSummaryCodePage, "x")) << "the code page is the set's own";
  EXPECT_FALSE(SetSummaryString(nullptr, kSummaryTitle, "x"));
  EXPECT_FALSE(SetSummaryDate(set.p, kSummaryCreated, 2026, 13, 1, 0, 0, 0));
  // Clipboard data over a property of another type is refused.
  EXPECT_TRUE(SetSummaryInt32(set.p, kSummaryThumbnail, 7));
  // The refused call must leave the integer 7 in place; the same call succeeds further down, once
  // the property has been removed.
  EXPECT_EQ(SetSummaryClipboard(set.p, kSummaryThumbnail, -1, 8, "ab", 2), E_FAIL);
  int32_t v = 0;
  EXPECT_TRUE(GetSummaryInt32(set.p, kSummaryThumbnail, &v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(RemoveSummaryProperty(set.p, kSummaryThumbnail));
  EXPECT_FALSE(RemoveSummaryProperty(set.p, kSummaryThumbnail));
  EXPECT_EQ(SetSummaryClipboard(set.p, kSummaryThumbnail, -1, 8, "ab", 2), S_OK);
  std::string text;
  EXPECT_FALSE(GetSummaryString(set.p, kSummaryThumbnail, &text)) << "a getter of another type fails";
  ClearSummaryInfo(set.p);
  EXPECT_EQ(SummaryPropertyCount(set.p), 0u);
  SummaryInfo* freed = NewSummaryInfo();
  FreeSummaryInfo(&freed);
  EXPECT_EQ(freed, nullptr);
  // The pointer is null by now, so this second call checks that freeing it again is harmless.
  FreeSummaryInfo(&freed);
}

// Damaged streams: each is refused with E_FAIL and leaves the set as it was.
TEST(SummaryInfoTest, HostileStreamsAreRefused) {
  SetPtr good;
  FillSample(good.p);
  const std::string bytes = Written(good.p);
  // Takes the string by value, so each case damages its own copy and the good stream stays intact
  // for the next.
  auto put32 = [](std::string b, size_t at, uint32_t v) {
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  // The first property's offset and the section's first value type.
  const uint32_t first_offset = At32(bytes, 48 + 12);
  // The values are stored low byte first: 0x0002FFFE becomes FE FF 02 00, which keeps the byte
  // order mark and changes only the version. The whole stream's size used as the section size is
  // 48 too large, the length of the head.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", bytes.substr(0, 40)},
      {"truncated section", bytes.substr(0, bytes.size() - 9)},
      {"byte order", put32(bytes, 0, 0x0000FEFF)},
      {"version 2", put32(bytes, 0, 0x0002FFFE)},
      {"no sections", put32(bytes, 24, 0)},
      {"sections past the stream", put32(bytes, 24, 0x10000000)},
      {"other format id", put32(bytes, 28, 0x12345678)},
      {"section offset past the end", put32(bytes, 44, static_cast<uint32_t>(bytes.size()))},
      {"section offset inside the head", put32(bytes, 44, 8)},
      {"section size past the stream", put32(bytes, 48, static_cast<uint32_t>(bytes.size()))},
      {"property count past the section", put32(bytes, 52, 0x01000000)},
      {"property offset past the section", put32(bytes, 48 + 12, 0x7FFFFFF0)},
      {"unknown property type", put32(bytes, 48 + first_offset, 0x0999)},
      {"code page of another type", put32(bytes, 48 + first_offset, 3)},
      {"string length past the section", put32(bytes, 48 + At32(bytes, 48 + 20) + 4, 0x00FFFFFF)},
  };
  for (const Case& c : cases) {
    // A new set with one known title for each case: a reader that filled the set before it had
    // checked the whole stream would change the title or the count.
    SetPtr set;
    ASSERT_TRUE(SetSummaryString(set.p, kSummaryTitle, "kept"));
    EXPECT_EQ(ReadBack(c.bytes, set.p), E_FAIL) << c.what;
    std::string text;
    EXPECT_TRUE(GetSummaryString(set.p, kSummaryTitle, &text)) << c.what;
    EXPECT_EQ(text, "kept") << c.what;
    EXPECT_EQ(SummaryPropertyCount(set.p), 1u) << c.what;
  }
  // A title stored as a 32-bit integer is of an unexpected type.
  SetPtr odd;
  // The setter takes an integer under the title's id and the writer stores it, so it is the reader
  // that has to refuse the type.
  ASSERT_TRUE(SetSummaryInt32(odd.p, kSummaryTitle, 5));
  SetPtr set;
  EXPECT_EQ(ReadBack(Written(odd.p), set.p), E_FAIL);
}

// Another program's set under code page 65001 (UTF-8) or 1200 (UTF-16):
// its texts come back as code page 1252.
TEST(SummaryInfoTest, TextsOfOtherCodePagesAreConverted) {
  struct Case {
    uint16_t code_page;
    // The text with its terminator, 11 bytes in UTF-8 and 16 in UTF-16; the explicit lengths keep
    // the zero bytes inside the literals.
    std::string stored;
  } cases[] = {
      {65001, std::string("\xC3\x89tage \xE2\x82\xAC", 10) + std::string(1, '\0')},
      {1200, std::string("\xC9\0t\0a\0g\0e\0 \0\xAC\x20\0\0", 16)},
  };
  for (const Case& c : cases) {
    SetPtr set;
    ASSERT_TRUE(SetSummaryString(set.p, kSummaryTitle, "x"));
    std::string bytes = Written(set.p);
    // Rewrite the code page and the title's bytes in place: a section of
    // the code page at 8 + 16 and the title after it.
    std::string section = bytes.substr(48);
    const uint32_t code_page_at = At32(section, 12), title_at = At32(section, 20);
    // The value follows the 4-byte type, low byte first: 65001 is 0xFDE9, so E9 and then FD are
    // written.
    section[code_page_at + 4] = static_cast<char>(c.code_page & 0xFF);
    section[code_page_at + 5] = static_cast<char>(c.code_page >> 8);
    std::string title;
    // The count is in bytes and includes the terminator. With 11 bytes the title comes to 4 + 11 =
    // 15 and gets one zero of padding; with 16 it comes to 20 and needs none.
    const uint32_t n = static_cast<uint32_t>(c.stored.size());
    title.append(reinterpret_cast<const char*>(&n), 4);
    title += c.stored;
    while (title.size() % 4) title.push_back('\0');
    // Keeps the title's 4-byte type and replaces all that follows, which works because the title
    // is the last value in the section.
    section = section.substr(0, title_at + 4) + title;
    const uint32_t total = static_cast<uint32_t>(section.size());
    // The section has grown, so its stored size must grow too, or the title would run past the
    // section's stated end.
    std::memcpy(&section[0], &total, 4);
    SetPtr back;
    ASSERT_EQ(ReadBack(bytes.substr(0, 48) + section, back.p), S_OK) << c.code_page;
    std::string text;
    ASSERT_TRUE(GetSummaryString(back.p, kSummaryTitle, &text));
    // In code page 1252 the accented capital is the byte C9 and the euro sign 80, so both stored
    // forms must give the same seven bytes.
    EXPECT_EQ(text, "\xC9tage \x80") << c.code_page;
  }
}

// A drawing file opened again for writing gets its summary stream; the
// other streams stay, the independent reader sees the summary.
TEST(SummaryInfoTest, StoredInAnExistingCompoundFile) {
  const std::string dir = qvtest::NewTempDir("suminfo");
  const std::string path = dir + "/drawing.qvw";
  IStorage* stg = nullptr;
  ASSERT_EQ(CreateStorageFile(path.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  IStream* s = nullptr;
  ASSERT_EQ(stg->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
  // 6000 bytes is above the compound file's 4096-byte limit for small streams, so these contents
  // lie in ordinary sectors while the short summary belongs in the mini stream.
  std::string contents(6000, 'c');
  ASSERT_EQ(s->Write(contents.data(), static_cast<ULONG>(contents.size()), nullptr), S_OK);
  s->Release();
  stg->Release();
  const std::string before = qvtest::ReadFile(path);

  // Opened for writing and released unchanged: the file stays as it was.
  ASSERT_EQ(OpenStorageFile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  stg->Release();
  EXPECT_EQ(qvtest::ReadFile(path), before);

  ASSERT_EQ(OpenStorageFile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  SetPtr set;
  FillSample(set.p);
  ASSERT_EQ(stg->CreateStream(kSummaryInformationStream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s),
            S_OK);
  ASSERT_EQ(WriteSummaryInfo(s, set.p), S_OK);
  s->Release();
  ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
  stg->Release();

  ASSERT_EQ(OpenStorageFile(path.c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  ASSERT_EQ(stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
  // One byte more than was written, so a stream that had grown would give 6001 bytes and fail the
  // comparison.
  std::string read(contents.size() + 1, '\0');
  ULONG got = 0;
  ASSERT_EQ(s->Read(read.data(), static_cast<ULONG>(read.size()), &got), S_OK);
  EXPECT_EQ(read.substr(0, got), contents);
  s->Release();
  ASSERT_EQ(stg->OpenStream(kSummaryInformationStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
  SetPtr back;
  EXPECT_EQ(ReadSummaryInfo(s, back.p), S_OK);
  s->Release();
  stg->Release();
  std::string author;
  EXPECT_TRUE(GetSummaryString(back.p, kSummaryAuthor, &author));
  EXPECT_EQ(author, "R. Quill");

  // The skip comes after the checks made through the library itself, so those run without Python
  // too.
  if (!OlefileInstalled()) GTEST_SKIP() << "the independent reader (python3-olefile) is not installed";
  // The script's errors are sent into the same output, where a failed check prints them.
  const std::string out = Shell("/usr/bin/python3 " QV_TEST_SOURCE_DIR "/olefile_summary.py '" + path + "' 2>&1");
  EXPECT_NE(out.find("title Floor plan \xC3\xA9tage 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("author R. Quill\n"), std::string::npos) << out;
  EXPECT_NE(out.find("keywords plan\n"), std::string::npos) << out;
  std::tm local{};
  local.tm_year = 126, local.tm_mon = 2, local.tm_mday = 14, local.tm_hour = 15, local.tm_min = 9,
  local.tm_sec = 26, local.tm_isdst = -1;
  // The date was set as local time but the reader prints UTC, so the expected text is converted
  // the same way and holds in whatever time zone the test runs.
  const std::time_t at = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&at, &utc);
  char created[32];
  std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &utc);
  EXPECT_NE(out.find(std::string("created ") + created + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stream Contents\n"), std::string::npos) << out;
}

}  // namespace
