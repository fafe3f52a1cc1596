// An Application object aggregated into a test host whose application
// interface serves the reference host's command-bar tree, a tool table of
// two fixture families and its event sinks, and records every slot it is
// asked (with a scripted failure for a slot when a test sets one).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_ui.h"
#include "application.h"
#include "host_ui.h"
#include "modlx40.h"
#include "module.h"
#include "norvax_api.h"
#include "registry_fixture.h"
#include "server_fixture.h"

namespace norvaxtest {

// Plays the application's host and keeps a trace of what the Application object asks of it. A call
// enters through an IHostApplication method, is served by the tool, command-bar or event helper or
// by a plain field, and leaves through Slot, which logs the number and may swap the result for a
// scripted one. UiHostApp joins the two sides: AppHook takes the host as outer object and hands
// back the inner one, from which the tests get IApplication. Its TearDown undoes this in a fixed
// order and then checks that no object or module lock is left.
struct UiHost : IHostApplication {
  // Counted but never acted on: Release deletes nothing, as the host is a member of the fixture or
  // a local of the test.
  std::atomic<ULONG> refs{1};
  IUnknown* inner = nullptr;
  std::vector<int> slots;       // every slot asked, in order
  std::map<int, HRESULT> fail;  // a slot's scripted failure (kept)
  // Bits 0 to 11 hold the snap modes and bits 12 to 15 the coordinate style, so 0x1001 is snap
  // mode 1 with style 0x1000.
  int32_t state = 0x1001;       // the state word
  int32_t user_control = 0, visible = 0;
  int32_t connected_mask = 0;
  IUnknown* connected_sink = nullptr;
  std::string bars_file = "(none)";
  int32_t bars_sections = -99;
  // What slot 45 was handed, copied.
  CommandBarPrototype prototype{};
  std::string prototype_caption;
  std::unique_ptr<qv::automation::HostCommandBars> bars = std::make_unique<qv::automation::HostCommandBars>();
  qv::automation::HostTools tools;
  qv::automation::HostEvents events;

