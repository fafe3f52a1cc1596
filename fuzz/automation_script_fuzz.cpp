// Automation scripts (.qva) against the server: the script reader and
// runner with its late-bound calls, the Application object, the Drawings
// collection and the Drawing objects in client mode, and, for a script
// whose first line is "' host mode", the Application object aggregated
// into a host that serves its state word, tools, events and command-bar
// tree.  Calls are capped; the script's files go to a temporary folder,
// and inputs naming other places (a path separator or "..") are left out.
// One Application object lives at a time, made over a private registry
// and INI file; it is made again when the mode changes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "application.h"
#include "automation_script.h"
#include "client_profile.h"
#include "fuzz_temp_file.h"
#include "host_ui.h"
#include "modlx40.h"
#include "norvax_api.h"
#include "win/commdlg.h"
#include "win/registry.h"
#include "win/ui.h"

namespace {

constexpr int kCallLimit = 200;
constexpr size_t kMaxNodes = 2000;  // the host's tree stops growing here
constexpr char kHostMode[] = "' host mode\n";

// The host's application interface over the reference host's parts.
struct FuzzHost : IHostApplication {
  IUnknown* inner = nullptr;
  int32_t state = 1, user_control = 0, visible = 0;
  qv::automation::HostCommandBars bars;
  qv::automation::HostTools tools;
  qv::automation::HostEvents events;
  FuzzHost() {
    tools.AddFamily("lines",
                    {{"Draw a line", "Line", "Draw\nLine", "&Line"}, {"Draw a box", "Box", "Draw\nBox", "&Box"}});
    tools.AddFamily("select", {{"Pick", "Select", "Edit\nSelect", "&Select"}});
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IQvApp) {
      *out = static_cast<IHostApplication*>(this);
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SetStateWord(int32_t s) override {
    state = s;
    return S_OK;
  }
  HRESULT GetStateWord(int32_t* s) override {
    *s = state;
    return S_OK;
  }
  HRESULT GetUserControl(int32_t* v) override {
    *v = user_control;
    return S_OK;
  }
  HRESULT SetUserControl(int32_t v) override {
    user_control = v;
    return S_OK;
  }
  HRESULT GetMainWindowVisible(int32_t* v) override {
    *v = visible;
    return S_OK;
  }
  HRESULT SetMainWindowVisible(int32_t v) override {
    visible = v;
    return S_OK;
  }
  HRESULT GetToolNumber(int32_t f, int32_t t, int32_t c, int32_t* v) override { return tools.GetNumber(f, t, c, v); }
  HRESULT SetToolNumber(int32_t f, int32_t t, int32_t c, int32_t v) override { return tools.SetNumber(f, t, c, v); }
  HRESULT GetToolText(int32_t f, int32_t t, int32_t c, uint32_t, BSTR* text) override {
    return tools.GetText(f, t, c, text);
  }
  HRESULT SetToolText(int32_t f, int32_t t, int32_t c, uint32_t, BSTR text) override {
    return tools.SetText(f, t, c, text);
  }
  HRESULT GetToolActive(int32_t f, int32_t t, int32_t* a) override { return tools.GetActive(f, t, a); }
  HRESULT ActivateTool(int32_t f, int32_t t) override { return tools.Activate(f, t); }
  HRESULT CommandBarRoot(void** node, int32_t* set) override {
    std::string args;
    return bars.RootInto(node, set, &args);
  }
  HRESULT ConnectEvents(IUnknown* sink, int32_t mask, int32_t* id) override {
    // The sink is the script's object: kept only for the call.
    HRESULT hr = events.Connect(sink, mask, id);
    if (SUCCEEDED(hr)) events.Disconnect(*id);
    return hr;
  }
  HRESULT DisconnectEvents(int32_t id) override { return events.Disconnect(id); }
  HRESULT AddControl(int32_t zero, void** node, void* prototype) override {
    if (bars.Nodes() >= kMaxNodes) return E_OUTOFMEMORY;
    std::string args;
    return bars.Add(zero, node, prototype, &args);
  }
  HRESULT LoadCommandBars(const char*, int32_t) override { return S_OK; }
  HRESULT SaveCommandBars(const char*, int32_t) override { return S_OK; }
};

struct Server {
  qvfuzz::TempFile ini{"automation_script_fuzz", "client.ini"};
  std::string folder;
  bool host_mode = false;
  IDispatch* app = nullptr;
  AppRecord* engine = nullptr;  // host mode
  std::unique_ptr<FuzzHost> host;
  Server() {
    folder = ini.path().substr(0, ini.path().rfind('/') + 1);
    norvaxtest::UsePrivateProfile(folder + "registry", ini.path());
    norvax::InstallObjectMakers();
    Make(false);
  }
  void Make(bool in_host) {
    host_mode = in_host;
    if (!in_host) {
      norvax::CreateApplicationObject(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app), nullptr);
      return;
    }
    host = std::make_unique<FuzzHost>();
    engine = AppNewEx(nullptr, nullptr, ini.path().c_str(), nullptr, "Host", 0, nullptr, nullptr);
    if (!engine || FAILED(AppHook(engine, host.get(), &host->inner)) || !host->inner) return;
    host->inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&app));
  }
  void Drop() {
    if (app) app->Release();
    app = nullptr;
    if (engine) AppDispose(&engine);
    if (host && host->inner) host->inner->Release();
    host.reset();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server server;
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
      text.find("..") != std::string::npos)
    return 0;
  const bool host_mode = text.rfind(kHostMode, 0) == 0;
  if (host_mode != server.host_mode) {
    server.Drop();
    server.Make(host_mode);
  }
  if (!server.app) return 0;
  {
    qv::automation::ScriptRunner runner(server.app, server.folder, kCallLimit);
    runner.Run(text);
  }
  // Each input starts over without drawings.
  VARIANT drawings{};
  if (SUCCEEDED(qv::ole::InvokeByName(server.app, "Drawings", DISPATCH_PROPERTYGET, &drawings)) &&
      drawings.vt == VT_DISPATCH && drawings.pdispVal)
    qv::ole::InvokeByName(drawings.pdispVal, "Close", DISPATCH_METHOD, nullptr);
  VariantClear(&drawings);
  // Message boxes and file dialogs are recorded; the record starts over.
  qv::win::ClearRecorded();
  qv::win::ClearRecordedFileDialogs();
  return 0;
}
