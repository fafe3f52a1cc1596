// The DXF writer: the number format, group lines and values, the file's
// sections and tables, the header variables, the result codes with a save
// that never destroys the file it replaces, and progress per section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>

#include "dxf_write_support.h"
#include "dxf_writer.h"

namespace {

using dxfwrite::Group;
using dxfwrite::Groups;
using dxfwrite::ReadAll;
using dxfwrite::Saving;
using dxfwrite::Section;
using dxfwrite::Values;

TEST(DxfWriterFormat, RealNumbersByTheFormattingRule) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {1.0, 6, "1.0"},          {0.1, 6, "0.1"},         {2.5e-7, 6, "0.0"},      {-3, 6, "-3.0"},
      {1.5, 6, "1.5"},          {100, 6, "100.0"},       {-0.25, 6, "-0.25"},     {2.0, 1, "2.0"},
      {0.04, 1, "0.0"},         {2.25, 1, "2.2"},        {-1e-9, 6, "0.0"},       {-0.04, 1, "0.0"},
      {1.0 / 3, 16, "0.3333333333333333"},               {0.5, 16, "0.5"},        {123456.7891, 2, "123456.79"},
      {1e20, 6, "100000000000000000000.0"},              {-1e20, 8, "-100000000000000000000.0"},
      {1e300, 1, nullptr},  // 302 characters: fixed notation, however long
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.decimals));
    const std::string got = dxf::FormatDxfReal(c.value, c.decimals);
    if (c.text) EXPECT_EQ(got, c.text);
    else EXPECT_EQ(got.size(), 303u);
  }
}

