// `qvhost --automation <script> [<png>]`: runs an automation script against
// an Application object of NORVAX40 in client mode (the library makes its
// own engine application) or, with `--host-mode`, against the host's own
// application object, which aggregates the library's Application object
// (AppHook) and whose drawings aggregate Drawing objects (DwgHook).  The
// host's IHostApplication and IHostDrawing record every slot they are
// asked in the transcript.  At the end the active drawing is drawn into a
// headless 400 by 300 view, fitted to its extents, and written as PNG.
#pragma once

#include <string>

namespace qv::automation {

struct AutomationRun {
  std::string transcript;
  bool ok = false;
  std::string error;  // why the run failed, when it did
};

// Runs the script text.  folder: where the script's files go (`Folder`);
// script_folder: the script's own folder (`ScriptFolder`); png: the
// picture's path, or empty for none.
AutomationRun RunAutomationScript(const std::string& text, bool host_mode, const std::string& folder,
                                  const std::string& script_folder, const std::string& png, int call_limit = 10000);

// The command line: qvhost --automation [--host-mode] <script> [<png>].
int AutomationMain(int argc, char** argv);

}  // namespace qv::automation
