// BASIC scripts on the tool host and `qvhost --basic`: the logging host
// interface of the application, the view window's command log, the
// printing message-box responder, the host's drawings (new, open, save
// as, close, print) and the run itself.
#include "basic.h"

#include <algorithm>
#include <cstdio>

#include "gdi/gdi.h"
#include "modlx/device.h"
#include "modlx/filter.h"

#include "ole/bstr.h"
#include "script.h"
#include "win/ui.h"
#include "win/win.h"

namespace qv::toolhost {

// Masking to 32 bits keeps a negative HRESULT at eight digits even where long has 64 bits: E_FAIL
// prints as 0x80004005. The longest result is ten characters plus the terminator, which fits the
// buffer.
std::string LoggingHost::Hex(long v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%lX", static_cast<unsigned long>(v) & 0xFFFFFFFFul);
  return b;
}

std::string LoggingHost::Quoted(const char* s) { return s ? "\"" + std::string(s) + "\"" : std::string("null"); }


// The host's object of one drawing: save as through the engine's filters
// (by the file's extension), close (saving first when asked and the
// drawing has a path) and print into a PDF file through a printer DC.
// The host's own drawing lives as long as the host: closing it is refused.
class LoggingHost::Drawing final : public IHostDrawing {
 public:
  Drawing(LoggingHost& host, DrawingRecord* d) : host_(host), d_(d) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count deletes nothing: objects_ owns each object through a unique_ptr, so it stays
  // allocated after its last Release and goes with the LoggingHost.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  DrawingRecord* drawing() const { return d_; }
  // With d_ null, SaveAs, Close and Print answer E_FAIL and the log shows drawing 0, so a script
  // may still hold an object whose drawing is closed.
  void Detach() { d_ = nullptr; }

  HRESULT SaveAs(const char* file, int32_t flag) override {
    return Log(3, "SaveAs", Quoted(file) + ", " + std::to_string(flag), Save(file));
  }
  // A failed save leaves the drawing open, because Forget is reached only with a success code. A
  // modified drawing without a path is closed unsaved and still answers S_OK.
  HRESULT Close(int32_t save_changes) override {
    HRESULT r = S_OK;
    if (host_.refuse || !d_) {
      r = E_FAIL;
    } else if (d_ == host_.host_.drawing) {
      r = E_ACCESSDENIED;
    } else if (save_changes && DrawingGetModified(d_)) {
      char path[4096] = "";
      if (DrawingGetPathName(d_, path, sizeof path) > 0) r = Save(path);
    }
    const std::string args = std::to_string(save_changes);
    if (r >= 0) {
      // Logged before the drawing goes, while it still has its number.
      Log(4, "Close", args, r);
      // Forget detaches this object as well, so d_ is null once it returns.
      host_.Forget(d_);
      return r;
    }
    return Log(4, "Close", args, r);
  }
  HRESULT Print(int32_t flag) override {
    HRESULT r = host_.refuse || !d_ ? E_FAIL : S_OK;
    std::string path;
    if (r >= 0) {
      // The counter advances before the attempt, so a failed print uses up its number too. With
      // print_folder "out" the first file is out/print1.pdf, and with an empty folder it is
      // print1.pdf.
      path = (host_.print_folder.empty() ? std::string() : host_.print_folder + "/") + "print" +
             std::to_string(++host_.prints_) + ".pdf";
      r = PrintTo(path) ? S_OK : E_FAIL;
    }
    return Log(5, "Print", std::to_string(flag) + (path.empty() ? "" : " to " + Quoted(path.c_str())), r);
  }

