// Tool objects: one host command (a drawing or editing tool) each, all of
// whose data the host keeps and answers through its application interface
// (slots 34 to 39).  The Application object's map from tool key to Tool
// object holds no references; a Tool object enters itself when it is made
// and leaves when it is destroyed.
#include <map>
#include <new>
#include <utility>

#include "app_ui.h"
#include "errors.h"
#include "module.h"
#include "ole/bstr.h"
#include "ole/object.h"
#include "type_info.h"

namespace norvax {
namespace {

// The host's items of a tool.
constexpr int32_t kItemCommandId = 1;
// This item and the command id above are numbers and go through the host's GetToolNumber and
// SetToolNumber; the items below are texts and go through GetToolText and SetToolText.
constexpr int32_t kItemEnabled = 8;
constexpr int32_t kItemPrompt = 0;
constexpr int32_t kItemTooltip = 4;
constexpr int32_t kItemCommandName = 6;  // also the category
constexpr int32_t kItemMenuText = 7;
// The host's first command id: the first tool has index 1.
constexpr LONG kFirstCommand = 32773;

// Tool errors are raised under the Application's class id with no interface id. The result is
// passed in so that a caller can report and return in one statement.
HRESULT Report(UINT message, HRESULT result) { return ReportError(CLSID_XApplication, message, IID_NULL, result); }

// Packs the sub value into the high half and the command id into the low half: command 5 with sub
// value 2 gives 0x00020005. Only 16 bits of each survive, so two tools are told apart only by
// those bits. The casts keep the shift unsigned, which matters for a negative sub value.
uint32_t ToolKey(int32_t command_id, int32_t sub_value) {
  return (static_cast<uint32_t>(sub_value) << 16) | (static_cast<uint32_t>(command_id) & 0xFFFF);
}

class ToolObject;
// Per Application object (by its generation), tool key to Tool object.
// Made with the first Tool object and freed with the last one, so nothing
// is left behind when the library is unloaded.
using ToolMap = std::map<std::pair<uint64_t, uint32_t>, ToolObject*>;
// Null whenever no Tool object is entered. Lookups test this pointer and do not call Tools(),
// which would allocate a map that no tool's destruction would then free.
ToolMap* g_tools = nullptr;
ToolMap& Tools() {
  if (!g_tools) g_tools = new ToolMap;
  return *g_tools;
}
// Takes out a tool's entry when the tool is destroyed and frees the map with its last entry.
void ForgetTool(const std::pair<uint64_t, uint32_t>& key, ToolObject* tool) {
  if (!g_tools) return;
  auto found = g_tools->find(key);
  // The entry is erased only if it still points at this tool. Binding another object to the same
  // key replaces the entry, and the older object's end must not remove the newer one.
  if (found != g_tools->end() && found->second == tool) g_tools->erase(found);
  if (g_tools->empty()) {
    delete g_tools;
    g_tools = nullptr;
  }
}

// Holds only the identity of a tool: the application link, the command id and the sub value. Texts
// and flags are fetched from the host on each call, so nothing here can go stale.
class ToolObject final : public qv::ole::ComObject, public ITool, public ISupportErrorInfo {
 public:
  // Keeps the module loaded and the type information cached while the object lives. The object
  // belongs to no tool until Bind succeeds.
  explicit ToolObject(IUnknown* outer) : ComObject(outer) {
    ModuleLock();
    TypeInfo().AddUse();
  }
  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ITool, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ITool)
  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_ITool};
    return holder;
  }

  // Second half of construction, separate because it can fail: a null application or a negative
  // command id is refused before any field changes, and entered_ then stays false. After success
  // the key fields must not change, since the destructor rebuilds the key from them.
  HRESULT Bind(ApplicationObject* app, int32_t command_id, int32_t sub_value) {
    if (command_id < 0 || !app) return E_FAIL;
    app_ = AppLink(app);
    // Copied so that the destructor can form its key without asking the application for it.
    generation_ = app->Generation();
    command_id_ = command_id;
    sub_value_ = sub_value;
    // Stores a plain pointer without a reference, so a map entry does not keep its tool alive; the
    // destructor has to remove it.
    Tools()[{generation_, ToolKey(command_id, sub_value)}] = this;
    entered_ = true;
    return S_OK;
  }

  HRESULT get_Active(NORV_BOOL* out) override {
    // The pointer is checked and the result zeroed before the host is asked, so a failed call
    // leaves a defined value. The other getters follow the same order.
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = 0;
    return HostFlag(app_.Get(), out,
                    [&](IHostApplication* h, int32_t* v) { return h->GetToolActive(command_id_, sub_value_, v); });
  }
  HRESULT get_Application(IDispatch** out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    return HandOutApplication(app_.Get(), out);
  }
  HRESULT get_Parent(IDispatch** out) override { return get_Application(out); }
  HRESULT get_Builtin(NORV_BOOL* out) override {
    if (out) *out = 0;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  // Category and CommandName use the same host item, so setting either one changes what both
  // return.
  HRESULT get_Category(LONG locale, BSTR* out) override { return GetText(kItemCommandName, locale, out); }
  HRESULT put_Category(LONG locale, BSTR value) override { return SetText(kItemCommandName, locale, value); }
  HRESULT get_CommandName(LONG locale, BSTR* out) override { return GetText(kItemCommandName, locale, out); }
  HRESULT put_CommandName(LONG locale, BSTR value) override { return SetText(kItemCommandName, locale, value); }
  HRESULT get_MenuText(LONG locale, BSTR* out) override { return GetText(kItemMenuText, locale, out); }
  HRESULT put_MenuText(LONG locale, BSTR value) override { return SetText(kItemMenuText, locale, value); }
  HRESULT get_Prompt(LONG locale, BSTR* out) override { return GetText(kItemPrompt, locale, out); }
  HRESULT put_Prompt(LONG locale, BSTR value) override { return SetText(kItemPrompt, locale, value); }
  HRESULT get_TooltipText(LONG locale, BSTR* out) override { return GetText(kItemTooltip, locale, out); }
  HRESULT put_TooltipText(LONG locale, BSTR value) override { return SetText(kItemTooltip, locale, value); }
  HRESULT get_Enabled(NORV_BOOL* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = 0;
    return HostFlag(app_.Get(), out, [&](IHostApplication* h, int32_t* v) {
      return h->GetToolNumber(command_id_, sub_value_, kItemEnabled, v);
    });
  }
  HRESULT put_Enabled(NORV_BOOL value) override {
    return Host([&](IHostApplication* h) { return h->SetToolNumber(command_id_, sub_value_, kItemEnabled, value); });
  }
  // The host gives the command id of the tool's family and the sub value is added to it: a base of
  // 32780 with sub value 3 gives 32783. On failure the result stays 0.
  HRESULT get_ID(LONG* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = 0;
    int32_t base = 0;
    HRESULT hr =
        Host([&](IHostApplication* h) { return h->GetToolNumber(command_id_, sub_value_, kItemCommandId, &base); });
    // Added as unsigned numbers, so an extreme sum wraps around instead of being a signed
    // overflow, which is undefined in C++.
    if (SUCCEEDED(hr)) *out = static_cast<LONG>(static_cast<uint32_t>(base) + static_cast<uint32_t>(sub_value_));
    return hr;
  }
  // The one-based position counted from the host's first command: id 32773 gives 1 and id 32780
  // gives 8. A lower id has no index; the call then fails and leaves -1. A failure of get_ID also
  // comes back as plain E_FAIL.
  HRESULT get_Index(LONG* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = -1;
    LONG id = 0;
    if (FAILED(get_ID(&id)) || id < kFirstCommand) return E_FAIL;
    *out = id - (kFirstCommand - 1);
    return S_OK;
  }
  HRESULT Activate() override {
    return Host([&](IHostApplication* h) { return h->ActivateTool(command_id_, sub_value_); });
  }
  HRESULT Delete() override { return Report(kMsgNotImplemented, E_NOTIMPL); }

 protected:
  // Undoes Bind and the constructor in reverse order. An object whose Bind failed was never
  // entered and leaves the map alone.
  ~ToolObject() override {
    if (entered_) ForgetTool({generation_, ToolKey(command_id_, sub_value_)}, this);
    TypeInfo().ReleaseUse();
    ModuleUnlock();
  }
  // The casts matter: with several base classes each interface sits at its own address, and a bare
  // this converted to void* could point at the wrong method table.
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDispatch || iid == IID_ITool) return static_cast<ITool*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }

 private:
  // Runs the call on the host interface of the linked application; the lambdas passed in supply
  // the tool's ids and the item.
  template <class Call>
  HRESULT Host(Call call) {
    return CallHost(app_.Get(), call);
  }
  // Reads one text item of the host and returns it as a new wide string that the caller frees.
  HRESULT GetText(int32_t item, LONG locale, BSTR* out) {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    BSTR text = nullptr;  // the host's 8-bit text
    HRESULT hr = Host([&](IHostApplication* h) {
      return h->GetToolText(command_id_, sub_value_, item, static_cast<uint32_t>(locale), &text);
    });
    // The host's string carries 8-bit characters inside a BSTR, so it must be converted and cannot
    // be handed out as it is. A null result of the conversion is reported as lack of memory.
    if (SUCCEEDED(hr)) {
      *out = qv::ole::WideBstrFromAnsi(qv::ole::AnsiFromBstr(text).c_str());
      if (!*out) hr = Report(kMsgOutOfMemory, E_OUTOFMEMORY);
    }
    // Reached on success and failure alike, so a string the host left behind is freed either way;
    // null is accepted.
    SysFreeString(text);
    return hr;
  }
  // The way back: wide text to an 8-bit BSTR that lives only for the call. A null value is passed
  // on as null, which is why a null copy counts as lack of memory only when there was something to
  // convert.
  HRESULT SetText(int32_t item, LONG locale, BSTR value) {
    BSTR text = value ? qv::ole::AnsiBstr(qv::ole::AnsiFromWideBstr(value).c_str()) : nullptr;
    if (value && !text) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
    HRESULT hr = Host([&](IHostApplication* h) {
      return h->SetToolText(command_id_, sub_value_, item, static_cast<uint32_t>(locale), text);
    });
    SysFreeString(text);
    return hr;
  }

  AppLink app_;
  uint64_t generation_ = 0;
  int32_t command_id_ = 0;
  int32_t sub_value_ = 0;
  // True once the map has an entry made by this object; it tells the destructor whether there is
  // anything to remove.
  bool entered_ = false;
};

}  // namespace

