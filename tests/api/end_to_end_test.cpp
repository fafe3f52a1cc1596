// CMDLIB40 loaded by name as the host loads it: every command drawn into
// the tool host's drawing and 800x600 view, the picture compared with its
// reference, then everything undone and redone to the same dump.
#include "cmdlib_fixture.h"
#include "command_table.h"
#include "ole/bstr.h"
#include "support/picture.h"
#include "win/module.h"

namespace cmdlib_test {
namespace {

class EndToEndTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    library_ = LoadLibrary("CMDLIB40.DLL");
    ASSERT_NE(library_, nullptr);
    // The library may still be loaded from an earlier test (a plug-in linking
    // it that a sanitizer build does not unload): its error record starts clear.
    auto clear = reinterpret_cast<void (*)()>(GetProcAddress(library_, "QVWClearError"));
    ASSERT_NE(clear, nullptr);
    clear();
    ASSERT_TRUE(commands_.Load([this](const char* name) { return GetProcAddress(library_, name); }));
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
    CommandTest::TearDown();
  }
  HMODULE library_ = nullptr;
  Commands commands_;
};

TEST_F(EndToEndTest, EveryCommandDrawsUndoesAndRedoes) {
  // The library's own exports, not the objects linked into the test.
  EXPECT_NE(reinterpret_cast<void*>(commands_.DwgLineSingle), reinterpret_cast<void*>(&::DwgLineSingle));
  GraphicRecord* reference = nullptr;
  ASSERT_EQ(commands_.DwgLineSingle(nullptr, 2, 12, 0, 14, 12, 0, &reference, &error_), 0);
  const std::vector<CommandCase> all = AllCommands(commands_, &reference);
  for (const CommandCase& k : all) {
    SCOPED_TRACE(k.name);
    GraphicRecord* g = nullptr;
    ASSERT_EQ(k.run(nullptr, &g, &error_), 0);
    EXPECT_EQ(UndoName(), k.undo);
  }
  ASSERT_EQ(Children().size(), all.size() + 1);
  // The view paints on its window's DC while attached, as during a tool.
  ViewportAttachDC(host_->view);
  DrawingRedraw(drawing_, host_->view, nullptr, 1);
  ViewportDetachDC(host_->view);
  qvtest::ExpectWindowPicture(host_->view_window, qvtest::ReferencePicture("commands.png"));

  const std::string drawn = host_->Dump();
  size_t undone = 0;
  while (UndoEngineUndo(drawing_)) ++undone;
  EXPECT_EQ(undone, all.size() + 1);
  EXPECT_TRUE(Children().empty());
  while (UndoEngineRedo(drawing_)) {
  }
  EXPECT_EQ(host_->Dump(), drawn);

  // The library's script error functions answer from its own record.
  auto last_error = reinterpret_cast<int32_t (*)(BSTR*)>(GetProcAddress(library_, "QVWLastErrorGet"));
  ASSERT_NE(last_error, nullptr);
  BSTR message = nullptr;
  EXPECT_EQ(last_error(&message), 0);
  EXPECT_EQ(message, nullptr);
}


TEST_F(EndToEndTest, CurvesDoubleLinesDimensionsMarkersAndTextWithTheirKinds) {
  // Through the library's own exports, with the parametric kinds of lib/Regens.
  auto get = [this](const char* name) { return GetProcAddress(library_, name); };
  auto bezier = reinterpret_cast<decltype(&::DwgCurveBezier)>(get("DwgCurveBezier"));
  auto next = reinterpret_cast<decltype(&::DwgGraphicNextPoint)>(get("DwgGraphicNextPoint"));
  auto close = reinterpret_cast<decltype(&::DwgGraphicClose)>(get("DwgGraphicClose"));
  auto walls = reinterpret_cast<decltype(&::DwgDoubleLineIrregularPolygon)>(get("DwgDoubleLineIrregularPolygon"));
  auto dimension = reinterpret_cast<decltype(&::DwgDimLinearEntity)>(get("DwgDimLinearEntity"));
  auto text = reinterpret_cast<decltype(&::DwgText)>(get("DwgText"));
  const char* markers[] = {"DwgDot", "DwgStar", "DwgSquare", "DwgCross", "DwgCircle"};
  ASSERT_TRUE(bezier && next && close && walls && dimension && text);
  for (const char* kind : {"QVW30CURVE", "QVW25DblLine", "QVW25DimLin", "QVW30POINT"})
    if (!RegenMethodFromName(host_->app, kind)) GTEST_SKIP() << kind << " is not installed in lib/Regens";

  GraphicRecord* curve = nullptr;
  ASSERT_EQ(bezier(nullptr, 5, 5, 0, &curve, &error_), 0);
  for (auto [x, y] : {std::pair{15.0, 25.0}, std::pair{25.0, -5.0}, std::pair{35.0, 15.0}})
    ASSERT_EQ(next(nullptr, curve, x, y, 0, &error_), 0);
  GraphicRecord* room = nullptr;
  ASSERT_EQ(walls(nullptr, 45, 5, 0, &room, &error_), 0);
  for (auto [x, y] : {std::pair{75.0, 5.0}, std::pair{75.0, 25.0}, std::pair{45.0, 25.0}})
    ASSERT_EQ(next(nullptr, room, x, y, 0, &error_), 0);
  ASSERT_EQ(close(nullptr, room, &error_), 0);
  GraphicRecord* line = nullptr;
  ASSERT_EQ(commands_.DwgLineSingle(nullptr, 5, 35, 0, 35, 35, 0, &line, &error_), 0);
  GraphicRecord* dim = nullptr;
  ASSERT_EQ(dimension(nullptr, line, 20, 42, 0, &dim, &error_, 1), 0);
  double x = 45;
  for (const char* m : markers) {
    SCOPED_TRACE(m);
    auto marker = reinterpret_cast<decltype(&::DwgDot)>(get(m));
    ASSERT_NE(marker, nullptr);
    GraphicRecord* g = nullptr;
    ASSERT_EQ(marker(nullptr, x, 40, 0, &g, &error_), 0);
    x += 7;
  }
  BSTR words = qv::ole::WideBstrFromAnsi("Command library");
  GraphicRecord* label = nullptr;
  ASSERT_EQ(text(nullptr, 5, 52, 0, &words, 4, 0, &label, &error_, 0), 0);
  SysFreeString(words);

  // The dimension follows the line it measures.
  uintptr_t it = 0;
  EXPECT_NE(LinkGetFirst(drawing_, &it, line, dim), 0);
  EXPECT_EQ(GraphicGetClosed(room), 1);

  ViewportAttachDC(host_->view);
  DrawingRedraw(drawing_, host_->view, nullptr, 1);
  ViewportDetachDC(host_->view);
  qvtest::ExpectWindowPicture(host_->view_window, qvtest::ReferencePicture("kinds.png"));
}

}  // namespace
}  // namespace cmdlib_test
