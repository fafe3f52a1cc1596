// CMDLIB40 loaded by name as the host loads it: every command drawn into
// the tool host's drawing and 800x600 view, the picture compared with its
// reference, then everything undone and redone to the same dump.
#include "cmdlib_fixture.h"
#include "command_table.h"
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

}  // namespace
}  // namespace cmdlib_test
