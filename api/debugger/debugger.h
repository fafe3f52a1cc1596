// The script debugger's classes: the window (states, commands, layout),
// its script editor with the breakpoint margin, the watch list, the binding
// of the BASIC engine's fifteen entries, and the module's shared state
// (the live windows, the keyboard hook, the libraries' names and folders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enable/enable.h"
#include "mfc/mfc.h"
#include "script_file.h"
#include "win/metrics.h"
#include "win/module.h"

namespace stepper {

// Resource and control ids.
constexpr UINT kDialogId = 10555;
constexpr UINT kMenuId = 131;
constexpr UINT kToolbarId = 129;
constexpr int kEditorId = 1000;
constexpr int kOutputId = 1008;
constexpr int kLineIndicatorId = 1018;
constexpr int kWatchListId = 1019;
constexpr int kWatchEditId = 1000;  // the in-place edit of the watch list

// Commands: menu ids and toolbar ids.
constexpr UINT kMenuNew = 32803, kBarNew = 32801;
constexpr UINT kMenuOpen = 32796, kBarOpen = 32782;
constexpr UINT kMenuSave = 32797, kBarSave = 32772;
constexpr UINT kBarSaveCompiled = 32805, kSaveCompiledToo = 32804;
constexpr UINT kMenuExit = 32790, kBarExit = 32773;
constexpr UINT kMenuGo = 32799, kBarGo = 32774;
constexpr UINT kMenuStop = 32791, kBarStop = 32775;
constexpr UINT kMenuRestart = 32789, kBarRestart = 32776;
constexpr UINT kMenuCompile = 32795, kBarCompile = 32777;
constexpr UINT kMenuStepInto = 32800, kBarStepInto = 32778;
constexpr UINT kMenuStepOver = 32788, kBarStepOver = 32783;
constexpr UINT kMenuToggle = 32793, kBarToggle = 32780;
constexpr UINT kMenuRemoveAll = 32794, kBarRemoveAll = 32781;

// The window's states.
enum State : int { kEnded = 0, kStopped = 1, kCompiled = 2, kNotCompiled = 3 };

// ---- the BASIC engine's entries, bound by name ----
struct EngineApi {
  HMODULE module = nullptr;
  decltype(&enaCreateContext) CreateContext = nullptr;
  decltype(&enaRegisterCallback) RegisterCallback = nullptr;
  decltype(&enaRegisterGetProcAddrCallback) RegisterGetProcAddrCallback = nullptr;
  decltype(&enaAddFile) AddFile = nullptr;
  decltype(&enaAppendText) AppendText = nullptr;
  decltype(&enaCompile) Compile = nullptr;
  decltype(&enaExecute) Execute = nullptr;
  decltype(&enaFreeContext) FreeContext = nullptr;
  decltype(&enaDebugStep) DebugStep = nullptr;
  decltype(&enaDebugStepInto) DebugStepInto = nullptr;
  decltype(&enaGetVarValueString) GetVarValueString = nullptr;
  decltype(&enaSaveCompiledCode) SaveCompiledCode = nullptr;
  decltype(&enaSetGlobalStringVar) SetGlobalStringVar = nullptr;
  decltype(&enaDebugGo) DebugGo = nullptr;
  decltype(&enaLoadCompiledCode) LoadCompiledCode = nullptr;

