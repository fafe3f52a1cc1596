// BASIC scripts on the tool host: `qvhost --basic <script> [<png>]` runs a
// script (a .bas file or statements) through the command library's
// QVWBasicRun, loaded by name as the real host loads it, against the tool
// host's application, drawing and 800x600 view.  The application carries a
// host interface that logs every call and answers refresh by redrawing the
// view; the commands sent to the view's window (the zoom ids) are logged;
// message boxes are printed and answered OK (a box whose text begins with
// "step " is followed by the drawing's dump).  LoggingHost is that
// interface.  It answers new, open, exit and the drawing objects (save as,
// close, print) itself, over engine drawings of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modlx/host.h"
#include "ole/bstr.h"
#include "toolhost.h"

namespace qv::toolhost {

// The application's host interface during a run: every slot logs its call
// ("host <slot> <name>(<arguments>) answered <HRESULT>") and answers
// E_NOTIMPL, but refresh, which repaints the host's view and answers S_OK,
// and the drawing slots (3, 7, 8, 9 and the drawing objects' save as,
// close and print, logged as "host drawing <n> <slot> ..."), which answer
// over engine drawings.  Out values are cleared.  The object lives on the
// run's stack; its references are only counted.
class LoggingHost final : public IHostApplication {
 public:
  LoggingHost(ToolHost& host, std::string& out);
  // The drawings it made are disposed and the host's own drawing is the
  // current one again.
  ~LoggingHost();
  LoggingHost(const LoggingHost&) = delete;
  LoggingHost& operator=(const LoggingHost&) = delete;

  // The test switch: every slot that answers refuses with E_FAIL (logged).
  bool refuse = false;
  // Set by exit.
  bool exit_requested = false;
  // Where print writes print<n>.pdf (empty: the working folder).
  std::string print_folder;

  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return Log(0, "QueryInterface", "", E_NOINTERFACE);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }

