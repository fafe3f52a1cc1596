// The CommandBarControls collection over the children of a bar or popup
// node, adding controls through the host, and the CommandBarControl
// objects of the controls.
#include <new>
#include <string>

#include "command_bar_nodes.h"
#include "command_bars.h"
#include "convert.h"
#include "errors.h"
#include "module.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

// Serves the controls of a bar or popup as a collection and wraps single nodes as control objects.
// The collection stores no node: each call asks its owner for the _Info number and turns that into
// a node through the shared number table, so an owner that has lost its node yields none. Items
// and newly added controls both end in CommandBarControlObjectFromNode, which reuses the object
// already attached to a node or makes one. The control object reads its node through the helpers
// inherited from NodeLink, and nearly all of its setters and actions only report E_NOTIMPL.
constexpr int32_t kMenuBar = 1;
constexpr int32_t kToolbar = 3;
constexpr int32_t kButton = 102;
constexpr int32_t kPopup = 106;
// A node of this type directly before a control is what makes the control begin a group.
constexpr int32_t kSeparator = -1;

HRESULT Report(UINT message, HRESULT result) { return ReportError(CLSID_XApplication, message, IID_NULL, result); }

// Accepts a null pointer, so members that fail anyway can clear their out value without a check of
// their own.
template <typename T>
void Clear(T* out) {
  if (out) *out = T{};
}

// The node of an owner's _Info through the interface `iid`, null when the
// owner does not answer it.
template <class Interface>
CommandBarNode* InfoNode(IUnknown* owner, REFIID iid) {
  void* asked = nullptr;
  if (FAILED(owner->QueryInterface(iid, &asked)) || !asked) return nullptr;
  auto* i = static_cast<Interface*>(asked);
  LONG info = 0;
  const HRESULT hr = i->get__Info(&info);
  // The interface was needed only to read the number; the table lookup below does not depend on
  // it.
  i->Release();
  // The number travels as a signed LONG and is cast back to the same 32 bits, so one above
  // 2147483647 shows as negative to a client and still finds its node. A failed get__Info gives
  // null.
  return SUCCEEDED(hr) ? NodeFromNumber(static_cast<uint32_t>(info)) : nullptr;
}

}  // namespace

// ---- The collection ---------------------------------------------------------

TypeInfoHolder& CommandBarControls::TypeInfo() {
  // One holder serves all collections; each object adds its use in the constructor and gives it
  // back in the destructor.
  static TypeInfoHolder holder{IID_ICommandBarControls};
  return holder;
}

CommandBarControls::CommandBarControls(IUnknown* outer, IUnknown* owner, ApplicationObject* app)
    : ComObject(outer), owner_(owner), app_(app) {
  ModuleLock();
  TypeInfo().AddUse();
}

CommandBarControls::~CommandBarControls() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

// Returns the base that matches the identifier, already cast to it, or null for an interface the
// object does not offer.
void* CommandBarControls::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_ICommandBarControls) return static_cast<ICommandBarControls*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// A popup answers the control interface and is found by the first query. A bar does not answer
// that one, so it falls through to the second. Null means no owner, or an owner without an
// attached node.
CommandBarNode* CommandBarControls::ParentNode() {
  if (!owner_) return nullptr;
  if (CommandBarNode* n = InfoNode<ICommandBarControl>(owner_, IID_ICommandBarControl)) return n;
  return InfoNode<ICommandBar>(owner_, IID_ICommandBar);
}

HRESULT CommandBarControls::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return HandOutApplication(app_.Get(), out);
}

// Without a parent node the count is 0 with S_OK, whereas get_Item answers E_FAIL in the same
// state.
HRESULT CommandBarControls::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = VisibleChildCount(ParentNode());
  return S_OK;
}

// Finds the node first and then its object. The reference that comes with the object passes to the
// caller, so there is no further AddRef here.
HRESULT CommandBarControls::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  CommandBarNode* parent = ParentNode();
  if (!parent) return E_FAIL;
  CommandBarNode* found = nullptr;
  HRESULT hr = FindChildItem(parent, index, &found);
  if (FAILED(hr)) return hr;
  CommandBarControlObject* control = nullptr;
  hr = CommandBarControlObjectFromNode(found, &control, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<ICommandBarControl*>(control);
  return S_OK;
}

