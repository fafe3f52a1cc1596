// The Application object's host members and user-interface children in
// client and host mode: snap modes and coordinate style in the host's state
// word, user control and visibility, events, the Tool objects with the
// slot each member reaches, and KeyBindings and Windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_host_fixture.h"

namespace {

using namespace norvaxtest;
using norvax::IApplicationOptions;
using norvax::ITool;

// Runs the host-facing members of IApplication and its child objects against a client without a
// host interface and against UiHost. Getters and setters are called on the Application, Options
// and Tool objects, and the tests then read the host's fields and its slot log to see which calls
// arrived and in what order. Options and ToolOf turn the returned IDispatch into the wanted
// interface and hand the caller one reference to release. The log only grows and scripted failures
// stay set, so a test clears them before a part that depends on them.
IApplicationOptions* Options(IApplication* app) {
  IDispatch* d = nullptr;
  EXPECT_EQ(app->get_Options(&d), S_OK);
  void* o = nullptr;
  EXPECT_EQ(d->QueryInterface(norvax::IID_IApplicationOptions, &o), S_OK);
  d->Release();
  return static_cast<IApplicationOptions*>(o);
}

// Returns null when _TDispatch gives no object; otherwise the caller owns one reference. The pair
// is not checked against the host here, so an unknown one such as 9, 0 still yields a tool whose
// members fail later.
ITool* ToolOf(IApplication* app, LONG family, LONG tool) {
  IDispatch* d = nullptr;
  EXPECT_EQ(app->_TDispatch(family, tool, &d), S_OK);
  if (!d) return nullptr;
  void* t = nullptr;
  EXPECT_EQ(d->QueryInterface(norvax::IID_ITool, &t), S_OK);
  d->Release();
  return static_cast<ITool*>(t);
}

TEST_F(ClientApp, HostMembersFailWithTheQuerysCodeAndLeaveTheirStartValues) {
  LONG snap = 0;
  EXPECT_EQ(app_->get_SnapModes(&snap), E_NOINTERFACE);
  EXPECT_EQ(snap, 1);
  EXPECT_EQ(app_->put_SnapModes(3), E_NOINTERFACE);
  // Neither true (0xFF) nor false (0), so the 0 below must come from the getter.
  NORV_BOOL flag = 0x55;
  EXPECT_EQ(app_->get_Visible(&flag), E_NOINTERFACE);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(app_->put_UserControl(1), E_NOINTERFACE);
  LONG id = 0;
  EXPECT_EQ(app_->ConnectEvents(nullptr, Missing(), &id), E_NOINTERFACE);
  EXPECT_EQ(app_->DisconnectEvents(1), E_NOINTERFACE);
  IApplicationOptions* options = Options(app_);
  LONG style = 0;
  EXPECT_EQ(options->get_CoordinateStyle(&style), E_NOINTERFACE);
  EXPECT_EQ(style, 0x1000);
  EXPECT_EQ(options->put_CoordinateStyle(0x2000), E_NOINTERFACE);
  NORV_BOOL buttons = 0;
  // The not-implemented getter still writes its out value, and writes true rather than zero.
  EXPECT_EQ(options->get_ColorButtons(&buttons), E_NOTIMPL);
  EXPECT_EQ(buttons, 0xFF);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  // The errors name the out-of-process class.
  for (const char* clsid : {"{6A481001-E531-11CF-A115-00A024158DAF}", "{6A481801-E531-11CF-A115-00A024158DAF}"}) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + clsid + "\\ProgID").c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The seventh character tells the two ids apart: {6A481001 has 0 there and {6A481801 has 8.
    const std::string prog = clsid[6] == '0' ? "Quovalen.Application.4" : "NORVAX.Application.4";
    RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(prog.c_str()),
                  static_cast<DWORD>(prog.size() + 1));
    RegCloseKey(k);
  }
  IErrorInfo* info = nullptr;
  // Called only to raise an error: GetErrorInfo hands over the thread's error object and clears
  // it, so each source check needs a fresh failure before it.
  options->get_CreateBackup(&buttons);
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR source = nullptr;
  info->GetSource(&source);
  // An error from Options carries the first class's program name, one from the application itself
  // the second's.
  EXPECT_EQ(Take(source), "Quovalen.Application.4");
  info->Release();
  IDispatch* bars = nullptr;
  EXPECT_EQ(app_->get_CommandBars(nullptr), E_POINTER);
  EXPECT_EQ(bars, nullptr);
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  info->GetSource(&source);
  EXPECT_EQ(Take(source), "NORVAX.Application.4");
  info->Release();
  EXPECT_EQ(options->get_CoordinateStyle(nullptr), E_POINTER);
  // Options and Windows are made without the attachment check.
  AppRecord* engine = Engine();
  object_->Attach(nullptr);
  IDispatch* again = nullptr;
  EXPECT_EQ(app_->get_Options(&again), S_OK);
  // The held Options object is handed out again. The pointers are compared as void* because their
  // interface types differ.
  EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(options));
  again->Release();
  EXPECT_EQ(app_->get_Windows(&again), S_OK);
  again->Release();
  EXPECT_EQ(app_->get_KeyBindings(&again), OLE_E_BLANK);
  object_->Attach(engine);
  options->Release();
  // A tool exists without a host; its members need one.
  ITool* tool = ToolOf(app_, 0, 0);
  LONG number = 5;
  // ID passes on the failed query's code, while Index turns it into E_FAIL with -1.
  EXPECT_EQ(tool->get_ID(&number), E_NOINTERFACE);
  EXPECT_EQ(tool->get_Index(&number), E_FAIL);
  EXPECT_EQ(number, -1);
  tool->Release();
}