 private:
  HRESULT Save(const char* file) {
    if (host_.refuse || !d_) return E_FAIL;
    if (!file || !*file) return E_INVALIDARG;
    char message[512] = "";
    // The filter reports success as 1. Any other value becomes E_FAIL, and the message text is not
    // passed on.
    return GraphicFileSaveEx(DrawingGetRootGraphic(d_), d_, host_.host_.app, file, nullptr, message, sizeof message,
                             FILTER_SELECT_BY_EXTENSION, 0) == 1
               ? S_OK
               : E_FAIL;
  }
  bool PrintTo(const std::string& path) {
    HDC dc = CreateDCA(nullptr, "PDF", path.c_str(), nullptr);
    if (!dc) return false;
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "drawing";
    bool ok = StartDocA(dc, &info) > 0 && StartPage(dc) > 0;
    if (ok) {
      // The page rectangle spans the DC's whole drawable area in device units, so it follows the
      // printer's resolution.
      const RECT page{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
      GraphicDrawDC(DrawingGetRootGraphic(d_), d_, 1, -1, dc, &page, nullptr, 0);
      ok = EndPage(dc) > 0 && EndDoc(dc) > 0;
    }
    if (!ok) AbortDoc(dc);
    DeleteDC(dc);
    return ok;
  }
  // Appends one transcript line and hands the answer back, so callers can log and return in one
  // expression. A first opened drawing closed without saving gives "host drawing 2 4 Close(0)
  // answered 0x0".
  HRESULT Log(int slot, const char* name, const std::string& args, HRESULT answer) {
    host_.out_ += "host drawing " + std::to_string(host_.Number(d_)) + " " + std::to_string(slot) + " " + name + "(" +
                  args + ") answered " + Hex(answer) + "\n";
    return answer;
  }

  LoggingHost& host_;
  DrawingRecord* d_;
  ULONG refs_ = 1;
};

LoggingHost::LoggingHost(ToolHost& host, std::string& out) : host_(host), out_(out) {}

LoggingHost::~LoggingHost() {
  // The host's own drawing becomes active first, so that the application is not left pointing at
  // one of the drawings disposed next.
  AppSetActiveDrawing(host_.app, host_.drawing);
  for (DrawingRecord* d : made_) DrawingDispose(&d);
}

// The host's drawing is 1 and the others count from 2 in the order they were made; null or unknown
// gives 0. Closed drawings keep their place in numbered_, so the numbers of those still open do
// not shift. The stored pointers are just compared here, not followed.
int LoggingHost::Number(DrawingRecord* d) const {
  if (!d) return 0;
  if (d == host_.drawing) return 1;
  auto it = std::find(numbered_.begin(), numbered_.end(), d);
  return it == numbered_.end() ? 0 : static_cast<int>(it - numbered_.begin()) + 2;
}

// Returns a drawing with an empty root graphic, which loading and saving work on. The caller owns
// it until it is put into made_.
DrawingRecord* LoggingHost::MakeDrawing() {
  DrawingRecord* d = AppDrawingNewEx(host_.app, 0, nullptr, nullptr);
  if (!d) return nullptr;
  DrawingSetGraphic(d, GraphicNewEx(host_.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  if (!DrawingGetRootGraphic(d)) {
    DrawingDispose(&d);
    return nullptr;
  }
  return d;
}

// Every reference to the drawing goes before the drawing does: made_, so that the destructor does
// not dispose it again, then the objects, then the active drawing, which falls back to the host's
// own.
void LoggingHost::Forget(DrawingRecord* d) {
  made_.erase(std::remove(made_.begin(), made_.end(), d), made_.end());
  for (auto& o : objects_)
    if (o->drawing() == d) o->Detach();
  if (AppGetActiveDrawing(host_.app) == d) AppSetActiveDrawing(host_.app, host_.drawing);
  DrawingDispose(&d);
}

// A given drawing wins over the index. Otherwise an index from 0 counts through the application's
// drawings, -1 takes the active one, and other negative values or an index past the end answer
// E_INVALIDARG. The log shows the number of the drawing passed in, so a choice by index is logged
// with 0.
HRESULT LoggingHost::DrawingObject(DrawingRecord* drawing, int32_t index, IHostDrawing** out, int32_t activate) {
  if (out) *out = nullptr;
  const std::string args = std::to_string(Number(drawing)) + ", " + std::to_string(index) + ", " + std::to_string(activate);
  if (refuse) return Log(3, "DrawingObject", args, E_FAIL);
  DrawingRecord* d = drawing;
  if (!d && index >= 0) {
    uintptr_t it = 0;
    int32_t i = 0;
    for (DrawingRecord* e = AppDrawingFirst(host_.app, &it); e && !d; e = AppDrawingNext(host_.app, &it), ++i)
      if (i == index) d = e;
  } else if (!d && index == -1) {
    d = AppGetActiveDrawing(host_.app);
  }
  if (!d) return Log(3, "DrawingObject", args, E_INVALIDARG);
  if (activate) AppSetActiveDrawing(host_.app, d);
  if (out) {
    Drawing* object = nullptr;
    // One object per drawing is reused across calls. Detached objects hold null and so cannot
    // match here.
    for (auto& o : objects_)
      if (o->drawing() == d) object = o.get();
    if (!object) {
      objects_.push_back(std::make_unique<Drawing>(*this, d));
      object = objects_.back().get();
    }
    // This reference is the caller's; the object's initial one remains, so a new object goes out
    // with a count of 2.
    object->AddRef();
    *out = object;
  }
  return Log(3, "DrawingObject", args, S_OK);
}

// No object is handed back through out, which is set to null. The opened drawing becomes active,
// so DrawingObject with index -1 reaches it.
HRESULT LoggingHost::OpenDrawing(const char* file, IUnknown** out) {
  if (out) *out = nullptr;
  HRESULT r = refuse || !file || !*file ? E_FAIL : S_OK;
  DrawingRecord* d = r >= 0 ? MakeDrawing() : nullptr;
  if (r >= 0 && !d) r = E_OUTOFMEMORY;
  std::string reason;
  if (d) {
    char message[512] = "";
    if (GraphicFileOpenEx(DrawingGetRootGraphic(d), d, host_.app, file, nullptr, message, sizeof message,
                          FILTER_SELECT_BY_EXTENSION, 0, 0) != 1) {
      reason = message;
      DrawingDispose(&d);
      r = E_FAIL;
    } else {
      // The path lets Close save back to the same file. The modified flag is cleared after
      // loading, so that saving on close depends on later changes.
      DrawingSetPathName(d, file);
      DrawingSetTitle(d, file);
      DrawingSetModified(d, 0);
      made_.push_back(d);
      numbered_.push_back(d);
      AppSetActiveDrawing(host_.app, d);
    }
  }
  return Log(7, "OpenDrawing", Quoted(file) + (d ? " as drawing " + std::to_string(Number(d)) : ""), r);
}

// The template name is logged but not used: the drawing starts empty and without a path.
HRESULT LoggingHost::NewDrawing(const char* templ, IUnknown** out) {
  if (out) *out = nullptr;
  DrawingRecord* d = refuse ? nullptr : MakeDrawing();
  if (d) {
    made_.push_back(d);
    numbered_.push_back(d);
    // The title needs the number, so the drawing must already be in numbered_. The first one made
    // is titled "Drawing2".
    DrawingSetTitle(d, ("Drawing" + std::to_string(Number(d))).c_str());
    AppSetActiveDrawing(host_.app, d);
  }
  return Log(8, "NewDrawing", Quoted(templ) + (d ? " as drawing " + std::to_string(Number(d)) : ""),
             d ? S_OK : E_FAIL);
}

// Sets a flag and lets the script go on; RunBasicScript reports the exit after the run.
HRESULT LoggingHost::Exit() {
  if (!refuse) exit_requested = true;
  return Log(9, "Exit", "", refuse ? E_FAIL : S_OK);
}

namespace {

// Message boxes printed and answered OK; a box whose text begins with
// "step " is followed by the drawing's dump, so that a script can show the
// drawing after each of its steps.
class PrintingResponder final : public qv::win::Responder {
 public:
  PrintingResponder(std::string& out, const ToolHost& host) : out_(out), host_(host) {}
  int OnMessageBox(HWND, const std::string& text, const std::string& caption, UINT type) override {
    out_ += "box \"" + caption + "\" \"" + text + "\" type " + LoggingHost::Hex(static_cast<long>(type)) +
            " answered OK\n";
    // The dump follows the box's own line at once, so the transcript shows the drawing as it was
    // at that step.
    if (text.rfind("step ", 0) == 0) out_ += host_.Dump();
    return IDOK;
  }

 private:
  std::string& out_;
  const ToolHost& host_;
};

// The view window's commands (the zoom ids), logged while a run is on.
std::string* g_view_log = nullptr;
// The window's previous procedure, which gets the messages ViewProc does not take. Both globals
// serve one run at a time.
WNDPROC g_view_proc = nullptr;

// A command is logged by its low word and swallowed, so the view does not carry it out during a
// run.
LRESULT CALLBACK ViewProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && g_view_log) {
    *g_view_log += "view command " + std::to_string(LOWORD(wparam)) + "\n";
    return 0;
  }
  return CallWindowProc(g_view_proc, w, message, wparam, lparam);
}

using BasicRunFn = HRESULT (*)(BSTR);

}  // namespace

// Loads the BASIC library, redirects the application interface, message boxes and view window to
// the transcript, runs the script and undoes the redirection. The library is checked first, so a
// failed load leaves the host unchanged.
bool RunBasicScript(ToolHost& host, const std::string& script, std::string* transcript, std::string* error) {
  HMODULE library = LoadLibrary("CMDLIB40.DLL");
  auto run = library ? reinterpret_cast<BasicRunFn>(GetProcAddress(library, "QVWBasicRun")) : nullptr;
  if (!run) {
    if (library) FreeLibrary(library);
    *error = "cannot load CMDLIB40.DLL";
    return false;
  }
  std::string& out = *transcript;
  LoggingHost logging(host, out);
  AppSetCustomInterface(host.app, &logging);
  PrintingResponder responder(out, host);
  qv::win::Responder* previous_responder = qv::win::SetResponder(&responder);
  g_view_log = &out;
  g_view_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(host.view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ViewProc)));

