// The radial, mirror, vector, align and fence tools driven by seeded random
// sequences of host calls (points, drags, typed texts good and bad, Enter,
// double clicks, menu commands, cancels) over a mixed selection: no answer
// reports an engine failure, the host's policy always finds a tool to run,
// and undoing every record gives back the drawing's graphics as they were.
#include <random>
#include <string>

#include "select_fixture.h"
#include "win/answers.h"

namespace tooltest {
namespace {

class PickProtocolTest : public SelectFixture {
 protected:
  // The normal graphics' vertices, in tree order.
  std::string Shapes() {
    std::string out;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1)) {
      for (int32_t i = 0; i < GraphicVertexCount(g, 0, -1); ++i)
        out += std::to_string(VertexGetX(GraphicVertexAt(g, i))) + "," + std::to_string(VertexGetY(GraphicVertexAt(g, i))) + " ";
      out += "\n";
    }
    return out;
  }
};

TEST_F(PickProtocolTest, RandomSequencesOverTheSixTools) {
  Line(0, 0, 10, 0);
  Line(2, 2, 8, 6);
  GraphicRecord* arc = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 0);
  ArcSetXYR(arc, 5, 5, 0, 3);
  GraphicAdd(host->root, arc);
  GraphicSetTreeIDs(arc, host->drawing);
  GraphicRecord* locked = Line(20, 20, 25, 22);
  prGraphicSetFlags(locked, prGraphicGetFlags(locked) | GRAPHIC_NOT_CHANGEABLE);
  StartSelect();
  host->UpdateWindow();
  Window(-1, -1, 11, 9);
  const std::string shapes = Shapes();
  const char* texts[] = {"", "0", "-3", "1", "3", "32700", "90", "-45", "1e308", "Indeterminate", "abc", "2.5"};
  const int32_t tools[] = {4, 7, 8, 9, 10, 11};
  for (int32_t seed = 0; seed < 24; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    const int32_t tool = tools[seed % 6];
    SCOPED_TRACE(testing::Message() << "seed " << seed << " tool " << tool);
    // Every fourth sequence the protected graphic is selected too.
    GraphicSetSelected(locked, seed % 4 == 0);
    for (int32_t i = 0; i < 5; ++i) host->answers().Push(IDOK);
    host->StartTool(plugin, tool);
    for (int32_t step = 0; step < 30; ++step) {
      if (host->active_tool_id - plugin.first_id != tool) host->StartTool(plugin, tool);
      const double x = std::uniform_real_distribution<double>(-20, 40)(random);
      const double y = std::uniform_real_distribution<double>(-20, 40)(random);
      int32_t r = 0;
      switch (std::uniform_int_distribution<int32_t>(0, 8)(random)) {
        case 0:
        case 1: r = host->Drag(x, y, 0); break;
        case 2:
        case 3: r = host->Point(x, y, 1); break;
        case 4: r = host->Type(Call0("EDDmyfirstIDis") + std::uniform_int_distribution<int32_t>(0, 3)(random),
                               texts[std::uniform_int_distribution<size_t>(0, std::size(texts) - 1)(random)]);
          break;
        case 5: r = host->Enter(); break;
        case 6: r = host->DoubleClick(); break;
        case 7: r = host->ChooseMenu(0, std::uniform_int_distribution<int32_t>(4, 7)(random)); break;
        default: r = host->Cancel(); break;
      }
      EXPECT_NE(r & 0xC000, 0xC000) << step;
      host->ApplyAnswer(r);
      ASSERT_NE(host->dragger, nullptr);
    }
    host->ApplyAnswer(host->Cancel());
  }
  int32_t records = 0;
  while (UndoEngineUndo(host->drawing) == 1) ++records;
  EXPECT_GT(records, 5);  // the sequences did make copies and moves
  EXPECT_EQ(Shapes(), shapes);
}

}  // namespace
}  // namespace tooltest