  // Loads the engine from the installation's folders and binds all
  // fifteen entries; false (nothing kept loaded) when any is missing.
  bool Load();
  void Unload();
  bool Bound() const { return module != nullptr; }
};

// ---- libraries and folders ----
// A library by its Windows name, from the installation's folders only (this
// library's folder, the program's, the lib/ folder beside it, the platform
// libraries' folder); null when none holds it.
HMODULE LoadInstalledLibrary(const std::string& name);
// The names of this library and of the engine as they are loaded.
const std::string& StepperLibraryName();
const std::string& EngineLibraryName();
// The folder of the running program's file with its final separator: where
// "qvwapi40.h" and "qvwapi40.app" are found.
std::string HostFolder();
// Test seams: other names (a missing library), another host folder; an
// empty text restores the default.
void SetLibraryNames(const std::string& stepper, const std::string& engine);
void SetHostFolder(const std::string& folder);

class CDebuggerDlg;

// ---- the breakpoint margin: a child of the editor ----
class CBreakpointMargin : public CWnd {
 public:
  CBreakpointMargin();
  BOOL Create(CWnd* editor, CDebuggerDlg* owner);
  bool IsBreakpoint(int line) const {
    return line >= 0 && static_cast<size_t>(line) < lookup_.size() && lookup_[static_cast<size_t>(line)];
  }
  // Removes `line` when set, else appends it.
  void Toggle(int line);
  void RemoveAll();
  const std::vector<int>& Breakpoints() const { return breakpoints_; }
  int RowHeight() const { return row_height_; }
  int RowCount() const { return row_count_; }
  void Repaint();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint(HDC dc);
  CDebuggerDlg* owner_ = nullptr;
  std::vector<int> breakpoints_{-1};  // in the order set; -1 matches no line
  std::vector<uint8_t> lookup_;  // by line: set or not (Go asks at every step)
  int row_height_ = 16;
  int row_count_ = 625;
};

// ---- the script editor (control 1000) ----
class CScriptEditor : public CEdit {
 public:
  void SetOwner(CDebuggerDlg* owner) { owner_ = owner; }
  // The caret's line, 1-based.
  int CaretLine();
  int LineCount();
  int FirstVisibleLine();
  std::string Text();
  void SetText(const std::string& text);
  void Append(const std::string& text);
  // Scrolls so that the caret's line is visible (it becomes the first one
  // when it lay outside).
  void ScrollCaretIntoView();
  // The formatting rectangle, 20 pixels in from the left edge.
  void SetFormatRect();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  CDebuggerDlg* owner_ = nullptr;
};

// ---- the watch list (control 1019) ----
class CWatchList : public CListCtrl {
 public:
  CWatchList();
  ~CWatchList() override;
  void SetOwner(CDebuggerDlg* owner) { owner_ = owner; }
  // The columns and ten empty rows.
  void Setup();
  // Commits an open edit: its text trimmed becomes the row's name, with
  // the variable's value.
  void CommitEdit();
  void Recompute();
  // A key press offered by the keyboard hook; true when taken.
  bool Key(UINT key);
  bool EditOpen() const { return edit_flag_ == 0; }
  HWND EditWindow() const { return edit_; }
  int EditRow() const { return edit_row_; }
  void OpenEdit(int row, int column);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Click(POINT point, WPARAM wparam, LPARAM lparam);
  // The cell under a point; false when no row is there.
  bool CellAt(POINT point, int* row, int* column);
  void AppendRow();
  void MoveTo(int row);
  CDebuggerDlg* owner_ = nullptr;
  int rows_ = 0;
  int edit_row_ = 0, edit_column_ = 0;
  HWND edit_ = nullptr;
  int edit_flag_ = 1;  // 1 no edit open, 0 an edit open
  HBRUSH window_brush_ = nullptr, highlight_brush_ = nullptr;
};

// ---- the window ----
class CDebuggerDlg : public CDialog {
 public:
  CDebuggerDlg(const std::string& script, const std::string& folder);
  ~CDebuggerDlg() override;

  BOOL OnInitDialog() override;

  // The commands.
  void OnNew();
  void OnOpen();
  void OnSave();
  void OnSaveCompiled();
  void OnExit();
  void OnGo();
  void OnStop();
  void OnRestart();
  void OnCompile();
  void OnStepInto();
  void OnStepOver();
  void OnToggleBreakpoint();
  void OnRemoveAllBreakpoints();

  // A key seen by the keyboard hook (this window active); true when acted on.
  bool HookKey(UINT key, bool released);
  // A line at the end of the output pane.
  void Output(const std::string& text);
  // What the watch list shows for a name.
  std::string VariableValue(const std::string& name);
  void UpdateLineIndicator();
  void RepaintMargin();

  int State() const { return state_; }
  int CurrentLine() const { return current_line_; }
  void* Context() const { return context_; }
  const std::string& Script() const { return script_; }
  const std::string& LastFolder() const { return folder_; }
  CScriptEditor& Editor() { return editor_; }
  CBreakpointMargin& Margin() { return margin_; }
  CWatchList& Watch() { return watch_; }
  CToolBar& ToolBar() { return toolbar_; }
  const EngineApi& Engine() const { return engine_; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnCancel() override;
  void OnOK() override;
  void PostNcDestroy() override;
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  void LoadScript();
  void SetCaption(const std::string& script);
  // Compiles unless the state is stopped or compiled; true when it is then
  // compiled (or was stopped).
  bool EnsureRunnable();
  // Opens a file dialog; the chosen path, or "" when cancelled.
  std::string AskFile(bool open, const char* ext, const char* filter, const std::string& folder,
                      const std::string& name);
  void ShowLine(int line);
  void Refresh();
  void Ended();

  std::string script_, folder_;
  EngineApi engine_;
  void* context_ = nullptr;
  int state_ = kNotCompiled;
  int32_t position_ = 0, line_ = 0;
  int current_line_ = -1;
  CScriptEditor editor_;
  CWatchList watch_;
  CBreakpointMargin margin_;
  CToolBar toolbar_;
};

// ---- the module's shared state ----
// The most recently created live window (the hook's and callbacks' default).
CDebuggerDlg* LibraryWindow();
// The live windows, oldest first.
const std::vector<CDebuggerDlg*>& LiveWindows();
// The window whose context is `context`; null when none lives.
CDebuggerDlg* WindowOfContext(void* context);
// A window comes and goes: the first installs the keyboard hook, the last
// removes it.
void WindowCreated(CDebuggerDlg* window);
void WindowDestroyed(CDebuggerDlg* window);
// The keyboard hook in place (null without live windows).
HHOOK KeyboardHook();
// The engine's message callback and procedure-address callback.
int32_t EngineMessage(void* context, int32_t kind, intptr_t line, intptr_t text);
void* EngineProcAddress(void* context, const char* name);

}  // namespace stepper