HRESULT CommandBarControls::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_) return E_FAIL;
  // The query itself adds the reference the caller receives.
  return owner_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT CommandBarControls::get__NewEnum(IUnknown** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// Works in three stages: build a prototype node from the arguments, let the host add it under the
// parent, then wrap the resulting node for the caller. Only menu bars and popups reach the host.
HRESULT CommandBarControls::Add(LONG type, VARIANT id, VARIANT parameter, VARIANT before, VARIANT,
                                IDispatch** out) {
  Clear(out);
  CommandBarNode* parent = ParentNode();
  if (!parent) return E_FAIL;
  int32_t command_id = 0;
  if (!IsMissing(id)) VariantToLong(id, &command_id);
  // Stays -1 when the caller names no control to insert before.
  int32_t position = -1;
  if (!IsMissing(before)) VariantToLong(before, &position);
  // Made before the type checks, so from here on each path has to reach FreePrototype below; an
  // early return in between would leak it.
  CommandBarPrototype* prototype = NewPrototype(static_cast<uint32_t>(command_id), type, position);
  if (!prototype) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  // Stands as the answer for a parent that is neither a menu bar, a popup nor a toolbar.
  HRESULT hr = E_FAIL;
  // Goes into the host call as the parent and is read afterwards as the node to wrap.
  void* made = parent;
  if (parent->type == kMenuBar || parent->type == kPopup) {
    if (type != kButton && type != kPopup) {
      hr = E_INVALIDARG;
    } else {
      IHostApplication* host = nullptr;
      hr = AskHost(app_.Get(), &host);
      if (SUCCEEDED(hr)) {
        hr = host->AddControl(0, &made, prototype);
        host->Release();
      }
    }
  } else if (parent->type == kToolbar) {
    // On a toolbar a button is a valid type but still fails with E_FAIL; other types are refused
    // as invalid arguments.
    hr = type == kButton ? E_FAIL : E_INVALIDARG;
  }
  // Freed on success and failure alike, before the result is looked at.
  FreePrototype(prototype);
  if (FAILED(hr)) return hr;
  BSTR dropped = nullptr;
  if (VariantToBstr(parameter, &dropped)) SysFreeString(dropped);
  // A caller that wants no object back still gets the control added; no wrapper is made for it.
  if (!out) return hr;
  CommandBarControlObject* control = nullptr;
  const HRESULT found = CommandBarControlObjectFromNode(static_cast<CommandBarNode*>(made), &control, true,
                                                        app_.Get());
  if (SUCCEEDED(found)) *out = static_cast<ICommandBarControl*>(control);
  return found;
}

// ---- A control ----------------------------------------------------------------

TypeInfoHolder& CommandBarControlObject::TypeInfo() {
  static TypeInfoHolder holder{IID_ICommandBarControl};
  return holder;
}

// Registers the object in the live list, through which NodeObjectFromNode later turns a node's
// wrapper link back into this type.
CommandBarControlObject::CommandBarControlObject(IUnknown* outer, ApplicationObject* app)
    : ComObject(outer), NodeLink(app) {
  ModuleLock();
  TypeInfo().AddUse();
  LiveObjects<CommandBarControlObject>::Add(this);
}

// Leaves the live list first, then LetGo clears the node's link and number, so neither leads to a
// destroyed object.
CommandBarControlObject::~CommandBarControlObject() {
  LiveObjects<CommandBarControlObject>::Remove(this);
  LetGo();
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CommandBarControlObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_ICommandBarControl) return static_cast<ICommandBarControl*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT CommandBarControlObject::get_Application(IDispatch** out) { return NodeApplication(out); }

// Children form a singly linked list, so the previous sibling is found by walking from the first
// child. With children separator, A, B, the answer is 0xFF for A and 0 for B; a first child has
// nothing before it and gets 0.
HRESULT CommandBarControlObject::get_BeginGroup(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!node_) return E_FAIL;
  if (!node_->parent) return S_OK;
  const CommandBarNode* before = nullptr;
  for (const CommandBarNode* c = node_->parent->first_child; c && c != node_; c = c->next) before = c;
  *out = before && before->type == kSeparator ? 0xFF : 0;
  return S_OK;
}

// Setting the value the control already has succeeds; a real change is reported as not
// implemented. Both sides are reduced to true or false first, so 1 matches a stored 0xFF.
HRESULT CommandBarControlObject::put_BeginGroup(NORV_BOOL value) {
  if (!node_) return E_FAIL;
  NORV_BOOL now = 0;
  get_BeginGroup(&now);
  return (value != 0) == (now != 0) ? S_OK : Report(kMsgNotImplemented, E_NOTIMPL);
}

