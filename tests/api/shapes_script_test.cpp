// The shapes example through QVWBasicRun as a .bas file: the picture of
// the tool host's 800x600 view against its reference, and every step of
// the script undone and redone to the same dump.
#include "script_fixture.h"
#include "support/picture.h"

namespace cmdlib_test {
namespace {

using ShapesScriptTest = ScriptTest;

TEST_F(ShapesScriptTest, DrawsTheReferencePictureAndUndoesItsSteps) {
  ASSERT_EQ(Run(QV_TEST_SOURCE_DIR "/scripts/shapes.bas"), 0);
  // A drawing value counts nothing there: the script's own check of 0.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Argument(s) are invalid."});
  ASSERT_EQ(Children().size(), 12u);
  ViewportAttachDC(host_->view);
  DrawingRedraw(drawing_, host_->view, nullptr, 1);
  ViewportDetachDC(host_->view);
  qvtest::ExpectWindowPicture(host_->view_window, qvtest::ReferencePicture("shapes.png"));

  const std::string drawn = host_->Dump();
  size_t undone = 0;
  while (UndoEngineUndo(drawing_)) ++undone;
  EXPECT_EQ(undone, 12u);
  while (UndoEngineRedo(drawing_)) {
  }
  EXPECT_EQ(host_->Dump(), drawn);
}

}  // namespace
}  // namespace cmdlib_test
