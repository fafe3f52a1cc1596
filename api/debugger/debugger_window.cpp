// The debugger window: its making and end, the controls set up at the
// start, the script loaded into the editor, the caption, the layout on
// every resize, the output pane, the keys the keyboard hook hands it, and
// the routing of the menu's and the toolbar's commands.
#include <cstdio>

#include "comctl/toolbar.h"

#include "debugger.h"

namespace stepper {
namespace {

constexpr char kCaptionPrefix[] = "Quovalen Debugger - ";

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The bytes of a file, at most `most`; false when it cannot be opened.
bool ReadScriptFile(const std::string& path, size_t most, std::string* out) {
  // Binary mode hands the bytes over untranslated; EditorTextFromFile later makes the line ends CR
  // LF and the exact cut to the editor's limit.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  char chunk[1024];
  // Lines come up to 1023 bytes at a time; the editor takes them whole.
  size_t n = 0;
  while (out->size() < most && (n = std::fread(chunk, 1, sizeof chunk - 1, f)) > 0) out->append(chunk, n);
  std::fclose(f);
  return true;
}

}  // namespace

// Menu and toolbar items carry ids of their own, so a command on both needs two entries to reach
// its one handler.
BEGIN_MESSAGE_MAP(CDebuggerDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_COMMAND(kMenuNew, OnNew)
  ON_COMMAND(kBarNew, OnNew)
  ON_COMMAND(kMenuOpen, OnOpen)
  ON_COMMAND(kBarOpen, OnOpen)
  ON_COMMAND(kMenuSave, OnSave)
  ON_COMMAND(kBarSave, OnSave)
  ON_COMMAND(kBarSaveCompiled, OnSaveCompiled)
  ON_COMMAND(kSaveCompiledToo, OnSaveCompiled)
  ON_COMMAND(kMenuExit, OnExit)
  ON_COMMAND(kBarExit, OnExit)
  ON_COMMAND(kMenuGo, OnGo)
  ON_COMMAND(kBarGo, OnGo)
  ON_COMMAND(kMenuStop, OnStop)
  ON_COMMAND(kBarStop, OnStop)
  ON_COMMAND(kMenuRestart, OnRestart)
  ON_COMMAND(kBarRestart, OnRestart)
  ON_COMMAND(kMenuCompile, OnCompile)
  ON_COMMAND(kBarCompile, OnCompile)
  ON_COMMAND(kMenuStepInto, OnStepInto)
  ON_COMMAND(kBarStepInto, OnStepInto)
  ON_COMMAND(kMenuStepOver, OnStepOver)
  ON_COMMAND(kBarStepOver, OnStepOver)
  ON_COMMAND(kMenuToggle, OnToggleBreakpoint)
  ON_COMMAND(kBarToggle, OnToggleBreakpoint)
  ON_COMMAND(kMenuRemoveAll, OnRemoveAllBreakpoints)
  ON_COMMAND(kBarRemoveAll, OnRemoveAllBreakpoints)
END_MESSAGE_MAP()

CDebuggerDlg::CDebuggerDlg(const std::string& script, const std::string& folder)
    : CDialog(kDialogId), script_(script), folder_(folder) {
  // The first window listed also installs the keyboard hook. This one has no handle yet, so
  // KeyboardProc passes it over until it is the active window.
  WindowCreated(this);
}

CDebuggerDlg::~CDebuggerDlg() {
  // Taken off the list first, so that neither the hook nor EngineMessage can reach this object
  // while the context is freed.
  WindowDestroyed(this);
  // A window that went without Exit still gives its context back; the
  // engine stays when it refuses (the context still runs its code).
  if (context_ && engine_.Bound() && engine_.FreeContext(context_) != 0) return;
  context_ = nullptr;
  // Comes after FreeContext, which is itself an entry of the library being released.
  engine_.Unload();
}

BOOL CDebuggerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  editor_.SetOwner(this);
  watch_.SetOwner(this);
  editor_.SubclassDlgItem(kEditorId, this);
  // Set before LoadScript, whose text enters through EM_REPLACESEL and is held to the control's
  // limit.
  editor_.SendMessage(EM_LIMITTEXT, kEditorLimit);
  SendDlgItemMessage(kOutputId, EM_LIMITTEXT, kEditorLimit);
  watch_.SubclassDlgItem(kWatchListId, this);
  watch_.Setup();
  margin_.Create(&editor_, this);
  // Without the engine the window still serves as an editor; OnCompile checks Bound before it
  // makes a context.
  if (!engine_.Load()) AfxMessageBox("Failed to load enable functions");
  LoadScript();
  if (toolbar_.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) &&
      toolbar_.LoadToolBar(kToolbarId))
    toolbar_.SetOwner(this);
  // A WM_SIZE that came before the editor was attached did nothing, so the controls are placed
  // now.
  Layout();
  SetCaption(script_);
  UpdateLineIndicator();
  return TRUE;
}

