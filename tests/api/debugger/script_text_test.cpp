// Script files and texts as the editor holds them: which scripts are
// files, the bytes of any file (NUL bytes, long lines, no final line end,
// every kind of line end) loaded without loss of what an edit can hold,
// and statements made the body of main.
#include "debugger_fixture.h"

namespace debugger_test {
namespace {

TEST(ScriptTextTest, WhichScriptsAreFiles) {
  const struct {
    const char* script;
    bool file;
  } rows[] = {{"a.bas", true}, {"C:\\x\\A.BAS", true}, {"x.Bas", true}, {".bas", true}, {"bas", false},
              {"a.bas ", false}, {"a.basic", false}, {"print 1", false}, {"", false}};
  for (const auto& r : rows) EXPECT_EQ(stepper::ScriptIsFile(r.script), r.file) << r.script;
}

TEST(ScriptTextTest, FileBytesBecomeTheEditorsText) {
  const std::string long_line(100000, 'x');
  const struct {
    std::string bytes, text;
  } rows[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb"},                         // no final line end
      {"a\rb\n", "a\rb\r\n"},                       // a lone CR is no line end, for the engine either
      {std::string("a\0b\0\0\nc", 7), "ab\r\nc"},  // NUL bytes cannot be held
      {"\n\n", "\r\n\r\n"},
      {long_line + "\n" + long_line, long_line + "\r\n" + long_line},
      {"\xff\x80\x01", "\xff\x80\x01"},
  };
  for (const auto& r : rows) EXPECT_EQ(stepper::EditorTextFromFile(r.bytes), r.text) << r.bytes.substr(0, 20);
  // Cut at the limit, never inside a line end.
  EXPECT_EQ(stepper::EditorTextFromFile("ab\ncd", 3), "ab");
  EXPECT_EQ(stepper::EditorTextFromFile("ab\ncd", 4), "ab\r\n");
  EXPECT_EQ(stepper::EditorTextFromStatements("print 1"), "sub main()\r\nprint 1\r\nend sub\r\n");
}

class LoadTest : public DebuggerTest {};

TEST_F(LoadTest, AnyBytesLoadIntoTheEditor) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 37) % 256);
  bytes += std::string(5000, 'y');  // a line longer than one read
  const std::string path = Write("any.bas", bytes);
  stepper::CDebuggerDlg* w = Open(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Boxes().empty());
  const std::string text = w->Editor().Text();
  EXPECT_EQ(text, stepper::EditorTextFromFile(bytes));
  // Every byte but NUL is there, in order (the line ends made CR LF).
  auto without_cr = [](const std::string& t) {
    std::string out;
    for (char c : t)
      if (c != '\r' && c != '\0') out += c;
    return out;
  };
  EXPECT_EQ(without_cr(text), without_cr(bytes));
  // And the window works on it: the engine refuses it, nothing breaks.
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(OutputLines(w).back(), "Failed to compile");
}

}  // namespace
}  // namespace debugger_test
