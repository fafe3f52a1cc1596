// The debugger's commands: compile, the run commands (Go, Step over, Step
// into, Restart, Stop) that move between the window's states, the
// breakpoint commands, and the file commands (New, Open, Save, Save
// compiled, Exit).
#include "debugger.h"
#include "mfc/filedialog.h"

namespace stepper {
namespace {

constexpr char kScriptFilter[] = "Basic script (*.bas) |*.bas||";
constexpr char kCompiledFilter[] = "Basic Compiled Script (*.obj) |*.obj||";

}  // namespace

// Starts from a new context on every call. The text comes from the editor, not from the file, so
// unsaved edits are compiled too.
void CDebuggerDlg::OnCompile() {
  if (context_) {
    // On a refusal context_ stays set, so a later compile or exit can try again.
    if (engine_.FreeContext(context_) != 0) {
      AfxMessageBox("Failed to free the context");
      return;
    }
    context_ = nullptr;
  }
  // Without the engine no context can be made.
  void* context = nullptr;
  CWnd* main = AfxGetMainWnd();
  if (!engine_.Bound() ||
      engine_.CreateContext("Debugger", AfxGetInstanceHandle(),
                            reinterpret_cast<intptr_t>(main ? main->m_hWnd : nullptr), &context) != 0 ||
      !context) {
    AfxMessageBox("Failed to create context");
    return;
  }
  // Kept before the registrations, so that a failure further down leaves the context where the
  // next compile, Exit or the destructor frees it, and EngineMessage can match it to this window.
  context_ = context;
  if (engine_.RegisterCallback(context_, &EngineMessage) != 0) {
    AfxMessageBox("Failed to register EnaCallback");
    return;
  }
  if (engine_.RegisterGetProcAddrCallback(context_, &EngineProcAddress) != 0) {
    AfxMessageBox("Failed to register GetProcAddrCallback");
    return;
  }
  const std::string host = HostFolder();
  if (engine_.AddFile(context_, (host + "qvwapi40.h").c_str()) != 0) {
    AfxMessageBox("Failed to add file qvwapi40.h");
    return;
  }
  if (engine_.AppendText(context_, editor_.Text().c_str()) != 0) {
    AfxMessageBox("Failed to append the script");
    return;
  }
  // Goes in after the script: OnStepInto tells this file's lines from the script's by their lying
  // past the editor's last line.
  if (engine_.AddFile(context_, (host + "qvwapi40.app").c_str()) != 0) {
    AfxMessageBox("Failed to append QVADAPI functions");
    return;
  }
  if (engine_.Compile(context_) == 0) {
    Output("Program compiled successfully");
    state_ = kCompiled;
  } else {
    Output("Failed to compile");
    state_ = kNotCompiled;
  }
}

// A stopped program carries on where it is and a compiled one begins; after an end the program is
// compiled again, so that it starts over in a new context.
bool CDebuggerDlg::EnsureRunnable() {
  if (state_ == kStopped || state_ == kCompiled) return true;
  OnCompile();
  return state_ == kCompiled;
}

void CDebuggerDlg::Ended() {
  Output("Program execution complete");
  state_ = kEnded;
}

void CDebuggerDlg::ShowLine(int line) {
  current_line_ = line;
  const auto start = editor_.SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line - 1));
  if (start >= 0) editor_.SetSel(static_cast<int>(start), static_cast<int>(start));
  editor_.SendMessage(EM_SCROLLCARET);
  editor_.SetFocus();
  state_ = kStopped;
  editor_.ScrollCaretIntoView();
}

void CDebuggerDlg::Refresh() {
  watch_.CommitEdit();
  watch_.Recompute();
  UpdateLineIndicator();
  RepaintMargin();
}

void CDebuggerDlg::OnGo() {
  position_ = line_ = 0;
  if (!EnsureRunnable()) return;
  int32_t result = 0;
  do {
    result = engine_.DebugStepInto(context_, &position_, &line_);
  } while (result == 0 && line_ != -1 && !margin_.IsBreakpoint(line_));
  if (result != 0) AfxMessageBox("Interpreter error");
  else if (line_ == -1) Ended();
  else ShowLine(line_);
  Refresh();
}

void CDebuggerDlg::OnStepOver() {
  position_ = line_ = 0;
  if (!editor_.m_hWnd || !EnsureRunnable()) return;
  engine_.DebugStep(context_, &position_, &line_);
  if (line_ == -1) {
    Ended();
    return;
  }
  ShowLine(line_);
  Refresh();
}

