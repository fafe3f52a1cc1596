// The plan file's header: where the record stream starts in the two
// versions, the signature compared up to its zero and with case, the long
// header's grid step, and the failure codes of bad headers and streams.
#include <gtest/gtest.h>

#include <limits>

#include "rmstr_test_support.h"

namespace {

using rm3test::Drawing;
using rm3test::PlanWriter;

std::string OneLine(uint16_t version, float grid = 0) {
  PlanWriter w(version, grid);
  rm3test::Polyline line;
  w.Add(line).LevelEnd().End();
  return w.Bytes();
}

TEST(PlanHeader, RecordStreamStartsAfterTheHeaderOfTheVersion) {
  const struct {
    uint16_t version;
    size_t header;
  } cases[] = {{100, 30599}, {101, 31599}, {0, 31599}, {65535, 31599}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(PlanWriter(c.version).HeaderSize(), c.header);
    Drawing d;
    EXPECT_EQ(rm3test::Read(d, OneLine(c.version)), 1);
    EXPECT_EQ(d.Children(), 1);
  }
  // The short header's records read as the long header's extension (and
  // the other way round) are no plan.
  std::string short_as_long = OneLine(100);
  short_as_long[50] = 101;
  Drawing d1;
  EXPECT_LT(rm3test::Read(d1, short_as_long), 0);
  std::string long_as_short = OneLine(101, 25.0f);
  long_as_short[50] = 100;
  Drawing d2;
  EXPECT_LT(rm3test::Read(d2, long_as_short), 0);
}

TEST(PlanHeader, SignatureUpToItsZeroAndWithCase) {
  const std::string sig = PlanWriter::kSignature;
  const struct {
    std::string field;
    int32_t result;
  } cases[] = {
      {sig, 1},
      {sig + std::string(1, '\0') + "anything after the zero", 1},
      {"roomaster plus/3d drawing file", -32762},
      {"ROOMASTER PLUS/3D DRAWING FILE", -32762},
      {sig + "2", -32762},
      {sig.substr(0, 20), -32762},
      {"", -32762},
      {std::string(50, 'R'), -32762},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    PlanWriter w;
    w.SetSignatureField(c.field);
    rm3test::Polyline line;
    w.Add(line).LevelEnd().End();
    Drawing d;
    EXPECT_EQ(rm3test::Read(d, w.Bytes()), c.result);
    EXPECT_EQ(d.Children(), c.result == 1 ? 1 : 0);
  }
}

TEST(PlanHeader, LongHeaderGivesTheGridStep) {
  auto grid = [](Drawing& d, double* step) {
    TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
    int32_t on = 0;
    TableGetIntVarEx(vars, "$GRIDS", &on);
    CVertexHolder v;
    TableGetVertexVarEx(vars, "$GRIDORTHOSTEP", v.Get());
    *step = VertexGetX(v.Get());
    return on;
  };
  Drawing with_grid;
  ASSERT_EQ(rm3test::Read(with_grid, OneLine(200, 25.0f)), 1);
  double step = 0;
  EXPECT_EQ(grid(with_grid, &step), 1);
  EXPECT_DOUBLE_EQ(step, 25.0);
  // The short header has none; the drawing keeps its own.
  Drawing short_header;
  TableSetIntVarEx(DrawingGetTable(short_header.drawing, "_DrawingDefaults_"), "$GRIDS", 0);
  ASSERT_EQ(rm3test::Read(short_header, OneLine(100)), 1);
  EXPECT_EQ(grid(short_header, &step), 0);
  // A grid step that is no number is a format error.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Drawing bad;
  EXPECT_EQ(rm3test::Read(bad, OneLine(200, nan)), -32762);
}

TEST(PlanHeader, FailureCodes) {
  const std::string plan = OneLine(100);
  const struct {
    const char* what;
    std::string bytes;
    int32_t result;
  } cases[] = {
      {"empty file", "", -32764},
      {"inside the signature", plan.substr(0, 20), -32764},
      {"inside the level table", plan.substr(0, 400), -32764},
      {"inside the settings", plan.substr(0, 30000), -32764},
      {"inside the long header's extension", OneLine(7).substr(0, 31000), -32764},
      {"no record stream", plan.substr(0, 30599), -32764},
      {"a type byte where a record starts", plan.substr(0, 30599) + "\x0E", -32762},
      {"type byte 254", plan.substr(0, 30599) + "\xFE", -32762},
      {"a record cut short", plan.substr(0, 30599 + 10), -32764},
      {"no end byte", plan.substr(0, plan.size() - 1), -32764},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    EXPECT_EQ(rm3test::Read(d, c.bytes), c.result);
  }
  // A file that cannot be opened fails at its first read.
  Drawing d;
  rmstr::PlanReader missing("/nonexistent/plan.rm3", d.app, d.Root(), d.drawing, -1);
  missing.SetProgressOff();
  EXPECT_EQ(missing.Import(), -32767);
}

TEST(PlanHeader, SettingsAndLevelTableAreNotInterpreted) {
  // The writer fills them with 0xFF bytes (floats that are no number); the
  // level colours are interpreted and are set.
  PlanWriter w;
  w.SetLevelColour(0, 12);
  rm3test::Polyline line;
  w.Add(line).LevelEnd().End();
  Drawing d;
  auto reader = rm3test::MakeReader(d, w.Bytes(), -1);
  ASSERT_EQ(reader->Import(), 1);
  ASSERT_NE(reader->Header(), nullptr);
  EXPECT_EQ(reader->Header()->level_colours[0], 12);
  EXPECT_EQ(reader->Header()->level_colours[1], 0);
  EXPECT_EQ(reader->Header()->version, 100);
}

}  // namespace
