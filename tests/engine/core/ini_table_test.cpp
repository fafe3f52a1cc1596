// Loading tables from INI sections and saving them back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "modlx40.h"
#include "support/test_env.h"
#include "win/profile.h"

namespace {

// The table's entries as name -> text.
std::map<std::string, std::string> Entries(TableRecord* t) {
  std::map<std::string, std::string> out;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
    char name[256];
    TableEntryGetName(t, id, name, sizeof name);
    const char* text = reinterpret_cast<const char*>(TableEntryGetData(t, id));
    out[name] = text ? text : "(null)";
  }
  return out;
}

class IniTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    dir_ = qvtest::NewTempDir("initable");
    table_ = TableNew("00000002_Paper_", 0, 0x2102);
  }
  void TearDown() override {
    TableDestroy(table_, 2);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  std::string File(const std::string& text) { return qvtest::WriteFile(dir_ + "/app.ini", text); }
  int64_t live_ = 0;
  std::string dir_;
  TableRecord* table_ = nullptr;
};

TEST_F(IniTableTest, LoadsKeyLinesAsEntries) {
  std::string lf = File("[Other]\nx=1\n[paper_table] ; sizes\nLetter_Wide=279.4,215.9\nA4=210,297\n"
                        ";comment\nlonely\nA4=210,297.5\n\nLost=1\n");
  // Every key line counts, the repeated key included; the last value wins.
  EXPECT_EQ(TableLoadSectionFromINI(table_, lf.c_str(), "Paper_Table"), 4);
  std::map<std::string, std::string> expected = {
      {"Letter Wide", "279.4,215.9"}, {"A4", "210,297.5"}, {"", ""}};
  EXPECT_EQ(Entries(table_), expected);

  // The same file with CR LF line ends reads the same.
  TableRecord* crlf_table = TableNew("00000002_Paper2_", 0, 0x2102);
  std::string crlf = qvtest::WriteFile(dir_ + "/crlf.ini",
                                       "[Other]\r\nx=1\r\n[paper_table] ; sizes\r\nLetter_Wide=279.4,215.9\r\n"
                                       "A4=210,297\r\n;comment\r\nlonely\r\nA4=210,297.5\r\n\r\nLost=1\r\n");
  EXPECT_EQ(TableLoadSectionFromINI(crlf_table, crlf.c_str(), "Paper_Table"), 4);
  EXPECT_EQ(Entries(crlf_table), expected);
  TableDestroy(crlf_table, 2);
}

TEST_F(IniTableTest, ReloadReplacesTexts) {
  std::string f = File("[S]\nA=1\nB=2\n");
  EXPECT_EQ(TableLoadSectionFromINI(table_, f.c_str(), "S"), 2);
  int64_t live = qv::engine::heap::LiveBlocks();
  File("[S]\nA=3\nB=4\n");
  EXPECT_EQ(TableLoadSectionFromINI(table_, f.c_str(), "S"), 2);
  EXPECT_EQ(TableCount(table_), 2);
  EXPECT_EQ(Entries(table_), (std::map<std::string, std::string>{{"A", "3"}, {"B", "4"}}));
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);  // the old texts were freed
}

TEST_F(IniTableTest, MissingFilesAndSections) {
  std::string f = File("[S]\nA=1\n");
  EXPECT_EQ(TableLoadSectionFromINI(table_, f.c_str(), "S"), 1);
  uint32_t hash = TableGetHash(table_);
  EXPECT_EQ(TableLoadSectionFromINI(table_, (dir_ + "/missing.ini").c_str(), "S"), -1);
  EXPECT_EQ(TableLoadSectionFromINI(table_, f.c_str(), "T"), 0);
  EXPECT_EQ(TableLoadSectionFromINI(table_, f.c_str(), ""), 0);
  EXPECT_EQ(TableLoadSectionFromINI(nullptr, f.c_str(), "S"), -1);
  EXPECT_EQ(TableGetHash(table_), hash);
  EXPECT_EQ(Entries(table_), (std::map<std::string, std::string>{{"A", "1"}}));
}

TEST_F(IniTableTest, LongKeysAndValuesAreCut) {
  std::string f = File("[S]\n" + std::string(40, 'k') + "=" + std::string(140, 'v') + "\n");
  EXPECT_EQ(TableLoadSectionFromINI(table_, f.c_str(), "S"), 2);  // the line's rest reads as a line of its own
  auto entries = Entries(table_);
  ASSERT_EQ(entries.count(std::string(31, 'k')), 1u);
  EXPECT_EQ(entries[std::string(31, 'k')], std::string(159 - 41, 'v'));
}

// A shared entry refuses a new datum; the new text is then the one freed,
// and the entry keeps its own (checked for use after free by the sanitizer
// build).
TEST_F(IniTableTest, RefusedChangeFreesTheNewText) {
  TableRecord* shared = TableNew("00000002_Shared_", 0, 0x1);
  char* text = qv::engine::StrDupBlock("old");
  uint16_t id = TableEntryNew(shared, "A", reinterpret_cast<intptr_t>(text));
  ASSERT_EQ(TableEntryNew(shared, "A", reinterpret_cast<intptr_t>(text)), id);  // two uses
  std::string f = File("[S]\nA=new\n");
  EXPECT_EQ(TableLoadSectionFromINI(shared, f.c_str(), "S"), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(TableEntryGetData(shared, id)), "old");
  TableEntryDelete(shared, id);
  TableDestroy(shared, 2);
}

