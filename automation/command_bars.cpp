// The CommandBars collection over the children of the host's command-bar
// root, the CommandBar objects of the bars and the entry link they share
// with the controls.
#include "command_bars.h"

#include <new>
#include <string>

#include "command_bar_nodes.h"
#include "convert.h"
#include "errors.h"
#include "module.h"
#include "ole/bstr.h"

namespace norvax {
namespace {

// Ties automation objects to the host's command-bar nodes. NodeLink holds the node and the
// application link: Attach writes the object into the node and gives the node a number, and LetGo
// undoes both and drops the controls collection. NodeObjectFromNode keeps one object per node by
// reusing the node's link when it is set. The bars collection attaches itself to the root the host
// returns, and items, searches, loading and saving start from that root or from the host
// interface. Members that are not carried out report E_NOTIMPL.
HRESULT Report(UINT message, HRESULT result) { return ReportError(CLSID_XApplication, message, IID_NULL, result); }

template <typename T>
void Clear(T* out) {
  if (out) *out = T{};
}

// A text argument in the ANSI code page; an empty one or none counts as
// none (false).
bool OptionalText(const VARIANT& v, std::string* text) {
  BSTR b = nullptr;
  if (!VariantToBstr(v, &b)) return false;
  *text = qv::ole::AnsiFromWideBstr(b);
  // The converted BSTR is owned here and no longer needed once its ANSI copy exists.
  SysFreeString(b);
  return !text->empty();
}

// `Visible` of the searches: a boolean, true when missing.
bool VisibleOnly(const VARIANT& v) {
  int32_t flag = 0;
  // A value that cannot be read as a boolean counts as true too, so by default searches match
  // visible controls only.
  return VariantToBool(v, &flag) ? flag != 0 : true;
}

// Falls back to 0, which SearchControls takes as no restriction on the type.
int32_t ControlType(const VARIANT& v) {
  int32_t type = 0;
  return VariantToLong(v, &type, true) ? type : 0;
}

}  // namespace

// Lets go of the old node before taking the new one, so a node left behind keeps neither a link to
// this object nor a number. Null just detaches.
HRESULT NodeLink::Attach(void* node) {
  if (node_) {
    node_->wrapper = nullptr;
    ForgetNodeNumber(node_);
  }
  node_ = static_cast<CommandBarNode*>(node);
  if (node_) {
    // The node's back link is not counted as a reference; the object has to clear it before it
    // goes away.
    node_->wrapper = this;
    NodeNumberOf(node_);
  }
  return S_OK;
}

// The member pointer picks which flag to read, so one function serves all boolean getters. A
// nonzero flag becomes 0xFF.
HRESULT NodeLink::NodeFlag(int32_t CommandBarNode::*field, NORV_BOOL* out) const {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!node_) return E_FAIL;
  *out = norvax::NodeFlag(node_->*field);
  return S_OK;
}

// The stored float is widened, so 0.1 reads back as about 0.100000001.
HRESULT NodeLink::NodeFloat(float CommandBarNode::*field, double* out) const {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0.0;
  if (!node_) return E_FAIL;
  *out = node_->*field;
  return S_OK;
}

HRESULT NodeLink::NodeText(int which, BSTR* out) const {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!node_) return E_FAIL;
  *out = norvax::NodeText(node_, which);
  // A node without a text gives an empty string and S_OK; null here means only that memory ran
  // out.
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

// The value is -1 both without a node (E_FAIL) and for a hidden node (S_OK), so only the result
// tells them apart.
HRESULT NodeLink::NodeIndex(LONG* out) const {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = -1;
  if (!node_) return E_FAIL;
  *out = VisibleIndexOf(node_);
  return S_OK;
}

HRESULT NodeLink::NodeInfo(LONG* out) const {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!node_) return E_FAIL;
  *out = static_cast<LONG>(NodeNumberOf(node_));
  return S_OK;
}

HRESULT NodeLink::NodeApplication(IDispatch** out) const {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return HandOutApplication(app_.Get(), out);
}

