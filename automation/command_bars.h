// The automation view of the host's command-bar tree: the CommandBars
// collection over the root's children, CommandBar objects for the bars,
// CommandBarControls collections over a bar's or popup's children and
// CommandBarControl objects for the controls.  The objects read the host's
// nodes (modlx/host.h), write only a node's wrapper link, and ask the host
// to add controls and to load and save the configuration.
#pragma once

#include <unordered_set>

#include "app_ui.h"
#include "interfaces.h"
#include "kept_children.h"
#include "modlx/host.h"
#include "modlx/wrapper.h"
#include "ole/object.h"
#include "type_info.h"

namespace norvax {

class CommandBarControls;

// The kept-child maker of the Application object's CommandBars row.
HRESULT MakeCommandBars(ApplicationObject* owner, IUnknown** out);

class CommandBarObject;
class CommandBarControlObject;

// The live objects of one kind: a node's wrapper link is trusted only when
// it is the entry link of one of them.
template <class T>
class LiveObjects {
 public:
  static void Add(T* object) {
    if (!set_) set_ = new std::unordered_set<T*>;
    set_->insert(object);
  }
  static void Remove(T* object) {
    if (!set_) return;
    set_->erase(object);
    if (set_->empty()) {  // nothing is left behind when the library is unloaded
      delete set_;
      set_ = nullptr;
    }
  }
  static T* FromLink(IWrapperLink* link) {
    if (set_)
      for (T* object : *set_)
        if (static_cast<IWrapperLink*>(object) == link) return object;
    return nullptr;
  }

 private:
  static inline std::unordered_set<T*>* set_ = nullptr;
};

// What the collections, bars and controls share: the entry link (Attach
// follows the node, clearing the wrapper link of the one held so far;
// Notify does nothing), the Application object, the kept Controls
// collection, and the members read from the node (E_POINTER, the out
// value's start, E_FAIL without a node).
class NodeLink : public IWrapperLink {
 public:
  CommandBarNode* Node() const { return node_; }
  HRESULT Notify(int32_t, intptr_t) override { return S_OK; }
  HRESULT Attach(void* node) override;

 protected:
  explicit NodeLink(ApplicationObject* app) : app_(app) {}
  ~NodeLink() = default;
  HRESULT NodeFlag(int32_t CommandBarNode::*field, NORV_BOOL* out) const;
  HRESULT NodeFloat(float CommandBarNode::*field, double* out) const;
  HRESULT NodeText(int which, BSTR* out) const;
  HRESULT NodeIndex(LONG* out) const;
  HRESULT NodeInfo(LONG* out) const;
  HRESULT NodeApplication(IDispatch** out) const;
  // The kept Controls collection, made on first use with `owner`.
  HRESULT NodeControls(IUnknown* owner, IDispatch** out);
  // On destruction: the node let go, the Controls collection told that its
  // owner is gone and released.
  void LetGo();

