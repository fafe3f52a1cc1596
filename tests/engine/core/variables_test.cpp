// System and drawing variables: fresh tables from the defaults sections,
// typed getters and setters, point texts and the defaults data file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/heap_internal.h"
#include "core/variables_internal.h"
#include "core/vertex.h"
#include "modlx40.h"

namespace {

namespace vars = qv::engine::variables;

std::string StringVar(TableRecord* t, const char* name) {
  char buffer[256];
  TableGetStringVarEx(t, name, buffer, sizeof buffer);
  return buffer;
}

uint16_t IdOf(TableRecord* t, const char* name) {
  uintptr_t it = 0;
  return TableEntryGetIDFirst(t, &it, name);
}

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    drawing_ = TableNewVar("00000001_DrawingDefaults_", VARIABLE_DRAWING_FIRST, 250, 10, 32);
    system_ = TableNewVar("00000001_SystemDefaults_", VARIABLE_SYSTEM_FIRST, 100, 10, 32);
    vars::FillTable(drawing_, VARIABLE_DRAWING_FIRST, VARIABLE_DRAWING_LAST);
    vars::FillTable(system_, VARIABLE_SYSTEM_FIRST, VARIABLE_SYSTEM_LAST);
  }
  void TearDown() override {
    TableDestroy(drawing_, 2);
    TableDestroy(system_, 2);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  int64_t live_ = 0;
  TableRecord* drawing_ = nullptr;
  TableRecord* system_ = nullptr;
};

TEST_F(VariablesTest, FreshTablesHoldEveryVariableUnderItsId) {
  EXPECT_EQ(TableCount(drawing_), 251);
  EXPECT_EQ(TableCount(system_), 76);
  EXPECT_EQ(TableGetIsNotifyChanges(drawing_), 1);  // back on after the fill
  for (uint16_t id : {20481, 20600, 20731}) {
    char name[40];
    ASSERT_GT(MODLXLoadString(id, name, sizeof name), 0);
    EXPECT_EQ(IdOf(drawing_, name), id) << name;
  }
  EXPECT_EQ(IdOf(system_, "$APERTURE"), VARIABLE_SYSTEM_LAST);

  struct Case {
    TableRecord* table;
    const char* name;
    const char* text;
  } cases[] = {
      {drawing_, "$ACADVER", "AC1009"},
      {drawing_, "$PAPERW", "2794"},
      {drawing_, "$INSBASE", "0,0,0"},
      {drawing_, "$UCSXDIR", "1,0,0"},
      {drawing_, "$GRIDORTHOSTEP", "0.5,0.5"},
      {drawing_, "$TDCREATE", "2449702.6679593748"},
      {drawing_, "$CEBCOLOR", "-5"},
      {drawing_, "$REPLACEDUPS", "1"},
      {drawing_, "$SPLINESEGS", "20"},
      {drawing_, "$PARALLELDENSITY", "14"},
      {drawing_, "$CEBRUSHORIGINBYENTITY", ""},
      {drawing_, "$DWGCODEPAGE", "iso8859-1"},
      {system_, "$TEMPLATEPATH", "..\\Template"},
      {system_, "$CAMERAANGLE", "0.26179938"},
      {system_, "$MEASUREMENT", ""},
      {system_, "$SNAPMODE", ""},
      {system_, "$BACKCOLOR", "8421376"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringVar(c.table, c.name), c.text) << c.name;

  int32_t i = -1;
  ASSERT_EQ(TableGetIntVar(drawing_, IdOf(drawing_, "$PAPERW"), &i), 1);
  EXPECT_EQ(i, 2794);
  char text[8];
  EXPECT_EQ(TableGetStringVar(drawing_, IdOf(drawing_, "$PAPERW"), text, sizeof text), 4);
  EXPECT_STREQ(text, "2794");
  TableGetIntVar(system_, IdOf(system_, "$MEASUREMENT"), &i);
  EXPECT_EQ(i, 0);

  VertexRecord v{};
  VertexSet(&v, 9, 9, 9);
  ASSERT_EQ(TableGetVertexVar(drawing_, IdOf(drawing_, "$INSBASE"), &v), 1);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 0);
}

