// The hand-off of ACIS solids: the stream's decoding, its end and position,
// the long-line rule, the double library receiving a solid's text at the
// right place, and the one warning box per solid for the stand-in library,
// a missing library, a library without its reading entry, failures with and
// without a text and exceptions, the rest of the file imported each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <istream>
#include <iterator>
#include <string>
#include <vector>

#include "dxf_acis.h"
#include "dxf_exports.h"
#include "dxf_file.h"
#include "dxf_test_support.h"
#include "plugins/filter.h"
#include "satport/satport.h"
#include "win/ui.h"

namespace {

using dxftest::Pairs;

// The DXF form of ACIS text: each character but a blank becomes 159 minus
// its code.
std::string Encode(const std::string& text) {
  std::string out;
  for (char c : text) out += c == ' ' ? ' ' : static_cast<char>((159 - static_cast<unsigned char>(c)) & 0xFF);
  return out;
}

TEST(DxfAcisStream, DecodesValueLines) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {Encode("body 1 2"), "body 1 2"},
      {"^ ", "A"},
      {"x^ y", std::string(1, static_cast<char>(159 - 'x')) + "A" + static_cast<char>(159 - 'y')},
      {"^ ^ ", "AA "},  // the second caret follows a pair: decoded alone, its blank kept
      {"^ ^ ^ ", "AA A"},
      {"^", "A"},
      {"  ", "  "},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in + '\0';
    const size_t n = dxf::DxfAcisStream::Decode(text.data(), c.in.size());
    EXPECT_EQ(std::string(text.data(), n), c.out) << c.in;
    EXPECT_EQ(text[n], '\0');
  }
}

class DxfAcisFile : public ::testing::Test {
 protected:
  // Opens a file of the text, positioned at the start.
  dxf::DxfFile* Open(const std::string& text) {
    path_ = dxftest::WriteFile(d_.dir, "acis.txt", text);
    file_ = dxf::OpenDxfFile(path_.c_str(), "rt");
    return file_;
  }
  void TearDown() override {
    if (file_) dxf::CloseDxfFile(file_);
  }
  dxftest::Drawing d_;
  std::string path_;
  dxf::DxfFile* file_ = nullptr;
};

// Group 1 begins a line, group 3 continues it, the first other group ends
// the stream with the file put back before its code; the position query is
// the file's logical position less what is still buffered.
TEST_F(DxfAcisFile, LinesContinuationsAndTheEnd) {
  const std::string text = Pairs({"  1", Encode("abc"), "  3", Encode(" def"), "1", Encode("ghi"), "  0", "ENDSEC"},
                                 "\r\n");
  dxf::DxfFile* f = Open(text);
  ASSERT_NE(f, nullptr);
  dxf::DxfAcisStream buffer(f);
  std::istream in(&buffer);
  EXPECT_EQ(static_cast<long long>(in.tellg()), 0);
  EXPECT_EQ(in.get(), '\n');
  const long long after_first = static_cast<long long>(in.tellg());
  EXPECT_EQ(after_first, static_cast<long long>(dxf::TellDxfFile(f)) - 3);  // "abc" still buffered
  const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(rest, "abc def\nghi\n");
  EXPECT_EQ(dxf::TellDxfFile(f), static_cast<int64_t>(text.find("  0")));
  EXPECT_EQ(in.rdbuf()->sgetc(), std::char_traits<char>::eof());
}

// A value line longer than 256 characters keeps its first 256, the rest of
// it is consumed, and the next pair is read as usual.
TEST_F(DxfAcisFile, LongValueLinesKeepTheirFirst256Characters) {
  const std::string long_line = Encode(std::string(300, 'x'));
  dxf::DxfFile* f = Open(Pairs({"1", long_line, "1", Encode("end"), "0", "EOF"}));
  ASSERT_NE(f, nullptr);
  dxf::DxfAcisStream buffer(f);
  std::istream in(&buffer);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(all, "\n" + std::string(256, 'x') + "\nend\n");
}

// A file ending inside the ACIS text ends the stream.
TEST_F(DxfAcisFile, TheFilesEndEndsTheStream) {
  dxf::DxfFile* f = Open("1\n" + Encode("abc"));
  ASSERT_NE(f, nullptr);
  dxf::DxfAcisStream buffer(f);
  std::istream in(&buffer);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(all, "\nabc\n");
}

std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

std::string Info(GraphicRecord* g) {
  const char* s = prGraphicGetInfoBuffer(g);
  return s ? s : "";
}

// Two solids between a line and a point.
std::string SolidsFile(const std::string& first, const std::string& second) {
  return Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1",
                "0", "3DSOLID", "8", "0", "70", "1", "1", Encode(first), "3", Encode(" more"), "1", Encode("end"),
                "0", "BODY", "8", "0", "1", Encode(second), "0", "POINT", "8", "0", "10", "5", "20", "5", "0",
                "ENDSEC", "0", "EOF"});
}

class DxfAcisHandOff : public ::testing::Test {
 protected:
  void SetUp() override { qv::win::ClearRecorded(); }
  void TearDown() override {
    dxf::SetDxfAcisLibraryPath("");
    qv::win::ClearRecorded();
  }
  int32_t Read(const std::string& library, const std::string& text) {
    dxf::SetDxfAcisLibraryPath(library);
    path_ = dxftest::WriteFile(d_.dir, "solids.dxf", text);
    return DXFREAD(path_.c_str(), nullptr, d_.Root(), d_.drawing, d_.app, 0, 0);
  }
  dxftest::Drawing d_;
  std::string path_;
};