  // 3: the host's object of a drawing: the one given, else the one at the
  // index (counting from 0 in the application's order), else (-1) the
  // current one; with the activate flag it becomes the current drawing.
  HRESULT DrawingObject(DrawingRecord* drawing, int32_t index, IHostDrawing** out, int32_t activate) override;
  HRESULT Reserved4() override { return Log(4, "Reserved4", ""); }
  HRESULT Reserved5() override { return Log(5, "Reserved5", ""); }
  HRESULT Reserved6() override { return Log(6, "Reserved6", ""); }
  // 7, 8: a new engine drawing, read from the file through the engine's
  // filters (open) or empty (new), becomes the current drawing.  Nothing
  // aggregates it, so the out object stays null.
  HRESULT OpenDrawing(const char* file, IUnknown** out) override;
  HRESULT NewDrawing(const char* templ, IUnknown** out) override;
  // 9: the host ends once the script returns (exit_requested).
  HRESULT Exit() override;
  HRESULT Reserved10() override { return Log(10, "Reserved10", ""); }
  HRESULT Reserved11() override { return Log(11, "Reserved11", ""); }
  HRESULT Reserved12() override { return Log(12, "Reserved12", ""); }
  HRESULT Reserved13() override { return Log(13, "Reserved13", ""); }
  HRESULT Reserved14() override { return Log(14, "Reserved14", ""); }
  HRESULT Reserved15() override { return Log(15, "Reserved15", ""); }
  HRESULT Reserved16() override { return Log(16, "Reserved16", ""); }
  HRESULT Reserved17() override { return Log(17, "Reserved17", ""); }
  HRESULT Reserved18() override { return Log(18, "Reserved18", ""); }
  HRESULT Reserved19() override { return Log(19, "Reserved19", ""); }
  HRESULT Reserved20() override { return Log(20, "Reserved20", ""); }
  HRESULT Reserved21() override { return Log(21, "Reserved21", ""); }
  HRESULT Reserved22() override { return Log(22, "Reserved22", ""); }
  HRESULT Reserved23() override { return Log(23, "Reserved23", ""); }
  HRESULT Reserved24() override { return Log(24, "Reserved24", ""); }
  HRESULT SetStateWord(int32_t state) override { return Log(25, "SetStateWord", Hex(state)); }
  HRESULT GetStateWord(int32_t* state) override {
    if (state) *state = 0;
    return Log(26, "GetStateWord", "");
  }
  HRESULT Reserved27() override { return Log(27, "Reserved27", ""); }
  HRESULT GetUserControl(int32_t* value) override {
    if (value) *value = 0;
    return Log(28, "GetUserControl", "");
  }
  HRESULT SetUserControl(int32_t value) override { return Log(29, "SetUserControl", std::to_string(value)); }
  HRESULT GetMainWindowVisible(int32_t* value) override {
    if (value) *value = 0;
    return Log(30, "GetMainWindowVisible", "");
  }
  HRESULT SetMainWindowVisible(int32_t value) override {
    return Log(31, "SetMainWindowVisible", std::to_string(value));
  }
  HRESULT Reserved32() override { return Log(32, "Reserved32", ""); }
  HRESULT Reserved33() override { return Log(33, "Reserved33", ""); }
  HRESULT GetToolNumber(int32_t family, int32_t tool, int32_t code, int32_t* value) override {
    if (value) *value = 0;
    return Log(34, "GetToolNumber", Numbers(family, tool, code));
  }
  HRESULT SetToolNumber(int32_t family, int32_t tool, int32_t code, int32_t value) override {
    return Log(35, "SetToolNumber", Numbers(family, tool, code) + ", " + std::to_string(value));
  }
  HRESULT GetToolText(int32_t family, int32_t tool, int32_t code, uint32_t, BSTR* text) override {
    if (text) *text = nullptr;
    return Log(36, "GetToolText", Numbers(family, tool, code));
  }
  HRESULT SetToolText(int32_t family, int32_t tool, int32_t code, uint32_t, BSTR text) override {
    const std::string t = text ? std::string(reinterpret_cast<const char*>(text), SysStringByteLen(text)) : "";
    return Log(37, "SetToolText", Numbers(family, tool, code) + ", " + Quoted(t.c_str()));
  }
  HRESULT GetToolActive(int32_t family, int32_t tool, int32_t* active) override {
    if (active) *active = 0;
    return Log(38, "GetToolActive", std::to_string(family) + ", " + std::to_string(tool));
  }
  HRESULT ActivateTool(int32_t family, int32_t tool) override {
    return Log(39, "ActivateTool", std::to_string(family) + ", " + std::to_string(tool));
  }
  HRESULT WaitForClick(int32_t flag, int32_t* result, int32_t value, Viewport** viewport, Extents*,
                       int32_t value2) override {
    if (result) *result = 0;
    if (viewport) *viewport = nullptr;
    return Log(40, "WaitForClick", Numbers(flag, value, value2));
  }
  HRESULT CommandBarRoot(void**, int32_t*) override { return Log(41, "CommandBarRoot", ""); }
  HRESULT ConnectEvents(IUnknown*, int32_t mask, int32_t* id) override {
    if (id) *id = 0;
    return Log(42, "ConnectEvents", Hex(mask));
  }
  HRESULT DisconnectEvents(int32_t id) override { return Log(43, "DisconnectEvents", std::to_string(id)); }
  HRESULT Reserved44() override { return Log(44, "Reserved44", ""); }
  HRESULT AddControl(int32_t zero, void**, void*) override { return Log(45, "AddControl", std::to_string(zero)); }
  HRESULT Refresh(int32_t after_selection) override {
    host_.UpdateWindow();
    return Log(46, "Refresh", std::to_string(after_selection), S_OK);
  }
  HRESULT LoadCommandBars(const char* file, int32_t sections) override {
    return Log(47, "LoadCommandBars", Quoted(file) + ", " + std::to_string(sections));
  }
  HRESULT SaveCommandBars(const char* file, int32_t sections) override {
    return Log(48, "SaveCommandBars", Quoted(file) + ", " + std::to_string(sections));
  }

 // The texts of the log lines.
  static std::string Hex(long value);
  static std::string Quoted(const char* text);

 private:
  static std::string Numbers(int32_t a, int32_t b, int32_t c) {
    return std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
  }
  HRESULT Log(int slot, const char* name, const std::string& args, HRESULT answer = E_NOTIMPL) {
    out_ += "host " + std::to_string(slot) + " " + name + "(" + args + ") answered " + Hex(answer) + "\n";
    return answer;
  }

  class Drawing;
  friend class Drawing;
  // The log's number of a drawing: 1 the host's own, then the ones made
  // here in order; 0 for none.
  int Number(DrawingRecord* d) const;
  DrawingRecord* MakeDrawing();
  void Forget(DrawingRecord* d);

  ToolHost& host_;
  std::string& out_;
  ULONG refs_ = 1;
  std::vector<DrawingRecord*> made_;
  std::vector<DrawingRecord*> numbered_;  // every drawing made, for the log
  std::vector<std::unique_ptr<Drawing>> objects_;
  int prints_ = 0;
};

// Runs the script on the host.  The transcript gets, in order, every call of
// the host interface with its answer, every command the view's window got
// and every message box, then the run's result and the drawing's dump.
// False (with the reason in `error`) when the library cannot be loaded or
// the run fails.
bool RunBasicScript(ToolHost& host, const std::string& script, std::string* transcript, std::string* error);

// `qvhost --basic <script> [<png>]`: exit code 0, or 1 without a picture.
int BasicMain(int argc, char** argv);

}  // namespace qv::toolhost