TEST_F(UiHostApp, SnapModesAndCoordinateStyleShareTheHostsStateWord) {
  host_.state = 0x2003;
  LONG value = 0;
  EXPECT_EQ(app_->get_SnapModes(&value), S_OK);
  EXPECT_EQ(value, 3);
  // Bit 12 of the argument is dropped: 0x1FFF leaves 0xFFF, joined with the kept 0x2000.
  EXPECT_EQ(app_->put_SnapModes(0x1FFF), S_OK);
  EXPECT_EQ(host_.state, 0x2FFF);  // bits 12 to 15 kept
  IApplicationOptions* options = Options(app_);
  // The top four bits must name one style: 0 falls back to 0x1000, and 0x1000, 0x2000 and 0x4000
  // are taken as they are. Two bits together, as in 0x3000, or bit 15 give E_FAIL, with 0x1000
  // still written.
  struct Case {
    int32_t word;
    HRESULT hr;
    LONG style;
  } cases[] = {
      {0x0005, S_OK, 0x1000}, {0x1005, S_OK, 0x1000},   {0x2005, S_OK, 0x2000},
      {0x4FFF, S_OK, 0x4000}, {0x3000, E_FAIL, 0x1000}, {0x8000, E_FAIL, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    host_.state = c.word;
    LONG style = 0;
    EXPECT_EQ(options->get_CoordinateStyle(&style), c.hr);
    EXPECT_EQ(style, c.style);
  }
  host_.state = 0x1ABC;
  // The mirror case: from 0x2FFF only 0x2000 is taken, and the word keeps its snap modes 0xABC.
  EXPECT_EQ(options->put_CoordinateStyle(0x2FFF), S_OK);
  EXPECT_EQ(host_.state, 0x2ABC);
  // A host that refuses the read changes nothing.
  host_.slots.clear();
  host_.fail[26] = E_ACCESSDENIED;
  EXPECT_EQ(options->put_CoordinateStyle(0x4000), E_ACCESSDENIED);
  EXPECT_EQ(app_->put_SnapModes(0), E_ACCESSDENIED);
  EXPECT_EQ(app_->get_SnapModes(&value), E_ACCESSDENIED);
  // The test host fills in the word even when it fails, which would give 0xABC; the 1 shows that
  // the getter keeps its start value on failure.
  EXPECT_EQ(value, 1);
  EXPECT_EQ(host_.state, 0x2ABC);
  // Both setters read before they write. Three reads and no slot 25 show that a failed read stops
  // the write.
  EXPECT_EQ(host_.slots, (std::vector<int>{26, 26, 26}));
  options->Release();
}

TEST_F(UiHostApp, UserControlVisibleAndEventsReachTheirSlots) {
  // The host's integer is turned into a flag: 1 and 7 both become 0xFF.
  struct Case {
    bool visible;  // else user control
    int32_t host_value;
    HRESULT host_hr;
    NORV_BOOL shown;
  } cases[] = {
      {false, 1, S_OK, 0xFF},          {false, 0, S_OK, 0}, {true, 7, S_OK, 0xFF}, {true, 0, S_OK, 0},
      {true, 1, E_ACCESSDENIED, 0xFF},  // stored even when the host fails
  };
  for (const Case& c : cases) {
    host_.slots.clear();
    host_.fail.clear();
    if (FAILED(c.host_hr)) host_.fail[c.visible ? 30 : 28] = c.host_hr;
    (c.visible ? host_.visible : host_.user_control) = c.host_value;
    NORV_BOOL flag = 0x11;
    EXPECT_EQ(c.visible ? app_->get_Visible(&flag) : app_->get_UserControl(&flag), c.host_hr);
    EXPECT_EQ(flag, c.shown);
    EXPECT_EQ(host_.slots, std::vector<int>{c.visible ? 30 : 28});
  }
  host_.fail.clear();
  host_.slots.clear();
  EXPECT_EQ(app_->put_UserControl(0xFF), S_OK);
  EXPECT_EQ(app_->put_Visible(0), S_OK);
  // The flag goes to the host as it is, 255, and is not reduced to 1.
  EXPECT_EQ(host_.user_control, 0xFF);
  EXPECT_EQ(host_.visible, 0);
  EXPECT_EQ(host_.slots, (std::vector<int>{29, 31}));
  EXPECT_EQ(app_->get_Visible(nullptr), E_POINTER);
  // Events: the mask as given, all events when missing, no other kind.
  LONG id = 0;
  ASSERT_EQ(app_->ConnectEvents(app_, Long(0x8000), &id), S_OK);
  EXPECT_EQ(host_.connected_mask, 0x8000);
  EXPECT_EQ(host_.connected_sink, static_cast<IUnknown*>(app_));
  LONG all = 0;
  ASSERT_EQ(app_->ConnectEvents(app_, Missing(), &all), S_OK);
  // A missing mask is sent as -1, which has every bit set.
  EXPECT_EQ(host_.connected_mask, -1);
  EXPECT_NE(all, id);
  host_.slots.clear();
  VARIANT text = TextArg("all");
  EXPECT_EQ(app_->ConnectEvents(app_, text, &id), DISP_E_TYPEMISMATCH);
  VariantClear(&text);
  // A mask of the wrong type is refused before the host is asked.
  EXPECT_EQ(host_.slots, std::vector<int>{});
  EXPECT_EQ(app_->DisconnectEvents(all), S_OK);
  EXPECT_EQ(app_->DisconnectEvents(all), E_INVALIDARG);  // the host's answer
  EXPECT_EQ(host_.events.Connected(), 1u);
  EXPECT_EQ(host_.slots, (std::vector<int>{43, 43}));
}

TEST_F(UiHostApp, AToolObjectPerKeyWhileHeldAndItsMembersSlots) {
  // Tools are shared by family and tool number while someone holds one, and the count shows that
  // the last release removes the entry.
  ITool* tool = ToolOf(app_, 0, 1);
  ITool* same = ToolOf(app_, 0, 1);
  EXPECT_EQ(tool, same);
  same->Release();
  EXPECT_EQ(norvax::ToolObjectCount(object_), 1u);
  ITool* other = ToolOf(app_, 1, 0);
  EXPECT_NE(other, tool);
  EXPECT_EQ(norvax::ToolObjectCount(object_), 2u);
  other->Release();
  EXPECT_EQ(norvax::ToolObjectCount(object_), 1u);
  // ID and Index from the host's command ids.
  host_.slots.clear();
  LONG value = 0;
  ASSERT_EQ(tool->get_ID(&value), S_OK);
  EXPECT_EQ(value, 32774);  // the family's first id and the tool index
  // Index is the id less 32772: 32774 gives 2.
  ASSERT_EQ(tool->get_Index(&value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(host_.slots, (std::vector<int>{34, 34}));
  // Texts: each item reaches slot 36 or 37 with its number.
  struct TextCase {
    HRESULT (ITool::*get)(LONG, BSTR*);
    HRESULT (ITool::*put)(LONG, BSTR);
    const char* before;
  } texts[] = {
      {&ITool::get_Prompt, &ITool::put_Prompt, "Draw a box"},
      {&ITool::get_TooltipText, &ITool::put_TooltipText, "Box"},
      {&ITool::get_Category, &ITool::put_Category, "Draw\nBox"},
      {&ITool::get_MenuText, &ITool::put_MenuText, "&Box"},
  };
  for (const TextCase& t : texts) {
    SCOPED_TRACE(t.before);
    host_.slots.clear();
    BSTR text = nullptr;
    ASSERT_EQ((tool->*t.get)(1033, &text), S_OK);
    EXPECT_EQ(Take(text), t.before);
    // The test host ignores the language number, so a text put under 0 replaces the one read under
    // 1033. The byte E9 also shows that non-ASCII text survives both conversions.
    BSTR changed = qv::ole::WideBstrFromAnsi("Changed \xE9");
    ASSERT_EQ((tool->*t.put)(0, changed), S_OK);
    SysFreeString(changed);
    ASSERT_EQ((tool->*t.get)(0, &text), S_OK);
    EXPECT_EQ(Take(text), "Changed \xE9");
    EXPECT_EQ(host_.slots, (std::vector<int>{36, 37, 36}));
  }
  // The command name is the category's text.
  BSTR name = qv::ole::WideBstrFromAnsi("Rectangles");
  ASSERT_EQ(tool->put_CommandName(0, name), S_OK);
  SysFreeString(name);
  BSTR category = nullptr;
  ASSERT_EQ(tool->get_Category(0, &category), S_OK);
  EXPECT_EQ(Take(category), "Rectangles");
  // Enabled (item 8), active and activate.
  host_.slots.clear();
  NORV_BOOL flag = 0;
  ASSERT_EQ(tool->get_Enabled(&flag), S_OK);
  EXPECT_EQ(flag, 0xFF);
  ASSERT_EQ(tool->put_Enabled(0), S_OK);
  ASSERT_EQ(tool->get_Enabled(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(tool->get_Active(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(tool->Activate(), S_OK);
  ASSERT_EQ(tool->get_Active(&flag), S_OK);
  EXPECT_EQ(flag, 0xFF);
  // The order matches the calls above: enabled is read, written and read, then active is read on
  // either side of the activation.
  EXPECT_EQ(host_.slots, (std::vector<int>{34, 35, 34, 38, 39, 38}));
  EXPECT_EQ(tool->get_Builtin(&flag), E_NOTIMPL);
  EXPECT_EQ(tool->Delete(), E_NOTIMPL);
  IDispatch* parent = nullptr;
  ASSERT_EQ(tool->get_Parent(&parent), S_OK);
  EXPECT_EQ(parent, static_cast<IDispatch*>(app_));
  parent->Release();
  // A tool the host does not know: its failure, and Index's E_FAIL.
  ITool* unknown = ToolOf(app_, 9, 0);
  EXPECT_EQ(unknown->get_ID(&value), E_INVALIDARG);
  EXPECT_EQ(unknown->get_Index(&value), E_FAIL);
  EXPECT_EQ(value, -1);
  unknown->Release();
  tool->Release();
  // The application keeps no reference of its own, or the count would not fall to 0.
  EXPECT_EQ(norvax::ToolObjectCount(object_), 0u);
  // After the last release a new request makes a new object.
  ITool* fresh = ToolOf(app_, 0, 1);
  EXPECT_EQ(norvax::ToolObjectCount(object_), 1u);
  fresh->Release();
  IDispatch* d = nullptr;
  EXPECT_EQ(app_->_TDispatch(0, 0, nullptr), E_POINTER);
  EXPECT_EQ(app_->_TDispatch(-1, 0, &d), E_FAIL);  // no command below 0
  EXPECT_EQ(d, nullptr);
}

// The host's first command id gives Index 1; ids below it fail.
struct IndexHost : UiHost {
  // Answered for whatever family, tool and item is asked, so a test sets the family's first id
  // directly.
  int32_t base = 0;
  HRESULT GetToolNumber(int32_t, int32_t, int32_t, int32_t* v) override {
    *v = base;
    return Slot(34, S_OK);
  }
};

// Built by hand on TempRegistry because UiHostApp always makes a plain UiHost; the clean-up
// follows the same order as its TearDown.
TEST_F(TempRegistry, ToolIndexCountsFromTheHostsFirstCommand) {
  norvax::InstallObjectMakers();
  AppRecord* engine = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Host", 0, nullptr, nullptr);
  IndexHost host;
  ASSERT_EQ(AppHook(engine, &host, &host.inner), S_OK);
  IApplication* app = nullptr;
  ASSERT_EQ(host.inner->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&app)), S_OK);
  // The index is base + tool - 32772 and must be at least 1. 32771 with tool 2 gives 1 although
  // the base itself is too low; 32772 with tool 0 gives 0 and fails.
  struct Case {
    int32_t base;
    LONG tool;
    HRESULT hr;
    LONG index;
  } cases[] = {
      {32773, 0, S_OK, 1}, {32773, 4, S_OK, 5}, {32772, 0, E_FAIL, -1}, {32771, 2, S_OK, 1}, {0, 0, E_FAIL, -1}};
  for (const Case& c : cases) {
    host.base = c.base;
    ITool* tool = ToolOf(app, 0, c.tool);
    LONG index = 0;
    EXPECT_EQ(tool->get_Index(&index), c.hr);
    EXPECT_EQ(index, c.index);
    tool->Release();
  }
  app->Release();
  host.refs = 100;
  host.bars.reset();
  AppDispose(&engine);
  host.inner->Release();
  EXPECT_EQ(norvax::GetApplicationObject(false), nullptr);
}

TEST_F(ClientApp, KeyBindingsAndWindowsAnswerNotImplementedWithTheirOutsCleared) {
  IDispatch* kb = nullptr;
  ASSERT_EQ(app_->get_KeyBindings(&kb), S_OK);
  IDispatch* wn = nullptr;
  ASSERT_EQ(app_->get_Windows(&wn), S_OK);
  void* k = nullptr;
  void* w = nullptr;
  ASSERT_EQ(kb->QueryInterface(norvax::IID_IKeyBindings, &k), S_OK);
  ASSERT_EQ(wn->QueryInterface(norvax::IID_IWindows, &w), S_OK);
  auto* keys = static_cast<norvax::IKeyBindings*>(k);
  auto* windows = static_cast<norvax::IWindows*>(w);
  // Not a valid pointer: a member that left it alone would fail the null check, and one that
  // released it first would crash.
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  IUnknown* u = reinterpret_cast<IUnknown*>(1);
  LONG n = 5;
  // The lambdas write through references to d, u and n, so these are set anew before each call.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
      {"KeyBindings.Application", [&] { return keys->get_Application(&d); }},
      {"KeyBindings.Count", [&] { return keys->get_Count(&n); }},
      {"KeyBindings.Item", [&] { return keys->get_Item(Long(0), &d); }},
      {"KeyBindings.Parent", [&] { return keys->get_Parent(&d); }},
      {"KeyBindings._NewEnum", [&] { return keys->get__NewEnum(&u); }},
      {"KeyBindings.Add", [&] { return keys->Add(0, nullptr, 0, Missing(), Missing(), &d); }},
      {"KeyBindings.ClearAll", [&] { return keys->ClearAll(); }},
      {"KeyBindings.Open", [&] { return keys->Open(nullptr); }},
      {"KeyBindings.Key", [&] { return keys->Key(0, Missing(), &d); }},
      {"KeyBindings.Save", [&] { return keys->Save(nullptr); }},
      {"Windows.Application", [&] { return windows->get_Application(&d); }},
      {"Windows.Count", [&] { return windows->get_Count(&n); }},
      {"Windows.Item", [&] { return windows->get_Item(Long(0), &d); }},
      {"Windows.Parent", [&] { return windows->get_Parent(&d); }},
      {"Windows._NewEnum", [&] { return windows->get__NewEnum(&u); }},
      {"Windows.Arrange", [&] { return windows->Arrange(Missing()); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.first);
    d = reinterpret_cast<IDispatch*>(1);
    u = reinterpret_cast<IUnknown*>(1);
    n = 5;
    EXPECT_EQ(c.second(), E_NOTIMPL);
    EXPECT_EQ(ErrorText(), "Method not implemented.");
    // The name picks the out value to check: Count means n, _NewEnum means u, and names with
    // Clear, Open, Save or Arrange have none. A new row is otherwise expected to clear d.
    const std::string name = c.first;
    if (name.find("Count") != std::string::npos) {
      EXPECT_EQ(n, 0);
    } else if (name.find("_NewEnum") != std::string::npos) {
      EXPECT_EQ(u, nullptr);
    } else if (name.find("Clear") == std::string::npos && name.find("Open") == std::string::npos &&
               name.find("Save") == std::string::npos && name.find("Arrange") == std::string::npos) {
      EXPECT_EQ(d, nullptr);
    }
  }
  keys->Release();
  windows->Release();
  kb->Release();
  wn->Release();
}

}  // namespace