// The flag, size and text getters hand a member pointer or text index to a NodeLink helper, which
// checks the pointer, clears the value and fails with E_FAIL when no node is attached.
HRESULT CommandBarControlObject::get_Builtin(NORV_BOOL* out) { return NodeFlag(&CommandBarNode::builtin, out); }
HRESULT CommandBarControlObject::get_Enabled(NORV_BOOL* out) { return NodeFlag(&CommandBarNode::enabled, out); }
HRESULT CommandBarControlObject::get_Visible(NORV_BOOL* out) { return NodeFlag(&CommandBarNode::visible, out); }
HRESULT CommandBarControlObject::get_Left(double* out) { return NodeFloat(&CommandBarNode::left, out); }
HRESULT CommandBarControlObject::get_Top(double* out) { return NodeFloat(&CommandBarNode::top, out); }
HRESULT CommandBarControlObject::get_Width(double* out) { return NodeFloat(&CommandBarNode::width, out); }
HRESULT CommandBarControlObject::get_Height(double* out) { return NodeFloat(&CommandBarNode::height, out); }
HRESULT CommandBarControlObject::get_Caption(BSTR* out) { return NodeText(kBarCaption, out); }
HRESULT CommandBarControlObject::get_Description(BSTR* out) { return NodeText(kBarDescription, out); }
// The first argument is ignored: the same tooltip is returned whatever the caller passes.
HRESULT CommandBarControlObject::get_TooltipText(LONG, BSTR* out) { return NodeText(kBarTooltip, out); }
HRESULT CommandBarControlObject::get_Parameter(BSTR* out) { return NodeText(kBarParameter, out); }
HRESULT CommandBarControlObject::get_Tag(BSTR* out) { return NodeText(kBarTag, out); }
HRESULT CommandBarControlObject::get_Index(LONG* out) { return NodeIndex(out); }
HRESULT CommandBarControlObject::get__Info(LONG* out) { return NodeInfo(out); }

// The caption serves as the action's text (the node keeps no other that a
// client could set).
HRESULT CommandBarControlObject::get_OnAction(VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  // Makes the result VT_EMPTY up front, so a failure below leaves the caller a VARIANT it can
  // clear.
  VariantInit(out);
  if (!node_) return E_FAIL;
  // Qualified because the inherited member NodeText would otherwise hide the free function of that
  // name.
  BSTR text = norvax::NodeText(node_, kBarCaption);
  if (!text) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  out->vt = VT_BSTR;
  // The string now belongs to the caller's VARIANT and is freed when that is cleared.
  out->bstrVal = text;
  return S_OK;
}

HRESULT CommandBarControlObject::get_ID(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!node_) return E_FAIL;
  *out = static_cast<LONG>(node_->command_id);
  return S_OK;
}

HRESULT CommandBarControlObject::get_Type(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!node_) return E_FAIL;
  *out = node_->type;
  return S_OK;
}

HRESULT CommandBarControlObject::get_Controls(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // Only popups have children to offer; other types fail without an error report.
  if (!node_ || node_->type != kPopup) return E_FAIL;
  return NodeControls(static_cast<ICommandBarControl*>(this), out);
}

HRESULT CommandBarControlObject::put_Caption(BSTR value) {
  if (!value) return Report(kMsgBadPointer, E_POINTER);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// For members that read nothing yet: null is refused, the neutral value is stored, then E_NOTIMPL
// is reported. With type IDispatch* the parameter becomes IDispatch**.
#define NORVAX_CONTROL_ZERO_NOT_IMPLEMENTED(member, type, zero) \
  HRESULT CommandBarControlObject::member(type* out) {          \
    if (!out) return Report(kMsgBadPointer, E_POINTER);         \
    *out = zero;                                                \
    return Report(kMsgNotImplemented, E_NOTIMPL);               \
  }
NORVAX_CONTROL_ZERO_NOT_IMPLEMENTED(get_CommandBar, IDispatch*, nullptr)
NORVAX_CONTROL_ZERO_NOT_IMPLEMENTED(get_Parent, IDispatch*, nullptr)
NORVAX_CONTROL_ZERO_NOT_IMPLEMENTED(get_Temporary, NORV_BOOL, 0)
NORVAX_CONTROL_ZERO_NOT_IMPLEMENTED(get_OLEMenuGroup, LONG, -1)  // norvOLEMenuGroupNone
#undef NORVAX_CONTROL_ZERO_NOT_IMPLEMENTED

HRESULT CommandBarControlObject::put_Height(double) { return E_FAIL; }

// A null out pointer is tolerated here and the answer is still E_NOTIMPL, not E_POINTER.
HRESULT CommandBarControlObject::Copy(VARIANT, VARIANT, IDispatch** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT CommandBarControlObject::Move(VARIANT, VARIANT, IDispatch** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// Setters defined this way ignore their value and leave the node untouched.
#define NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(member, type) \
  HRESULT CommandBarControlObject::member(type) { return Report(kMsgNotImplemented, E_NOTIMPL); }
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Description, BSTR)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Enabled, NORV_BOOL)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_OLEMenuGroup, LONG)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_OnAction, VARIANT)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Parameter, BSTR)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Tag, BSTR)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Temporary, NORV_BOOL)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Visible, NORV_BOOL)
NORVAX_CONTROL_PUT_NOT_IMPLEMENTED(put_Width, double)
#undef NORVAX_CONTROL_PUT_NOT_IMPLEMENTED
HRESULT CommandBarControlObject::put_TooltipText(LONG, BSTR) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CommandBarControlObject::Delete() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CommandBarControlObject::Execute() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CommandBarControlObject::Reset() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CommandBarControlObject::SetFocus() { return Report(kMsgNotImplemented, E_NOTIMPL); }

}  // namespace norvax
