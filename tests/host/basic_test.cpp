// BASIC scripts on the tool host: the host interface's refresh answered and
// logged, the view's commands and the message boxes in the transcript, a
// failing script reported with the engine's text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ole/bstr.h"

#include "basic.h"
#include "toolhost.h"

namespace hosttest {
namespace {

// The transcript's lines before the run's result (the dump follows it).
std::string CallsOf(const std::string& transcript) { return transcript.substr(0, transcript.find("result ")); }

TEST(BasicHostTest, RefreshZoomsAndBoxesAreLoggedInOrder) {
  qv::toolhost::ToolHost host;
  std::string transcript, error;
  // A polyline begun by the multiline command, given two more points and
  // closed: closing asks the host to refresh.
  const std::string script =
      "Dim g As Long\ng = QVWLineMultiline(0, 0, 0)\nQVWGraphicXYZAdd g, 40, 0, 0\nQVWGraphicXYZAdd g, 40, 30, 0\n"
      "QVWGraphicClose g\nQVWViewZoomIn\nQVWViewZoomExtents\nMsgBox \"closed\"\n"
      "QVWGraphicClose 12345\nMsgBox QVWErrorText()";
  const std::vector<uint32_t> before = host.Pixels();
  ASSERT_TRUE(qv::toolhost::RunBasicScript(host, script, &transcript, &error)) << error;
  EXPECT_EQ(CallsOf(transcript),
            "host 46 Refresh(1) answered 0x0\n"
            "view command 38106\n"
            "view command 38057\n"
            "box \"Quovalen\" \"closed\" type 0x0 answered OK\n"
            "box \"Quovalen\" \"Argument(s) are invalid.\" type 0x0 answered OK\n");
  EXPECT_NE(transcript.find("result 0x0\n"), std::string::npos);
  EXPECT_NE(transcript.find("closed 1"), std::string::npos) << transcript;
  // The refresh redrew the view: the closed outline is in its pixels.
  EXPECT_NE(host.Pixels(), before);
  // The host interface is taken off the application after the run.
  EXPECT_EQ(AppGetCustomInterface(host.app), nullptr);
}

TEST(BasicHostTest, AFailingScriptGivesTheEnginesTextAndFails) {
  qv::toolhost::ToolHost host;
  std::string transcript, error;
  EXPECT_FALSE(qv::toolhost::RunBasicScript(host, "x = ", &transcript, &error));
  EXPECT_EQ(error, "the script failed (0x80004005)");
  EXPECT_EQ(CallsOf(transcript),
            "box \"Quovalen\" \"script(2): expected a value but found the end of the line\" type 0x0 answered OK\n");
  EXPECT_NE(transcript.find("result 0x80004005\nselection none\n"), std::string::npos) << transcript;
  // A script file that does not exist fails the same way, no crash.
  transcript.clear();
  EXPECT_FALSE(qv::toolhost::RunBasicScript(host, "/nonexistent/none.bas", &transcript, &error));
}

// The drawing slots over engine drawings: a new drawing saved as a file,
// printed into a PDF and closed, then exit, which ends the host once the
// script has returned.
TEST(BasicHostTest, DrawingSlotsMakeSaveCloseAndPrintDrawings) {
  char folder[] = "/tmp/qvbasicdwg.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char was[4096] = "";
  ASSERT_NE(getcwd(was, sizeof was), nullptr);
  ASSERT_EQ(chdir(folder), 0);
  std::string transcript, error;
  {
    qv::toolhost::ToolHost host;
    const std::string script =
        "Dim d As Long\nd = QVWDrawingNew()\nQVWLineSingle 0, 0, 0, 5, 5, 0\n"
        "If QVWDrawingSaveAs(\"made.qvw\", 0) <> 0 Then MsgBox \"not saved\"\n"
        "QVWDrawingPrint 0\nQVWDrawingClose 0\nMsgBox QVWDrawingCount() & \" \" & (QVWDrawingActive() = d)\n"
        "QVWAppExit\nMsgBox \"after exit\"";
    EXPECT_TRUE(qv::toolhost::RunBasicScript(host, script, &transcript, &error)) << error << transcript;
    EXPECT_EQ(AppDrawingCount(host.app), 1);
    EXPECT_EQ(AppGetActiveDrawing(host.app), host.drawing);
  }
  EXPECT_EQ(CallsOf(transcript),
            "host 8 NewDrawing(null as drawing 2) answered 0x0\n"
            "host 3 DrawingObject(2, -1, 0) answered 0x0\n"
            "host drawing 2 3 SaveAs(\"made.qvw\", 0) answered 0x0\n"
            "host 3 DrawingObject(2, -1, 0) answered 0x0\n"
            "host drawing 2 5 Print(0 to \"print1.pdf\") answered 0x0\n"
            "host 3 DrawingObject(2, -1, 0) answered 0x0\n"
            "host drawing 2 4 Close(0) answered 0x0\n"
            "box \"Quovalen\" \"1 False\" type 0x0 answered OK\n"
            "host 9 Exit() answered 0x0\n"
            "box \"Quovalen\" \"after exit\" type 0x0 answered OK\n");
  EXPECT_NE(transcript.find("result 0x0\nhost exits\n"), std::string::npos) << transcript;
  struct stat st{};
  EXPECT_EQ(stat("made.qvw", &st), 0);
  EXPECT_EQ(stat("print1.pdf", &st), 0);
  ASSERT_EQ(chdir(was), 0);
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// Every slot of the host interface logs its call with its arguments and
// answer; out values are cleared; only refresh and the drawing slots (new,
// open, exit, the drawing object) answer.
TEST(BasicHostTest, EverySlotIsLogged) {
  qv::toolhost::ToolHost host;
  std::string out;
  qv::toolhost::LoggingHost logging(host, out);
  IHostApplication& h = logging;
  // Not null, to show the slot clears it (never used as a drawing).
  IHostDrawing* drawing = reinterpret_cast<IHostDrawing*>(&out);
  int32_t value = 7;
  BSTR text = SysAllocStringByteLen("caption", 7);
  // No drawing at index 2: refused, the out value cleared.
  EXPECT_EQ(h.DrawingObject(nullptr, 2, &drawing, 1), E_INVALIDARG);
  EXPECT_EQ(drawing, nullptr);
  h.OpenDrawing("a.qvw", nullptr);
  h.NewDrawing(nullptr, nullptr);
  h.Exit();
  h.Reserved17();
  h.SetStateWord(0x1234);
  h.GetStateWord(&value);
  EXPECT_EQ(value, 0);
  h.SetToolNumber(1, 2, 8, 1);
  h.SetToolText(1, 2, 7, 0, text);
  h.ActivateTool(3, 4);
  h.ConnectEvents(nullptr, 0xFF, &value);
  h.LoadCommandBars(nullptr, 3);
  EXPECT_EQ(h.Refresh(0), S_OK);
  SysFreeString(text);
  EXPECT_EQ(out,
            "host 3 DrawingObject(0, 2, 1) answered 0x80070057\n"
            "host 7 OpenDrawing(\"a.qvw\") answered 0x80004005\n"
            "host 8 NewDrawing(null as drawing 2) answered 0x0\n"
            "host 9 Exit() answered 0x0\n"
            "host 17 Reserved17() answered 0x80004001\n"
            "host 25 SetStateWord(0x1234) answered 0x80004001\n"
            "host 26 GetStateWord() answered 0x80004001\n"
            "host 35 SetToolNumber(1, 2, 8, 1) answered 0x80004001\n"
            "host 37 SetToolText(1, 2, 7, \"caption\") answered 0x80004001\n"
            "host 39 ActivateTool(3, 4) answered 0x80004001\n"
            "host 42 ConnectEvents(0xFF) answered 0x80004001\n"
            "host 47 LoadCommandBars(null, 3) answered 0x80004001\n"
            "host 46 Refresh(0) answered 0x0\n");
}

}  // namespace
}  // namespace hosttest
