// The text-file script functions: tokens and lines with their end and
// length rules, carriage returns dropped, bytes passed unchanged, the
// error record left as it was by a successful call, outputs that replace
// their file only when closed, and values that name no file of the script.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "ole/bstr.h"

namespace cmdlib_test {
namespace {

// Runs the text-file script functions on real files in a temporary folder that each test makes and
// removes. Paths go in as byte strings through Open and OpenOut, and the value these return is
// what the read, write and close calls take, so an open must succeed before anything else is
// tried. Read looks at the disk without those functions, which lets a test compare what a call
// reported with what the file holds. Failures show twice, in the call's result and in the shared
// error record that ExpectGlobal checks.
class TextFileTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/cmdlibtxt.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    std::system(("rm -rf '" + folder_ + "'").c_str());
    ScriptTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is returned and opened again.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    // A missing file gives "" just as an empty one does, so a comparison with "" does not show
    // that the file exists.
    s << f.rdbuf();
    return s.str();
  }
  static int32_t Open(const std::string& path) {
    BSTR p = qv::ole::AnsiBstr(path.data(), path.size());
    const int32_t f = QVWOpenInput(p);
    // Freed as soon as the call returns, so an open file cannot depend on the caller's path
    // string.
    SysFreeString(p);
    return f;
  }
  static int32_t OpenOut(const std::string& path) {
    BSTR p = qv::ole::AnsiBstr(path.data(), path.size());
    const int32_t f = QVWOpenOutput(p);
    SysFreeString(p);
    return f;
  }
  // The calls' results and texts until `calls` have been made.
  template <typename Reader>
  static std::vector<std::pair<int32_t, std::string>> Pieces(int32_t f, int calls, Reader reader) {
    std::vector<std::pair<int32_t, std::string>> out;
    // One string goes through all the calls and the last value alone is freed here, so a reader
    // has to release or reuse the text it finds. The "" wanted at the end of input shows that the
    // old piece is not left in place.
    BSTR s = nullptr;
    for (int i = 0; i < calls; ++i) {
      const int32_t r = reader(f, &s);
      out.emplace_back(r, qv::ole::AnsiFromBstr(s));
    }
    SysFreeString(s);
    return out;
  }
  using Got = std::vector<std::pair<int32_t, std::string>>;
  std::string folder_;
};

