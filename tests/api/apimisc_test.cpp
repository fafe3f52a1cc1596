// The drawing, application and undo-record script functions against the
// reference host's interface (LoggingHost, which makes, opens, saves,
// closes and prints engine drawings and has a switch that refuses every
// slot): the failure table accepting and refusing, what the host made
// current, the cleared record at each call, and undo records on drawings
// that are not the active one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "basic.h"
#include "cmdlib_fixture.h"
#include "ole/bstr.h"
#include "script_fixture.h"
#include "win/window.h"

namespace cmdlib_test {
namespace {

class DrawingFunctionsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    logging_ = std::make_unique<qv::toolhost::LoggingHost>(*host_, log_);
    AppSetCustomInterface(host_->app, logging_.get());
    char folder[] = "/tmp/cmdlibdwg.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    logging_->print_folder = folder_;
  }
  void TearDown() override {
    AppSetCustomInterface(host_->app, nullptr);
    logging_.reset();
    std::system(("rm -rf '" + folder_ + "'").c_str());
    ScriptTest::TearDown();
  }
  static BSTR Text(const std::string& s) { return qv::ole::AnsiBstr(s.data(), s.size()); }
  static std::string Title(DrawingRecord* d) {
    char t[512] = "";
    DrawingGetTitle(d, t, sizeof t);
    return t;
  }
  // A failed record left by a call before the one under test.
  static void LeaveAFailure() {
    QVWVertexDispose(0);
    ASSERT_LT(cmdlib::GlobalError().result, 0);
  }
  static void ExpectRecord(int32_t category, int32_t number, int32_t message) {
    const ApiErrorRecord& e = cmdlib::GlobalError();
    EXPECT_EQ(e.category, category);
    EXPECT_EQ(e.error_number, number);
    EXPECT_EQ(e.message_id, message);
    EXPECT_EQ(e.result, E_FAIL);
  }
  static void ExpectCleared() { EXPECT_GE(cmdlib::GlobalError().result, 0); }

  std::string log_;
  std::unique_ptr<qv::toolhost::LoggingHost> logging_;
  std::string folder_;
};

TEST_F(DrawingFunctionsTest, NewOpenAndAtReturnWhatTheHostMadeCurrent) {
  LeaveAFailure();
  const uint32_t made = QVWDrawingNew();
  ExpectCleared();
  DrawingRecord* d = DrawingFromHandle(made);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, drawing_);
  EXPECT_EQ(d, AppGetActiveDrawing(host_->app));
  EXPECT_EQ(QVWDrawingActive(), made);
  EXPECT_EQ(QVWDrawingCount(), 2);
  // The count starts at 0 in the application's order: 0 is the host's own.
  LeaveAFailure();
  EXPECT_EQ(QVWDrawingAt(0), HandleFromDrawing(drawing_));
  ExpectCleared();
  EXPECT_EQ(QVWDrawingAt(1), made);
  EXPECT_EQ(QVWDrawingAt(7), 0u);
  ExpectRecord(1, 1, 1);

  // Saved under a name, then opened again: the host's new drawing holds
  // the line and is current.
  QVWDrawingAt(0);
  QVWLineSingle(1, 1, 0, 9, 9, 0);
  const std::string path = folder_ + "/saved.qvw";
  BSTR name = Text(path);
  ASSERT_EQ(QVWDrawingSaveAs(name, 0), 0) << log_;
  const uint32_t opened = QVWDrawingOpen(name);
  SysFreeString(name);
  ASSERT_NE(opened, 0u) << log_;
  EXPECT_NE(opened, made);
  EXPECT_EQ(DrawingFromHandle(opened), AppGetActiveDrawing(host_->app));
  EXPECT_EQ(GraphicCount(DrawingGetRootGraphic(DrawingFromHandle(opened)), 0, 1), 1);
  EXPECT_NE(log_.find("host 7 OpenDrawing(\"" + path + "\" as drawing 3) answered 0x0"), std::string::npos) << log_;
}

