// The engine's INI reader: section search, key lines and line ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "modlx40.h"
#include "support/test_env.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Reads every key of a section of the given text, as the engine does.
Keys ReadSection(const std::string& text, const char* section, bool* found = nullptr) {
  std::string buffer = text;
  char* cursor = buffer.data();
  Keys keys;
  bool f = IniSeekForwardToSection(&cursor, section) != 0;
  if (found) *found = f;
  if (!f) return keys;
  char key[32], value[128];
  while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) keys.emplace_back(key, value);
  return keys;
}

TEST(IniReaderTest, SectionHeaders) {
  struct Case {
    const char* text;
    bool found;
  } cases[] = {
      {"[Paper_Table]\na=1\n", true},
      {"[paper_TABLE]\na=1\n", true},            // letter case is ignored
      {"[Paper_Table] ; the sizes\na=1\n", true},  // anything after ']' is ignored
      {"[Paper_Table]", true},                     // header on the last line, no line end
      {"[Paper_Tables]\na=1\n", false},            // the name continues before ']'
      {"[Paper_Tabl]\na=1\n", false},
      {" [Paper_Table]\na=1\n", false},            // '[' must be the first character
      {"Paper_Table\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    bool found = false;
    ReadSection(c.text, "Paper_Table", &found);
    EXPECT_EQ(found, c.found) << c.text;
  }
  std::string text = "[A]\nx=1\n";
  char* cursor = text.data();
  EXPECT_EQ(IniSeekForwardToSection(&cursor, ""), 0);
  EXPECT_EQ(IniSeekForwardToSection(&cursor, nullptr), 0);
  EXPECT_EQ(IniSeekForwardToSection(nullptr, "A"), 0);
}

TEST(IniReaderTest, SectionsAreFoundOnlyForward) {
  std::string text = "[A]\na=1\n[B]\nb=2\n";
  char* cursor = text.data();
  ASSERT_EQ(IniSeekForwardToSection(&cursor, "B"), 1);
  EXPECT_STREQ(cursor, "b=2\n");
  EXPECT_EQ(IniSeekForwardToSection(&cursor, "A"), 0);
  EXPECT_EQ(*cursor, '\0');
}

TEST(IniReaderTest, KeyLinesAndWhatEndsASection) {
  struct Case {
    const char* text;
    Keys keys;
  } cases[] = {
      // a comment line is skipped; a blank line ends the section
      {"[S]\na=1\n;note\nb=2\n\nc=3\n", {{"a", "1"}, {"b", "2"}}},
      {"[S]\na=1\n#note\nb=2\n", {{"a", "1"}, {"b", "2"}}},
      // an indented line ends it, by spaces or by a tab
      {"[S]\na=1\n  b=2\nc=3\n", {{"a", "1"}}},
      {"[S]\na=1\n\tb=2\n", {{"a", "1"}}},
      // the next header ends it
      {"[S]\na=1\n[T]\nb=2\n", {{"a", "1"}}},
      // a line without '=' gives an empty key and value; only the first '=' splits
      {"[S]\nlonely\nk=v=w\n=x\ny=\n", {{"", ""}, {"k", "v=w"}, {"", "x"}, {"y", ""}}},
      // CR LF and LF read alike; a lone CR stays in the text
      {"[S]\r\na=1\r\nb=2\r\n\r\nc=3\r\n", {{"a", "1"}, {"b", "2"}}},
      {"[S]\na=1\rb\n", {{"a", "1\rb"}}},
      // the last line needs no line end
      {"[S]\na=1", {{"a", "1"}}},
      {"[S]\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSection(c.text, "S"), c.keys) << c.text;
}

TEST(IniReaderTest, LongKeysAndValuesAreCutWithoutOverflow) {
  std::string long_key(100, 'k'), long_value(140, 'v');
  Keys keys = ReadSection("[S]\n" + long_key + "=" + long_value + "\n", "S");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0].first, std::string(31, 'k'));
  // The key reader's line holds 159 characters: the value is cut there and
  // the rest of the line is read as the next key line.
  EXPECT_EQ(keys[0].second, std::string(159 - 101, 'v'));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].first, "");
  EXPECT_EQ(keys[1].second, "");

  // Tiny and absent buffers are left alone.
  std::string text = "[S]\nabc=def\n";
  char* cursor = text.data();
  ASSERT_EQ(IniSeekForwardToSection(&cursor, "S"), 1);
  char key[1] = {'x'}, value[2] = {'x', 'x'};
  EXPECT_EQ(IniGetNextKey(&cursor, key, sizeof key, value, sizeof value), 1);
  EXPECT_EQ(key[0], '\0');
  EXPECT_STREQ(value, "d");
  cursor = text.data();
  ASSERT_EQ(IniSeekForwardToSection(&cursor, "S"), 1);
  EXPECT_EQ(IniGetNextKey(&cursor, nullptr, 0, nullptr, -5), 1);
}

TEST(IniReaderTest, LongLinesAreReadInPieces) {
  const char* cursor = "abcdefgh\nxy\n";
  char line[4];
  std::vector<std::string> pieces;
  while (qv::engine::ini::ReadLine(cursor, line, sizeof line)) pieces.push_back(line);
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "gh\n", "xy\n"}));
  // CR LF counts as the one line feed it stands for.
  cursor = "ab\r\nc";
  pieces.clear();
  while (qv::engine::ini::ReadLine(cursor, line, sizeof line)) pieces.push_back(line);
  EXPECT_EQ(pieces, (std::vector<std::string>{"ab\n", "c"}));
}

TEST(IniReaderTest, BufferHoldsTheWholeFile) {
  std::string dir = qvtest::NewTempDir("ini");
  std::string bytes = std::string("[S]\r\na=1\r\n") + '\0' + "tail";
  std::string path = qvtest::WriteFile(dir + "/app.ini", bytes);
  int64_t live = qv::engine::heap::LiveBlocks();
  char* buffer = GetIniBuffer(path.c_str());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(buffer, bytes.size() + 1), bytes + '\0');
  MODLXDisposeEx(buffer);

  // Backslashes separate folders as slashes do.
  std::string windows_path = path;
  for (char& c : windows_path)
    if (c == '/') c = '\\';
  buffer = GetIniBuffer(windows_path.c_str());
  EXPECT_NE(buffer, nullptr);
  MODLXDisposeEx(buffer);

  EXPECT_EQ(GetIniBuffer((dir + "/missing.ini").c_str()), nullptr);
  EXPECT_EQ(GetIniBuffer(dir.c_str()), nullptr);  // a folder is no file
  EXPECT_EQ(GetIniBuffer(""), nullptr);
  EXPECT_EQ(GetIniBuffer(nullptr), nullptr);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
}

TEST(IniReaderTest, BareNamesAreFoundInTheSettingsFolder) {
  // Tests run with their temporary folder as the settings folder, where the
  // profile functions also put bare names.
  qvtest::WriteFile(qvtest::TempDir() + "/bare_name_test.ini", "[S]\nk=v\n");
  char* buffer = GetIniBuffer("bare_name_test.ini");
  ASSERT_NE(buffer, nullptr);
  EXPECT_STREQ(buffer, "[S]\nk=v\n");
  MODLXDisposeEx(buffer);
}

}  // namespace