// The double gets each solid's decoded text, from the solid's group 1 code
// line on; the import goes on with the next entity and shows no box.
TEST_F(DxfAcisHandOff, TheLibraryReadsEachSolidsText) {
  const std::string text = SolidsFile("solid one", "body two");
  ASSERT_EQ(Read(SAT_DOUBLE_PATH, text), 4);
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
  const auto made = Children(d_.Root());
  ASSERT_EQ(made.size(), 4u);
  const size_t first = text.find("1\n" + Encode("solid one"));
  const size_t second = text.find("1\n" + Encode("body two"));
  EXPECT_EQ(Info(made[1]), std::to_string(first) + "|\nsolid one more\nend\n");
  EXPECT_EQ(Info(made[2]), std::to_string(second) + "|\nbody two\n");
  EXPECT_EQ(Info(made[0]), "");
  EXPECT_EQ(Info(made[3]), "");
  EXPECT_EQ(dxf::LastReadLineCount(), static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')));
}

// One warning box per solid, owned by the active window and captioned
// "DXF Import"; everything else is imported.
TEST_F(DxfAcisHandOff, WarningBoxes) {
  struct Case {
    const char* what;
    std::string library, first;
    std::string message;
    size_t markers;
  } cases[] = {
      {"the stand-in", SATPORT_PATH, "solid", "ACIS solids are not converted on this platform. The solid is skipped.",
       0},
      {"no library", std::string(d_.dir) + "/none.so", "solid", "Missing SATPORT40.DLL. ACIS data will be skipped.", 0},
      {"no reading entry", SAT_DOUBLE_BARE_PATH, "solid", "No function DoSatReading in SATPORT40.dll", 0},
      {"a failure with its text", SAT_DOUBLE_PATH, "fail", "the double failed", 1},
      {"a failure without text", SAT_DOUBLE_PATH, "silent", "Unknown SAT error", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qv::win::ClearRecorded();
    dxftest::Drawing fresh;
    dxf::SetDxfAcisLibraryPath(c.library);
    const std::string path = dxftest::WriteFile(fresh.dir, "solids.dxf", SolidsFile(c.first, c.first));
    ASSERT_EQ(DXFREAD(path.c_str(), nullptr, fresh.Root(), fresh.drawing, fresh.app, 0, 0), 4);
    EXPECT_EQ(Children(fresh.Root()).size(), 2 + 2 * c.markers);
    const auto& boxes = qv::win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.caption, "DXF Import");
      EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
      EXPECT_EQ(box.owner, GetActiveWindow());
    }
  }
}

// An exception from the library does not cross the call: the solid gives
// the read-error text (the explanation shows its own box first) and the
// import goes on.
TEST_F(DxfAcisHandOff, ExceptionsStayInTheLibrarysCall) {
  for (const char* kind : {"throw", "raise"}) {
    SCOPED_TRACE(kind);
    qv::win::ClearRecorded();
    dxftest::Drawing fresh;
    dxf::SetDxfAcisLibraryPath(SAT_DOUBLE_PATH);
    const std::string path = dxftest::WriteFile(fresh.dir, "solids.dxf", SolidsFile(kind, "fine"));
    ASSERT_EQ(DXFREAD(path.c_str(), nullptr, fresh.Root(), fresh.drawing, fresh.app, 0, 0), 4);
    EXPECT_EQ(Children(fresh.Root()).size(), 4u);
    const auto& boxes = qv::win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Reading Complete");
    EXPECT_EQ(boxes[1].text.rfind("File read error   Line ", 0), 0u);
    EXPECT_EQ(boxes[1].caption, "DXF Import");
  }
}

// SATPORT40 lies in the engine's Filters folder, where the solids' hand-off
// finds it, but has no FilterInit: the application's filter scan of that
// folder registers nothing of it (and does register the DXF filter there).
TEST(SatPort40, LiesInTheFiltersFolderAndIsNotRegistered) {
  dxftest::Drawing d;
  char folder[260] = {};
  GetPlugInDir(0, folder, sizeof folder);
  const std::filesystem::path sat = std::string(folder) + kSatLibraryFile;
  ASSERT_TRUE(std::filesystem::exists(sat)) << sat;
  EXPECT_TRUE(std::filesystem::equivalent(sat, SATPORT_PATH));
  TableRecord* filters = AppGetTable(d.app, "_Filters_");
  ASSERT_NE(filters, nullptr);
  bool dxf = false;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(filters, &it); id; id = TableEntryNext(filters, &it)) {
    const auto* r = reinterpret_cast<const FilterRecord*>(TableEntryGetData(filters, id));
    ASSERT_NE(r, nullptr);
    if (r->kind != FILTER_KIND_LIBRARY) continue;
    const std::filesystem::path path = reinterpret_cast<const char*>(r + 1);
    EXPECT_FALSE(std::filesystem::equivalent(path, sat)) << path;
    dxf = dxf || path.filename() == std::filesystem::path(DXF_PLUGIN_PATH).filename();
  }
  EXPECT_TRUE(dxf);
}

}  // namespace