void CDebuggerDlg::OnStepInto() {
  position_ = line_ = 0;
  if (!EnsureRunnable()) return;
  const int start = editor_.CaretLine();
  line_ = start;
  engine_.DebugStepInto(context_, &position_, &line_);
  if (line_ == -1) {
    Ended();
    return;
  }
  // Code of the added files lies beyond the editor's last line: stepped over.
  const int last = editor_.LineCount();
  if (line_ != start + 1 && line_ > last) {
    while (line_ == start || line_ > last) engine_.DebugStep(context_, &position_, &line_);
    if (line_ == -1) {
      Ended();
      return;
    }
  }
  ShowLine(line_);
  Refresh();
}

// Compiles even when a stopped program is at hand, since EnsureRunnable would carry on with that
// one; the step over then brings the new program to its first stop.
void CDebuggerDlg::OnRestart() {
  OnCompile();
  if (state_ != kCompiled) return;
  OnStepOver();
  state_ = kStopped;
}

// The context is not freed here, so VariableValue can still read it. kEnded makes the next run
// command compile afresh, and a line of -1 hides the triangle.
void CDebuggerDlg::OnStop() {
  if (state_ == kStopped) {
    Output("Program terminated");
    state_ = kEnded;
  }
  current_line_ = -1;
  RepaintMargin();
  watch_.CommitEdit();
  watch_.Recompute();
}

void CDebuggerDlg::OnToggleBreakpoint() {
  const int line = editor_.CaretLine();
  margin_.Toggle(line);
  const int row = line - 1 - editor_.FirstVisibleLine();
  if (row >= 0 && row < margin_.RowCount()) RepaintMargin();
}

void CDebuggerDlg::OnRemoveAllBreakpoints() { margin_.RemoveAll(); }

std::string CDebuggerDlg::AskFile(bool open, const char* ext, const char* filter, const std::string& folder,
                                  const std::string& name) {
  CFileDialog dialog(open ? TRUE : FALSE, ext, name.empty() ? nullptr : name.c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, filter, this);
  if (!folder.empty()) dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return {};
  return static_cast<const char*>(dialog.GetPathName());
}

void CDebuggerDlg::OnSaveCompiled() {
  if (state_ == kNotCompiled) OnCompile();
  if (state_ != kCompiled) return;
  std::string name = FileNameOf(script_);
  // Drops the four characters of the extension: script.bas becomes script, and a name shorter than
  // four gives no suggestion.
  name = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
  const std::string path = AskFile(false, "obj", kCompiledFilter, FolderOf(script_), name);
  if (path.empty()) return;
  folder_ = FolderOf(path);
  if (engine_.SaveCompiledCode(context_, path.c_str()) == 0) {
    Output("Program compiled and saved successfully");
    state_ = kCompiled;
  } else {
    Output("Failed to save compiled file");
    state_ = kNotCompiled;
  }
}

void CDebuggerDlg::OnSave() {
  const std::string path = AskFile(false, "bas", kScriptFilter, FolderOf(script_), FileNameOf(script_));
  if (path.empty()) return;
  folder_ = FolderOf(path);
  if (!WriteFileSafely(path, editor_.Text())) AfxMessageBox("Failed to create file");
}

void CDebuggerDlg::OnOpen() {
  const std::string path = AskFile(true, "bas", kScriptFilter, folder_, "");
  if (path.empty()) return;
  script_ = path;
  folder_ = FolderOf(path);
  LoadScript();
  SetCaption(path);
}

void CDebuggerDlg::OnNew() {
  if (editor_.GetWindowTextLength() > 0) OnSave();
  editor_.SetText("");
  // Only a name for the caption and the next Save dialog; no file is made.
  script_ = "script.bas";
  SetCaption(script_);
  editor_.SetFocus();
}

void CDebuggerDlg::OnExit() {
  if (context_) {
    if (engine_.FreeContext(context_) != 0) {
      AfxMessageBox("Failed to free the context on exit");
      return;
    }
    context_ = nullptr;
  }
  // Ending a modeless dialog destroys its window, and the object with it.
  HWND window = m_hWnd;
  EndDialog(IDCANCEL);
  // Works on the copied handle, because PostNcDestroy deletes this object with its window; no
  // member may be touched from here on.
  if (IsWindow(window)) ::DestroyWindow(window);
}

}  // namespace stepper