  UiHost() {
    // Families and tools are numbered from 0 in this order: Box is family 0, tool 1, and Select is
    // family 1, tool 0.
    tools.AddFamily("first",
                    {{"Draw a line", "Line", "Draw\nLine", "&Line"}, {"Draw a box", "Box", "Draw\nBox", "&Box"}});
    tools.AddFamily("second", {{"Pick", "Select", "Edit\nSelect", "&Select"}});
  }
  // The caller's hr is worked out before this runs, so a scripted failure changes the answer but
  // does not undo the work: with fail[35] set, SetToolNumber still passes the number to the tool
  // table.
  HRESULT Slot(int slot, HRESULT hr) {
    slots.push_back(slot);
    auto f = fail.find(slot);
    return f == fail.end() ? hr : f->second;
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IQvApp) {
      *out = static_cast<IHostApplication*>(this);
      AddRef();
      return S_OK;
    }
    // Other interfaces come from the aggregated object. inner is its own non-delegating IUnknown,
    // so the query does not come back here.
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT SetStateWord(int32_t s) override {
    HRESULT hr = Slot(25, S_OK);
    // Unlike the setters for user control and visibility, a scripted failure here leaves the
    // stored value as it was.
    if (SUCCEEDED(hr)) state = s;
    return hr;
  }
  HRESULT GetStateWord(int32_t* s) override {
    *s = state;
    return Slot(26, S_OK);
  }
  HRESULT GetUserControl(int32_t* v) override {
    *v = user_control;
    return Slot(28, S_OK);
  }
  HRESULT SetUserControl(int32_t v) override {
    user_control = v;
    return Slot(29, S_OK);
  }
  HRESULT GetMainWindowVisible(int32_t* v) override {
    *v = visible;
    return Slot(30, S_OK);
  }
  HRESULT SetMainWindowVisible(int32_t v) override {
    visible = v;
    return Slot(31, S_OK);
  }
  HRESULT GetToolNumber(int32_t f, int32_t t, int32_t code, int32_t* v) override {
    return Slot(34, tools.GetNumber(f, t, code, v));
  }
  HRESULT SetToolNumber(int32_t f, int32_t t, int32_t code, int32_t v) override {
    return Slot(35, tools.SetNumber(f, t, code, v));
  }
  HRESULT GetToolText(int32_t f, int32_t t, int32_t code, uint32_t, BSTR* text) override {
    return Slot(36, tools.GetText(f, t, code, text));
  }
  HRESULT SetToolText(int32_t f, int32_t t, int32_t code, uint32_t, BSTR text) override {
    return Slot(37, tools.SetText(f, t, code, text));
  }
  HRESULT GetToolActive(int32_t f, int32_t t, int32_t* a) override { return Slot(38, tools.GetActive(f, t, a)); }
  HRESULT ActivateTool(int32_t f, int32_t t) override { return Slot(39, tools.Activate(f, t)); }
  HRESULT CommandBarRoot(void** node, int32_t* set) override {
    std::string args;
    // Answers a scripted failure without touching the tree or the out values.
    if (fail.count(41)) return Slot(41, S_OK);
    return Slot(41, bars->RootInto(node, set, &args));
  }
  HRESULT ConnectEvents(IUnknown* sink, int32_t mask, int32_t* id) override {
    connected_mask = mask;
    connected_sink = sink;
    return Slot(42, events.Connect(sink, mask, id));
  }
  HRESULT DisconnectEvents(int32_t id) override { return Slot(43, events.Disconnect(id)); }
  HRESULT AddControl(int32_t zero, void** node, void* p) override {
    const auto* proto = static_cast<const CommandBarPrototype*>(p);
    prototype = *proto;
    // Copied as a string first, because the kept prototype loses its text pointers in the next
    // step.
    prototype_caption = proto->node.texts[kBarCaption] ? proto->node.texts[kBarCaption] : "(null)";
    for (char*& t : prototype.node.texts) t = nullptr;  // the library frees its own
    std::string args;
    return Slot(45, bars->Add(zero, node, p, &args));
  }
  HRESULT LoadCommandBars(const char* file, int32_t sections) override {
    bars_file = file ? file : "(null)";
    bars_sections = sections;
    return Slot(47, S_OK);
  }
  HRESULT SaveCommandBars(const char* file, int32_t sections) override {
    bars_file = file ? file : "(null)";
    bars_sections = sections;
    return Slot(48, S_OK);
  }
};

// The host's engine application with the aggregated Application object.
class UiHostApp : public TempRegistry {
 protected:
  void SetUp() override {
    TempRegistry::SetUp();
    norvax::InstallObjectMakers();
    // The baseline for TearDown, taken before the engine and the Application object exist.
    base_locks_ = norvax::ModuleLockCount();
    engine_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Host", 0, nullptr, nullptr);
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(AppHook(engine_, &host_, &host_.inner), S_OK);
    ASSERT_EQ(host_.inner->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&app_)), S_OK);
    object_ = norvax::GetApplicationObject(false);
  }
  void TearDown() override {
    // Goes first because a test may leave connections behind, even with the Application object
    // itself as sink.
    host_.events.Clear();
    if (app_) app_->Release();
    host_.refs = 100;  // the engine releases its link through the outer object
    // The tree is given up while the engine still exists, and the inner object only after it.
    host_.bars.reset();
    if (engine_) AppDispose(&engine_);
    if (host_.inner) host_.inner->Release();
    EXPECT_EQ(norvax::GetApplicationObject(false), nullptr);
    EXPECT_EQ(norvax::ModuleLockCount(), base_locks_);
    TempRegistry::TearDown();
  }
  // Trades the reference in d for one on the wanted interface: d is released here, and the caller
  // releases the result. d must not be null.
  template <class I>
  I* As(IDispatch* d, REFIID iid) {
    void* i = nullptr;
    EXPECT_EQ(d->QueryInterface(iid, &i), S_OK);
    d->Release();
    return static_cast<I*>(i);
  }
  norvax::ICommandBars* Bars() {
    IDispatch* d = nullptr;
    EXPECT_EQ(app_->get_CommandBars(&d), S_OK);
    return d ? As<norvax::ICommandBars>(d, norvax::IID_ICommandBars) : nullptr;
  }
  long base_locks_ = 0;
  AppRecord* engine_ = nullptr;
  UiHost host_;
  IApplication* app_ = nullptr;
  norvax::ApplicationObject* object_ = nullptr;
};

inline VARIANT Long(LONG v) {
  VARIANT x{};
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
inline VARIANT Bool(bool v) {
  VARIANT x{};
  x.vt = VT_BOOL;
  x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return x;
}
// A VT_BSTR VARIANT the caller clears.
inline VARIANT TextArg(const char* s) {
  VARIANT x{};
  x.vt = VT_BSTR;
  x.bstrVal = qv::ole::WideBstrFromAnsi(s);
  return x;
}

}  // namespace norvaxtest