// Makes the collection on first use and returns the same one afterwards. The callers have already
// checked and cleared out.
HRESULT NodeLink::NodeControls(IUnknown* owner, IDispatch** out) {
  if (!controls_) {
    ApplicationObject* a = LinkedOrProcessApplication(app_);
    if (!a) return Report(kMsgEngineFailure, E_FAIL);
    controls_ = new (std::nothrow) CommandBarControls(nullptr, owner, a);
    if (!controls_) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  ICommandBarControls* i = controls_;
  // The link keeps the creation's reference for itself; this one is the caller's.
  i->AddRef();
  *out = i;
  return S_OK;
}

// The node goes first, then the collection. ForgetOwner comes before Release because a client may
// still hold the collection after its owner has gone.
void NodeLink::LetGo() {
  Attach(nullptr);
  if (controls_) {
    controls_->ForgetOwner();
    static_cast<ICommandBarControls*>(controls_)->Release();
    controls_ = nullptr;
  }
}

// Shared by bars and controls. A node that already has an object gets that object back with one
// more reference, so two lookups of the same node give the same object.
template <class T, class Interface>
HRESULT NodeObjectFromNode(CommandBarNode* node, T** out, bool create, ApplicationObject* app) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!node) return E_FAIL;
  if (node->wrapper) {
    *out = LiveObjects<T>::FromLink(node->wrapper);
    // The link must lead to a live object of the type asked for; otherwise the call fails and does
    // not cast blindly.
    if (!*out) return E_FAIL;
    static_cast<Interface*>(*out)->AddRef();
    return S_OK;
  }
  // With create false the function only looks up, and a node without an object is an error.
  if (!create) return Report(kMsgUnexpected, E_UNEXPECTED);
  // Without an application from the caller, the process-wide one is used.
  if (!app) app = GetApplicationObject(true);
  if (!app) return Report(kMsgEngineFailure, E_FAIL);
  auto* made = new (std::nothrow) T(nullptr, app);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  // Links the node to the new object, so the next lookup takes the reuse path above.
  made->Attach(node);
  *out = made;  // with its creation's reference; the node holds none
  return S_OK;
}

HRESULT CommandBarObjectFromNode(CommandBarNode* node, CommandBarObject** out, bool create, ApplicationObject* app) {
  return NodeObjectFromNode<CommandBarObject, ICommandBar>(node, out, create, app);
}

HRESULT CommandBarControlObjectFromNode(CommandBarNode* node, CommandBarControlObject** out, bool create,
                                        ApplicationObject* app) {
  return NodeObjectFromNode<CommandBarControlObject, ICommandBarControl>(node, out, create, app);
}

// The linked application has precedence; the process-wide object is only the fallback.
ApplicationObject* LinkedOrProcessApplication(const AppLink& link) {
  ApplicationObject* app = link.Get();
  return app ? app : GetApplicationObject(true);
}

// Does not check or clear out, which is left to the callers; on success the caller owns the added
// reference.
HRESULT HandOutApplication(ApplicationObject* app, IDispatch** out) {
  if (!app) return E_FAIL;
  IApplication* i = app;
  i->AddRef();
  *out = i;
  return S_OK;
}

// On success the host interface carries the query's reference, and the caller has to release it
// after use.
HRESULT AskHost(ApplicationObject* app, IHostApplication** out) {
  *out = nullptr;
  if (!app) return E_FAIL;
  void* host = nullptr;
  HRESULT hr = static_cast<IApplication*>(app)->QueryInterface(IID_IQvApp, &host);
  if (FAILED(hr)) return hr;
  // Guards against a query that reports success but leaves the pointer null.
  if (!host) return E_NOINTERFACE;
  *out = static_cast<IHostApplication*>(host);
  return S_OK;
}

// ---- The collection ---------------------------------------------------------

TypeInfoHolder& CommandBarsCollection::TypeInfo() {
  static TypeInfoHolder holder{IID_ICommandBars};
  return holder;
}

