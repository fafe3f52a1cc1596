// Every example script of host/examples (tool scripts and BASIC scripts) is
// a test: its transcript equals the one kept beside it and its picture the
// kept picture within the pixel tolerance.  QV_WRITE_REFERENCES=1 writes
// both afresh (look at them once).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi/headless.h"
#include "basic.h"
#include "script.h"
#include "toolhost.h"

namespace hosttest {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > tolerance) {
        ++n;
        break;
      }
  return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// The kept transcript and picture of the example at `base` against the run's.
void ExpectAsKept(const std::string& base, const std::string& transcript, HWND view) {
  int32_t w = 0, h = 0, rw = 0, rh = 0;
  const std::vector<uint32_t> got = qv::gdi::CopyWindowPixels(view, &w, &h);
  const std::vector<uint32_t> want = qv::gdi::ReadPng(base + ".png", &rw, &rh);
  const std::string kept = ReadFile(base + ".transcript");
  const size_t allowed = static_cast<size_t>(w) * h / 500;
  if (std::getenv("QV_WRITE_REFERENCES") && (kept != transcript || rw != w || Differing(got, want, 8) > allowed)) {
    std::ofstream(base + ".transcript", std::ios::binary) << transcript;
    EXPECT_TRUE(qv::gdi::SaveWindowPng(view, base + ".png"));
    return;
  }
  EXPECT_EQ(transcript, kept);
  ASSERT_EQ(rw, w);
  ASSERT_EQ(rh, h);
  EXPECT_LE(Differing(got, want, 8), allowed);
}

// A snapshot the run wrote against the kept picture of that name (written
// afresh with QV_WRITE_REFERENCES=1); the run's file is removed.
void ExpectSnapshotAsKept(const std::string& got_path, const std::string& kept_path) {
  int32_t w = 0, h = 0, rw = 0, rh = 0;
  const std::vector<uint32_t> got = qv::gdi::ReadPng(got_path, &w, &h);
  const std::vector<uint32_t> want = qv::gdi::ReadPng(kept_path, &rw, &rh);
  const size_t allowed = static_cast<size_t>(w) * h / 500;
  if (std::getenv("QV_WRITE_REFERENCES") && (rw != w || rh != h || Differing(got, want, 8) > allowed)) {
    std::ofstream(kept_path, std::ios::binary) << ReadFile(got_path);
  } else {
    EXPECT_GT(w, 0) << got_path;
    EXPECT_EQ(rw, w) << kept_path;
    EXPECT_EQ(rh, h) << kept_path;
    EXPECT_LE(Differing(got, want, 8), allowed) << kept_path;
  }
  std::remove(got_path.c_str());
}

class ExampleTest : public testing::TestWithParam<const char*> {};

TEST_P(ExampleTest, TranscriptAndPictureAsKept) {
  const std::string base = std::string(QV_EXAMPLES_DIR) + "/" + GetParam();
  std::vector<qv::toolhost::ScriptStep> steps;
  std::string error, transcript;
  ASSERT_TRUE(qv::toolhost::ParseToolScript(ReadFile(base + ".qvs"), &steps, &error)) << error;
  qv::toolhost::ToolHost host;
  // Snapshots go to a folder of this process, then are checked against the kept ones.
  host.snapshot_folder = testing::TempDir() + "examples_" + std::to_string(getpid());
  mkdir(host.snapshot_folder.c_str(), 0700);
  ASSERT_TRUE(qv::toolhost::RunToolScript(host, steps, &transcript, &error)) << error << "\n" << transcript;
  for (const qv::toolhost::ScriptStep& s : steps)
    if (s.verb == "snapshot") ExpectSnapshotAsKept(host.snapshot_folder + "/" + s.args[0],
                                                   std::string(QV_EXAMPLES_DIR) + "/" + s.args[0]);
  host.UpdateWindow();
  ExpectAsKept(base, transcript, host.view_window);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, testing::Values("lines", "select", "copies"));