  BSTR text = qv::ole::AnsiBstr(script.data(), script.size());
  const HRESULT result = run(text);
  SysFreeString(text);

  // The hooks are taken out before responder and logging go out of scope, since the application
  // and the window outlive both.
  SetWindowLongPtr(host.view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_view_proc));
  g_view_log = nullptr;
  qv::win::SetResponder(previous_responder);
  AppSetCustomInterface(host.app, nullptr);
  FreeLibrary(library);
  out += "result " + LoggingHost::Hex(result) + "\n";
  if (logging.exit_requested) out += "host exits\n";
  // Runs while logging still exists, so drawings the script left open have not been disposed yet.
  out += host.Dump();
  // Stricter than the r >= 0 tests above: a success code such as S_FALSE also counts as failure.
  // The transcript is complete either way.
  if (result != S_OK) {
    *error = "the script failed (" + LoggingHost::Hex(result) + ")";
    return false;
  }
  return true;
}

// Takes a script and an optional picture name, qvhost.png by default; a wrong argument count
// returns 2 before any host is set up.
int BasicMain(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: qvhost --basic <script> [<png>]\n");
    return 2;
  }
  const std::string script = argv[2];
  return RunAndDraw(argv[2], argc > 3 ? argv[3] : "qvhost.png",
                    [&script](ToolHost& host, std::string* transcript, std::string* error) {
                      return RunBasicScript(host, script, transcript, error);
                    });
}

}  // namespace qv::toolhost