TEST_F(IniTableTest, SaveErasesStaleKeysAndWritesUnderscores) {
  std::string f = File("[First]\r\nkeep=1\r\n[Paper_Table]\r\nStale=1\r\nLetter_Wide=old\r\n[Last]\r\nz=2\r\n");
  TableEntryNew(table_, "Letter Wide", reinterpret_cast<intptr_t>(qv::engine::StrDupBlock("279.4,215.9")));
  TableEntryNew(table_, "A4", reinterpret_cast<intptr_t>(qv::engine::StrDupBlock("210,297")));
  EXPECT_EQ(TableSaveSectionToINI(table_, f.c_str(), "Paper_Table"), 2);
  char value[64];
  GetPrivateProfileString("Paper_Table", "Stale", "gone", value, sizeof value, f.c_str());
  EXPECT_STREQ(value, "gone");
  GetPrivateProfileString("Paper_Table", "Letter_Wide", "", value, sizeof value, f.c_str());
  EXPECT_STREQ(value, "279.4,215.9");
  GetPrivateProfileString("First", "keep", "", value, sizeof value, f.c_str());
  EXPECT_STREQ(value, "1");
  GetPrivateProfileString("Last", "z", "", value, sizeof value, f.c_str());
  EXPECT_STREQ(value, "2");

  // And it loads back as it was.
  TableRecord* back = TableNew("00000002_Back_", 0, 0x2102);
  EXPECT_EQ(TableLoadSectionFromINI(back, f.c_str(), "Paper_Table"), 2);
  EXPECT_EQ(Entries(back), Entries(table_));
  TableDestroy(back, 2);
}

TEST_F(IniTableTest, BareNamesRoundTripThroughTheSettingsFolder) {
  TableEntryNew(table_, "Key One", reinterpret_cast<intptr_t>(qv::engine::StrDupBlock("v1")));
  EXPECT_EQ(TableSaveSectionToINI(table_, "roundtrip_test.ini", "S"), 1);
  TableRecord* back = TableNew("00000002_Back_", 0, 0x2102);
  EXPECT_EQ(TableLoadSectionFromINI(back, "roundtrip_test.ini", "S"), 1);
  EXPECT_EQ(Entries(back), (std::map<std::string, std::string>{{"Key One", "v1"}}));
  TableDestroy(back, 2);
}

// Texts that hold line breaks or an "=" cannot add lines or sections when
// they are saved: values are cut at the first line break, keys at "=" or a
// line break.
TEST_F(IniTableTest, SavedTextsCannotAddLinesOrSections) {
  std::string f = File("[Paper_Table]\r\nold=1\r\n[Last]\r\nz=2\r\n");
  struct Case {
    const char* name;
    const char* value;
    const char* key;  // as written
    const char* read;
  } cases[] = {
      {"Plain", "line1\r\n[Evil]\r\nx=1", "Plain", "line1"},
      {"Bare LF", "a\n[Evil]\nx=1", "Bare_LF", "a"},
      {"Bare CR", "b\r[Evil]", "Bare_CR", "b"},
      {"k=v", "c", "k", "c"},
      {"two\r\n[Evil]", "d", "two", "d"},
  };
  for (const Case& c : cases)
    ASSERT_NE(TableEntryNew(table_, c.name, reinterpret_cast<intptr_t>(qv::engine::StrDupBlock(c.value))), 0)
        << c.name;
  // An entry whose key is cut to nothing is not written.
  TableEntryNew(table_, "=x", reinterpret_cast<intptr_t>(qv::engine::StrDupBlock("e")));
  EXPECT_EQ(TableSaveSectionToINI(table_, f.c_str(), "Paper_Table"), 5);
  char names[512];
  DWORD n = GetPrivateProfileSectionNames(names, sizeof names, f.c_str());
  std::string listed(names, n);
  EXPECT_EQ(listed, std::string("Paper_Table\0Last\0", 17));
  for (const Case& c : cases) {
    char value[64];
    GetPrivateProfileString("Paper_Table", c.key, "(none)", value, sizeof value, f.c_str());
    EXPECT_STREQ(value, c.read) << c.name;
  }
  std::string text = qvtest::ReadFile(f);
  EXPECT_EQ(text.find("Evil"), std::string::npos) << text;
  EXPECT_EQ(text.find("x=1"), std::string::npos) << text;
}

// A section is saved in one write: a program reading the file meanwhile
// (another instance starting, say) finds all of its keys or the old body,
// never the section emptied or half-written, which it would take for the
// user's settings and save back so when it closes.
TEST_F(IniTableTest, AReaderMeanwhileFindsTheWholeSection) {
  const std::string f = File("[Paper_Table]\r\n");
  for (int i = 0; i < 40; ++i) {
    const std::string name = "P" + std::to_string(i);
    ASSERT_NE(TableEntryNew(table_, name.c_str(),
                            reinterpret_cast<intptr_t>(qv::engine::StrDupBlock(("value " + name).c_str()))),
              0);
  }
  std::atomic<bool> done{false};
  std::thread saver([&] {
    for (int round = 0; round < 30; ++round) TableSaveSectionToINI(table_, f.c_str(), "Paper_Table");
    done = true;
  });
  std::set<size_t> seen;
  while (!done) {
    char body[4096];
    GetPrivateProfileSection("Paper_Table", body, sizeof body, f.c_str());
    size_t keys = 0;
    for (const char* p = body; *p; p += std::strlen(p) + 1) ++keys;
    seen.insert(keys);
  }
  saver.join();
  seen.erase(0);  // before the first save
  EXPECT_EQ(seen, std::set<size_t>({40}));
}

}  // namespace
