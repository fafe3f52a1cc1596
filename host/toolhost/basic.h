// BASIC scripts on the tool host: `qvhost --basic <script> [<png>]` runs a
// script (a .bas file or statements) through the command library's
// QVWBasicRun, loaded by name as the real host loads it, against the tool
// host's application, drawing and 800x600 view.  The application carries a
// host interface that logs every call and answers refresh by redrawing the
// view; the commands sent to the view's window (the zoom ids) are logged;
// message boxes are printed and answered OK.
#pragma once

#include <string>

#include "toolhost.h"

namespace qv::toolhost {

// Runs the script on the host.  The transcript gets, in order, every call of
// the host interface with its answer, every command the view's window got
// and every message box, then the run's result and the drawing's dump.
// False (with the reason in `error`) when the library cannot be loaded or
// the run fails.
bool RunBasicScript(ToolHost& host, const std::string& script, std::string* transcript, std::string* error);

// `qvhost --basic <script> [<png>]`: exit code 0, or 1 without a picture.
int BasicMain(int argc, char** argv);

}  // namespace qv::toolhost
