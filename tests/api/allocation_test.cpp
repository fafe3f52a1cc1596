// Every engine allocation of every command failed in turn: the failure
// reported, no record left open, the default tree back, the command's own
// graphic freed (a graphic the caller gave kept) and no block left over.
#include <set>

#include "cmdlib_fixture.h"
#include "command_table.h"

namespace cmdlib_test {
namespace {

// More than any command here makes.
constexpr int32_t kAllocations = 40;

class AllocationTest : public CommandTest {
 protected:
  void TearDown() override {
    MODLXTestFailAllocation(0);
    CommandTest::TearDown();
  }
  // The failures a command may report when memory runs out.
  static std::set<std::pair<int32_t, int32_t>> Allowed(const std::string& name) {
    std::set<std::pair<int32_t, int32_t>> out{{1, 4}};
    if (name.find("Rectangle") != std::string::npos || name.find("LinePolygon") != std::string::npos)
      out.insert({1, 7});
    if (name.find("Multiline") != std::string::npos || name.find("IrregularPolygon") != std::string::npos ||
        name.find("Curve") != std::string::npos)
      out.insert({2, 4});
    return out;
  }
};

TEST_F(AllocationTest, EachAllocationOfEachCommandFailedInTurn) {
  const Commands c = Commands::Linked();
  GraphicRecord* reference = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 10, 0, 20, 10, 0, &reference, &error_), 0);
  const std::vector<CommandCase> commands = EveryCommand(c, &reference);
  // Once each first: style trees, the construction layer and $POLYSIDES exist.
  for (const CommandCase& k : commands) {
    GraphicRecord* g = nullptr;
    ASSERT_EQ(k.run(nullptr, &g, &error_), 0) << k.name;
  }
  for (const CommandCase& k : commands) {
    SCOPED_TRACE(k.name);
    int32_t failures = 0;
    // Some allocations fail quietly (a variable read from its default), so
    // every allocation of a run is failed, past the first success too.
    for (int32_t n = 1; n <= kAllocations; ++n) {
      SCOPED_TRACE(testing::Message() << "allocation " << n);
      UndoEngineClear(drawing_);
      GraphicRecord* const tree = DrawingGetDefaultTree(drawing_);
      const size_t children = Children().size();
      error_ = ApiErrorRecord{};
      const int64_t live = MODLXTestLiveBlocks();
      GraphicRecord* g = nullptr;
      MODLXTestFailAllocation(n);
      const HRESULT r = k.run(nullptr, &g, &error_);
      MODLXTestFailAllocation(0);
      if (r == 0) {
        EXPECT_NE(g, nullptr);
        continue;
      }
      ++failures;
      EXPECT_EQ(r, E_FAIL);
      EXPECT_TRUE(Allowed(k.name).count({error_.category, error_.message_id}))
          << error_.category << "/" << error_.message_id;
      EXPECT_EQ(g, nullptr);
      EXPECT_FALSE(RecordOpen());
      EXPECT_EQ(DrawingGetDefaultTree(drawing_), tree);
      EXPECT_EQ(Children().size(), children);
      EXPECT_EQ(MODLXTestLiveBlocks(), live);
    }
    EXPECT_GT(failures, 0) << "the command allocates";
  }
}

TEST_F(AllocationTest, AGraphicTheCallerGaveIsLeftToIt) {
  GraphicRecord* warm = nullptr;
  ASSERT_EQ(DwgArcCenterAndPoint(nullptr, 0, 0, 0, 1, 0, 0, 0, 1, &warm, &error_), 0);
  GraphicRecord* given = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  ASSERT_NE(given, nullptr);
  int32_t failures = 0;
  for (int32_t n = 1; n <= kAllocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    UndoEngineClear(drawing_);
    const int64_t live = MODLXTestLiveBlocks();
    GraphicRecord* g = given;
    MODLXTestFailAllocation(n);
    const HRESULT r = DwgArcCenterAndPoint(nullptr, 0, 0, 0, 2, 0, 0, 0, 1, &g, &error_);
    MODLXTestFailAllocation(0);
    EXPECT_EQ(g, given);
    if (r == 0) {
      // Built on: in the drawing now; taken out again for the next round.
      EXPECT_EQ(GraphicGetParent(given), root_);
      EXPECT_NEAR(Arc(given).major, 2, 1e-12);
      UndoEngineClear(drawing_);
      GraphicDelete(root_, given);
      continue;
    }
    ++failures;
    EXPECT_EQ(GraphicGetParent(given), nullptr);
    EXPECT_FALSE(RecordOpen());
    EXPECT_EQ(MODLXTestLiveBlocks(), live);
  }
  EXPECT_GT(failures, 0);
  GraphicDispose(&given);
}

TEST_F(AllocationTest, FirstUseInANewDrawingFailsCleanly) {
  // The style tree, the construction layer and its line style made on first
  // use: a failure at any of their allocations still leaves no record open,
  // no graphic and the drawing's default tree, and nothing outlives the drawing.
  for (auto run : {+[](GraphicRecord** g, ApiErrorRecord* e) {
                     return DwgConstructionCenterAndPoint(nullptr, 0, 0, 0, 1, 0, 0, g, e);
                   },
                   +[](GraphicRecord** g, ApiErrorRecord* e) {
                     return DwgLinePolygon(nullptr, 0, 0, 0, 1, 0, 0, 0, g, e);
                   }}) {
    for (int32_t n = 1; n <= 3 * kAllocations; ++n) {
      SCOPED_TRACE(testing::Message() << "allocation " << n);
      const int64_t live = MODLXTestLiveBlocks();
      DrawingRecord* d = AppDrawingNewEx(host_->app, 0, nullptr, nullptr);
      GraphicRecord* root = GraphicNewEx(host_->app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
      DrawingSetGraphic(d, root);
      UndoEngineNew(d);
      AppSetActiveDrawing(host_->app, d);
      GraphicRecord* const tree = DrawingGetDefaultTree(d);
      GraphicRecord* g = nullptr;
      MODLXTestFailAllocation(n);
      const HRESULT r = run(&g, &error_);
      MODLXTestFailAllocation(0);
      if (r != 0) {
        EXPECT_EQ(g, nullptr);
        EXPECT_EQ(UndoEngineAddLink(d, UNDO_LINK_EXISTS, 0, 0), nullptr);
        EXPECT_EQ(DrawingGetDefaultTree(d), tree);
        uintptr_t it = 0;
        EXPECT_EQ(GraphicFirst(root, &it, 0, 1), nullptr);
      }
      AppSetActiveDrawing(host_->app, drawing_);
      DrawingDispose(&d);
      // Whatever the run made went with the drawing.
      EXPECT_EQ(MODLXTestLiveBlocks(), live);
    }
  }
}

}  // namespace
}  // namespace cmdlib_test