// Each row of the failure table: (function, what goes wrong) -> the record.
TEST_F(DrawingFunctionsTest, FailureTableRowsAgainstTheHost) {
  BSTR missing = Text(folder_ + "/none.qvw");
  // A file that cannot be opened.
  EXPECT_EQ(QVWDrawingOpen(missing), 0u);
  ExpectRecord(1, 12, 12);
  // Every slot refused.
  logging_->refuse = true;
  EXPECT_EQ(QVWDrawingNew(), 0u);
  ExpectRecord(1, 11, 11);
  EXPECT_EQ(QVWDrawingAt(0), 0u);
  ExpectRecord(1, 1, 1);
  // No host drawing object (slot 3 refused).
  EXPECT_EQ(QVWDrawingClose(0), E_FAIL);
  ExpectRecord(1, 1, 13);
  EXPECT_EQ(QVWDrawingSave(), E_FAIL);
  ExpectRecord(1, 14, 14);
  EXPECT_EQ(QVWDrawingSaveAs(missing, 0), E_FAIL);
  ExpectRecord(1, 1, 14);
  EXPECT_EQ(QVWDrawingPrint(0), E_FAIL);
  ExpectRecord(1, 1, 15);
  logging_->refuse = false;

  // The drawing object given, its call refused: only slot 3 answers.
  struct Refusing final : IHostApplication {
    explicit Refusing(qv::toolhost::LoggingHost& h) : host(h) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DrawingObject(DrawingRecord* d, int32_t i, IHostDrawing** out, int32_t a) override {
      const HRESULT r = host.DrawingObject(d, i, out, a);
      host.refuse = true;
      return r;
    }
    qv::toolhost::LoggingHost& host;
  } refusing(*logging_);
  AppSetCustomInterface(host_->app, &refusing);
  const struct {
    const char* name;
    HRESULT (*call)(BSTR);
    int32_t number, message;
  } rows[] = {
      {"close", [](BSTR) { return QVWDrawingClose(0); }, 13, 13},
      {"save", [](BSTR) { return QVWDrawingSave(); }, 14, 14},
      {"save as", [](BSTR n) { return QVWDrawingSaveAs(n, 0); }, 14, 14},
      {"print", [](BSTR) { return QVWDrawingPrint(0); }, 15, 15},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    logging_->refuse = false;
    EXPECT_EQ(row.call(missing), E_FAIL);
    ExpectRecord(1, row.number, row.message);
  }
  logging_->refuse = false;

  // Without a host interface.
  AppSetCustomInterface(host_->app, nullptr);
  EXPECT_EQ(QVWDrawingNew(), 0u);
  ExpectRecord(1, 11, 11);
  EXPECT_EQ(QVWDrawingOpen(missing), 0u);
  ExpectRecord(1, 12, 12);
  EXPECT_EQ(QVWDrawingClose(0), E_FAIL);
  ExpectRecord(1, 1, 13);
  EXPECT_EQ(QVWAppExit(), E_FAIL);
  ExpectRecord(1, 10, 10);

  // Without a current drawing.
  AppSetCustomInterface(host_->app, logging_.get());
  AppSetActiveDrawing(host_->app, nullptr);
  BSTR out = nullptr;
  const std::function<HRESULT()> calls[] = {
      [] { return QVWDrawingClose(0); }, [] { return QVWDrawingSave(); },
      [&] { return QVWDrawingSaveAs(missing, 0); }, [&] { return QVWDrawingName(&out); },
      [] { return QVWDrawingPrint(0); }};
  for (const auto& call : calls) {
    QVWVertexDispose(0);  // another failure first
    EXPECT_EQ(call(), E_FAIL);
    ExpectRecord(1, 1, 1);
  }
  EXPECT_EQ(QVWDrawingActive(), 0u);
  ExpectRecord(1, 1, 1);
  AppSetActiveDrawing(host_->app, drawing_);
  SysFreeString(missing);
}