// Finds the live Tool object for the pair or, if create is set, makes one, so that repeated
// requests share one object while it lives. The family index serves as command id and the tool
// index as sub value. On success the caller owns one reference; on failure the result is null.
HRESULT ToolObjectFromIndex(int32_t family_index, int32_t tool_index, ITool** out, bool create,
                            ApplicationObject* app) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app) return E_FAIL;
  if (g_tools) {
    auto found = g_tools->find({app->Generation(), ToolKey(family_index, tool_index)});
    if (found != g_tools->end()) {
      ITool* tool = found->second;
      // The map's pointer carries no reference, so the caller's must be added here.
      tool->AddRef();
      *out = tool;
      return S_OK;
    }
  }
  if (!create) return E_FAIL;
  // Null means the object is not aggregated. It starts with one reference, which passes to the
  // caller if Bind succeeds.
  auto* made = new (std::nothrow) ToolObject(nullptr);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  HRESULT hr = made->Bind(app, family_index, tool_index);
  if (FAILED(hr)) {
    // Drops the creation reference, which destroys the unbound object.
    static_cast<ITool*>(made)->Release();
    return hr;
  }
  *out = made;  // with its creation's reference; the map holds none
  return S_OK;
}

// Counts the live Tool objects of one application by its generation, skipping those of others
// sharing the map. A null application gives 0.
size_t ToolObjectCount(ApplicationObject* app) {
  size_t n = 0;
  if (!g_tools) return 0;
  for (const auto& entry : *g_tools)
    if (app && entry.first.first == app->Generation()) ++n;
  return n;
}

}  // namespace norvax
