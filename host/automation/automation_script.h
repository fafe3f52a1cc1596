// The reference host's automation scripts (`.qva`): one late-bound call a
// line, by name, against an application object's IDispatch, with the
// results in named variables and every call's HRESULT in the transcript.
// Scripts are outside input: every name, argument and variable is checked
// before a call is made, and the number of calls and the nesting are capped.
//
// Grammar (one statement a line; blank lines and lines starting with ' or #
// are skipped; names are case-blind):
//
//   statement  := [ "Try" ] ( assign | put | call | print | answer | foreach | "Next" )
//   assign     := name "=" value             the value (or the call's result) kept as `name`
//   put        := chain "." Member "=" value  a property put
//   call       := chain                       a get or method; the result is shown
//   print      := "Print" value
//   answer     := "Answer" Slot "=" integer  the host's slot of that name answers
//                                           the HRESULT once, doing nothing (host mode)
//   foreach    := "For" "Each" name "In" chain     ... lines ... "Next"
//   value      := term { "&" term }          & joins the terms as text
//   term       := integer | real | "text" | True | False | Nothing
//               | "Array(" [ value { "," value } ] ")"  | chain
//               | "Doubles(" [ value { "," value } ] ")"   numbers as an array of doubles
//   chain      := name { "." Member [ "(" args ")" ] }
//   args       := [ arg ] { "," [ arg ] }    an empty arg is a missing one
//   arg        := [ Param ":=" ] value       named: placed by the parameter's name
//
// `Application` names the application object and `Folder` a text, the
// folder for the script's files (shown as <folder> in the transcript).  A
// failed call (or an unknown name, a wrong argument, an unset variable)
// shows its HRESULT and error text and fails the script unless the line
// starts with "Try"; "For Each" walks the collection's _NewEnum.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ole/ole.h"

namespace qv::automation {

class ScriptRunner {
 public:
  // application: the object `Application` names (a reference is taken);
  // folder: the text `Folder` names; call_limit: calls allowed in all.
  ScriptRunner(IDispatch* application, std::string folder, int call_limit = 10000);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs the script; the transcript gets one entry per statement.  False
  // when a statement failed that was not marked "Try".
  bool Run(const std::string& text);
  const std::string& Transcript() const { return transcript_; }
  // Defines a text variable; the text is shown as `shown_as` in the
  // transcript (a folder's path as "<folder>").
  void DefineText(const std::string& name, const std::string& text, const std::string& shown_as);
  // Who takes "Answer" statements (slot name, HRESULT; false: no such
  // slot); without one they fail.
  void SetAnswerHandler(std::function<bool(const std::string&, HRESULT)> handler) { answers_ = std::move(handler); }
  // Adds a line to the transcript (the host's slots report through it).
  void Note(const std::string& line);
  // A variable's value (VT_EMPTY when unset); no copy is made.
  const VARIANT* Variable(const std::string& name) const;

 private:
  struct Line {
    int number;
    std::string text;
  };
  bool RunLines(const std::vector<Line>& lines, size_t begin, size_t end, int depth);
  bool RunStatement(const Line& line, const std::vector<Line>& lines, size_t* index, size_t end, int depth);
  void Show(const std::string& text);

  std::string folder_;
  int calls_left_;
  std::map<std::string, VARIANT> variables_;
  std::string transcript_;
  std::vector<std::string> heads_;
  std::vector<std::pair<std::string, std::string>> shown_as_;  // text, what the transcript shows  // "for", "next" or "" per line
  std::function<bool(const std::string&, HRESULT)> answers_;
  bool failed_ = false;
};

// The transcript's text of a value.
std::string ValueText(const VARIANT& value);

}  // namespace qv::automation