// The object must come from new, as in RunDebugger, and its pointer is dead once the window has
// gone.
void CDebuggerDlg::PostNcDestroy() { delete this; }

void CDebuggerDlg::OnClose() { OnExit(); }
void CDebuggerDlg::OnCancel() { OnExit(); }
// Empty, so that Enter does not close the dialog.
void CDebuggerDlg::OnOK() {}

LRESULT CDebuggerDlg::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (toolbar_.m_hWnd) toolbar_.OnUpdateCmdUI(this, FALSE);
  return 0;
}

void CDebuggerDlg::SetCaption(const std::string& script) { SetWindowText((kCaptionPrefix + script).c_str()); }

// The script is empty, a path ending in .bas, or statements. Of the last kind, print 1 becomes a
// main of three lines: sub main(), print 1 and end sub.
void CDebuggerDlg::LoadScript() {
  if (script_.empty()) {
    editor_.SetText("");
  } else if (ScriptIsFile(script_)) {
    std::string bytes;
    // NUL bytes are dropped: twice the editor's room is all it can take.
    if (!ReadScriptFile(script_, 2 * static_cast<size_t>(kEditorLimit), &bytes)) {
      AfxMessageBox("Failed to open file");
      return;
    }
    editor_.SetText(EditorTextFromFile(bytes));
  } else {
    editor_.Append(EditorTextFromStatements(script_));
  }
}

void CDebuggerDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CDebuggerDlg::Layout() {
  if (!editor_.m_hWnd) return;
  if (toolbar_.m_hWnd) RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  RECT client{};
  GetClientRect(&client);
  const int right = client.right, bottom = client.bottom, mid = (client.left + client.right) / 2;
  HWND indicator = ::GetDlgItem(m_hWnd, kLineIndicatorId);
  HWND output = ::GetDlgItem(m_hWnd, kOutputId);
  const RECT ri = ChildRect(m_hWnd, indicator);
  const RECT ro = ChildRect(m_hWnd, output);
  const int iw = ri.right - ri.left, ih = ri.bottom - ri.top;
  // For a client area of 800 by 600 and h of 100, mid is 400: the editor spans 30 to 465 from the
  // top, both panes 470 to 570, and the indicator starts at 575.
  const int h = ro.bottom - ro.top;
  ::MoveWindow(indicator, mid - iw / 2, bottom - 25, iw, ih, TRUE);
  ::MoveWindow(output, mid + 5, bottom - h - 30, right - mid - 5, h, TRUE);
  watch_.MoveWindow(0, bottom - h - 30, mid, h, TRUE);
  editor_.MoveWindow(0, 30, right, bottom - h - 65, TRUE);
  // The move gives the edit control a new text rectangle, so the strip for the margin must be cut
  // out again.
  editor_.SetFormatRect();
}

void CDebuggerDlg::Output(const std::string& text) {
  HWND output = ::GetDlgItem(m_hWnd, kOutputId);
  if (!output) return;
  const auto end = ::SendMessage(output, WM_GETTEXTLENGTH, 0, 0);
  ::SendMessage(output, EM_SETSEL, static_cast<WPARAM>(end), end);
  const std::string line = text + "\r\n";
  ::SendMessage(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

std::string CDebuggerDlg::VariableValue(const std::string& name) {
  if (!context_ || !engine_.Bound()) return {};
  char buffer[256] = "";
  engine_.GetVarValueString(context_, name.c_str(), buffer, sizeof buffer);
  // Ends the text whatever the engine wrote; a longer value is cut to 255 characters.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

void CDebuggerDlg::UpdateLineIndicator() {
  if (!editor_.m_hWnd) return;
  SetDlgItemText(kLineIndicatorId, ("Ln: " + std::to_string(editor_.CaretLine())).c_str());
}

void CDebuggerDlg::RepaintMargin() { margin_.Repaint(); }

// True swallows the key. F4 acts on the press, F5 to F11 on the release, which comes once per
// stroke even when a held key repeats its press. A press that no shortcut takes goes to the watch
// list.
bool CDebuggerDlg::HookKey(UINT key, bool released) {
  if (!released && key == VK_F4) {
    OnCompile();
    return true;
  }
  if (released) {
    switch (key) {
      case VK_F5: OnGo(); return true;
      case VK_F6: OnRestart(); return true;
      case VK_F7: OnStop(); return true;
      case VK_F8: OnStepInto(); return true;
      case VK_F9: OnToggleBreakpoint(); return true;
      case VK_F10: OnStepOver(); return true;
      case VK_F11: OnRemoveAllBreakpoints(); return true;
      default: return false;
    }
  }
  if (GetKeyState(VK_CONTROL) < 0) {
    switch (key) {
      case 'O': OnOpen(); return true;
      case 'S': OnSave(); return true;
      case 'N': OnNew(); return true;
      default: break;
    }
  }
  return watch_.m_hWnd && watch_.Key(key);
}

}  // namespace stepper