TEST_F(DrawingFunctionsTest, SaveAsWithAndWithoutTheCopyFlagAndRefused) {
  DrawingSetTitle(drawing_, "Untitled");
  DrawingSetModified(drawing_, 1);
  // A copy: title and modified flag stay, the path is the new name.
  const std::string copy = folder_ + "/copy.qvw";
  BSTR name = Text(copy);
  LeaveAFailure();
  ASSERT_EQ(QVWDrawingSaveAs(name, 1), 0);
  ExpectCleared();
  SysFreeString(name);
  struct stat st{};
  EXPECT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(Title(drawing_), "Untitled");
  EXPECT_EQ(DrawingGetModified(drawing_), 1);
  BSTR got = nullptr;
  ASSERT_EQ(QVWDrawingName(&got), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(got), copy);
  // Flag 0: the drawing is that file now.
  const std::string real = folder_ + "/real.qvw";
  name = Text(real);
  ASSERT_EQ(QVWDrawingSaveAs(name, 0), 0);
  SysFreeString(name);
  EXPECT_EQ(Title(drawing_), real);
  EXPECT_EQ(DrawingGetModified(drawing_), 0);
  // Save writes the whole path again.
  unlink(real.c_str());
  ASSERT_EQ(QVWDrawingSave(), 0);
  EXPECT_EQ(stat(real.c_str(), &st), 0);
  // A refused save (no such folder) keeps the new path.
  const std::string bad = folder_ + "/no/such/folder/x.qvw";
  name = Text(bad);
  EXPECT_EQ(QVWDrawingSaveAs(name, 0), E_FAIL);
  ExpectRecord(1, 14, 14);
  SysFreeString(name);
  ASSERT_EQ(QVWDrawingName(&got), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(got), bad);
  EXPECT_EQ(Title(drawing_), real);
  // A name holding a NUL is refused before anything is written.
  BSTR with_nul = qv::ole::AnsiBstr("a\0b.qvw", 7);
  EXPECT_EQ(QVWDrawingSaveAs(with_nul, 0), E_FAIL);
  SysFreeString(with_nul);
  SysFreeString(got);
}

TEST_F(DrawingFunctionsTest, NameIsThePathWholeOrTheTitle) {
  DrawingSetPathName(drawing_, "");
  DrawingSetTitle(drawing_, "Drawing1");
  BSTR got = qv::ole::AnsiBstr("old");
  ASSERT_EQ(QVWDrawingName(&got), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(got), "Drawing1");
  // Longer than the 79 characters a cut copy would hold.
  const std::string longer = "/tmp/" + std::string(150, 'p') + ".qvw";
  DrawingSetPathName(drawing_, longer.c_str());
  ASSERT_EQ(QVWDrawingName(&got), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(got), longer);
  SysFreeString(got);
}