  CommandBarNode* node_ = nullptr;
  AppLink app_;
  CommandBarControls* controls_ = nullptr;
};

// The object attached to a node (made and attached when there is none and
// `create` is set), with one reference for the caller (the node holds
// none).  E_POINTER without out; E_UNEXPECTED for a node without object
// and no create flag; E_FAIL when the node's wrapper link is not an object
// of that kind.
template <class T, class Interface>
HRESULT NodeObjectFromNode(CommandBarNode* node, T** out, bool create, ApplicationObject* app);
HRESULT CommandBarObjectFromNode(CommandBarNode* node, CommandBarObject** out, bool create, ApplicationObject* app);
HRESULT CommandBarControlObjectFromNode(CommandBarNode* node, CommandBarControlObject** out, bool create,
                                        ApplicationObject* app);

class CommandBarsCollection final : public qv::ole::ComObject,
                                    public ICommandBars,
                                    public NodeLink,
                                    public IKeptChild,
                                    public ISupportErrorInfo {
 public:
  CommandBarsCollection(IUnknown* outer, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ICommandBars, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ICommandBars)
  static TypeInfoHolder& TypeInfo();

  // The root from the host (slot 41); the host's failure, E_FAIL without text.
  HRESULT AttachRoot();
  void ForgetOwner() override { app_.Clear(); }

  HRESULT get_ActiveMenuBar(IDispatch** out) override;
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(VARIANT name, VARIANT position, VARIANT menu_bar, VARIANT temporary, IDispatch** out) override;
  HRESULT AddTabbedBar(VARIANT name, VARIANT position, VARIANT temporary, IDispatch** out) override;
  HRESULT FindControl(VARIANT type, VARIANT id, VARIANT tag, VARIANT visible, IDispatch** out) override;
  HRESULT FindControlId(VARIANT type, VARIANT command_name, VARIANT caption, VARIANT tag, VARIANT visible,
                        LONG* out) override;
  HRESULT Open(BSTR file_name, VARIANT sections) override;
  HRESULT Save(BSTR file_name, VARIANT sections) override;

 protected:
  ~CommandBarsCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT LoadOrSave(bool load, BSTR file_name, const VARIANT& sections);
};

class CommandBarObject final : public qv::ole::ComObject,
                               public ICommandBar,
                               public NodeLink,
                               public ISupportErrorInfo {
 public:
  CommandBarObject(IUnknown* outer, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ICommandBar, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ICommandBar)
  static TypeInfoHolder& TypeInfo();

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Builtin(NORV_BOOL* out) override;
  HRESULT get_Controls(IDispatch** out) override;
  HRESULT get_Enabled(NORV_BOOL* out) override;
  HRESULT put_Enabled(NORV_BOOL value) override;
  HRESULT get_Height(double* out) override;
  HRESULT put_Height(double value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Left(double* out) override;
  HRESULT put_Left(double value) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR value) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Position(LONG* out) override;
  HRESULT put_Position(LONG value) override;
  HRESULT get_Protection(LONG* out) override;
  HRESULT put_Protection(LONG value) override;
  HRESULT get_RowIndex(LONG* out) override;
  HRESULT put_RowIndex(LONG value) override;
  HRESULT get_TabIndex(LONG* out) override;
  HRESULT put_TabIndex(LONG value) override;
  HRESULT get_Tabs(LONG* out) override;
  HRESULT get_Temporary(NORV_BOOL* out) override;
  HRESULT put_Temporary(NORV_BOOL value) override;
  HRESULT get_Top(double* out) override;
  HRESULT put_Top(double value) override;
  HRESULT get_Type(LONG* out) override;
  HRESULT get_Visible(NORV_BOOL* out) override;
  HRESULT put_Visible(NORV_BOOL value) override;
  HRESULT get_Width(double* out) override;
  HRESULT put_Width(double value) override;
  HRESULT get__Info(LONG* out) override;
  HRESULT Delete() override;
  HRESULT FindControl(VARIANT type, VARIANT id, VARIANT tag, VARIANT visible, IDispatch** out) override;
  HRESULT Reset() override;

 protected:
  ~CommandBarObject() override;
  void* FindInterface(REFIID iid) override;
};

class CommandBarControls final : public qv::ole::ComObject,
                                 public ICommandBarControls,
                                 public IWrapperLink,
                                 public ISupportErrorInfo {
 public:
  // owner: the CommandBar or CommandBarControl object that keeps it.
  CommandBarControls(IUnknown* outer, IUnknown* owner, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ICommandBarControls, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ICommandBarControls)
  static TypeInfoHolder& TypeInfo();
  // The owner is going: no parent node from then on.
  void ForgetOwner() { owner_ = nullptr; }

  HRESULT Notify(int32_t, intptr_t) override { return S_OK; }
  HRESULT Attach(void*) override { return S_OK; }

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(LONG type, VARIANT id, VARIANT parameter, VARIANT before, VARIANT temporary, IDispatch** out) override;

 protected:
  ~CommandBarControls() override;
  void* FindInterface(REFIID iid) override;

 private:
  // The owner's node through its _Info (a control first, then a bar).
  CommandBarNode* ParentNode();
  IUnknown* owner_;
  AppLink app_;
};

class CommandBarControlObject final : public qv::ole::ComObject,
                                      public ICommandBarControl,
                                      public NodeLink,
                                      public ISupportErrorInfo {
 public:
  CommandBarControlObject(IUnknown* outer, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ICommandBarControl, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ICommandBarControl)
  static TypeInfoHolder& TypeInfo();

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_BeginGroup(NORV_BOOL* out) override;
  HRESULT put_BeginGroup(NORV_BOOL value) override;
  HRESULT get_Builtin(NORV_BOOL* out) override;
  HRESULT get_Caption(BSTR* out) override;
  HRESULT put_Caption(BSTR value) override;
  HRESULT get_CommandBar(IDispatch** out) override;
  HRESULT get_Controls(IDispatch** out) override;
  HRESULT get_Description(BSTR* out) override;
  HRESULT put_Description(BSTR value) override;
  HRESULT get_Enabled(NORV_BOOL* out) override;
  HRESULT put_Enabled(NORV_BOOL value) override;
  HRESULT get_Height(double* out) override;
  HRESULT put_Height(double value) override;
  HRESULT get_ID(LONG* out) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Left(double* out) override;
  HRESULT get_OLEMenuGroup(LONG* out) override;
  HRESULT put_OLEMenuGroup(LONG value) override;
  HRESULT get_OnAction(VARIANT* out) override;
  HRESULT put_OnAction(VARIANT value) override;
  HRESULT get_Parameter(BSTR* out) override;
  HRESULT put_Parameter(BSTR value) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Tag(BSTR* out) override;
  HRESULT put_Tag(BSTR value) override;
  HRESULT get_Temporary(NORV_BOOL* out) override;
  HRESULT put_Temporary(NORV_BOOL value) override;
  HRESULT get_TooltipText(LONG locale, BSTR* out) override;
  HRESULT put_TooltipText(LONG locale, BSTR value) override;
  HRESULT get_Top(double* out) override;
  HRESULT get_Type(LONG* out) override;
  HRESULT get_Visible(NORV_BOOL* out) override;
  HRESULT put_Visible(NORV_BOOL value) override;
  HRESULT get_Width(double* out) override;
  HRESULT put_Width(double value) override;
  HRESULT get__Info(LONG* out) override;
  HRESULT Copy(VARIANT bar, VARIANT before, IDispatch** out) override;
  HRESULT Delete() override;
  HRESULT Execute() override;
  HRESULT Move(VARIANT bar, VARIANT before, IDispatch** out) override;
  HRESULT Reset() override;
  HRESULT SetFocus() override;

 protected:
  ~CommandBarControlObject() override;
  void* FindInterface(REFIID iid) override;
};

}  // namespace norvax