CommandBarsCollection::CommandBarsCollection(IUnknown* outer, ApplicationObject* app)
    : ComObject(outer), NodeLink(app) {
  ModuleLock();
  TypeInfo().AddUse();
}

CommandBarsCollection::~CommandBarsCollection() {
  // Detaches the root node, so its link and number do not outlive the collection.
  Attach(nullptr);
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CommandBarsCollection::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_ICommandBars) return static_cast<ICommandBars*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// Builds the collection and attaches it to the root before anyone sees it, so a caller receives
// either an attached collection or an error.
HRESULT MakeCommandBars(ApplicationObject* owner, IUnknown** out) {
  *out = nullptr;
  ApplicationObject* app = owner ? owner : GetApplicationObject(true);
  if (!app) return Report(kMsgEngineFailure, E_FAIL);
  auto* made = new (std::nothrow) CommandBarsCollection(nullptr, app);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  HRESULT hr = made->AttachRoot();
  if (FAILED(hr)) {
    // Gives up the creation's reference so that the half-made collection is destroyed.
    static_cast<ICommandBars*>(made)->Release();
    return hr;
  }
  *out = static_cast<ICommandBars*>(made);
  return S_OK;
}

// The current node goes into the host call and the root comes back in the same variable. The host
// is needed for that one call and is released before the result is examined.
HRESULT CommandBarsCollection::AttachRoot() {
  IHostApplication* host = nullptr;
  if (FAILED(AskHost(app_.Get(), &host))) return E_FAIL;
  void* root = node_;
  int32_t set = 1;
  HRESULT hr = host->CommandBarRoot(&root, &set);
  host->Release();
  if (FAILED(hr)) return hr;
  return Attach(root);
}

HRESULT CommandBarsCollection::get_ActiveMenuBar(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app_.Get()) return E_FAIL;
  // The empty call does no work in the host; it lets a failure to reach the host be returned ahead
  // of E_NOTIMPL.
  HRESULT hr = CallHost(app_.Get(), [](IHostApplication*) { return S_OK; });
  return FAILED(hr) ? hr : Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CommandBarsCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return HandOutApplication(app_.Get(), out);
}

HRESULT CommandBarsCollection::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The collection's parent is the application itself.
  return get_Application(out);
}

HRESULT CommandBarsCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = VisibleChildCount(node_);
  return S_OK;
}

// Resolves the index or caption among the root's children, then wraps the node; the object's
// reference passes to the caller.
HRESULT CommandBarsCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!node_) return E_FAIL;
  CommandBarNode* found = nullptr;
  HRESULT hr = FindChildItem(node_, index, &found);
  if (FAILED(hr)) return hr;
  CommandBarObject* bar = nullptr;
  hr = CommandBarObjectFromNode(found, &bar, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<ICommandBar*>(bar);
  return S_OK;
}