TEST_F(VariablesTest, SettersStoreTextsAndEqualValuesChangeNothing) {
  uint16_t insbase = IdOf(drawing_, "$INSBASE");
  VertexRecord p{};
  VertexSet(&p, 1, 2.5, 0);
  ASSERT_EQ(TableSetVertexVar(drawing_, insbase, &p), 1);
  EXPECT_EQ(StringVar(drawing_, "$INSBASE"), "1,2.5,0");
  VertexRecord back{};
  ASSERT_EQ(TableGetVertexVar(drawing_, insbase, &back), 1);
  EXPECT_EQ(back.x, 1);
  EXPECT_EQ(back.y, 2.5);
  EXPECT_EQ(back.z, 0);

  uint16_t paperw = IdOf(drawing_, "$PAPERW");
  auto datum = [&](uint16_t id) { return TableEntryGetData(drawing_, id); };
  // Each setter given the current value leaves the entry as it was.
  uint32_t hash = TableGetHash(drawing_);
  intptr_t before = datum(paperw);
  EXPECT_EQ(TableSetIntVar(drawing_, paperw, 2794), 1);
  EXPECT_EQ(TableSetIntVarEx(drawing_, "$paperw", 2794), 1);
  EXPECT_EQ(TableSetNumericVar(drawing_, paperw, 2794.00001), 1);  // equal within the real tolerance
  EXPECT_EQ(TableSetStringVar(drawing_, paperw, "2794"), 1);
  EXPECT_EQ(TableSetVertexVar(drawing_, insbase, &back), 1);
  EXPECT_EQ(TableGetHash(drawing_), hash);
  EXPECT_EQ(datum(paperw), before);

  EXPECT_EQ(TableSetIntVar(drawing_, paperw, -12), 1);
  EXPECT_EQ(StringVar(drawing_, "$PAPERW"), "-12");
  EXPECT_NE(TableGetHash(drawing_), hash);
  EXPECT_EQ(TableSetNumericVarEx(drawing_, "$LTSCALE", 0.125), 1);
  EXPECT_EQ(StringVar(drawing_, "$LTSCALE"), "0.125");
  double d = 0;
  EXPECT_EQ(TableGetNumericVar(drawing_, IdOf(drawing_, "$LTSCALE"), &d), 1);
  EXPECT_EQ(d, 0.125);
  EXPECT_EQ(TableSetStringVarEx(drawing_, "$CLAYER", "Walls"), 1);
  EXPECT_EQ(StringVar(drawing_, "$clayer"), "Walls");
  // An empty current text is always rewritten.
  EXPECT_EQ(TableSetStringVarEx(drawing_, "$DIMPOST", ""), 1);
  EXPECT_EQ(StringVar(drawing_, "$DIMPOST"), "");
}

TEST_F(VariablesTest, PointTexts) {
  uint16_t id = IdOf(drawing_, "$INSBASE");
  struct Case {
    const char* text;
    int32_t result;
    double x, y, z;
  } cases[] = {
      {"1,2.5,3", 1, 1, 2.5, 3},
      {"1,2", 1, 1, 2, 0},  // two numbers give z 0
      {"5", 0, 0, 0, 0},    // one number fails
      {"", 0, 0, 0, 0},
      {"1,1e999,0", 0, 0, 0, 0},  // an infinite coordinate is no value
      {" -1 , 2 , -3 ", 1, -1, 2, -3},
      {"a,b,c", 1, 0, 0, 0},
      // A coordinate spelt as a value that is not a finite number.
      {"inf,1,2", 0, 0, 0, 0},
      {"1, -INF,2", 0, 0, 0, 0},
      {"1,2,nan", 0, 0, 0, 0},
      {"1,2,+Infinity", 0, 0, 0, 0},
      {"1,2,information", 0, 0, 0, 0},
      {"1,2,in", 1, 1, 2, 0},
  };
  for (const Case& c : cases) {
    char* text = qv::engine::StrDupBlock(c.text);
    auto* old = reinterpret_cast<char*>(TableEntryGetData(drawing_, id));
    TableEntrySetData(drawing_, id, reinterpret_cast<intptr_t>(text));
    MODLXDisposeEx(old);
    VertexRecord v{};
    VertexSet(&v, 7, 7, 7);
    EXPECT_EQ(TableGetVertexVar(drawing_, id, &v), c.result) << c.text;
    EXPECT_EQ(TableGetVertexVarEx(drawing_, "$INSBASE", &v), c.result) << c.text;
    if (c.result) {
      EXPECT_EQ(v.x, c.x) << c.text;
      EXPECT_EQ(v.y, c.y) << c.text;
      EXPECT_EQ(v.z, c.z) << c.text;
    }
  }
}