TEST_F(DrawingFunctionsTest, CloseDisposesAMadeDrawingAndPrintWritesAPdf) {
  ASSERT_EQ(QVWDrawingPrint(0), 0) << log_;
  struct stat st{};
  ASSERT_EQ(stat((folder_ + "/print1.pdf").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 0);
  const uint32_t made = QVWDrawingNew();
  ASSERT_NE(made, 0u);
  EXPECT_EQ(QVWDrawingClose(0), 0) << log_;
  EXPECT_EQ(DrawingFromHandle(made), nullptr);
  EXPECT_EQ(AppGetActiveDrawing(host_->app), drawing_);
  EXPECT_EQ(QVWDrawingCount(), 1);
  // The host's own drawing lives as long as the host.
  EXPECT_EQ(QVWDrawingClose(0), E_FAIL);
  ExpectRecord(1, 13, 13);
}

TEST_F(DrawingFunctionsTest, ExitAndActiveWindow) {
  LeaveAFailure();
  EXPECT_EQ(QVWAppExit(), S_OK);
  ExpectCleared();
  EXPECT_TRUE(logging_->exit_requested);
  logging_->refuse = true;
  EXPECT_EQ(QVWAppExit(), E_FAIL);
  logging_->refuse = false;

  HWND was = GetActiveWindow();
  SetActiveWindow(host_->main_frame);
  ASSERT_EQ(GetActiveWindow(), host_->main_frame);
  EXPECT_EQ(static_cast<uintptr_t>(QVWActiveWindow()), reinterpret_cast<uintptr_t>(host_->main_frame));
  ExpectCleared();
  SetActiveWindow(nullptr);
  if (!GetActiveWindow()) {
    EXPECT_EQ(QVWActiveWindow(), 0);
    ExpectRecord(1, 16, 16);
  }
  SetActiveWindow(was);
}

// ---- undo records ----

class UndoRecordTest : public ScriptTest {};

TEST_F(UndoRecordTest, RecordsOnADrawingThatIsNotActive) {
  DrawingRecord* other = AppDrawingNewEx(host_->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  DrawingSetGraphic(other, GraphicNewEx(host_->app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  AppSetActiveDrawing(host_->app, drawing_);
  GraphicRecord* g = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicAttach(g, other);
  GraphicAdd(DrawingGetRootGraphic(other), g);
  const uint32_t od = HandleFromDrawing(other);
  BSTR name = qv::ole::AnsiBstr("Script step");
  EXPECT_EQ(QVWUndoRecordStart(od, name), 0);
  EXPECT_EQ(QVWUndoRecordAddGraphic(od, HandleFromGraphic(g)), 0);
  // A graphic of another drawing than the record's is refused.
  GraphicRecord* mine = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicAttach(mine, drawing_);
  GraphicAdd(root_, mine);
  EXPECT_EQ(QVWUndoRecordAddGraphic(od, HandleFromGraphic(mine)), E_FAIL);
  ExpectGlobal(10, 6);
  EXPECT_EQ(QVWUndoRecordEnd(od), 0);
  char prompt[64] = "";
  UndoEngineUndoPrompt(other, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Script step");
  // The active drawing's ring is untouched.
  EXPECT_EQ(UndoName(), "");
  // Null drawings and graphics; ending a record that is not open.
  const uint32_t gh = HandleFromGraphic(g);
  const std::function<HRESULT()> calls[] = {
      [&] { return QVWUndoRecordStart(0, name); }, [&] { return QVWUndoRecordAddGraphic(0, gh); },
      [&] { return QVWUndoRecordAddGraphic(od, 0); }, [&] { return QVWUndoRecordEnd(0); },
      [&] { return QVWUndoRecordEnd(od); }};
  for (const auto& call : calls) {
    QVWClearError();
    EXPECT_EQ(call(), E_FAIL);
    ExpectGlobal(10, 6);
  }
  SysFreeString(name);
  DrawingDispose(&other);
}

TEST_F(UndoRecordTest, ARecordLeftOpenEndsWhenTheOutermostRunReturns) {
  // Run by the library loaded by name, as the host runs scripts; the
  // script fails at run time inside its record.
  std::string transcript, error;
  EXPECT_FALSE(qv::toolhost::RunBasicScript(
      *host_, "QVWUndoRecordStart QVWDrawingActive(), \"Left open\"\nQVWLineSingle 0, 0, 0, 5, 5, 0\n"
              "Dim a(1) As Long\na(5) = 1",
      &transcript, &error));
  EXPECT_NE(transcript.find("Subscript out of range"), std::string::npos) << transcript;
  EXPECT_FALSE(RecordOpen());
  EXPECT_EQ(UndoName(), "Left open");
  // A later command makes a record of its own.
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 1, 1, 0, &g, &error_), 0);
  EXPECT_EQ(UndoName(), "Line Single");
}

}  // namespace
}  // namespace cmdlib_test
