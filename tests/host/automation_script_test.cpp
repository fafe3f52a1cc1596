// The reference host's automation scripts against NORVAX40: what a bad
// script gives (the dispatch error in the transcript, a failed run, no call
// made unchecked), named, missing and array arguments, arrays of doubles,
// For Each, the call cap, and host mode with the host's slots reached.
#include <gtest/gtest.h>

#include <string>

#include "automation_host.h"
#include "client_profile.h"
#include "support/test_env.h"

namespace {

// Client-mode runs in this program read and write an INI file of their own
// (the one beside the library belongs to no test run), through a registry
// of their own.
class PrivateProfile : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string folder = qvtest::NewTempDir("host_profile");
    ASSERT_TRUE(norvaxtest::UsePrivateProfile(folder + "/registry", folder + "/Qvw40.ini"));
  }
};
[[maybe_unused]] ::testing::Environment* const kPrivateProfile =
    ::testing::AddGlobalTestEnvironment(new PrivateProfile);

using qv::automation::AutomationRun;
using qv::automation::RunAutomationScript;

AutomationRun RunScript(const std::string& text, bool host_mode = false, int limit = 10000) {
  const std::string folder = qvtest::NewTempDir("automation_script");
  return RunAutomationScript(text, host_mode, folder, folder, "", limit);
}

TEST(AutomationScript, BadScriptsFailWithTheDispatchErrorInTheTranscript) {
  struct Case {
    const char* script;
    const char* shown;
  } cases[] = {
      {"Application.NoSuchMember", "! 0x80020006"},
      {"x = nothing_set.Name", "! 0x80020006 variable not set: nothing_set"},
      {"Application.Drawings.Item(1, 2, 3)", "! 0x8002000E"},
      {"Application.Drawings._FindIndex(\"x\")", "! 0x80020005"},
      {"Application.Drawings.Item(", "! 0x80070057"},
      {"x = \"open text", "! 0x80070057 unterminated text"},
      {"Next", "! 0x80070057 Next without For Each"},
      {"For Each d In Application.Drawings", "! 0x80070057 For Each without Next"},
      {"Application = 1", "! 0x80070057 cannot assign Application"},
      {"x = 99999999999", "! 0x8002000A number too large"},
      {"Application.Name.Length", "! 0x80020005 not an object"},
      {"Application.Drawings.Count extra", "! 0x80070057 unexpected text"},
      {"x = Doubles(1, \"one\")", "! 0x80070057 a number expected"},
      {"x = Doubles(1, Weight:=2)", "! 0x80070057 a number expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    AutomationRun run = RunScript(c.script);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.transcript.find(c.shown), std::string::npos) << run.transcript;
  }
  // "Try" lets a failure pass; the next statement still runs.
  AutomationRun run = RunScript("Try Application.NoSuchMember\nPrint 1 & \"x\"\n");
  EXPECT_TRUE(run.ok) << run.transcript;
  EXPECT_NE(run.transcript.find("  \"1x\""), std::string::npos) << run.transcript;
}

TEST(AutomationScript, NamedMissingAndArrayArgumentsAndForEach) {
  AutomationRun run = RunScript(
      "drawings = Application.Drawings\n"
      "a = drawings.Add(Template:=Array(1, 2.5, \"x\", True))\n"
      "b = drawings.Add()\n"
      "b.Close(SaveChanges:=False, Filter:=, Filename:=\"ignored\")\n"
      "c = drawings.Add(Template:=)\n"
      "Try x = drawings.Open(\"none.qvw\", , False)\n"
      "For Each d In drawings\n"
      "  For Each e In drawings\n"
      "    Print d.Index & \",\" & e.Index\n"
      "  Next\n"
      "Next\n"
      "Print drawings.Item(Index:=1).Name\n");
  EXPECT_TRUE(run.ok) << run.transcript;
  for (const char* shown : {"  \"0,0\"", "  \"0,1\"", "  \"1,0\"", "  \"1,1\"", "  \"Drawing 2\""})
    EXPECT_NE(run.transcript.find(shown), std::string::npos) << shown << "\n" << run.transcript;
  EXPECT_EQ(run.transcript.find("\"2,"), std::string::npos) << run.transcript;
  // The missing argument took its place: the file's failure, not the count's.
  EXPECT_NE(run.transcript.find("none.qvw\", , False)\n  ! 0x80004005"), std::string::npos) << run.transcript;
}

TEST(AutomationScript, DoublesPassAnArrayOfDoubles) {
  AutomationRun run = RunScript(
      "d = Application.Drawings.Add()\n"
      "styles = d.LineStyles\n"
      "dots = styles.Add(\"Dots\", Doubles(0, -0.25, 1))\n"
      "Print dots.Name\n"
      "Try styles.Add(\"Refused\", Array(0, -0.25))\n"
      "Print styles.Count\n");
  EXPECT_TRUE(run.ok) << run.transcript;
  EXPECT_NE(run.transcript.find("  \"Dots\""), std::string::npos) << run.transcript;
  // An array of VARIANTs is not one of doubles: the style is not made.
  EXPECT_NE(run.transcript.find("Array(0, -0.25))\n  ! 0x80020005"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("  11\n"), std::string::npos) << run.transcript;
}

TEST(AutomationScript, CallsAreCapped) {
  AutomationRun run = RunScript(
      "drawings = Application.Drawings\n"
      "d = drawings.Add()\n"
      "For Each a In drawings\n  For Each b In drawings\n    a.Name\n  Next\nNext\n"
      "For Each a In drawings\n  a.Index\n  a.Index\n  a.Index\n  a.Index\nNext\n",
      false, 6);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.transcript.find("0x80004004 call limit reached"), std::string::npos) << run.transcript;
}

TEST(AutomationScript, HostModeReachesTheHostsSlots) {
  AutomationRun run = RunScript(
      "d = Application.Drawings.Add()\n"
      "d.SaveAs(Folder & \"/one.qvw\")\n"
      "d.Close(False)\n"
      "Print Application.Drawings.Count\n"
      "Answer NewDrawing = -2147467259\n"
      "Try e = Application.Drawings.Add()\n"
      "e = Application.Drawings.Add()\n"
      "Application.Drawings.Close()\n"
      "Print Application.Drawings.Count\n"
      "Try e.Name\n",
      true);
  EXPECT_TRUE(run.ok) << run.transcript;
  // The scripted answer, once, passed on by Drawings.Add.
  EXPECT_NE(run.transcript.find("host 8 NewDrawing(null) answered 0x80004005\n  ! 0x80004005"), std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find("answered 0x80004005\n  ! 0x80004005\n> e = Application.Drawings.Add()\n"
                                "  host 8 NewDrawing(null) answered 0x00000000"),
            std::string::npos)
      << run.transcript;
  // Closing them all goes through the host's close of each drawing.
  EXPECT_NE(run.transcript.find("> Application.Drawings.Close()\n  host 4 Close(0) answered 0x00000000\n  = Empty\n"
                                "> Print Application.Drawings.Count\n  0\n> Try e.Name\n  ! 0x80040007"),
            std::string::npos)
      << run.transcript;
  // Without a host there is no slot to script.
  EXPECT_FALSE(RunScript("Answer NewDrawing = 1\n").ok);
  for (const char* slot : {"host 8 NewDrawing(null) answered 0x00000000", "host 3 SaveAs(\"<folder>/one.qvw\", 0)",
                           "host 4 Close(0) answered 0x00000000", "  0"})
    EXPECT_NE(run.transcript.find(slot), std::string::npos) << slot << "\n" << run.transcript;
}

}  // namespace