HRESULT CommandBarsCollection::get__NewEnum(IUnknown** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CommandBarsCollection::Add(VARIANT, VARIANT position, VARIANT menu_bar, VARIANT, IDispatch** out) {
  Clear(out);
  int32_t is_menu_bar = 0;
  // Asking for a menu bar is refused as an invalid argument before the general E_NOTIMPL.
  if (VariantToBool(menu_bar, &is_menu_bar) && is_menu_bar) return E_INVALIDARG;
  int16_t where = 4;
  if (!IsMissing(position)) VariantToShort(position, &where);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CommandBarsCollection::AddTabbedBar(VARIANT, VARIANT, VARIANT, IDispatch** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// Needs an id or a tag and matches on either; type and visibility only narrow the search. The
// first match in depth-first order is returned.
HRESULT CommandBarsCollection::FindControl(VARIANT type, VARIANT id, VARIANT tag, VARIANT visible, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ControlSearch s;
  // Must live as long as s, whose tag points into this string.
  std::string tag_text;
  if (OptionalText(tag, &tag_text)) s.tag = tag_text.c_str();
  uint16_t mask = 0;
  if (VariantToMask(id, &mask)) s.command_id = mask;
  // An id of 0 and an empty tag both count as not given, so a search by type alone fails.
  if (!s.command_id && !s.tag) return E_FAIL;
  s.type = ControlType(type);
  s.visible_only = VisibleOnly(visible);
  // Starts at the root, which is itself tested before its children; a null root simply finds
  // nothing.
  CommandBarNode* found = SearchControls(node_, s);
  if (!found) return E_FAIL;
  CommandBarControlObject* control = nullptr;
  HRESULT hr = CommandBarControlObjectFromNode(found, &control, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<ICommandBarControl*>(control);
  return S_OK;
}

// Like FindControl, but matches by command name, caption or tag and answers the command id, not
// the object.
HRESULT CommandBarsCollection::FindControlId(VARIANT type, VARIANT command_name, VARIANT caption, VARIANT tag,
                                             VARIANT visible, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  ControlSearch s;
  std::string name_text, caption_text, tag_text;
  if (OptionalText(command_name, &name_text)) s.command_name = name_text.c_str();
  if (OptionalText(caption, &caption_text)) s.caption = caption_text.c_str();
  if (OptionalText(tag, &tag_text)) s.tag = tag_text.c_str();
  // At least one text must be given; the type alone is not enough.
  if (!s.command_name && !s.caption && !s.tag) return E_FAIL;
  s.type = ControlType(type);
  s.visible_only = VisibleOnly(visible);
  CommandBarNode* found = SearchControls(node_, s);
  if (!found) return E_FAIL;
  CommandBarControlObject* control = nullptr;
  HRESULT hr = CommandBarControlObjectFromNode(found, &control, true, app_.Get());
  if (FAILED(hr)) return hr;
  ICommandBarControl* c = control;
  // Reads the id through the control object and drops that reference at once; an object made just
  // for this then goes away and detaches from its node.
  hr = c->get_ID(out);
  c->Release();
  return hr;
}

// One body for both directions, so Open and Save treat the file name and sections alike and differ
// only in the host call.
HRESULT CommandBarsCollection::LoadOrSave(bool load, BSTR file_name, const VARIANT& sections) {
  if (!app_.Get()) return E_FAIL;
  return CallHost(app_.Get(), [&](IHostApplication* h) {
    int32_t mask = 0;
    VariantToLong(sections, &mask, true);
    const std::string name = file_name ? qv::ole::AnsiFromWideBstr(file_name) : std::string();
    // A null file name reaches the host as null, distinct from an empty string. The pointer refers
    // to name, which lives until the host call returns.
    const char* text = file_name ? name.c_str() : nullptr;
    return load ? h->LoadCommandBars(text, mask) : h->SaveCommandBars(text, mask);
  });
}

HRESULT CommandBarsCollection::Open(BSTR file_name, VARIANT sections) { return LoadOrSave(true, file_name, sections); }
HRESULT CommandBarsCollection::Save(BSTR file_name, VARIANT sections) { return LoadOrSave(false, file_name, sections); }

// ---- A bar --------------------------------------------------------------------

TypeInfoHolder& CommandBarObject::TypeInfo() {
  static TypeInfoHolder holder{IID_ICommandBar};
  return holder;
}

// Joins the live list so that a node's link can be resolved to this bar.
CommandBarObject::CommandBarObject(IUnknown* outer, ApplicationObject* app) : ComObject(outer), NodeLink(app) {
  ModuleLock();
  TypeInfo().AddUse();
  LiveObjects<CommandBarObject>::Add(this);
}

// LetGo has to run here, while the NodeLink part is still intact, to clear the node's link and
// release the controls collection.
CommandBarObject::~CommandBarObject() {
  LiveObjects<CommandBarObject>::Remove(this);
  LetGo();
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CommandBarObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_ICommandBar) return static_cast<ICommandBar*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT CommandBarObject::get_Application(IDispatch** out) { return NodeApplication(out); }
// A bar reports the application as its parent, not the collection it was taken from.
HRESULT CommandBarObject::get_Parent(IDispatch** out) { return NodeApplication(out); }
HRESULT CommandBarObject::get_Builtin(NORV_BOOL* out) { return NodeFlag(&CommandBarNode::builtin, out); }
HRESULT CommandBarObject::get_Enabled(NORV_BOOL* out) { return NodeFlag(&CommandBarNode::enabled, out); }
HRESULT CommandBarObject::get_Visible(NORV_BOOL* out) { return NodeFlag(&CommandBarNode::visible, out); }
HRESULT CommandBarObject::get_Left(double* out) { return NodeFloat(&CommandBarNode::left, out); }
HRESULT CommandBarObject::get_Top(double* out) { return NodeFloat(&CommandBarNode::top, out); }
HRESULT CommandBarObject::get_Width(double* out) { return NodeFloat(&CommandBarNode::width, out); }
HRESULT CommandBarObject::get_Height(double* out) { return NodeFloat(&CommandBarNode::height, out); }
HRESULT CommandBarObject::get_Name(BSTR* out) { return NodeText(kBarCaption, out); }
HRESULT CommandBarObject::get_Index(LONG* out) { return NodeIndex(out); }
HRESULT CommandBarObject::get__Info(LONG* out) { return NodeInfo(out); }

HRESULT CommandBarObject::get_Controls(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The cast names one base as the owner's identity; ParentNode later queries it for the bar
  // interface.
  return NodeControls(static_cast<ICommandBar*>(this), out);
}

// Refuses with a bare E_FAIL and leaves no error report, unlike the other setters.
HRESULT CommandBarObject::put_Height(double) { return E_FAIL; }

// Stores its value even though it reports E_NOTIMPL, and a null pointer gets that same answer, not
// E_POINTER.
HRESULT CommandBarObject::get_Position(LONG* out) {
  Clear(out);
  if (out) *out = 6;  // norvBarMenuBar
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// Unlike get_Position, null is refused with E_POINTER before the fixed value is stored.
HRESULT CommandBarObject::get_Type(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 1;  // norvBarTypeMenuBar
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CommandBarObject::get_Temporary(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// Clears the value when a pointer is given and then reports E_NOTIMPL; null is not an error of its
// own here.
#define NORVAX_BAR_ZERO_NOT_IMPLEMENTED(member, type) \
  HRESULT CommandBarObject::member(type* out) {       \
    Clear(out);                                       \
    return Report(kMsgNotImplemented, E_NOTIMPL);     \
  }
NORVAX_BAR_ZERO_NOT_IMPLEMENTED(get_Protection, LONG)
NORVAX_BAR_ZERO_NOT_IMPLEMENTED(get_RowIndex, LONG)
NORVAX_BAR_ZERO_NOT_IMPLEMENTED(get_TabIndex, LONG)
NORVAX_BAR_ZERO_NOT_IMPLEMENTED(get_Tabs, LONG)
#undef NORVAX_BAR_ZERO_NOT_IMPLEMENTED

HRESULT CommandBarObject::FindControl(VARIANT, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The value is ignored, so a client that sets a property and reads it back sees what the node held
// before.
#define NORVAX_BAR_PUT_NOT_IMPLEMENTED(member, type) \
  HRESULT CommandBarObject::member(type) { return Report(kMsgNotImplemented, E_NOTIMPL); }
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Enabled, NORV_BOOL)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Left, double)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Name, BSTR)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Position, LONG)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Protection, LONG)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_RowIndex, LONG)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_TabIndex, LONG)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Temporary, NORV_BOOL)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Top, double)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Visible, NORV_BOOL)
NORVAX_BAR_PUT_NOT_IMPLEMENTED(put_Width, double)
#undef NORVAX_BAR_PUT_NOT_IMPLEMENTED
HRESULT CommandBarObject::Delete() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CommandBarObject::Reset() { return Report(kMsgNotImplemented, E_NOTIMPL); }

}  // namespace norvax
