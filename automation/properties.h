// The Properties collection of a graphic and its Property objects: every
// property of the graphic (built-in, its regen method's and the user
// properties) by 0-based position or by name, read and written as
// automation values.  The collection asks its owner for the engine graphic
// at every call; once the owner detaches it (the Graphic object going) it
// and its Property objects answer that the object no longer exists.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "kept_children.h"
#include "modlx/automation.h"
#include "ole/object.h"
#include "type_info.h"

struct GraphicRecord;

namespace norvax {

class PropertyObject;

// The owner's answer to "which graphic": the engine graphic the owner
// stands for now, or null.
using PropertiesGraphicResolver = GraphicRecord* (*)(void* owner);

class GraphicProperties final : public qv::ole::ComObject,
                                public IProperties,
                                public IKeptChild,
                                public ISupportErrorInfo {
 public:
  GraphicProperties(IUnknown* outer, IDispatch* parent, PropertiesGraphicResolver resolve, void* owner,
                    ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IProperties, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IProperties)

  static TypeInfoHolder& TypeInfo();
  // A new collection for the owner (parent: what Parent answers; no
  // reference is kept to it), with one reference into *out.
  static HRESULT Make(IDispatch* parent, PropertiesGraphicResolver resolve, void* owner, ApplicationObject* app,
                      GraphicProperties** out);

  // The owner is going: the collection no longer reaches it.
  void Detach();
  void ForgetOwner() override { Detach(); }
  // The graphic now, or null (stale).
  GraphicRecord* Graphic() const;
  ApplicationObject* App() const { return app_.Get(); }
  // How many Property objects the cache holds (tests).
  size_t CachedCount() const { return cache_.size(); }

  // Called by the Property objects.
  void Cache(int32_t id, PropertyObject* object);  // adds a reference
  void Forget(PropertyObject* object);              // no release

  // IProperties
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT Item(VARIANT index, IDispatch** item) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(BSTR name, VARIANT value, VARIANT read_only, VARIANT id, IDispatch** added) override;
  HRESULT Edit() override;
  HRESULT Enumerate(VARIANT* ids, VARIANT* names, VARIANT* types) override;
  HRESULT _FindIndex(LONG entry_id, LONG* index) override;
  HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) override;

 protected:
  ~GraphicProperties() override;
  void* FindInterface(REFIID iid) override;

 private:
  // The property id a position or name stands for (*id 0 on failure).
  HRESULT Resolve(const VARIANT& index, int32_t* id);
  HRESULT ResolveName(GraphicRecord* g, const std::string& name, int32_t* id);
  // The graphic's property ids in listing order; prunes the cache against
  // them.
  std::vector<int32_t> MapAndPrune(GraphicRecord* g);
  // The cached Property object of the id, or a new one (cached), with a
  // reference for the caller.
  HRESULT ObjectFor(int32_t id, IDispatch** out);

  AppLink app_;
  IDispatch* parent_;
  PropertiesGraphicResolver resolve_;
  void* owner_;
  std::vector<std::pair<int32_t, PropertyObject*>> cache_;
};

class PropertyObject final : public qv::ole::ComObject, public IProperty, public ISupportErrorInfo {
 public:
  PropertyObject(IUnknown* outer, GraphicProperties* collection, int32_t id, std::string name);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IProperty, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IProperty)

  static TypeInfoHolder& TypeInfo();

  int32_t Id() const { return id_; }
  // The collection prunes the object away or goes: it is stale from now.
  void Detach() { collection_ = nullptr; }
  bool Attached() const { return collection_ != nullptr; }

  // IProperty
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Builtin(NORV_BOOL* out) override;
  HRESULT get_Domain(LONG* out) override;
  HRESULT get_ID(LONG* out) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_ReadOnly(NORV_BOOL* out) override;
  HRESULT put_ReadOnly(NORV_BOOL value) override;
  HRESULT get_Type(int16_t* out) override;
  HRESULT get_Value(LONG locale, VARIANT* out) override;
  HRESULT put_Value(LONG locale, VARIANT value) override;
  HRESULT Delete() override;
  HRESULT Duplicate(BSTR name, IDispatch** out) override;

 protected:
  ~PropertyObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  // The graphic through a live collection, or null (stale).
  GraphicRecord* Graphic() const;

  AppLink app_;
  GraphicProperties* collection_;
  int32_t id_;
  std::string name_;
  VARIANT last_;
};

// A property name as the engine takes it: the ANSI bytes of the wide
// name, cut to the engine's longest property name.
std::string EnginePropertyName(BSTR name);

}  // namespace norvax
