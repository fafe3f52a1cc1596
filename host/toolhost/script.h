// The tool script: one command a line that drives tool plug-ins through a
// ToolHost (load, tool, pointer steps, keys, fields, menus, accelerators,
// variables, scripted answers of boxes, progress and dialogs (`dialog type
// <id> <text>`, `dialog press <id>`, `dialog close`, queued for the next
// modal dialog, whose caption and controls are shown when it opens), dump,
// undo and redo, `view 1|2` (the viewport later steps happen in, made the
// drawing's active one), `drawing 1|2` (the active tool reset with the
// host's drawing or its second one; a tool of level 99 moves the host's
// relative origin to the points it gets, logged) and `redraw` (the view painted again, which reports
// progress for a large drawing) and `arc cx cy r` or `arc cx cy major minor
// start end rotation` (degrees; an arc or circle put into the drawing for
// the tools to pick, outside the undo ring), `chars <text>` (one
// EDDTakeThisChar per character; <bs>, <enter>, <sp>, <lt> and <N> name
// Backspace, Enter, a space, '<' and the code N; Shift from `key shift
// down`), `burst <text>` (the same with a key-down per character queued on
// the view window first), `tick <ms>` (the clock advanced, timers firing),
// `focus view|none`, `fail timer` (the next step's SetTimer fails) and
// `snapshot <name>.png` (the view painted and saved, the caret
// as shown, into the host's snapshot
// folder), `viewport attach|leave|refuse` (how the host answers the
// viewport tool's new graphic: a new view of the active viewport attached,
// left as made, or view id 0), `grid none|<valid> <x> <y> [<hex>]` (the
// grid the host hands the grid tool at 4524, with up to 40 bytes of its
// own values; none leaves the record unanswered) and `origin x y [z]` (the
// relative origin that the host fills into the vertex of a tool's 4527,
// logged).  A variable is set through the setter of its default's type
// (one without default that the application's table holds, such as
// $SNAPMODE, as a whole number); result records (4521) show their kind and
// text.  A script is outside
// input: it is read whole first, and a line that does not parse, or a step
// that names an unknown tool, field, item or accelerator, stops the run with
// the line number.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolhost.h"

namespace qv::toolhost {

struct ScriptStep {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;  // the words after the verb
  std::string rest;               // the text after the verb's fixed words (type's text)
  // Pointer steps: the point, whether it is a window point, the key flags.
  double x = 0, y = 0;
  bool pixel = false;
  int flags = 0;
};

// The limits of a script.
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr size_t kMaxScriptSteps = 10000;
constexpr size_t kMaxScriptLine = 4096;
constexpr double kMaxCoordinate = 1e9;

// Reads the whole script; false with "line N: ..." in error.
bool ParseToolScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

// Runs the steps, appending the transcript; false with "line N: ..." in error.
bool RunToolScript(ToolHost& host, const std::vector<ScriptStep>& steps, std::string* transcript,
                   std::string* error);

// `qvhost --tools <script> [<png>]`: the exit code (0 when the whole script ran and the PNG was written).
int ToolsMain(int argc, char** argv);

// What the qvhost commands share: a run on a new host, its transcript on
// the standard output, then the view's picture into the PNG.  Exit code 0,
// or 1 with the run's reason on the standard error and no picture.
using HostRun = std::function<bool(ToolHost& host, std::string* transcript, std::string* error)>;
int RunAndDraw(const char* script_name, const std::string& png, const HostRun& run);

}  // namespace qv::toolhost