// Result 0 delivers a piece and -1 reports the end of input, but -1 can still carry text: in
// "one\ntwo" the second line stops at the end of the file and gives -1 with "two", and the next
// call gives -1 with "". A token that stops there gives 0. A piece holds at most 255 bytes, so 300
// bytes come as 255 and 45.
TEST_F(TextFileTest, TokensAndLinesByTheirRules) {
  const struct {
    const char* name;
    std::string bytes;
    bool tokens;
    Got want;
  } cases[] = {
      {"two words", "ab cd\n", true, {{0, "ab"}, {0, "cd"}, {-1, ""}}},
      {"separators run together", "\r\n  x\r\n\ny", true, {{0, "x"}, {0, "y"}, {-1, ""}}},
      {"last line without a feed", "one\ntwo", false, {{0, "one"}, {-1, "two"}, {-1, ""}}},
      {"carriage returns dropped", "a\r\rb\r\nc\n", false, {{0, "ab"}, {0, "c"}, {-1, ""}}},
      {"empty lines", "\n\n", false, {{0, ""}, {0, ""}, {-1, ""}}},
      {"a long line in pieces", std::string(300, 'q') + "\n", false,
       {{0, std::string(255, 'q')}, {0, std::string(45, 'q')}, {-1, ""}}},
      {"a long token in pieces", std::string(260, 't'), true, {{0, std::string(255, 't')}, {0, "ttttt"}, {-1, ""}}},
      {"bytes unchanged", "caf\xe9 \xff\x01\n", true, {{0, "caf\xe9"}, {0, "\xff\x01"}, {-1, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t f = Open(Write("in.txt", c.bytes));
    ASSERT_GT(f, 0);
    // The number of calls is the number of wanted pieces, so each row must list its end result to
    // have the end of input tested.
    EXPECT_EQ(Pieces(f, static_cast<int>(c.want.size()), c.tokens ? QVWReadInputToken : QVWReadInput), c.want);
    EXPECT_EQ(QVWCloseInput(f), 0);
  }
}

TEST_F(TextFileTest, ASuccessfulCallLeavesTheRecordAsItWas) {
  QVWLineSingle(0, 0, 0, 0, 0, 0);  // too small: a failure in the record
  QVWVertexDispose(0);
  const ApiErrorRecord before = cmdlib::GlobalError();
  // The comparison needs a failure already in the record; with an empty one, a successful call
  // that cleared it would go unnoticed.
  ASSERT_LT(before.result, 0);
  const int32_t f = Open(Write("in.txt", "x\n"));
  BSTR s = nullptr;
  EXPECT_EQ(QVWReadInput(f, &s), 0);
  EXPECT_EQ(QVWCloseInput(f), 0);
  const int32_t o = OpenOut(folder_ + "/out.txt");
  EXPECT_EQ(QVWWriteOutput(o, s), 0);
  EXPECT_EQ(QVWCloseOutput(o), 0);
  SysFreeString(s);
  EXPECT_EQ(cmdlib::GlobalError().message_id, before.message_id);
  EXPECT_EQ(cmdlib::GlobalError().result, before.result);
  BSTR text = nullptr;
  EXPECT_EQ(QVWLastErrorGet(&text), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(text), "Argument(s) are invalid.");
  SysFreeString(text);
}

// An input that cannot be opened gives 0 in category 1, an output E_FAIL in category 10. Message 6
// stands for a path refused as an argument, 22 for one that could not be opened.
TEST_F(TextFileTest, OpenFailures) {
  BSTR none = nullptr;
  EXPECT_EQ(QVWOpenInput(none), 0);
  ExpectGlobal(1, 6);
  EXPECT_EQ(Open(folder_ + "/missing.txt"), 0);
  ExpectGlobal(1, 22);
  EXPECT_EQ(Open(folder_), 0);  // a folder is no file
  ExpectGlobal(1, 22);
  EXPECT_EQ(QVWOpenOutput(none), E_FAIL);
  ExpectGlobal(10, 6);
  EXPECT_EQ(OpenOut(folder_ + "/no/such/out.txt"), E_FAIL);
  ExpectGlobal(10, 22);
  // A NUL in the path would name another file: refused.
  Write("a", "text");
  BSTR cut = qv::ole::AnsiBstr((folder_ + "/a\0.txt").c_str(), folder_.size() + 7);
  EXPECT_EQ(QVWOpenInput(cut), 0);
  ExpectGlobal(1, 6);
  EXPECT_EQ(QVWOpenOutput(cut), E_FAIL);
  ExpectGlobal(10, 6);
  SysFreeString(cut);
  EXPECT_EQ(Read(folder_ + "/a"), "text");
}

TEST_F(TextFileTest, OutputsReplaceTheirFileWhenClosed) {
  const std::string path = Write("out.txt", "old contents\n");
  const int32_t o = OpenOut(path);
  ASSERT_GT(o, 0);
  // Opening empties it.
  EXPECT_EQ(Read(path), "");
  BSTR line = qv::ole::AnsiBstr("caf\xe9");
  BSTR empty = nullptr;
  EXPECT_EQ(QVWWriteOutput(o, line), 0);
  EXPECT_EQ(QVWWriteOutput(o, empty), 0);
  // Nothing half-written in its place before the close.
  EXPECT_EQ(Read(path), "");
  BSTR with_nul = qv::ole::AnsiBstr("a\0b", 3);
  EXPECT_EQ(QVWWriteOutput(o, with_nul), 0);
  SysFreeString(with_nul);
  EXPECT_EQ(QVWCloseOutput(o), 0);
  // The length is given because the text holds a NUL: 4 + 2 bytes for the first line, 2 for the
  // null string's empty line and 3 + 2 for the last make 13.
  EXPECT_EQ(Read(path), std::string("caf\xe9\r\n\r\na\0b\r\n", 13));
  SysFreeString(line);
  // The temporary file is gone: the folder holds the output alone.
  EXPECT_EQ(std::system(("test $(ls '" + folder_ + "' | wc -l) -eq 1").c_str()), 0);
}

// The sharing modes as advisory locks: an input is shared, an output is
// exclusive, and a file held by another is not emptied.
TEST_F(TextFileTest, SharingModesAreLocks) {
  const std::string path = Write("shared.txt", "kept\n");
  const int32_t a = Open(path);
  const int32_t b = Open(path);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // A lock conflict gives -1, not the E_FAIL of other failed opens, though the record is the same
  // as for a path that cannot be opened.
  EXPECT_EQ(OpenOut(path), -1);
  ExpectGlobal(10, 22);
  EXPECT_EQ(Read(path), "kept\n");
  EXPECT_EQ(QVWCloseInput(a), 0);
  EXPECT_EQ(QVWCloseInput(b), 0);
  const int32_t o = OpenOut(path);
  ASSERT_GT(o, 0);
  // The lock works between two opens in one process, so it belongs to the open file and not to the
  // process.
  EXPECT_EQ(Open(path), -1);
  EXPECT_EQ(OpenOut(path), -1);
  EXPECT_EQ(QVWCloseOutput(o), 0);
}

TEST_F(TextFileTest, ValuesThatNameNoFileOfTheScriptFail) {
  const int32_t in = Open(Write("in.txt", "x\n"));
  const int32_t out = OpenOut(folder_ + "/out.txt");
  ASSERT_GT(in, 0);
  ASSERT_GT(out, 0);
  // The rows hold plain function pointers, whose lambdas cannot capture, so the values they use
  // must be static.
  static BSTR s = nullptr;
  static int32_t in_file, out_file;
  in_file = in;
  out_file = out;
  const struct {
    const char* name;
    HRESULT (*call)();
    int32_t category, message;
  } rows[] = {
      {"read an output", [] { return QVWReadInput(out_file, &s); }, 1, 23},
      {"token of a made-up value", [] { return QVWReadInputToken(12345, &s); }, 1, 23},
      {"read descriptor 0", [] { return QVWReadInput(0, &s); }, 1, 23},
      {"write an input", [] { return QVWWriteOutput(in_file, s); }, 10, 24},
      {"write descriptor 1", [] { return QVWWriteOutput(1, s); }, 10, 24},
      {"close an output as input", [] { return QVWCloseInput(out_file); }, 10, 21},
      {"close an input as output", [] { return QVWCloseOutput(in_file); }, 10, 21},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), E_FAIL);
    ExpectGlobal(row.category, row.message);
  }
  // The right close still succeeds, so the refused calls above left the file open.
  EXPECT_EQ(QVWCloseInput(in), 0);
  EXPECT_EQ(QVWCloseInput(in), E_FAIL);  // closed once
  EXPECT_EQ(QVWCloseOutput(out), 0);
  EXPECT_EQ(QVWWriteOutput(out, s), E_FAIL);
  SysFreeString(s);
  // The static outlives the test; without the reset, a repeated run would pass on a freed string.
  s = nullptr;
}

}  // namespace
}  // namespace cmdlib_test
