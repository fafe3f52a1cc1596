// The tool host's plug-in loading, main frame, view and dump.
#include "toolhost.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "gdi/headless.h"
#include "mfc/cstring.h"
#include "win/module.h"

namespace qv::toolhost {

ToolHost* ToolHost::current = nullptr;

namespace {

using ResetFn = int32_t (*)(void*, DrawingRecord*);
using PointFn = int32_t (*)(void*, VertexRecord*, int32_t);
using VoidFn = int32_t (*)(void*);
using TextFn = int32_t (*)(void*, CString*);
using ChangeFn = int32_t (*)(void*, int32_t, const char*);

LRESULT FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == 4525 || message == 4519 || message == 4522 || message == 4526) {
    if (ToolHost::current) ToolHost::current->Handle(message, wparam, lparam, InSendMessage() != 0);
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

std::string ToolsFolder() { return qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Tools/"; }

}  // namespace

void* ToolPlugin::Symbol(const char* export_name) const { return handle ? dlsym(handle, export_name) : nullptr; }

ToolHost::ToolHost() {
  current = this;
  app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "ToolHost", 0, nullptr, nullptr);
  drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
  root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(drawing, root);
  UndoEngineNew(drawing);
  view_window = qv::gdi::NewWindow(800, 600);
  view = ViewportNewEx();
  RECT r{0, 0, 800, 600};
  ViewportSetRect(view, &r);
  ViewportSetExtentsEx(view, 0, 0, 0, 80, 60, 0, 0);
  ViewportSetGDIStuff(view, view_window, nullptr, MM_TEXT, 0);
  ViewportSetDrawing(view, drawing);
  ViewportSetMultiView(view, 0);
  DrawingSetActiveViewport(drawing, view);
  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "QvToolHostFrame";
  RegisterClass(&wc);
  main_frame = CreateWindowEx(0, "QvToolHostFrame", "Tool host", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
}

ToolHost::~ToolHost() {
  End();
  DrawingSetActiveViewport(drawing, nullptr);
  ViewportDispose(&view);
  DrawingDispose(&drawing);
  AppDispose(&app);
  if (main_frame) DestroyWindow(main_frame);
  qv::gdi::DisposeWindow(view_window);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  for (ToolPlugin& p : loaded_) dlclose(p.handle);
  if (current == this) current = nullptr;
}

ToolPlugin ToolHost::LoadPath(const std::string& path) {
  ToolPlugin p;
  p.name = path;
  p.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (p.handle) loaded_.push_back(p);
  return p;
}

ToolPlugin ToolHost::Load(const std::string& name) { return LoadPath(ToolsFolder() + "lib" + name + ".so"); }

void* ToolHost::Start(const ToolPlugin& plugin, int32_t index, int32_t* reset_result, int32_t first_id,
                      int32_t first_field_id, void* previous) {
  auto create = plugin.Get<void* (*)(int32_t, int32_t)>("EDDCDragger");
  if (!create) return nullptr;
  void* d = create(first_id, first_id + index);
  if (!d) return nullptr;
  active = plugin;
  dragger = d;
  plugin.Get<void (*)(void*, HWND)>("EDDSetMainFrameWnd")(d, main_frame);
  plugin.Get<void (*)(void*, void* (*)())>("EDDAccessToGlyphDC")(d, nullptr);
  plugin.Get<void (*)(void*, void*)>("EDDSaveServerItemPointer")(d, nullptr);
  if (previous) plugin.Get<void (*)(void*, void*)>("EDDSetPrevDragger")(d, previous);
  plugin.Get<void (*)(void*, int32_t)>("EDDyourfirstIDis")(d, first_field_id);
  ViewportAttachDC(view);  // the tool's attachment; its cleanup detaches
  const int32_t r = plugin.Get<ResetFn>("EDDreset")(d, drawing);
  if (reset_result) *reset_result = r;
  return d;
}

void ToolHost::End(int32_t keep_tree) {
  if (!dragger) return;
  active.Get<void (*)(void*, int32_t)>("EDDDDragger")(dragger, keep_tree);
  dragger = nullptr;
}

int32_t ToolHost::Point(double x, double y, int32_t flags) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  active.Get<void (*)(void*, VertexRecord*)>("EDDSaveLastMousePos")(dragger, v);
  const int32_t r = active.Get<PointFn>("EDDnextpoint")(dragger, v, flags);
  VertexDispose(&v);
  return r;
}

int32_t ToolHost::Drag(double x, double y, int32_t flags) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  active.Get<void (*)(void*, VertexRecord*)>("EDDSaveLastMousePos")(dragger, v);
  const int32_t r = active.Get<PointFn>("EDDdrag")(dragger, v, flags);
  VertexDispose(&v);
  return r;
}

int32_t ToolHost::Enter() { return active.Get<VoidFn>("EDDonenter")(dragger); }
int32_t ToolHost::Cancel() { return active.Get<VoidFn>("EDDcancel")(dragger); }
int32_t ToolHost::Lock(int32_t id, int32_t lock) {
  return active.Get<int32_t (*)(void*, int32_t, int32_t)>("EDDOnEditFieldLock")(dragger, id, lock);
}
int32_t ToolHost::Type(int32_t id, const char* text) {
  fields[id] = text;
  return active.Get<ChangeFn>("EDDOnEditFieldChange")(dragger, id, text);
}

void ToolHost::Handle(uint32_t message, WPARAM wparam, LPARAM lparam, bool sent) {
  LoggedMessage m{message, wparam, lparam, sent};
  if (message == 4525 && wparam == 0 && lparam) {
    const auto* rec = reinterpret_cast<const uint8_t*>(lparam);
    std::memcpy(&m.drawing, rec, sizeof m.drawing);
    std::memcpy(&m.x, rec + 8, 8);
    std::memcpy(&m.y, rec + 16, 8);
    std::memcpy(&m.z, rec + 24, 8);
  }
  log.push_back(m);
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
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void ToolHost::UpdateWindow() {
  DrawingRedraw(drawing, view, nullptr, 0);
  if (dragger) active.Get<int32_t (*)(void*, DrawingRecord*)>("EDDpaintD")(dragger, drawing);
}

std::vector<uint32_t> ToolHost::Pixels() const { return qv::gdi::CopyWindowPixels(view_window); }

std::string ToolHost::Dump() const {
  std::string out;
  char line[160];
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) {
    std::snprintf(line, sizeof line, "graphic kind %d regen %d\n", GraphicGetKind(g), GraphicGetRegenMethod(g));
    out += line;
    uintptr_t vi = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(g, &vi, 0, 0xFFFF)) {
      std::snprintf(line, sizeof line, "  vertex %.9g %.9g %.9g flags %u\n", VertexGetX(v), VertexGetY(v),
                    VertexGetZ(v), VertexGetFlags(v));
      out += line;
    }
  }
  char title[64] = "";
  UndoEngineUndoPrompt(drawing, title, sizeof title);
  out += std::string("undo \"") + title + "\"\n";
  title[0] = 0;
  UndoEngineRedoPrompt(drawing, title, sizeof title);
  out += std::string("redo \"") + title + "\"\n";
  return out;
}

}  // namespace qv::toolhost