// The BASIC examples (`qvhost --basic`) run through the command library.
class BasicExampleTest : public testing::TestWithParam<const char*> {};

TEST_P(BasicExampleTest, TranscriptAndPictureAsKept) {
  const std::string base = std::string(QV_EXAMPLES_DIR) + "/" + GetParam();
  std::string error, transcript;
  qv::toolhost::ToolHost host;
  ASSERT_TRUE(qv::toolhost::RunBasicScript(host, base + ".bas", &transcript, &error)) << error << "\n" << transcript;
  host.UpdateWindow();
  ExpectAsKept(base, transcript, host.view_window);
}

INSTANTIATE_TEST_SUITE_P(Examples, BasicExampleTest, testing::Values("shapes", "arrange"));

// points.bas end to end: it reads points.txt from the working folder,
// draws and saves there; the saved file, opened again into a new host's
// drawing, gives the kept picture, and the layer keeps its colour.  The
// graphic's layer is set through the automation objects: the test
// automation library is bound to the host's application for the run.
TEST(PointsExampleTest, TheSavedDrawingOpensToTheKeptPicture) {
  const std::string base = std::string(QV_EXAMPLES_DIR) + "/points";
  char folder[] = "/tmp/qvpoints.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char was[4096] = "";
  ASSERT_NE(getcwd(was, sizeof was), nullptr);
  std::ofstream(std::string(folder) + "/points.txt", std::ios::binary) << ReadFile(base + ".txt");
  ASSERT_EQ(chdir(folder), 0);
  void* server = dlopen(QV_FAKE_NORVAX40, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(server, nullptr) << dlerror();
  auto hook = reinterpret_cast<HRESULT (*)(AppRecord*, IUnknown*, IUnknown**)>(dlsym(server, "AppHook"));
  IUnknown* inner = nullptr;
  std::string transcript, error;
  {
    qv::toolhost::ToolHost host;
    int outer = 0;
    ASSERT_EQ(hook(host.app, reinterpret_cast<IUnknown*>(&outer), &inner), S_OK);
    ASSERT_TRUE(qv::toolhost::RunBasicScript(host, base + ".bas", &transcript, &error)) << error << "\n" << transcript;
  }
  if (inner) inner->Release();
  dlclose(server);

  qv::toolhost::ToolHost reopened;
  char message[512] = "";
  ASSERT_EQ(GraphicFileOpenEx(reopened.root, reopened.drawing, reopened.app, "points-saved.qvw", nullptr, message,
                              sizeof message, FILTER_SELECT_BY_EXTENSION, 0, 0),
            1)
      << message;
  const uint16_t layer = LayerGetID(reopened.drawing, "Points");
  EXPECT_NE(layer, 0);
  EXPECT_EQ(LayerGetColor(reopened.drawing, layer), 0xFF0000);
  uintptr_t it = 0;
  GraphicRecord* g = GraphicFirst(reopened.root, &it, 0, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetLayer(g), layer);
  EXPECT_EQ(GraphicVertexCount(g, 0, -1), 6);
  reopened.UpdateWindow();
  ExpectAsKept(base, transcript, reopened.view_window);
  ASSERT_EQ(chdir(was), 0);
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}
INSTANTIATE_TEST_SUITE_P(NodeEdit, ExampleTest, testing::Values("nodeedit"));

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The chain tools' example.
INSTANTIATE_TEST_SUITE_P(ChainExamples, ExampleTest, testing::Values("chains"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The Object Trim tool's example (EDITTOOLS40).
INSTANTIATE_TEST_SUITE_P(TrimExamples, ExampleTest, testing::Values("trim"));
// The polygon, rectangle, perpendicular, parallel and tangent line tools' example.
INSTANTIATE_TEST_SUITE_P(ShapeLineExamples, ExampleTest, testing::Values("shapes_lines"));
// The double-line, curve, sketch and point tools' example.
INSTANTIATE_TEST_SUITE_P(TwinExamples, ExampleTest, testing::Values("twinlines"));
// The fillet tool's example.
INSTANTIATE_TEST_SUITE_P(FilletExamples, ExampleTest, testing::Values("fillet"));
// The circle tools' example (with multilines and an irregular polygon).
INSTANTIATE_TEST_SUITE_P(CircleExamples, ExampleTest, testing::Values("circles"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// One example per tool of the arc, tangent and construction tools.
INSTANTIATE_TEST_SUITE_P(ArcExamples, ExampleTest,
                         testing::Values("arc_center", "concentric", "double_point_arc", "tan_line_circle",
                                         "tan_arc_circle", "arc_tan_line", "arc_tan_arc", "constr_circle",
                                         "constr_circle_2pt", "constr_circle_3pt"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The radial, mirror, vector, align and fence tools' example (PICKTOOLS40).
INSTANTIATE_TEST_SUITE_P(AroundExamples, ExampleTest, testing::Values("around"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The Shrink / Extend Line, Line Length and Stretch tools' example (EDITTOOLS40).
INSTANTIATE_TEST_SUITE_P(ModifyExamples, ExampleTest, testing::Values("modify"));
// The Arc Complement and Split tools' example (EDITTOOLS40).
INSTANTIATE_TEST_SUITE_P(SplitExamples, ExampleTest, testing::Values("split"));
// The path hatching tool's example.
INSTANTIATE_TEST_SUITE_P(HatchExamples, ExampleTest, testing::Values("hatch"));
// The chamfer, meet, arc fillet and double-line meet tools' example.
INSTANTIATE_TEST_SUITE_P(CornerExamples, ExampleTest, testing::Values("corners"));
// The double-line meets and corners where the outlines bend, parallel double lines.
INSTANTIATE_TEST_SUITE_P(DoubleLineCornerExamples, ExampleTest, testing::Values("dline_meets"));
// The construction-line and view tools' example (AIDTOOLS40).
INSTANTIATE_TEST_SUITE_P(AidExamples, ExampleTest, testing::Values("construction-view"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The text tool's example (LETTERTOOLS40), with a snapshot while typing.
INSTANTIATE_TEST_SUITE_P(TextExamples, ExampleTest, testing::Values("text"));
// The distance and area tools' example, with a snapshot of the fill preview.
INSTANTIATE_TEST_SUITE_P(MeasureExamples, ExampleTest, testing::Values("measure"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The view, pick and viewport tools (AIDTOOLS40) and the grid origin tool (LATTICETOOLS40).
INSTANTIATE_TEST_SUITE_P(ViewGridExamples, ExampleTest, testing::Values("views-grid"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {
// The angle and point coordinates tools' example (GAUGETOOLS40), with a snapshot of the preview.
INSTANTIATE_TEST_SUITE_P(AngleExamples, ExampleTest, testing::Values("angle-coords"));
}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// The drawing's dump without the undo and redo prompts.
std::string WithoutUndo(const std::string& dump) { return dump.substr(0, dump.find("undo \"")); }

// The arrange example: undoing every step after the query gives back the
// drawing its "step select" box showed.
TEST(ArrangeExampleTest, UndoingEveryStepGivesBackTheFirstDump) {
  const std::string base = std::string(QV_EXAMPLES_DIR) + "/arrange";
  std::string error, transcript;
  qv::toolhost::ToolHost host;
  ASSERT_TRUE(qv::toolhost::RunBasicScript(host, base + ".bas", &transcript, &error)) << error;
  const std::string box = "\"step select 4\" type 0x0 answered OK\n";
  const size_t at = transcript.find(box);
  ASSERT_NE(at, std::string::npos) << transcript;
  const std::string first = WithoutUndo(transcript.substr(at + box.size()));
  int undone = 0;
  while (undone < 20 && UndoEngineUndo(host.drawing)) {
    ++undone;
    if (WithoutUndo(host.Dump()) == first) break;
  }
  // Align, move, rotate, group, insert and the two explodes.
  EXPECT_EQ(undone, 7);
  EXPECT_EQ(WithoutUndo(host.Dump()), first);
}

}  // namespace
}  // namespace hosttest
