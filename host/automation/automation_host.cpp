// The reference host's automation mode: the host's application and drawing
// objects (outer objects over the library's aggregated ones, each slot
// recorded), the client-mode application from the library's class factory,
// the script run and the picture of the active drawing.
#include "automation_host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "gdi/headless.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "ole/bstr.h"
#include "automation_script.h"
#include "host_ui.h"
#include "toolhost.h"
#include "script_host_object.h"
#include "win/win.h"

namespace qv::automation {
namespace {

// {6A481801-E531-11CF-A115-00A024158DAF}
constexpr CLSID kXApplication = {0x6A481801, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
constexpr uint32_t kOpenFlags = FILTER_SELECT_BY_EXTENSION | FILTER_SELECT_OWN_EXTENSION |
                                FILTER_SELECT_EXTENSION_FROM_SELECTOR;
constexpr uint32_t kSaveFlags = FILTER_SELECT_BY_EXTENSION | FILTER_SELECT_EXTENSION_FROM_SELECTOR;

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Eight digits whatever the value, so that transcripts compare line by line: S_OK gives 0x00000000
// and E_FAIL gives 0x80004005.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

class HostApplication;

// A host drawing: the outer object of one engine drawing's Drawing object.
class HostDrawing final : public IHostDrawing {
 public:
  explicit HostDrawing(HostApplication& host) : host_(host) {}
  ~HostDrawing() {
    // Gives back the reference that AppDrawingNewEx stored in `inner`. This calls into the
    // library, so host drawings must be destroyed while it is still loaded.
    if (inner) inner->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The outer object answers for its identity and its own interface; other interfaces are asked
    // of the aggregated inner object, so that a client sees the two as one.
    if (iid == IID_IUnknown || iid == IID_IQvDrawing) {
      *out = static_cast<IHostDrawing*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  // Reaching zero deletes nothing: the object belongs to the application's drawings_ and lives
  // until Stop. A script may therefore still hold and call a drawing that it has closed.
  ULONG Release() override { return --refs_; }
  HRESULT SaveAs(const char* file_name, int32_t flag) override;
  HRESULT Close(int32_t save_changes) override;
  HRESULT Print(int32_t flag) override;
  HRESULT ApplyPageSetup(void*) override;
  HRESULT RelativeOrigin(VertexRecord*) override;

  IUnknown* inner = nullptr;  // DwgHook's object
  DrawingRecord* Engine() const { return drawing_; }
  void SetEngine(DrawingRecord* drawing) { drawing_ = drawing; }
  // A null record marks a closed drawing. SaveAs then answers E_FAIL and a second Close disposes
  // of nothing.
  void Forget() { drawing_ = nullptr; }

 private:
  HostApplication& host_;
  DrawingRecord* drawing_ = nullptr;
  ULONG refs_ = 1;
};

// The host's application object: its engine application aggregates the
// library's Application object.
class HostApplication final : public IHostApplication {
 public:
  explicit HostApplication(const std::string& ini) : ini_(ini) {}
  bool Start() {
    // The engine application gets this object as its outer one and fills inner_ with the
    // aggregated object. Either may be missing on failure, and Stop copes with both cases, so it
    // can be called after a failed Start.
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "qvhost", 0, this, &inner_);
    LoadToolTables();
    return app_ && inner_;
  }
  // The host's own order: its drawings go, then its references to the
  // library's objects, then the engine application (which unloads the
  // library).
  void Stop() {
    events_.Clear();
    for (auto& d : drawings_)
      if (DrawingRecord* engine = d->Engine()) {
        // The record is forgotten before it is disposed of, so a call that comes back during the
        // disposal finds no engine drawing instead of a dying one.
        d->Forget();
        DrawingDispose(&engine);
      }
    // Destroying the host drawings releases their inner objects. It has to come before AppDispose,
    // since those releases run library code.
    drawings_.clear();
    if (inner_) inner_->Release();
    inner_ = nullptr;
    if (app_) AppDispose(&app_);
  }
  IDispatch* Application() {
    void* app = nullptr;
    // The query adds a reference that belongs to the caller; RunAutomationScript releases it
    // before it calls Stop. Null when there is no inner object or it has no IDispatch.
    return inner_ && SUCCEEDED(inner_->QueryInterface(IID_IDispatch, &app)) ? static_cast<IDispatch*>(app) : nullptr;
  }
  AppRecord* Engine() const { return app_; }
  // The runner is borrowed, not owned. It must be set back to null before the runner is destroyed,
  // and while it is null the slots work but record nothing.
  void SetRunner(ScriptRunner* runner) { runner_ = runner; }
  HRESULT Record(int slot, const char* name, const std::string& args, HRESULT hr) {
    // Example: Exit leaves the line "host 9 Exit() answered 0x00000000".
    if (runner_) runner_->Note("host " + std::to_string(slot) + " " + name + "(" + args + ") answered " + Hex(hr));
    return hr;
  }
  // The slot's scripted answer when there is one, else `hr`, recorded.
  HRESULT Answer(int slot, const char* name, const std::string& args, HRESULT hr) {
    HRESULT scripted;
    // This replaces just the answer: whatever the slot did before calling here stays done.
    // SetStateWord with a scripted failure has still stored the new state. Serve is for slots
    // whose work must be skipped as well.
    return Record(slot, name, args, Scripted(name, &scripted) ? scripted : hr);
  }
  // A scripted answer for the slot's next call; false for an unknown slot.
  bool Script(const std::string& slot, HRESULT hr) {
    static const char* const kSlots[] = {"DrawingObject", "OpenDrawing", "NewDrawing", "Exit", "SetStateWord",
                                         "GetStateWord", "GetUserControl", "SetUserControl", "GetMainWindowVisible",
                                         "SetMainWindowVisible", "WaitForClick", "ConnectEvents",
                                         "DisconnectEvents", "Refresh", "SaveAs", "Close", "Print",
                                         "ApplyPageSetup", "RelativeOrigin", "GetToolNumber", "SetToolNumber",
                                         "GetToolText", "SetToolText", "GetToolActive", "ActivateTool",
                                         "CommandBarRoot", "AddControl", "LoadCommandBars", "SaveCommandBars"};
    for (const char* known : kSlots)
      if (slot == known) {
        // One answer is held per slot name, so scripting a slot again before it is called replaces
        // the earlier answer.
        scripted_[slot] = hr;
        return true;
      }
    return false;
  }
  // The scripted answer of the slot, taken (false when there is none).
  bool Scripted(const char* slot, HRESULT* hr) {
    auto found = scripted_.find(slot);
    if (found == scripted_.end()) return false;
    *hr = found->second;
    // An answer serves one call. After Script("Exit", E_FAIL) the first Exit answers 0x80004005
    // and the next one S_OK again.
    scripted_.erase(found);
    return true;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The same split as in HostDrawing: identity and the host interface here, the rest from the
    // library's object. Before Start has filled inner_ the rest is E_NOINTERFACE.
    if (iid == IID_IUnknown || iid == IID_IQvApp) {
      *out = static_cast<IHostApplication*>(this);
      AddRef();
      return S_OK;
    }
    return inner_ ? inner_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  // The count does not control the lifetime; the unique_ptr in RunAutomationScript does.
  ULONG Release() override { return --refs_; }

  HRESULT DrawingObject(DrawingRecord*, int32_t index, IHostDrawing** out, int32_t activate) override {
    if (out) *out = nullptr;
    HRESULT scripted;
    if (Scripted("DrawingObject", &scripted))
      return Record(3, "DrawingObject", std::to_string(index) + ", " + std::to_string(activate), scripted);
    return Record(3, "DrawingObject", std::to_string(index) + ", " + std::to_string(activate), E_NOTIMPL);
  }
  HRESULT OpenDrawing(const char* file_name, IUnknown** out) override {
    if (out) *out = nullptr;
    HRESULT scripted;
    if (Scripted("OpenDrawing", &scripted)) return Record(7, "OpenDrawing", Quoted(file_name), scripted);
    // The drawing is made first because the file is read into its root graphic. Path name,
    // activation and the caller's reference follow only after a successful read, so a failure
    // leaves `out` null.
    HostDrawing* d = MakeDrawing();
    HRESULT hr = d ? S_OK : E_FAIL;
    if (d) {
      GraphicRecord* root = DrawingGetRootGraphic(d->Engine());
      char message[512] = {};
      if (!file_name || GraphicFileOpenEx(root, d->Engine(), app_, file_name, nullptr, message, sizeof message,
                                          kOpenFlags, 0, 0) != 1) {
        // Disposes of the engine drawing just made and makes the first remaining one active. The
        // emptied host object stays in drawings_ until Stop.
        Close(d);
        hr = E_FAIL;
      } else {
        DrawingSetPathName(d->Engine(), file_name);
        Hand(d, out);
      }
    }
    return Record(7, "OpenDrawing", Quoted(file_name), hr);
  }
  HRESULT NewDrawing(const char* template_name, IUnknown** out) override {
    if (out) *out = nullptr;
    HRESULT scripted;
    // A scripted answer returns before MakeDrawing, so no drawing comes into being even when the
    // scripted answer is S_OK; `out` is then null.
    if (Scripted("NewDrawing", &scripted)) return Record(8, "NewDrawing", Quoted(template_name), scripted);
    HostDrawing* d = MakeDrawing();
    if (d) Hand(d, out);
    // The template name is recorded but not applied: the new drawing starts with an empty root
    // graphic.
    return Record(8, "NewDrawing", Quoted(template_name), d ? S_OK : E_FAIL);
  }
  HRESULT Exit() override { return Answer(9, "Exit", "", S_OK); }
  HRESULT SetStateWord(int32_t state) override {
    state_ = state;
    return Answer(25, "SetStateWord", std::to_string(state), S_OK);
  }
  HRESULT GetStateWord(int32_t* state) override {
    if (state) *state = state_;
    // A null pointer is answered with E_POINTER and nothing is written; the other getters of this
    // kind follow the same rule.
    return Answer(26, "GetStateWord", "", state ? S_OK : E_POINTER);
  }
  HRESULT GetUserControl(int32_t* value) override {
    if (value) *value = user_control_;
    return Answer(28, "GetUserControl", "", value ? S_OK : E_POINTER);
  }
  HRESULT SetUserControl(int32_t value) override {
    user_control_ = value;
    return Answer(29, "SetUserControl", std::to_string(value), S_OK);
  }
  HRESULT GetMainWindowVisible(int32_t* value) override {
    if (value) *value = visible_;
    return Answer(30, "GetMainWindowVisible", "", value ? S_OK : E_POINTER);
  }
  HRESULT SetMainWindowVisible(int32_t value) override {
    visible_ = value;
    return Answer(31, "SetMainWindowVisible", std::to_string(value), S_OK);
  }
  HRESULT WaitForClick(int32_t flag, int32_t* result, int32_t, Viewport**, Extents*, int32_t) override {
    if (result) *result = 0;
    return Answer(40, "WaitForClick", std::to_string(flag), E_NOTIMPL);
  }
  HRESULT ConnectEvents(IUnknown* sink, int32_t mask, int32_t* id) override {
    // The lambda captures by reference, which holds because Serve runs it, if at all, before it
    // returns.
    return Serve(42, "ConnectEvents", std::string(sink ? "sink" : "null") + ", " + Hex(mask),
                 [&] { return events_.Connect(sink, mask, id); });
  }
  HRESULT DisconnectEvents(int32_t id) override {
    return Serve(43, "DisconnectEvents", std::to_string(id), [&] { return events_.Disconnect(id); });
  }
  // 34 to 39: the tool table of the tool plug-ins loaded at the start.
  HRESULT GetToolNumber(int32_t family, int32_t tool, int32_t code, int32_t* value) override {
    return Serve(34, "GetToolNumber", Numbers(family, tool, code),
                 [&] { return tools_.GetNumber(family, tool, code, value); });
  }
  HRESULT SetToolNumber(int32_t family, int32_t tool, int32_t code, int32_t value) override {
    return Serve(35, "SetToolNumber", Numbers(family, tool, code) + ", " + std::to_string(value),
                 [&] { return tools_.SetNumber(family, tool, code, value); });
  }
  HRESULT GetToolText(int32_t family, int32_t tool, int32_t code, uint32_t locale, BSTR* text) override {
    // The locale goes into the record only; the tool table is asked without it, so the same text
    // is answered for different locales.
    return Serve(36, "GetToolText", Numbers(family, tool, code) + ", " + std::to_string(locale),
                 [&] { return tools_.GetText(family, tool, code, text); });
  }
  HRESULT SetToolText(int32_t family, int32_t tool, int32_t code, uint32_t locale, BSTR text) override {
    return Serve(37, "SetToolText",
                 Numbers(family, tool, code) + ", " + std::to_string(locale) + ", " +
                     Quoted(qv::ole::AnsiFromBstr(text).c_str()),
                 [&] { return tools_.SetText(family, tool, code, text); });
  }
  HRESULT GetToolActive(int32_t family, int32_t tool, int32_t* active) override {
    return Serve(38, "GetToolActive", std::to_string(family) + ", " + std::to_string(tool),
                 [&] { return tools_.GetActive(family, tool, active); });
  }
  HRESULT ActivateTool(int32_t family, int32_t tool) override {
    return Serve(39, "ActivateTool", std::to_string(family) + ", " + std::to_string(tool),
                 [&] { return tools_.Activate(family, tool); });
  }
  // 41, 45, 47, 48: the command-bar tree.
  HRESULT CommandBarRoot(void** node, int32_t* set) override {
    std::string args;
    HRESULT scripted;
    if (Scripted("CommandBarRoot", &scripted)) return Record(41, "CommandBarRoot", "", scripted);
    // Serve needs its argument text before the operation runs, but here the bars write that text
    // while they work. The call is therefore made in a statement of its own, ahead of Record. With
    // a scripted answer the bars are not touched and the arguments are recorded as empty.
    HRESULT hr = bars_.RootInto(node, set, &args);
    return Record(41, "CommandBarRoot", args, hr);
  }
  HRESULT AddControl(int32_t zero, void** node, void* prototype) override {
    std::string args;
    HRESULT scripted;
    if (Scripted("AddControl", &scripted)) return Record(45, "AddControl", std::to_string(zero), scripted);
    // As in CommandBarRoot, `args` is filled by the operation and must be complete before Record
    // reads it.
    HRESULT hr = bars_.Add(zero, node, prototype, &args);
    return Record(45, "AddControl", args, hr);
  }
  HRESULT LoadCommandBars(const char* file_name, int32_t sections) override {
    return Answer(47, "LoadCommandBars", Quoted(file_name) + ", " + std::to_string(sections), S_OK);
  }
  HRESULT SaveCommandBars(const char* file_name, int32_t sections) override {
    return Answer(48, "SaveCommandBars", Quoted(file_name) + ", " + std::to_string(sections), S_OK);
  }
  HRESULT Refresh(int32_t after_selection) override {
    return Answer(46, "Refresh", std::to_string(after_selection), S_OK);
  }

  // Closes a host drawing: its engine drawing goes, the first one left
  // becomes active.
  void Close(HostDrawing* d) {
    // For a drawing closed earlier the record is null and just the choice of the active drawing is
    // repeated. The host object is not removed from drawings_, since a script may still hold a
    // reference to it.
    if (DrawingRecord* engine = d->Engine()) {
      d->Forget();
      DrawingDispose(&engine);
    }
    uintptr_t it = 0;
    AppSetActiveDrawing(app_, AppDrawingFirst(app_, &it));
  }

 private:
  static std::string Numbers(int32_t a, int32_t b, int32_t c) {
    return std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
  }
  // The slot's scripted answer when there is one (the operation is not
  // done then), else the operation's, recorded.
  template <class Op>
  HRESULT Serve(int slot, const char* name, const std::string& args, Op op) {
    HRESULT scripted;
    // The scripted answer is taken before `op` is reached, so a scripted slot changes no table and
    // connects no sink, even if the answer is a success.
    if (Scripted(name, &scripted)) return Record(slot, name, args, scripted);
    return Record(slot, name, args, op());
  }
  // The tool tables of the plug-ins the host offers, one family each.
  void LoadToolTables() {
    for (const char* name : {"STROKETOOLS40", "PICKTOOLS40"}) {
      qv::toolhost::ToolPlugin p = qv::toolhost::ReadToolPlugin(name);
      // A plug-in that cannot be loaded adds no family, and the start goes on without it.
      if (!p.handle) continue;
      std::vector<HostTool> tools;
      for (const qv::toolhost::ToolInfo& t : p.tools) tools.push_back({t.status, t.tooltip, t.menu_path, t.caption});
      tools_.AddFamily(name, std::move(tools));
      // The plug-in is open just long enough to read its table; what the slots use later is held
      // by tools_.
      dlclose(p.handle);
    }
  }
  HostDrawing* MakeDrawing() {
    auto d = std::make_unique<HostDrawing>(*this);
    // The engine is given the address of the host object as outer object. The unique_ptr keeps
    // that address the same when it moves into drawings_ and when the vector grows.
    DrawingRecord* engine = AppDrawingNewEx(app_, 1, d.get(), &d->inner);
    // Nothing is in drawings_ yet, so leaving here destroys the host object and releases `inner`
    // if it was set.
    if (!engine) return nullptr;
    d->SetEngine(engine);
    // The root graphic is set at once because OpenDrawing, SaveAs and DrawPicture ask the drawing
    // for it.
    DrawingSetGraphic(engine, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    drawings_.push_back(std::move(d));
    return drawings_.back().get();
  }
  void Hand(HostDrawing* d, IUnknown** out) {
    AppSetActiveDrawing(app_, d->Engine());
    if (out) {
      // The reference for the caller comes on top of the host's own: a fresh drawing goes from 1
      // to 2. With a null `out` the drawing is still made active but no reference is added.
      d->AddRef();
      *out = static_cast<IHostDrawing*>(d);
    }
  }

  std::string ini_;
  AppRecord* app_ = nullptr;
  IUnknown* inner_ = nullptr;
  ULONG refs_ = 1;
  int32_t state_ = 1, user_control_ = 0, visible_ = 0;
  std::vector<std::unique_ptr<HostDrawing>> drawings_;
  std::map<std::string, HRESULT> scripted_;
  ScriptRunner* runner_ = nullptr;
  HostCommandBars bars_;
  HostTools tools_;
  HostEvents events_;
};

HRESULT HostDrawing::SaveAs(const char* file_name, int32_t flag) {
  HRESULT hr = E_FAIL;
  // Scripted answers are kept by name in the application, not per drawing, so the first drawing
  // asked to save takes this one. Slot numbers here count the drawing's own interface: 3 is
  // SaveAs, while the application's 3 is DrawingObject.
  if (host_.Scripted("SaveAs", &hr)) return host_.Record(3, "SaveAs", Quoted(file_name) + ", " + std::to_string(flag), hr);
  hr = E_FAIL;
  if (drawing_ && file_name) {
    char message[512] = {};
    // A result of 1 means saved. A closed drawing or a null file name does not get this far and
    // answers E_FAIL.
    if (GraphicFileSaveEx(DrawingGetRootGraphic(drawing_), drawing_, host_.Engine(), file_name, nullptr, message,
                          sizeof message, kSaveFlags, 0) == 1)
      hr = S_OK;
  }
  return host_.Record(3, "SaveAs", Quoted(file_name) + ", " + std::to_string(flag), hr);
}

HRESULT HostDrawing::Close(int32_t save_changes) {
  HRESULT scripted;
  // With a scripted answer the drawing stays open, which lets a script play a refused close.
  if (host_.Scripted("Close", &scripted)) return host_.Record(4, "Close", std::to_string(save_changes), scripted);
  // save_changes is recorded but nothing is written to a file here; the engine drawing is disposed
  // of either way.
  host_.Close(this);
  return host_.Record(4, "Close", std::to_string(save_changes), S_OK);
}

HRESULT HostDrawing::Print(int32_t flag) { return host_.Answer(5, "Print", std::to_string(flag), E_NOTIMPL); }
// The page-setup record (88 bytes): landscape flag, printer width and
// height in tenths of a millimetre, columns, rows at 0 to 16; sheet width
// and height at 24 and 32; scale and unit factor at 72 and 80.
HRESULT HostDrawing::ApplyPageSetup(void* record) {
  // The null case is recorded as "null" and must leave before the readers below go through the
  // pointer.
  if (!record) return host_.Answer(6, "ApplyPageSetup", "null", E_POINTER);
  const auto* bytes = static_cast<const unsigned char*>(record);
  auto i32 = [&](int at) {
    int32_t v;
    // The record arrives as untyped bytes. Copying each value out avoids any demand on alignment
    // or type: i32(4) takes bytes 4 to 7, f64(80) takes 80 to 87, the last of the 88.
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
  };
  auto f64 = [&](int at) {
    double v;
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
  };
  char args[256];
  // Longer text is cut at 255 characters and still ends with a zero byte.
  std::snprintf(args, sizeof args, "landscape %d, printer %d x %d, pages %d x %d, sheet %.6g x %.6g, scale %.6g, unit %.6g",
                i32(0), i32(4), i32(8), i32(12), i32(16), f64(24), f64(32), f64(72), f64(80));
  return host_.Answer(6, "ApplyPageSetup", args, S_OK);
}
HRESULT HostDrawing::RelativeOrigin(VertexRecord*) { return host_.Answer(8, "RelativeOrigin", "", E_NOTIMPL); }

// The client-mode Application object from the library's class factory.
IDispatch* ClientApplication(std::string* error) {
  // The library stays loaded after this function, because the object it returns runs the library's
  // code.
  HMODULE library = LoadLibraryCWD("NORVAX40.DLL");
  if (!library) {
    *error = "cannot load NORVAX40";
    return nullptr;
  }
  auto get_class = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(library, "DllGetClassObject"));
  void* factory = nullptr;
  if (!get_class || FAILED(get_class(kXApplication, IID_IClassFactory, &factory))) {
    *error = "no XApplication class";
    return nullptr;
  }
  void* app = nullptr;
  HRESULT hr = static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IDispatch, &app);
  // Released before the result is looked at, so the success path and the failure path both give
  // the factory back. The created object does not need it.
  static_cast<IClassFactory*>(factory)->Release();
  if (FAILED(hr)) {
    *error = "XApplication not made: " + Hex(hr);
    return nullptr;
  }
  return static_cast<IDispatch*>(app);
}

// The active drawing's engine record, through the objects' own members.
DrawingRecord* ActiveDrawing(IDispatch* app) {
  VARIANT active{};
  // The type is checked as well as the result, since a successful call may still answer with
  // something that is not an object. The cleared variant started out empty, so clearing it is
  // valid here too.
  if (FAILED(qv::ole::InvokeByName(app, "ActiveDrawing", DISPATCH_PROPERTYGET, &active)) || active.vt != VT_DISPATCH ||
      !active.pdispVal) {
    VariantClear(&active);
    return nullptr;
  }
  VARIANT handle{};
  // The result needs no check of its own: `handle` starts as VT_EMPTY, so a failed call does not
  // pass the VT_I4 test below and gives null.
  qv::ole::InvokeByName(active.pdispVal, "_Handle", DISPATCH_PROPERTYGET, &handle);
  // Drops the reference to the drawing object; it must wait until _Handle has been read through
  // it.
  VariantClear(&active);
  return handle.vt == VT_I4 ? DrawingFromHandle(static_cast<uint32_t>(handle.lVal)) : nullptr;
}

// The drawing in a 400 by 300 view fitted to its extents, as PNG.
bool DrawPicture(DrawingRecord* d, const std::string& png) {
  GraphicRecord* root = DrawingGetRootGraphic(d);
  // The unit square stands in for a drawing without graphics or when no extents object can be
  // made.
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  if (root && GraphicCount(root, 0, -1) > 0) {
    Extents* box = ExtentsNewEx();
    if (box) {
      ExtentsRegenSelectorEx(box, root, 1, 1);
      x1 = ExtentsGetX1(box);
      y1 = ExtentsGetY1(box);
      x2 = ExtentsGetX2(box);
      y2 = ExtentsGetY2(box);
      ExtentsDispose(&box);
    }
  }
  // Written as negated comparisons so that NaN is caught as well. If either side has no size, both
  // are replaced: a horizontal line from (0, 5) to (10, 5) has y2 equal to y1 and gets the box (0,
  // 5) to (1, 6).
  if (!(x2 > x1) || !(y2 > y1)) {
    x2 = x1 + 1;
    y2 = y1 + 1;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = "QvHostAutomation";
  RegisterClass(&wc);
  // A popup without a border has a client area of the full 400 by 300, which is the rectangle
  // given to the view below.
  HWND window = CreateWindowEx(0, wc.lpszClassName, "Automation", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  if (!window) return false;
  // Paints the window background now, so that it does not later cover the graphics drawn by
  // DrawingRedraw.
  UpdateWindow(window);
  Viewport* view = ViewportNewEx();
  RECT r{0, 0, 400, 300};
  ViewportSetRect(view, &r);
  ViewportSetExtentsEx(view, x1, y1, 0, x2, y2, 0, VIEWPORT_FIT_ASPECT | VIEWPORT_EXTENTS_MARGIN);
  ViewportSetGDIStuff(view, window, nullptr, MM_TEXT, 0);
  ViewportSetDrawing(view, d);
  ViewportSetMultiView(view, 0);
  if (root) DrawingRedraw(d, view, nullptr, 1);
  // The picture is read from the window, so it has to be saved after the redraw and before
  // DestroyWindow. An empty drawing still yields a picture of the background.
  const bool ok = qv::gdi::SaveWindowPng(window, png) != FALSE;
  ViewportDispose(&view);
  DestroyWindow(window);
  return ok;
}

// `ok` tells whether the file could be opened, so an empty file is a success with empty text.
// Binary mode keeps the line ends as they are.
std::string ReadAll(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Gets an application object, from the host's own aggregate in host mode or from the class factory
// otherwise, runs the script on it, and draws the picture if the script succeeded. The transcript
// is handed back after a failed script too, but not when there was no application.
AutomationRun RunAutomationScript(const std::string& text, bool host_mode, const std::string& folder,
                                  const std::string& script_folder, const std::string& png, int call_limit) {
  AutomationRun run;
  std::unique_ptr<HostApplication> host;
  IDispatch* app = nullptr;
  if (host_mode) {
    // The host's INI file: a copy of qvhost.ini beside the program (the
    // engine writes its settings back into it).
    char program[4096] = {};
    GetModuleFileName(nullptr, program, sizeof program);
    std::string beside = program;
    // Keeps the folder with its slash: "/opt/qv/qvhost" gives "/opt/qv/qvhost.ini". Without a
    // slash find_last_of answers npos, npos + 1 is 0, and the name stands alone.
    beside = beside.substr(0, beside.find_last_of('/') + 1) + "qvhost.ini";
    bool read = false;
    std::string ini_text = ReadAll(beside, &read);
    if (!read) ini_text = "[System_Defaults]\n";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Start has the engine read it.
    std::ofstream(folder + "/host.ini", std::ios::binary) << ini_text;
    host = std::make_unique<HostApplication>(folder + "/host.ini");
    if (!host->Start() || !(app = host->Application())) {
      run.error = "the host's application has no automation object";
      // A failed start may have made the engine application or a part of it; Stop takes down what
      // is there.
      if (host) host->Stop();
      return run;
    }
  } else {
    app = ClientApplication(&run.error);
    if (!app) return run;
  }
  {
    // The runner has a block of its own so that it is gone, with whatever objects it holds, before
    // the application is released and the library unloaded.
    ScriptRunner runner(app, folder, call_limit);
    runner.DefineText("ScriptFolder", script_folder, "<script>");
    IDispatch* host_object = NewScriptHostObject();
    runner.DefineObject("Host", host_object);
    host_object->Release();
    if (host) {
      // Set before the run, so that host slots called by the script appear in the transcript among
      // its own lines.
      host->SetRunner(&runner);
      HostApplication* h = host.get();
      // The plain pointer is enough because the host outlives the runner. The handler answers
      // false for an unknown slot name.
      runner.SetAnswerHandler([h](const std::string& slot, HRESULT hr) { return h->Script(slot, hr); });
    }
    run.ok = runner.Run(text);
    if (!run.ok) run.error = "the script failed";
    if (run.ok && !png.empty()) {
      DrawingRecord* d = ActiveDrawing(app);
      if (!d) {
        run.ok = false;
        run.error = "no active drawing to draw";
      } else if (!DrawPicture(d, png)) {
        run.ok = false;
        run.error = "cannot write " + png;
      } else {
        // Just the file name is noted, so the transcript does not depend on the folder:
        // "out/a.png" gives "picture: a.png".
        runner.Note("picture: " + png.substr(png.find_last_of('/') + 1));
      }
    }
    // Taken after the picture step so that its note is included, and before the runner ends.
    run.transcript = runner.Transcript();
    // Stop still disposes of drawings later, and a slot called then must not write to a runner
    // that no longer exists.
    if (host) host->SetRunner(nullptr);
  }
  // The order matters in host mode: this reference leads into the library, so it is given back
  // before Stop unloads it.
  app->Release();
  if (host) host->Stop();
  return run;
}

int AutomationMain(int argc, char** argv) {
  bool host_mode = false;
  // argv[1] is the --automation switch itself, so the mode's own arguments begin at 2.
  int i = 2;
  if (i < argc && std::strcmp(argv[i], "--host-mode") == 0) {
    host_mode = true;
    ++i;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: qvhost --automation [--host-mode] <script> [<png>]\n");
    // The exit code is 2 for wrong usage, 1 for a script that cannot be read or a run that fails,
    // and 0 for success.
    return 2;
  }
  const std::string script = argv[i];
  const std::string png = i + 1 < argc ? argv[i + 1] : "automation.png";
  bool read = false;
  const std::string text = ReadAll(script, &read);
  if (!read) {
    std::fprintf(stderr, "qvhost: cannot read %s\n", script.c_str());
    return 1;
  }
  // A name without a folder lies in the working folder, named in full: the
  // transcript shows the folders by name, and "." would stand for every dot.
  std::error_code no_cwd;
  // The form with an error code does not throw, so a working folder that has been deleted leads to
  // the fallback below.
  std::string here = std::filesystem::current_path(no_cwd).string();
  if (no_cwd || here.empty()) here = ".";  // a working folder gone: as before
  const size_t slash = script.find_last_of('/');
  // Example: "jobs/a.txt" gives the folder "jobs", and plain "a.txt" gives the full working
  // folder.
  const std::string script_folder = slash == std::string::npos ? here : script.substr(0, slash);
  const size_t png_slash = png.find_last_of('/');
  // The picture's folder is also the working folder of the run: the runner gets it, and in host
  // mode host.ini is written there.
  const std::string folder = png_slash == std::string::npos ? here : png.substr(0, png_slash);
  AutomationRun run = RunAutomationScript(text, host_mode, folder, script_folder, png);
  // The transcript goes to stdout even when the run failed, and the error goes to stderr, so the
  // two can be captured apart.
  std::fwrite(run.transcript.data(), 1, run.transcript.size(), stdout);
  if (!run.ok) {
    std::fprintf(stderr, "qvhost: %s: %s\n", script.c_str(), run.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace qv::automation
