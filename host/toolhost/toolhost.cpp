// The tool host's plug-in loading, main frame, views, dragger calls and dump.
#include "toolhost.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gdi/headless.h"
#include "mfc/cstring.h"
#include "win/answers.h"
#include "win/dialog.h"
#include "win/metrics.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/system.h"

namespace qv::toolhost {

// Free functions such as the window procedure find the host through this pointer. The constructor
// sets it and the destructor clears it only if it still names that host, so the host built last
// receives the messages.
ToolHost* ToolHost::current = nullptr;

namespace {

using ResetFn = int32_t (*)(void*, DrawingRecord*);
using PointFn = int32_t (*)(void*, VertexRecord*, int32_t);
using VoidFn = int32_t (*)(void*);
using TextFn = int32_t (*)(void*, CString*);
using ChangeFn = int32_t (*)(void*, int32_t, const char*);

// The tools' own messages are answered 0 whatever Handle did with them. Data for the tool goes
// back through the memory lparam points to, so it must be filled in before this procedure returns.
LRESULT FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == 4525 || message == 4519 || message == 4522 || message == 4526 || message == 4520 ||
      message == 4521 || message == 4523 || message == 4524 || message == 4527) {
    // Posted messages arrive through the pump; the others were sent.
    if (ToolHost::current) ToolHost::current->Handle(message, wparam, lparam, !ToolHost::current->pumping());
    return 0;
  }
  if (message == WM_TIMER && ToolHost::current) {
    ToolHost& h = *ToolHost::current;
    h.Handle(message, wparam, lparam, false);
    // The dragger is looked up after Handle has logged the timer, and wparam passes on the timer's
    // id.
    if (h.dragger) h.active.Get<void (*)(void*, int32_t)>("EDDOnTimer")(h.dragger, static_cast<int32_t>(wparam));
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

// Derived from where the engine module was loaded, so the working directory has no influence on
// which plug-ins are found.
std::string ToolsFolder() { return qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Tools/"; }

// The memory DC the glyphs save their backing pixels into.
HDC g_glyph_dc = nullptr;
// Plug-ins receive this as a bare function pointer with no host argument, so the DC has to sit in
// a file-level variable. It answers null once the owning host is destroyed.
void* GlyphDC() { return g_glyph_dc; }

// Takes ownership of the text: it is freed after the copy and the caller must not touch it again.
// Null gives an empty string.
std::string Owned(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// Copies the tool table the plug-in handed over and frees it (texts,
// requirements and array come from the shared run time's allocator).
void ReadToolTable(ToolPlugin& p) {
  // This mirrors the plug-in's binary layout, so neither order nor sizes may change. With 64-bit
  // pointers the texts take 32 bytes and the requirement pointer lands at offset 64, after four
  // bytes of padding; a different size would also shift every entry after the first.
  struct Registration {
    char* texts[4];
    int32_t zero1, own_objects;
    uint8_t reserved1[8];
    int32_t zero2;
    uint8_t reserved2[4];
    int32_t requirement_size;
    uint8_t* requirement;
  };
  auto reg = p.Get<int32_t (*)(Registration**, int32_t*)>("ETRegisterTools");
  Registration* table = nullptr;
  int32_t flag = 0;
  const int32_t n = reg(&table, &flag);
  // A null table or a count of zero or less leaves the plug-in without tools, and freeing null
  // below does nothing.
  for (int32_t i = 0; table && i < n; ++i) {
    Registration& r = table[i];
    ToolInfo t;
    t.menu_path = Owned(r.texts[0]);
    t.caption = Owned(r.texts[1]);
    t.status = Owned(r.texts[2]);
    t.tooltip = Owned(r.texts[3]);
    t.own_objects = r.own_objects;
    // Only a requirement of exactly 28 bytes is decoded; with another size the ToolInfo keeps its
    // initial values. The fields are copied from fixed byte offsets, and the block is freed in
    // either case.
    if (r.requirement && r.requirement_size == 28) {
      std::memcpy(&t.help_id, r.requirement, 4);
      std::memcpy(&t.flags, r.requirement + 8, 2);
      std::memcpy(&t.walk_flags, r.requirement + 12, 4);
      std::memcpy(&t.regen_id, r.requirement + 16, 2);
      std::memcpy(&t.min_count, r.requirement + 20, 4);
      t.kind_mask = r.requirement[24];
    }
    std::free(r.requirement);
    p.tools.push_back(std::move(t));
  }
  std::free(table);
  const int32_t length = p.Get<int32_t (*)()>("EDDGetTBResourceLength")();
  // The length comes from the plug-in, so sizes of 1 MiB and more are ignored. If the plug-in then
  // reports failure, the buffer is emptied so that zero bytes do not pass for a toolbar.
  if (length > 0 && length < (1 << 20)) {
    p.toolbar.resize(static_cast<size_t>(length));
    if (!p.Get<int32_t (*)(void*, int32_t)>("EDDGetTBResource")(p.toolbar.data(), length)) p.toolbar.clear();
  }
}

}  // namespace

// The null test matters: glibc's dlsym takes a null handle as RTLD_DEFAULT and would search the
// whole program instead of failing.
void* ToolPlugin::Symbol(const char* export_name) const { return handle ? dlsym(handle, export_name) : nullptr; }

// Process-wide settings are changed first, then the application, drawing, views and frame are
// built on each other in that order. The previous screen width, decimal sign and dialog driver are
// kept because the destructor has to put them back.
ToolHost::ToolHost(const HostOptions& options) : options_(options) {
  current = this;
  // The knobs the plug-ins read when they load.
  previous_screen_width_ = qv::win::SetSystemMetric(SM_CXSCREEN, options.screen_width);
  char old_decimal[8] = ".";
  GetProfileString("intl", "sDecimal", ".", old_decimal, sizeof old_decimal);
  previous_decimal_ = old_decimal;
  clock_ = std::make_shared<Clock>(Clock{options.tick_start, options.tick_step});
  // Every reading moves the clock by the step and returns the new value: from 1000 with step 10
  // the first reading is 1010, the next 1020. Runs therefore do not depend on real time. The
  // lambda shares ownership of the clock, so it stays valid as long as the source is installed.
  qv::win::SetTickCountSource([clock = clock_] { return clock->now += clock->step; });
  const char decimal[2] = {options.decimal, 0};
  WriteProfileString("intl", "sDecimal", decimal);
  MODLXWinIniChanged();
  answers_ = std::make_unique<qv::win::AnswerQueue>(options.strict);
  // A box that no scripted answer fits marks the run as failed and leaves its text in the notes.
  answers_->SetMissHandler([this](const std::string& text) {
    failed = true;
    notes.push_back("unanswered box \"" + text + "\"");
  });

  // The application over a private INI file: its units, colours, styles and
  // the property style the tools give their graphics.
  char folder[] = "/tmp/qvtoolhost.XXXXXX";
  // mkdtemp replaces the X's in the array itself. If it fails, ini_folder_ stays empty, the
  // application is created without an INI path, and the destructor has no folder to remove.
  if (mkdtemp(folder)) {
    ini_folder_ = folder;
    std::FILE* f = std::fopen((ini_folder_ + "/toolhost.ini").c_str(), "wb");
    if (f) {
      static const char kIni[] =
#include "toolhost_ini.inc"
          ;
      // The size less one leaves out the string literal's closing NUL.
      std::fwrite(kIni, 1, sizeof kIni - 1, f);
      std::fclose(f);
    }
  }
  const std::string ini = ini_folder_.empty() ? std::string() : ini_folder_ + "/toolhost.ini";
  app = AppNewEx(nullptr, nullptr, ini.empty() ? nullptr : ini.c_str(), nullptr, "ToolHost", 0, nullptr, nullptr);
  drawing = AppDrawingNewEx(app, ini.empty() ? 0 : 1, nullptr, nullptr);
  root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(drawing, root);
  UndoEngineNew(drawing);
  AppSetActiveDrawing(app, drawing);
  view_window = qv::gdi::NewWindow(800, 600);
  second_window = qv::gdi::NewWindow(400, 300);
  RECT r{0, 0, 800, 600};
  view = ViewportNewEx();
  ViewportSetRect(view, &r);
  // 800 by 600 pixels over 80 by 60 units is 10 pixels a unit both ways, so the aspect fit has
  // nothing to adjust. The second view shows the same extents at 5 pixels a unit.
  ViewportSetExtentsEx(view, 0, 0, 0, 80, 60, 0, VIEWPORT_FIT_ASPECT);
  ViewportSetGDIStuff(view, view_window, nullptr, MM_TEXT, 0);
  ViewportSetDrawing(view, drawing);
  ViewportSetMultiView(view, 0);
  RECT r2{0, 0, 400, 300};
  second_view = ViewportNewEx();
  ViewportSetRect(second_view, &r2);
  ViewportSetExtentsEx(second_view, 0, 0, 0, 80, 60, 0, VIEWPORT_FIT_ASPECT);
  ViewportSetGDIStuff(second_view, second_window, nullptr, MM_TEXT, 0);
  ViewportSetDrawing(second_view, drawing);
  ViewportSetMultiView(second_view, 0);
  // The drawing's viewports, the first one active.
  DrawingViewportAdd(drawing, view);
  DrawingViewportAdd(drawing, second_view);
  DrawingSetActiveViewport(drawing, view);
  HDC window_dc = GetDC(view_window);
  glyph_dc_ = CreateCompatibleDC(window_dc);
  ReleaseDC(view_window, window_dc);
  g_glyph_dc = glyph_dc_;
  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "QvToolHostFrame";
  RegisterClass(&wc);
  // The class must be registered before this call. Start hands this window to each dragger, and
  // what the tools send to it arrives in FrameProc.
  main_frame = CreateWindowEx(0, "QvToolHostFrame", "Tool host", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  // The view window has the focus (and so is the active window, where the
  // tools look for keys still queued).
  SetFocus(view_window);
  InstallCallbacks();
  // The driver captures this host, so the destructor must put the previous one back before the
  // object is gone.
  previous_driver_ = qv::win::SetDialogDriver([this](HWND dialog) { DriveDialog(dialog); });
}

// Posted "#..." requests (4522) still waiting are dropped; their blocks
// belong to the host, which frees them even when they are never delivered.
// (Only those are taken: a window that needs painting would answer
// WM_PAINT for ever.)
void ToolHost::DropPostedMessages() {
  MSG m;
  while (PeekMessage(&m, nullptr, 4522, 4522, PM_REMOVE)) {
    if (m.lParam) std::free(reinterpret_cast<void*>(m.lParam));
  }
}

// Teardown runs from the users to what they use: draggers first, since they still need drawing,
// views and plug-in code, then the engine's objects, then the windows, and the libraries only
// after those.
ToolHost::~ToolHost() {
  End();
  HostCallbacks none{};
  AppSetHostCallbacks(app, &none);
  // The drawing lets go of its viewports before they are disposed of, so it is not left pointing
  // at a deleted one.
  DrawingSetActiveViewport(drawing, nullptr);
  DrawingViewportDelete(drawing, view);
  DrawingViewportDelete(drawing, second_view);
  ViewportDispose(&view);
  ViewportDispose(&second_view);
  DrawingDispose(&drawing);
  AppDispose(&app);
  // Before the frame goes (its posted messages go with it).
  DropPostedMessages();
  if (main_frame) DestroyWindow(main_frame);
  SetFocus(nullptr);
  // Key states outlive the host, so a script that ended with Shift or Ctrl held would otherwise
  // hand them to the next run.
  qv::win::SetKeyDown(VK_SHIFT, false);
  qv::win::SetKeyDown(VK_CONTROL, false);
  // A host built later may have put its own DC here, which must stay.
  if (g_glyph_dc == glyph_dc_) g_glyph_dc = nullptr;
  DeleteDC(glyph_dc_);
  qv::gdi::DisposeWindow(view_window);
  qv::gdi::DisposeWindow(second_window);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Unloading comes after End and after the message queue is drained, because draggers and their
  // destructors run code inside these libraries.
  for (ToolPlugin& p : loaded_) dlclose(p.handle);
  answers_.reset();
  qv::win::SetDialogDriver(previous_driver_);
  qv::win::SetTickCountSource(nullptr);
  qv::win::SetSystemMetric(SM_CXSCREEN, previous_screen_width_);
  WriteProfileString("intl", "sDecimal", previous_decimal_.c_str());
  MODLXWinIniChanged();
  if (!ini_folder_.empty()) {
    // rmdir removes only an empty folder, so the INI file has to go first.
    std::remove((ini_folder_ + "/toolhost.ini").c_str());
    rmdir(ini_folder_.c_str());
  }
  if (current == this) current = nullptr;
}

namespace {
// Plug-ins linked into the program itself (the fuzz target), by name.
std::vector<std::string>& Builtins() {
  // Built on first use, so a name can be registered even during static initialization, before
  // other globals of this file exist.
  static std::vector<std::string> names;
  return names;
}
}  // namespace

void ToolHost::RegisterBuiltin(const std::string& name) { Builtins().push_back(name); }

namespace {

// Loads a plug-in by path and reads its tool table; null handle (and the
// reason) when it is missing or lacks one of the protocol's exports.
ToolPlugin OpenPlugin(const std::string& path, std::string* error) {
  ToolPlugin p;
  p.name = path;
  // An empty path makes dlopen return the program itself, which is how built-in plug-ins are
  // reached. RTLD_LOCAL matters because plug-ins export the same names, and RTLD_NOW makes
  // unresolved symbols fail here instead of in the middle of a tool call.
  p.handle = dlopen(path.empty() ? nullptr : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!p.handle) {
    if (error) *error = "cannot load " + path;
    return p;
  }
  // This check has to precede ReadToolTable, which calls exports without testing them for null.
  for (int i = 0; i < kProtocolExportCount; ++i) {
    if (!dlsym(p.handle, kProtocolExports[i])) {
      if (error) *error = path + " lacks " + kProtocolExports[i];
      dlclose(p.handle);
      p.handle = nullptr;
      return p;
    }
  }
  ReadToolTable(p);
  return p;
}

bool NamedWithoutFolder(const std::string& name, std::string* error) {
  // The name is pasted into a path, so separators, a drive colon and ".." are refused to keep the
  // load inside the tools folder. A name such as "a..b" is refused as well.
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) {
    if (error) *error = "a plug-in is named without folder: " + name;
    return false;
  }
  return true;
}

}  // namespace

ToolPlugin ToolHost::LoadPath(const std::string& path, std::string* error) {
  ToolPlugin p = OpenPlugin(path, error);
  if (!p.handle) return p;
  // A plug-in gets a block of 100 ids, and a tool's id is first_id plus its index, so ids stay
  // distinct while indexes are below 100. The caller receives a copy; later changes to the entry
  // in loaded_ do not reach it.
  p.first_id = next_first_id_;
  next_first_id_ += 100;
  loaded_.push_back(p);
  return p;
}

ToolPlugin ToolHost::Load(const std::string& name, std::string* error) {
  if (!NamedWithoutFolder(name, error)) return ToolPlugin{};
  // A second load of the same name returns the existing entry, keeping its ids and opening no
  // further handle.
  if (const ToolPlugin* p = Find(name)) return *p;
  bool builtin = false;
  for (const std::string& b : Builtins()) builtin = builtin || b == name;
  ToolPlugin p = LoadPath(builtin ? std::string() : ToolsFolder() + "lib" + name + ".so", error);
  // LoadPath named the entry by its path, which is empty for a built-in; both the stored entry and
  // the returned copy need the short name, or Find would miss it next time.
  if (p.handle) loaded_.back().name = p.name = name;
  return p;
}

// Reads a plug-in without a host: it gets no id block and no entry in loaded_, so its handle stays
// with the caller.
ToolPlugin ReadToolPlugin(const std::string& name, std::string* error) {
  if (!NamedWithoutFolder(name, error)) return ToolPlugin{};
  ToolPlugin p = OpenPlugin(ToolsFolder() + "lib" + name + ".so", error);
  p.name = name;
  return p;
}

const ToolPlugin* ToolHost::Find(const std::string& name) const {
  // The result points into the vector, so it holds only until the next plug-in is added.
  for (const ToolPlugin& p : loaded_)
    if (p.name == name) return &p;
  return nullptr;
}

void* ToolHost::Start(const ToolPlugin& plugin, int32_t index, int32_t* reset_result, int32_t first_id,
                      int32_t first_field_id, void* previous) {
  auto create = plugin.Get<void* (*)(int32_t, int32_t)>("EDDCDragger");
  if (!create) return nullptr;
  // The tool is chosen by id, not index: index 3 of a plug-in whose block begins at 200 is created
  // with 200 and 203. If creation fails, the host's state is still untouched.
  void* d = create(first_id, first_id + index);
  if (!d) return nullptr;
  // The dragger is registered before the calls below because a tool may send messages during them,
  // above all during EDDreset, and Handle works on active and dragger.
  active = plugin;
  dragger = d;
  active_tool_id = first_id + index;
  running_.push_back({plugin, d, active_tool_id});
  plugin.Get<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(d, main_frame);
  plugin.Get<void (*)(void*, void* (*)())>("EDDAccessToGlyphDC")(d, GlyphDC);
  plugin.Get<void (*)(void*, void*)>("EDDSaveServerItemPointer")(d, nullptr);
  if (previous) plugin.Get<void (*)(void*, void*)>("EDDSetPrevDragger")(d, previous);
  plugin.Get<void (*)(void*, int32_t)>("EDDyourfirstIDis")(d, first_field_id);
  ViewportAttachDC(ActiveView());  // the tool's attachment; its cleanup detaches
  const int32_t r = plugin.Get<ResetFn>("EDDreset")(d, drawing);
  if (reset_result) *reset_result = r;
  return d;
}

// The running dragger sleeps but stays on the running_ stack below the new one. Field ids start at
// 500 plus 20 for each dragger on the stack, so a tool started over one other gets 520 onwards.
// The value returned is the new tool's reset answer.
int32_t ToolHost::StartTool(const ToolPlugin& plugin, int32_t index) {
  void* previous = dragger;
  if (previous) active.Get<void (*)(void*)>("EDDsleep")(previous);
  // Field ids follow the interrupted dragger's, so that its fields stay its own.
  const int32_t first_field = 500 + 20 * static_cast<int32_t>(running_.size());
  int32_t r = 0;
  // A plug-in without an id block uses 1000 as its first id. If no dragger is created, the
  // previous one is woken again and stays active.
  if (!Start(plugin, index, &r, plugin.first_id ? plugin.first_id : 1000, first_field, previous)) {
    if (previous) active.Get<void (*)(void*, void*)>("EDDwakeup")(previous, nullptr);
    return 0;
  }
  return r;
}

// Only redirects the host to this dragger; waking and resetting it is left to the caller, as
// ApplyAnswer does.
void ToolHost::Activate(const Running& r) {
  active = r.plugin;
  dragger = r.dragger;
  active_tool_id = r.tool_id;
}

void ToolHost::End(int32_t keep_tree) {
  // The active dragger first; those it interrupted are deleted after it.
  // Nothing is active meanwhile: what a destructor sets off (a sleeping
  // Select tool deselecting changes variables) reaches no dragger already
  // deleted.
  dragger = nullptr;
  active = ToolPlugin{};
  while (!running_.empty()) {
    // The entry is copied and popped before the deletion, so code that runs during it no longer
    // finds the dying dragger on the stack.
    Running r = running_.back();
    running_.pop_back();
    r.plugin.Get<void (*)(void*, int32_t)>("EDDDDragger")(r.dragger, keep_tree);
  }
  // Cleared again because a "#name" message sent during a deletion can start a tool through
  // SwitchByName. The loop deletes that one too, which would leave these members naming a deleted
  // dragger.
  dragger = nullptr;
  active = ToolPlugin{};
}

int32_t ToolHost::Point(double x, double y, int32_t flags) {
  if (!dragger) return 0;
  // ChooseMenu later passes this position to the tool as the place of the menu click.
  pointer[0] = x, pointer[1] = y;
  VertexRecord* v = VertexNewEx(x, y, 0);
  // The tool learns the position before it handles the point. The vertex remains the host's and is
  // disposed of after the call, so r must be fetched first.
  active.Get<void (*)(void*, VertexRecord*)>("EDDSaveLastMousePos")(dragger, v);
  const int32_t r = active.Get<PointFn>("EDDnextpoint")(dragger, v, flags);
  VertexDispose(&v);
  return r;
}

int32_t ToolHost::Drag(double x, double y, int32_t flags) {
  if (!dragger) return 0;
  pointer[0] = x, pointer[1] = y;
  VertexRecord* v = VertexNewEx(x, y, 0);
  active.Get<void (*)(void*, VertexRecord*)>("EDDSaveLastMousePos")(dragger, v);
  const int32_t r = active.Get<PointFn>("EDDdrag")(dragger, v, flags);
  VertexDispose(&v);
  return r;
}

// These calls return the tool's raw answer; ApplyAnswer acts on it separately. Without a dragger
// they give 0, which asks for nothing there.
int32_t ToolHost::Enter() { return dragger ? active.Get<VoidFn>("EDDonenter")(dragger) : 0; }
int32_t ToolHost::CtrlEnter() { return dragger ? active.Get<VoidFn>("EDDonctrlenter")(dragger) : 0; }
int32_t ToolHost::Cancel() { return dragger ? active.Get<VoidFn>("EDDcancel")(dragger) : 0; }
int32_t ToolHost::DoubleClick() { return dragger ? active.Get<VoidFn>("EDDondblclk")(dragger) : 0; }
int32_t ToolHost::Shift(int32_t key, bool down) {
  if (!dragger) return 0;
  return active.Get<int32_t (*)(void*, int32_t)>(down ? "EDDshiftdown" : "EDDshiftup")(dragger, key);
}
int32_t ToolHost::Lock(int32_t id, int32_t lock) {
  if (!dragger) return 0;
  return active.Get<int32_t (*)(void*, int32_t, int32_t)>("EDDOnEditFieldLock")(dragger, id, lock);
}
int32_t ToolHost::Type(int32_t id, const char* text) {
  if (!dragger) return 0;
  // Stored before the call: if the tool reports changed contents meanwhile (4525 with 8), Handle
  // writes its version over this one, and that must win.
  fields[id] = text;
  return active.Get<ChangeFn>("EDDOnEditFieldChange")(dragger, id, text);
}

Viewport* ToolHost::ActiveView() const {
  Viewport* active = DrawingGetActiveViewport(drawing);
  // The first view stands in when the drawing has no active viewport.
  return active ? active : view;
}

void ToolHost::SetActiveView(Viewport* viewport) { DrawingSetActiveViewport(drawing, viewport); }

void ToolHost::PixelToWorld(double px, double py, double* x, double* y) const {
  VertexRecord* v = VertexNewEx(px, py, 0);
  // The same vertex is source and target, so the point is converted in place, with the active
  // view's scale.
  ViewportWVtoEV(ActiveView(), v, v, 0);
  *x = VertexGetX(v), *y = VertexGetY(v);
  VertexDispose(&v);
}

// Works in three stages: copy what the record holds, log it, then act on it. The copying has to
// come first because some records are freed here and others belong to the sender, who may reuse
// them once the send returns.
void ToolHost::Handle(uint32_t message, WPARAM wparam, LPARAM lparam, bool sent) {
  LoggedMessage m;
  m.message = message, m.wparam = wparam, m.lparam = lparam, m.sent = sent;
  if (message == 4525 && wparam == 0 && lparam) {
    const auto* rec = reinterpret_cast<const uint8_t*>(lparam);
    std::memcpy(&m.drawing, rec, sizeof m.drawing);
    std::memcpy(&m.x, rec + 8, 8);
    std::memcpy(&m.y, rec + 16, 8);
    std::memcpy(&m.z, rec + 24, 8);
  }
  if (message == 4519 && lparam) {
    const auto* rec = reinterpret_cast<const uint8_t*>(lparam);
    std::memcpy(&m.drawing, rec, sizeof m.drawing);
    std::memcpy(&m.matrix, rec + sizeof(void*), sizeof m.matrix);
  }
  if (message == 4522 && lparam) {
    // The block is the host's: copied, then freed with the shared allocator.
    char* block = reinterpret_cast<char*>(lparam);
    // strnlen stops at 256 bytes, so a text without a closing NUL is cut there.
    m.text.assign(block, strnlen(block, 256));
    std::free(block);
  }
  if (message == 4521 && lparam) {
    // A measuring tool's result record (kind, then 600 characters of text):
    // decoded, then freed with the engine's allocator as its owner.
    void* record = reinterpret_cast<void*>(lparam);
    std::memcpy(&m.kind, record, sizeof m.kind);
    m.text.assign(static_cast<const char*>(record) + 4, strnlen(static_cast<const char*>(record) + 4, 600));
    MODLXDisposeEx(record);
  }
  // Must be skipped for a zero lparam, since it reads records through it. It frees the record of
  // 4525 with 2, after which the logged lparam is no more than a number.
  if (lparam) HandleViewAndGrid(m);
  if (message == 4527 && lparam) {
    // The vertex the tool sent gets the relative origin.
    VertexSet(reinterpret_cast<VertexRecord*>(lparam), relative_origin[0], relative_origin[1], relative_origin[2]);
    m.x = relative_origin[0], m.y = relative_origin[1], m.z = relative_origin[2];
  }
  // Logged before the actions below, so that messages they set off appear after the one that
  // caused them.
  log.push_back(m);
  // The tool reports a new id in the low 16 bits; ApplyAnswer subtracts first_id from it to decide
  // whether the Select tool is active.
  if (message == 4525 && wparam == 7) active_tool_id = static_cast<int32_t>(lparam & 0xFFFF);
  // "#NodeEdit" starts the tool whose menu path is "NodeEdit"; other texts are only logged.
  if (message == 4522 && !m.text.empty() && m.text[0] == '#') SwitchByName(m.text.substr(1));
  // The tool says its fields changed: they are fetched one by one until an id of 0, remembered,
  // and echoed back as if typed. The answers to the echoes are added up in echo_results.
  if (message == 4525 && wparam == 8 && dragger) {
    CString text;
    auto first = active.Get<TextFn>("EDDgetfirstchangedcontents");
    auto next = active.Get<TextFn>("EDDgetnextchangedcontents");
    auto echo = active.Get<ChangeFn>("EDDOnEditFieldChange");
    for (int32_t id = first(dragger, &text); id; id = next(dragger, &text)) {
      fields[id] = static_cast<const char*>(text);
      echo_results += echo(dragger, id, text);
    }
  }
}

void ToolHost::Pump() {
  // Timers fire only as `Tick` advances the clock, not as readings of it add up.
  MSG m;
  // FrameProc reads this flag to log messages as posted rather than sent.
  pumping_ = true;
  // Two ranges leave out WM_TIMER, and the loop ends when both are empty. Messages posted by a
  // handler are still delivered in the same call.
  while (PeekMessage(&m, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
         PeekMessage(&m, nullptr, WM_TIMER + 1, 0xFFFFFFFFu, PM_REMOVE))
    DispatchMessage(&m);
  pumping_ = false;
}

int32_t ToolHost::TakeChar(int32_t code) {
  if (!dragger) return 0;
  // The export takes and returns pointers that really carry numbers, hence the casts through
  // intptr_t; the answer is cut to 32 bits.
  auto take = active.Get<void* (*)(void*, void*, void*, void*)>("EDDTakeThisChar");
  return static_cast<int32_t>(
      reinterpret_cast<intptr_t>(take(dragger, reinterpret_cast<void*>(static_cast<intptr_t>(code)), nullptr, nullptr)));
}

void ToolHost::Tick(uint32_t ms) {
  const uint32_t step = clock_->step;
  // With the step at zero, clock readings by timer handlers add nothing, so exactly ms
  // milliseconds pass. The step is restored at the end.
  clock_->step = 0;
  pumping_ = true;
  for (uint32_t done = 0; done < ms;) {
    // Time moves in slices of at most 10 ms with timers delivered after each: 25 becomes 10, 10
    // and 5. A short timer can thus fire several times within one call instead of once at the end.
    const uint32_t by = ms - done < 10 ? ms - done : 10;
    clock_->now += by;
    done += by;
    MSG m;
    while (PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessage(&m);
  }
  pumping_ = false;
  clock_->step = step;
}

void ToolHost::FailNextTimer() {
  if (!dragger) return;
  // The window is created and destroyed at once, since only its dead handle is wanted: SetTimer
  // fails on it. The handle is made once and reused, and RestoreMainFrame must follow to give the
  // dragger a working frame again.
  if (!dead_frame_) {
    dead_frame_ = CreateWindowEx(0, "QvToolHostFrame", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (dead_frame_) DestroyWindow(dead_frame_);
  }
  active.Get<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(dragger, dead_frame_);
}

void ToolHost::RestoreMainFrame() {
  if (dragger) active.Get<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(dragger, main_frame);
}

void ToolHost::UpdateWindow() {
  // As a window's paint: the background is erased first, so that what the
  // tools drew in XOR is gone before they draw it again; every layer is
  // drawn, the selection highlighted.
  HDC dc = GetDC(view_window);
  if (dc) {
    PatBlt(dc, 0, 0, 800, 600, WHITENESS);
    ReleaseDC(view_window, dc);
  }
  // The drawing goes first and the tool's own graphics on top. This paints the first view and its
  // window, whichever view is active.
  DrawingRedraw(drawing, view, nullptr, 1);
  if (dragger) active.Get<int32_t (*)(void*, DrawingRecord*)>("EDDpaintD")(dragger, drawing);
}

std::vector<uint32_t> ToolHost::Pixels() const { return qv::gdi::CopyWindowPixels(view_window); }

// The view tools' records (4525/2 to 6 and 10) and the grid tool's (4523,
// 4524), read during the send; the viewport tool's graphic answered as
// `viewport_answer` says, its record freed as its owner.
void ToolHost::HandleViewAndGrid(LoggedMessage& m) {
  auto* rec = reinterpret_cast<uint8_t*>(m.lparam);
  // Pointers are copied out byte by byte, so the record's alignment does not matter.
  auto pointer = [rec](size_t at) {
    void* p = nullptr;
    std::memcpy(&p, rec + at, sizeof p);
    return p;
  };
  if (m.message == 4525 && m.wparam >= 3 && m.wparam <= 6) {
    std::memcpy(&m.kind, rec, sizeof m.kind);
    m.drawing = static_cast<DrawingRecord*>(pointer(8));
    auto* copy = static_cast<Viewport*>(pointer(16));
    // A record without a viewport copy, or a copy without extents, leaves has_copy as it was.
    if (Extents* e = copy ? ViewportGetExtents(copy) : nullptr) {
      m.has_copy = true;
      m.extents[0] = ExtentsGetX1(e), m.extents[1] = ExtentsGetY1(e);
      m.extents[2] = ExtentsGetX2(e), m.extents[3] = ExtentsGetY2(e);
    }
  } else if (m.message == 4525 && m.wparam == 10) {
    std::memcpy(&m.kind, rec, sizeof m.kind);
    m.drawing = static_cast<DrawingRecord*>(pointer(8));
    if (auto* v = static_cast<VertexRecord*>(pointer(40))) m.x = VertexGetX(v), m.y = VertexGetY(v), m.z = VertexGetZ(v);
  } else if (m.message == 4525 && m.wparam == 2) {
    m.drawing = static_cast<DrawingRecord*>(pointer(0));
    auto* g = static_cast<GraphicRecord*>(pointer(8));
    m.graphic = g;
    TableRecord* views = m.drawing ? DrawingGetTable(m.drawing, "_Views_") : nullptr;
    // An attached view is named by a running number, "Viewport 1" if views_made was 0. If ViewNew
    // gives no id, the graphic stays as the tool made it, as it does for an answer that is neither
    // attach nor refuse.
    if (g && viewport_answer == kAttachView && m.drawing) {
      char name[32];
      std::snprintf(name, sizeof name, "Viewport %d", ++views_made);
      const uint16_t id = ViewNew(m.drawing, name, DrawingGetActiveViewport(m.drawing));
      if (id) ViewportGraphicSetData(g, views, id);
    } else if (g && viewport_answer == kRefuseView) {
      ViewportGraphicSetData(g, views, 0);
    }
    MODLXResult(1);
    // Read back from the graphic after the answer, so the log shows the resulting id. Only the
    // record is freed next; the graphic is not.
    m.view_id = g ? ViewportGraphicGetViewID(g) : 0;
    MODLXDisposeEx(rec);
  } else if (m.message == 4524 || m.message == 4523) {
    // valid flag, 4 unused bytes, origin x and y, 40 bytes of grid values
    if (m.message == 4524 && grid_answers) {
      // Filled in before the copying below, so the log shows the values the tool is given. The
      // record spans 64 bytes: the flag at 0, the origin at 8 and 16, and 40 bytes from 24.
      std::memcpy(rec, &grid_valid, 4);
      std::memcpy(rec + 8, &grid_origin[0], 8);
      std::memcpy(rec + 16, &grid_origin[1], 8);
      std::memcpy(rec + 24, grid_values, 40);
    }
    std::memcpy(&m.kind, rec, 4);
    std::memcpy(&m.x, rec + 8, 8);
    std::memcpy(&m.y, rec + 16, 8);
    std::memcpy(m.grid_values, rec + 24, 40);
    // A grid the tool sets becomes the host's own, and a later 4524 hands it back if grid_answers
    // is on.
    if (m.message == 4523) {
      grid_valid = m.kind;
      grid_origin[0] = m.x, grid_origin[1] = m.y;
      std::memcpy(grid_values, m.grid_values, 40);
    }
  }
}

}  // namespace qv::toolhost