// Group lines: two spaces and the code, the value on its own line, CR LF
// after each; CR, LF and a caret inside a value in caret notation; a value
// over 256 bytes, or a number that is not finite, stops all output.
TEST(DxfWriterFormat, GroupLinesValuesAndTheLineLimit) {
  const std::string dir = qvtest::NewTempDir("dxfw");
  const struct {
    const char* name;
    std::string value;
    double real;
    const char* written;  // null: refused
  } cases[] = {
      {"plain", "LINE", 0, "  0\r\nLINE\r\n  8\r\nx\r\n"},
      {"line ends", "a\r\nb", 0, "  0\r\na^M^Jb\r\n  8\r\nx\r\n"},
      {"caret", "2^3", 0, "  0\r\n2^ 3\r\n  8\r\nx\r\n"},
      {"256 bytes", std::string(256, 'w'), 0, nullptr},
      {"257 bytes", std::string(257, 'w'), 0, ""},
      {"escaped beyond 256", std::string(200, 'w') + std::string(40, '\n'), 0, ""},
      {"not finite", "LINE", std::numeric_limits<double>::quiet_NaN(), ""},
      {"infinite", "LINE", std::numeric_limits<double>::infinity(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/groups.dxf";
    dxf::CDxfWriter w(nullptr);
    ASSERT_TRUE(w.Open(path.c_str()));
    w.WriteGroup(0, c.value.c_str());
    if (c.real != 0) w.WriteReal(10, c.real);
    w.WriteGroup(8, "x");
    const bool failed = w.state() != 0;
    w.Close();
    const std::string got = ReadAll(path);
    if (!c.written) {
      EXPECT_FALSE(failed);
      EXPECT_EQ(got, "  0\r\n" + c.value + "\r\n  8\r\nx\r\n");
    } else {
      EXPECT_EQ(failed, std::string(c.written).find("x") == std::string::npos);
      EXPECT_EQ(got, c.written);
    }
  }
  // Codes of every size follow the same two spaces.
  const std::string path = dir + "/codes.dxf";
  dxf::CDxfWriter w(nullptr);
  ASSERT_TRUE(w.Open(path.c_str()));
  for (int code : {0, 8, 62, 210, 1040}) w.WriteInt(code, -7);
  w.Close();
  EXPECT_EQ(ReadAll(path), "  0\r\n-7\r\n  8\r\n-7\r\n  62\r\n-7\r\n  210\r\n-7\r\n  1040\r\n-7\r\n");
}

// A drawing without graphics: HEADER, the four tables with counts equal to
// their entries, empty BLOCKS and ENTITIES, EOF; CR LF everywhere.
TEST(DxfWrite, EmptyDrawingIsACompleteFile) {
  Saving s;
  ASSERT_EQ(s.Save(), 0);
  const std::string text = ReadAll(s.path);
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ++lf;
      crlf += i > 0 && text[i - 1] == '\r';
    }
  EXPECT_EQ(lf, crlf);
  const auto groups = Groups(text);
  std::vector<std::string> sections;
  for (size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups[i] == Group{0, "SECTION"}) sections.push_back(groups[i + 1].second);
  EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
  EXPECT_EQ(groups.back(), (Group{0, "EOF"}));
  const auto tables = Section(groups, "TABLES");
  std::vector<std::string> names;
  for (size_t i = 0; i + 2 < tables.size(); ++i) {
    if (tables[i] != Group{0, "TABLE"}) continue;
    const std::string name = tables[i + 1].second;
    names.push_back(name);
    ASSERT_EQ(tables[i + 2].first, 70);
    int entries = 0;
    for (size_t j = i + 3; j < tables.size() && tables[j] != Group{0, "ENDTAB"}; ++j)
      entries += tables[j] == Group{0, name};
    EXPECT_EQ(std::stoi(tables[i + 2].second), entries) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE"}));
  EXPECT_TRUE(Section(groups, "BLOCKS").empty());
  EXPECT_TRUE(Section(groups, "ENTITIES").empty());
  if (dxfwrite::OracleAvailable()) {
    const auto lines = dxfwrite::Oracle(s.path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "version AC1009 AC1009");
    for (const std::string& l : lines) EXPECT_TRUE(l.rfind("error", 0) != 0 && l.rfind("fix", 0) != 0) << l;
  }
}

// The header: "$ACADVER" always AC1009, the fixed values whatever the
// drawing holds, colours 256, quick text from the regen mode, the grid
// switch from "$GRIDS", and the variables that are never written.
TEST(DxfWrite, HeaderVariablesFromTheDrawingAndFixedValues) {
  Saving s;
  TableRecord* vars = DrawingGetTable(s.drawing, "_DrawingDefaults_");
  ASSERT_NE(vars, nullptr);
  TableSetStringVarEx(vars, "$ACADVER", "AC1015");
  TableSetIntVarEx(vars, "$CECOLOR", 0xFF);
  TableSetStringVarEx(vars, "$CLAYER", "WALLS");
  TableSetIntVarEx(vars, "$REGENMODE", 3);
  TableSetIntVarEx(vars, "$GRIDS", 1);
  TableSetNumericVarEx(vars, "$LTSCALE", 2.5);
  TableSetIntVarEx(vars, "$HANDLING", 1);
  ASSERT_EQ(s.Save(), 0);
  const auto header = Section(s.Written(), "HEADER");
  std::map<std::string, std::vector<Group>> values;
  std::vector<std::string> order;
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i].first != 9) continue;
    order.push_back(header[i].second);
    for (size_t j = i + 1; j < header.size() && header[j].first != 9; ++j) values[header[i].second].push_back(header[j]);
  }
  EXPECT_EQ(values["$ACADVER"], (std::vector<Group>{{1, "AC1009"}}));
  EXPECT_EQ(values["$CECOLOR"], (std::vector<Group>{{62, "256"}}));
  EXPECT_EQ(values["$CLAYER"], (std::vector<Group>{{8, "0"}}));
  EXPECT_EQ(values["$DIMSTYLE"], (std::vector<Group>{{2, "*UNNAMED"}}));
  EXPECT_EQ(values["$DIMBLK"], (std::vector<Group>{{1, ""}}));
  EXPECT_EQ(values["$DIMCEN"], (std::vector<Group>{{40, "0.09"}}));
  EXPECT_EQ(values["$QTEXTMODE"], (std::vector<Group>{{70, "1"}}));
  EXPECT_EQ(values["$GRIDMODE"], (std::vector<Group>{{70, "1"}}));
  EXPECT_EQ(values["$LTSCALE"], (std::vector<Group>{{40, "2.5"}}));
  EXPECT_EQ(values["$TILEMODE"], (std::vector<Group>{{70, "1"}}));
  EXPECT_EQ(values["$EXTMIN"].size(), 3u);
  for (const char* never : {"$HANDLING", "$REGENMODE", "$GRIDS", "$HANDSEED", "$DWGCODEPAGE"})
    EXPECT_EQ(values.count(never), 0u) << never;
  // The reader's order: "$GRIDMODE" and the three after it come last.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "$ACADVER");
  EXPECT_EQ(order.back() == "$TREEDEPTH" || order.back() == "$PSLTSCALE" || order.back() == "$PINSBASE" ||
                order.back() == "$GRIDMODE",
            true);
}