TEST_F(VariablesTest, MissingEntriesTablesAndNames) {
  // By name, a missing entry is made from its default.
  TableRecord* list = TableNew("00000001_Scratch_", 0, 0x2102);
  int32_t i = 0;
  EXPECT_EQ(TableGetIntVarEx(list, "$paperw", &i), 1);
  EXPECT_EQ(i, 2794);
  EXPECT_EQ(TableCount(list), 1);
  // By id in a table that is not a variable table: through the id's name.
  double d = 0;
  EXPECT_EQ(TableGetNumericVar(list, VARIABLE_DRAWING_LAST, &d), 1);  // $DIMGAP
  EXPECT_EQ(d, 0.0625);
  EXPECT_EQ(TableSetIntVar(list, VARIABLE_SYSTEM_LAST, 12), 1);  // $APERTURE
  EXPECT_EQ(StringVar(list, "$APERTURE"), "12");
  // Without a default, a name is stored as the empty text.
  char buffer[8] = "x";
  EXPECT_EQ(TableGetStringVarEx(list, "$NOSUCHVARIABLE", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(TableGetIntVarEx(list, "$NOSUCHNUMBER", &i), 0);
  TableDestroy(list, 2);

  // A null table: the by-name getters give the default, the rest 0.
  EXPECT_EQ(TableGetIntVarEx(nullptr, "$APERTURE", &i), 1);
  EXPECT_EQ(i, 10);
  EXPECT_EQ(TableGetStringVarEx(nullptr, "$ACADVER", buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "AC1009");
  EXPECT_EQ(TableGetIntVar(nullptr, VARIABLE_SYSTEM_LAST, &i), 0);
  EXPECT_EQ(TableSetIntVarEx(nullptr, "$APERTURE", 3), 0);
  EXPECT_EQ(TableSetStringVar(nullptr, VARIABLE_SYSTEM_LAST, "3"), 0);

  // An id that names nothing in the string table.
  MODLXResult(1);
  EXPECT_EQ(TableGetStringVar(drawing_, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(MODLXResult(1), MODLX_RESULT_NOT_FOUND);

  // Buffers: the copy is cut, a null buffer asks for the length.
  EXPECT_EQ(TableGetStringVarEx(system_, "$TTPOINTSIZES", nullptr, 0), 45);
  EXPECT_EQ(TableGetStringVarEx(system_, "$TTPOINTSIZES", buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "8,9,10,");
}

// A name asked for again finds the entry the table holds now: through
// deletion and re-making of the entry, a rename onto and away from the
// name, another text in the same buffer, a name spelt in another case, and
// another table of the same names.
TEST_F(VariablesTest, NamesAskedForAgainFollowTheTablesEntries) {
  TableRecord* list = TableNew("00000001_Scratch_", 0, 0x2102);
  ASSERT_EQ(TableSetIntVarEx(list, "$A1", 1), 1);
  ASSERT_EQ(TableSetIntVarEx(list, "$A2", 2), 1);
  char name[16] = "$A1";
  // Deleting an entry leaves its text to the caller.
  auto drop = [&](const char* n) {
    const uint16_t id = IdOf(list, n);
    MODLXDisposeEx(reinterpret_cast<void*>(TableEntryGetData(list, id)));
    TableEntryDelete(list, id);
  };
  auto get = [&](TableRecord* t) {
    int32_t v = -1;
    return TableGetIntVarEx(t, name, &v) ? v : -1;
  };
  EXPECT_EQ(get(list), 1);
  std::strcpy(name, "$A2");  // the same address, another name
  EXPECT_EQ(get(list), 2);
  std::strcpy(name, "$a2");  // case folded
  EXPECT_EQ(get(list), 2);
  // The entry goes and comes back under another id with another text.
  drop("$A2");
  ASSERT_EQ(IdOf(list, "$A2"), 0);
  ASSERT_EQ(TableSetIntVarEx(list, "$A9", 9), 1);
  ASSERT_EQ(TableSetIntVarEx(list, "$A2", 22), 1);
  EXPECT_EQ(get(list), 22);
  // Renamed away and another entry renamed onto the name.
  const uint16_t a2 = IdOf(list, "$A2"), a9 = IdOf(list, "$A9");
  ASSERT_EQ(TableEntrySetName(list, a2, "$B2"), a2);
  EXPECT_EQ(TableGetStringVarEx(list, name, nullptr, 0), 0);  // no default: made empty
  ASSERT_NE(IdOf(list, "$A2"), 0);
  drop("$A2");
  ASSERT_EQ(TableEntrySetName(list, a9, "$A2"), a9);
  EXPECT_EQ(get(list), 9);
  // Another table of the same names.
  TableRecord* other = TableNew("00000001_Other_", 0, 0x2102);
  ASSERT_EQ(TableSetIntVarEx(other, "$A2", 5), 1);
  EXPECT_EQ(get(other), 5);
  EXPECT_EQ(get(list), 9);
  TableDestroy(other, 2);
  TableDestroy(list, 2);
}

TEST_F(VariablesTest, OutOfMemoryKeepsTheOldText) {
  uint16_t id = IdOf(system_, "$APERTURE");
  qv::engine::heap::FailAllocation(1);
  MODLXResult(1);
  EXPECT_EQ(TableSetIntVar(system_, id, 99), 0);
  EXPECT_EQ(MODLXResult(1), MODLX_RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(StringVar(system_, "$APERTURE"), "10");
}

TEST(PropertySectionTest, DefaultsAreFoundByNameIgnoringCase) {
  EXPECT_NE(MODLXGetPropertySection("_SystemDefaults_"), nullptr);
  EXPECT_EQ(MODLXGetPropertySection("_DRAWINGDEFAULTS_"), MODLXGetPropertySection("_drawingdefaults_"));
  EXPECT_EQ(MODLXGetPropertySection("_NoSuchSection_"), nullptr);
  int32_t size = 0, type = 0, count = 0;
  const void* a = TableGetProperty("$acadver", &size, &type, &count);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(TableGetProperty("$ACADVER", nullptr, nullptr, nullptr), a);
  EXPECT_EQ(type, 8);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::string(static_cast<const char*>(a), strnlen(static_cast<const char*>(a), size)), "AC1009");
  ASSERT_NE(TableGetProperty("$GRIDORTHOSTEP", &size, &type, &count), nullptr);
  EXPECT_EQ(type, 0x1005);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 16);
  EXPECT_EQ(TableGetProperty("$MEASUREMENT", &size, &type, &count), nullptr);
  EXPECT_EQ(TableGetProperty("$ACADVE", &size, &type, &count), nullptr);  // lengths must agree
  EXPECT_EQ(TableGetProperty("DrawingDefaults", &size, &type, &count), nullptr);  // the section's own name
  EXPECT_EQ(TableGetProperty(nullptr, &size, &type, &count), nullptr);
}

// Every line of the defaults data file is what the library answers: the
// name in the string table under its id, and the default's type and text.
TEST(PropertySectionTest, LibraryMatchesTheDefaultsDataFile) {
  std::filesystem::path data = std::filesystem::path(QV_SOURCE_ROOT) /
                               "engine/core/resources/variable_defaults.txt";
  std::ifstream in(data);
  ASSERT_TRUE(in) << data;
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '[') continue;
    std::istringstream fields(line);
    unsigned id = 0;
    std::string name, kind, value;
    fields >> id >> name >> kind;
    std::getline(fields, value);
    value = value.substr(0, value.find('#'));
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    if (kind == "text") value = value.substr(1, value.size() - 2);
    ++rows;
    char loaded[64];
    MODLXLoadString(id, loaded, sizeof loaded);
    EXPECT_EQ(loaded, name) << id;
    int32_t size = 0, type = -1, count = 0;
    const void* p = TableGetProperty(name.c_str(), &size, &type, &count);
    if (kind == "none") {
      EXPECT_EQ(p, nullptr) << name;
      continue;
    }
    ASSERT_NE(p, nullptr) << name;
    int expected_type = kind == "i16" ? 2 : kind == "u16" ? 18 : kind == "i32" ? 3 : kind == "u32" ? 19
                      : kind == "bool" ? 11 : kind == "f64" ? 5 : kind == "text" ? 8 : kind == "vec" ? 0x1005 : 0;
    EXPECT_EQ(type, expected_type) << name;
    std::string expected = value;
    if (kind == "f64" || kind == "vec") {
      expected.clear();
      std::istringstream numbers(value);
      std::string n;
      while (std::getline(numbers, n, ',')) {
        char b[40];
        DoubleToString('.', std::stod(n), 10, b, nullptr, 0, 1);
        expected += (expected.empty() ? "" : ",") + std::string(b);
      }
    }
    EXPECT_EQ(StringVar(nullptr, name.c_str()), expected) << name;
  }
  EXPECT_EQ(rows, 251 + 76);
}

}  // namespace