// Results -1 to -5; a failed save leaves the file it would replace as it
// was, and no temporary file behind.
TEST(DxfWrite, ResultCodesAndTheFileAFailedSaveKeeps) {
  Saving s;
  const std::string dir = s.dir;
  EXPECT_EQ(DXFWRITE(s.path.c_str(), nullptr, nullptr, nullptr, s.app, 1), -1);
  DrawingRecord* rootless = AppDrawingNewEx(s.app, 0, nullptr, nullptr);
  EXPECT_EQ(DXFWRITE(s.path.c_str(), nullptr, nullptr, rootless, s.app, 1), -2);
  DrawingDispose(&rootless);
  EXPECT_EQ(DXFWRITE((dir + "/missing/folder/out.dxf").c_str(), nullptr, nullptr, s.drawing, s.app, 1), -3);
  EXPECT_EQ(DXFWRITE("", nullptr, nullptr, s.drawing, s.app, 1), -3);

  dxftest::WriteFile(dir, "out.dxf", "the earlier file");
  const struct {
    const char* name;
    double x;
  } failures[] = {{"a value too long for its line", 1e300}, {"a value that is not finite", std::nan("")}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    GraphicRecord* g = dxfwrite::Poly(s.app, s.Root(), {{0, 0, 0}, {f.x, 1, 0}});
    EXPECT_EQ(s.Save(), -5);
    EXPECT_EQ(ReadAll(s.path), "the earlier file");
    GraphicDispose(&g);
  }
  dxfwrite::Poly(s.app, s.Root(), {{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(s.Save(), 0);
  EXPECT_NE(ReadAll(s.path), "the earlier file");
  const std::string listing = dxftest::Command("ls -A '" + dir + "'");
  EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
}

struct Progress {
  std::vector<std::pair<int32_t, std::string>> begins;
  std::vector<std::pair<int32_t, std::string>> steps;
  int ends = 0;
};
Progress* g_progress = nullptr;
void Begin(int32_t total, const char* text) { g_progress->begins.emplace_back(total, text ? text : ""); }
int16_t Step(int32_t position, const char* text) {
  g_progress->steps.emplace_back(position, text ? text : "");
  return 0;  // the export cannot be cancelled
}
void End() { ++g_progress->ends; }

// Each section announces its total and steps from 1 to it; a step's
// answer does not stop the export.
TEST(DxfWrite, ProgressClimbsToEachSectionsTotal) {
  Saving s;
  Progress progress;
  g_progress = &progress;
  HostCallbacks cb{};
  cb.progress_begin = &Begin;
  cb.progress_step = &Step;
  cb.progress_end = &End;
  AppSetHostCallbacks(s.app, &cb);
  for (int i = 0; i < 3; ++i) dxfwrite::Poly(s.app, s.Root(), {{0, 0, 0}, {1.0 + i, 1, 0}});
  LayerNew(s.drawing, "SECOND", 1, 0, 0, 0xFF, 0, 0);
  EXPECT_EQ(s.Save(), 0);
  AppSetHostCallbacks(s.app, nullptr);
  g_progress = nullptr;
  ASSERT_EQ(progress.begins.size(), 5u);
  EXPECT_EQ(progress.begins[0], (std::pair<int32_t, std::string>{1, "Beginning"}));
  EXPECT_EQ(progress.begins[1], (std::pair<int32_t, std::string>{177, "Exporting HEADER sections ..."}));
  EXPECT_EQ(progress.begins[2].second, "Exporting TABLES sections ...");
  EXPECT_EQ(progress.begins[3].second, "Exporting BLOCKS sections ...");
  EXPECT_EQ(progress.begins[4], (std::pair<int32_t, std::string>{3, "Exporting ENTITIES sections ..."}));
  EXPECT_EQ(progress.ends, 1);
  // The steps of each section run 1, 2, ... up to its announced total.
  size_t at = 0;
  for (size_t section = 1; section < progress.begins.size(); ++section) {
    const auto& [total, text] = progress.begins[section];
    for (int32_t expected = 1; expected <= total; ++expected, ++at) {
      ASSERT_LT(at, progress.steps.size());
      EXPECT_EQ(progress.steps[at], (std::pair<int32_t, std::string>{expected, text}));
    }
  }
  EXPECT_EQ(at, progress.steps.size());
  EXPECT_EQ(progress.begins[2].first, 2 + static_cast<int32_t>(TableCount(LineStyleGetHandle(s.drawing)) ? TableCount(LineStyleGetHandle(s.drawing)) : 1) +
                                          static_cast<int32_t>(TableCount(LayerGetHandle(s.drawing))));
}

}  // namespace
