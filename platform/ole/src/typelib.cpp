// ITypeLib and ITypeInfo over a parsed interface description, and the
// loading and registration of type libraries.
#include <strings.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "ole/activation.h"
#include "ole/bstr.h"
#include "ole/guid.h"
#include "ole/typeinfo.h"
#include "ole/variant.h"
#include "typelib_model.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resource.h"
#include "win/system.h"

namespace qv::ole::detail {
// Serves type information from a parsed LibraryModel, which the library object owns and does not
// change. A TypeInfo is a small handle: a type index, a view flag and a counted reference to its
// TypeLib, which therefore outlives it. Descriptions come from a text file or from a module's
// resource, pass through TypeLibFromDescription and end up in a TypeLib; the registry functions
// store a library's path and load it again by id and version. Invoke finds the member in the model
// and leaves the call itself to InvokeMember.
HRESULT InvokeMember(const MemberModel& member, void* object, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* excepinfo, UINT* arg_err);
}  // namespace qv::ole::detail

namespace {

using qv::ole::detail::ConstModel;
using qv::ole::detail::kFirstConstId;
using qv::ole::detail::LibraryModel;
using qv::ole::detail::MemberModel;
using qv::ole::detail::TypeModel;

// A dual interface has two views under one index: type 3 is 6 as a dispatch interface and 7 as a
// plain interface.
constexpr HREFTYPE kInterfaceView = 1;  // href = type index * 2 + view bit

BSTR WideBstr(const std::string& ascii) { return qv::ole::WideBstrFromAnsi(ascii.c_str()); }

// Null input and a failed conversion both give an empty string, which LoadTypeLibEx relies on to
// refuse a missing path.
std::string Ansi(LPCOLESTR wide) {
  if (!wide) return {};
  // With length -1 the count includes the terminator: "AB" gives 3, and the resize below cuts the
  // string back to 2.
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string GuidText(REFGUID guid) {
  // A GUID in braces takes 38 characters and a terminator, so 40 is enough.
  OLECHAR wide[40];
  StringFromGUID2(guid, wide, 40);
  return Ansi(wide);
}

class TypeLib;

// One type of a library, seen through one view. The count starts at 1 for whoever asked for the
// object, and the object deletes itself when the count reaches zero.
class TypeInfo final : public ITypeInfo {
 public:
  TypeInfo(TypeLib* lib, int index, bool interface_view);
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITypeInfo)) return E_NOINTERFACE;
    *object = static_cast<ITypeInfo*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetTypeAttr(TYPEATTR** attr) override;
  HRESULT GetTypeComp(ITypeComp** comp) override {
    if (comp) *comp = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override;
  HRESULT GetVarDesc(UINT index, VARDESC** desc) override;
  HRESULT GetNames(MEMBERID id, BSTR* names, UINT max_names, UINT* count) override;
  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override;
  HRESULT GetImplTypeFlags(UINT index, INT* flags) override;
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
  HRESULT Invoke(void* object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 UINT* arg_err) override;
  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) override;
  HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return TYPE_E_BADMODULEKIND; }
  HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
  HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** address) override {
    if (address) *address = nullptr;
    return E_NOTIMPL;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  // Succeeds with a null string, meaning that the member has no marshaling codes.
  HRESULT GetMops(MEMBERID, BSTR* mops) override {
    if (mops) *mops = nullptr;
    return S_OK;
  }
  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
  void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }
  // Undoes GetFuncDesc, which allocates the parameter array separately with new[]; the array must
  // go before the structure that points to it.
  void ReleaseFuncDesc(FUNCDESC* desc) override {
    if (!desc) return;
    delete[] desc->lprgelemdescParam;
    delete desc;
  }
  void ReleaseVarDesc(VARDESC* desc) override {
    if (!desc) return;
    // Plain delete is enough, as GetVarDesc puts only a VT_I4 in the variant, which owns nothing.
    delete desc->lpvarValue;
    delete desc;
  }

 private:
  // Private, so the object can end only through Release, and not on the stack or by an outside
  // delete.
  ~TypeInfo() = default;
  const TypeModel& Type() const;
  const LibraryModel& Lib() const;
  // The enumeration constant of that member id, or null.
  const ConstModel* Const(MEMBERID id) const;

  // A counted reference, taken in the constructor and given back in Release. Type() and Lib()
  // return references into this library's model.
  TypeLib* lib_;
  int index_;
  bool interface_view_;
  std::atomic<ULONG> refs_{1};
};

// Owns the model and, if module_ is not null, one reference to the module the description came
// from. TypeInfo objects count as users, so the library stays until the last of them is released.
class TypeLib final : public ITypeLib {
 public:
  TypeLib(LibraryModel model, HMODULE module) : model_(std::move(model)), module_(module) {}
  const LibraryModel& Model() const { return model_; }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITypeLib)) return E_NOINTERFACE;
    *object = static_cast<ITypeLib*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      // Copied first, because module_ is gone after the delete. The module is freed last, once the
      // model has been destroyed.
      HMODULE m = module_;
      delete this;
      if (m) FreeLibrary(m);
    }
    return left;
  }

  UINT GetTypeInfoCount() override { return static_cast<UINT>(model_.types.size()); }
  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override { return MakeInfo(index, false, info); }
  HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (!kind) return E_INVALIDARG;
    if (index >= model_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = model_.types[index].kind;
    return S_OK;
  }
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    // Enumerations without an id of their own are found by index and name only.
    for (size_t i = 0; i < model_.types.size() && !(guid == GUID_NULL); ++i)
      if (model_.types[i].guid == guid) return MakeInfo(static_cast<UINT>(i), false, info);
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetLibAttr(TLIBATTR** attr) override {
    if (!attr) return E_INVALIDARG;
    *attr = new (std::nothrow) TLIBATTR{model_.libid, model_.lcid, SYS_WIN64, model_.major, model_.minor, 0};
    return *attr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetTypeComp(ITypeComp** comp) override {
    if (comp) *comp = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) override {
    // Index -1 stands for the library itself, the other valid indexes for its types.
    if (index < -1 || index >= static_cast<INT>(model_.types.size())) return TYPE_E_ELEMENTNOTFOUND;
    if (name) *name = WideBstr(index < 0 ? model_.name : model_.types[static_cast<size_t>(index)].name);
    // Only the library carries a help text; types and a library without one get a null string.
    if (doc) *doc = index < 0 && !model_.help.empty() ? WideBstr(model_.help) : nullptr;
    if (help_context) *help_context = 0;
    if (help_file) *help_file = nullptr;
    return S_OK;
  }
  HRESULT IsName(LPOLESTR name, ULONG, BOOL* found) override {
    if (!name || !found) return E_INVALIDARG;
    std::string n = Ansi(name);
    *found = FALSE;
    // Looks through types, members and constants without regard to case. Parameter names are not
    // compared, and the caller's spelling is left as it is.
    for (const TypeModel& t : model_.types) {
      if (strcasecmp(t.name.c_str(), n.c_str()) == 0) *found = TRUE;
      for (const MemberModel& m : t.members)
        if (strcasecmp(m.name.c_str(), n.c_str()) == 0) *found = TRUE;
      for (const ConstModel& c : t.consts)
        if (strcasecmp(c.name.c_str(), n.c_str()) == 0) *found = TRUE;
    }
    return S_OK;
  }
  HRESULT FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids, USHORT* found) override {
    if (!name || !infos || !ids || !found) return E_INVALIDARG;
    std::string n = Ansi(name);
    // found works both ways: on entry the room in the two arrays, on return the number of entries
    // filled.
    USHORT room = *found, got = 0;
    for (size_t i = 0; i < model_.types.size() && got < room; ++i) {
      const TypeModel& t = model_.types[i];
      // Stays MEMBERID_NIL when the type's own name matches. A type yields at most one entry, with
      // its name tried first, then members, then constants.
      MEMBERID id = MEMBERID_NIL;
      bool match = strcasecmp(t.name.c_str(), n.c_str()) == 0;
      for (const MemberModel& m : t.members)
        if (!match && strcasecmp(m.name.c_str(), n.c_str()) == 0) {
          match = true;
          id = m.id;
        }
      for (size_t k = 0; k < t.consts.size() && !match; ++k)
        if (strcasecmp(t.consts[k].name.c_str(), n.c_str()) == 0) {
          match = true;
          id = kFirstConstId + static_cast<MEMBERID>(k);
        }
      // The slot is used up only if the object could be created, so infos and ids stay in step and
      // without gaps.
      if (match && SUCCEEDED(MakeInfo(static_cast<UINT>(i), false, &infos[got]))) ids[got++] = id;
    }
    *found = got;
    return S_OK;
  }
  void ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }

  // The one place where TypeInfo objects are made. It checks the index, so Type() can use it
  // unchecked, and the new object goes to the caller with a count of 1.
  HRESULT MakeInfo(UINT index, bool interface_view, ITypeInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (index >= model_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *info = new (std::nothrow) TypeInfo(this, static_cast<int>(index), interface_view);
    return *info ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~TypeLib() = default;
  LibraryModel model_;
  HMODULE module_;
  std::atomic<ULONG> refs_{1};
};

TypeInfo::TypeInfo(TypeLib* lib, int index, bool interface_view)
    : lib_(lib), index_(index), interface_view_(interface_view) {
  lib_->AddRef();
}

ULONG TypeInfo::Release() {
  ULONG left = --refs_;
  if (left == 0) {
    // The pointer must be saved before the delete. The library is released last, as this may be
    // its final reference and may unload the module as well.
    TypeLib* lib = lib_;
    delete this;
    lib->Release();
  }
  return left;
}

const TypeModel& TypeInfo::Type() const { return lib_->Model().types[static_cast<size_t>(index_)]; }
const LibraryModel& TypeInfo::Lib() const { return lib_->Model(); }

const ConstModel* TypeInfo::Const(MEMBERID id) const {
  const auto& consts = Type().consts;
  // The first test keeps the subtraction from going negative, which would turn into a huge index.
  // Constant ids are consecutive: the third constant has kFirstConstId + 2.
  if (id < kFirstConstId || static_cast<size_t>(id - kFirstConstId) >= consts.size()) return nullptr;
  return &consts[static_cast<size_t>(id - kFirstConstId)];
}

// The caller owns the structure and returns it through ReleaseTypeAttr.
HRESULT TypeInfo::GetTypeAttr(TYPEATTR** attr) {
  if (!attr) return E_INVALIDARG;
  const TypeModel& t = Type();
  auto* a = new (std::nothrow) TYPEATTR{};
  if (!a) return E_OUTOFMEMORY;
  a->guid = t.guid;
  a->memidConstructor = MEMBERID_NIL;
  a->memidDestructor = MEMBERID_NIL;
  // The interface view of a dual type reports itself as a plain interface although the model holds
  // a single kind.
  a->typekind = interface_view_ ? TKIND_INTERFACE : t.kind;
  a->cFuncs = static_cast<WORD>(t.members.size());
  a->cVars = static_cast<WORD>(t.consts.size());
  // A class counts the interfaces it lists; another type has one entry if it has a base and none
  // otherwise.
  a->cImplTypes = static_cast<WORD>(t.kind == TKIND_COCLASS ? t.impls.size() : (t.base >= 0 ? 1 : 0));
  if (t.kind == TKIND_ENUM) {
    a->cbSizeInstance = sizeof(LONG);
    a->cbAlignment = alignof(LONG);
  } else {
    // Inherited slots plus own members, except that members of a dispatch-only type take no slots.
    // With first_slot 7 and 3 members this is 10 slots, or 80 bytes with 8-byte pointers.
    int slots = t.first_slot + (t.dispatch_only ? 0 : static_cast<int>(t.members.size()));
    a->cbSizeVft = static_cast<WORD>(slots * sizeof(void*));
    a->cbAlignment = alignof(void*);
  }
  a->wMajorVerNum = Lib().major;
  a->wMinorVerNum = Lib().minor;
  if (t.kind == TKIND_COCLASS) a->wTypeFlags = TYPEFLAG_FCANCREATE;
  else if (t.dual) a->wTypeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
  else if (t.dispatch_only) a->wTypeFlags = TYPEFLAG_FDISPATCHABLE;
  *attr = a;
  return S_OK;
}

HRESULT TypeInfo::GetFuncDesc(UINT index, FUNCDESC** desc) {
  if (!desc) return E_INVALIDARG;
  *desc = nullptr;
  const TypeModel& t = Type();
  if (index >= t.members.size()) return TYPE_E_ELEMENTNOTFOUND;
  const MemberModel& m = t.members[index];
  auto* d = new (std::nothrow) FUNCDESC{};
  if (!d) return E_OUTOFMEMORY;
  // The return value is described as one more parameter at the end, so a member with 2 parameters
  // and a result reports 3.
  size_t n = m.params.size() + (m.retval != VT_EMPTY ? 1 : 0);
  // At least one element is allocated, and the braces zero the array, so flags and types not set
  // below read as 0.
  d->lprgelemdescParam = new (std::nothrow) ELEMDESC[n ? n : 1]{};
  if (!d->lprgelemdescParam) {
    delete d;
    return E_OUTOFMEMORY;
  }
  for (size_t i = 0; i < m.params.size(); ++i) {
    const auto& p = m.params[i];
    ELEMDESC& e = d->lprgelemdescParam[i];
    // Out parameters are described as references to their type, the same form InvokeMember demands
    // of the argument.
    e.tdesc.vt = p.out ? static_cast<VARTYPE>(VT_BYREF | p.vt) : p.vt;
    e.paramdesc.wParamFlags = static_cast<USHORT>((p.out ? PARAMFLAG_FOUT : PARAMFLAG_FIN) |
                                                  (p.optional ? PARAMFLAG_FOPT : 0) |
                                                  (p.lcid ? PARAMFLAG_FLCID : 0));
    if (p.optional) ++d->cParamsOpt;
  }
  if (m.retval != VT_EMPTY) {
    ELEMDESC& e = d->lprgelemdescParam[n - 1];
    e.tdesc.vt = static_cast<VARTYPE>(VT_BYREF | m.retval);
    e.paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
  }
  d->memid = m.id;
  // The same member of a dual type is reported as a dispatch call in one view and as a virtual
  // call in the other.
  d->funckind = t.dispatch_only || (t.dual && !interface_view_) ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
  d->invkind = m.kind;
  d->callconv = CC_STDCALL;
  d->cParams = static_cast<SHORT>(n);
  // A byte offset, not an index: slot 7 is 56 with 8-byte pointers.
  d->oVft = static_cast<SHORT>(m.slot * static_cast<int>(sizeof(void*)));
  d->elemdescFunc.tdesc.vt = VT_HRESULT;
  d->wFuncFlags = m.flags;
  *desc = d;
  return S_OK;
}

HRESULT TypeInfo::GetVarDesc(UINT index, VARDESC** desc) {
  if (!desc) return E_INVALIDARG;
  *desc = nullptr;
  const TypeModel& t = Type();
  if (index >= t.consts.size()) return TYPE_E_ELEMENTNOTFOUND;
  auto* d = new (std::nothrow) VARDESC{};
  if (!d) return E_OUTOFMEMORY;
  d->lpvarValue = new (std::nothrow) VARIANT;
  if (!d->lpvarValue) {
    delete d;
    return E_OUTOFMEMORY;
  }
  VariantInit(d->lpvarValue);
  d->lpvarValue->vt = VT_I4;
  d->lpvarValue->lVal = t.consts[index].value;
  // The id follows from the position, so Const() can turn it back into the constant.
  d->memid = kFirstConstId + static_cast<MEMBERID>(index);
  d->elemdescVar.tdesc.vt = VT_I4;
  d->wVarFlags = VARFLAG_FREADONLY;
  d->varkind = VAR_CONST;
  *desc = d;
  return S_OK;
}

HRESULT TypeInfo::GetNames(MEMBERID id, BSTR* names, UINT max_names, UINT* count) {
  if (!names || !count) return E_INVALIDARG;
  *count = 0;
  if (const ConstModel* c = Const(id)) {
    if (max_names > 0) names[(*count)++] = WideBstr(c->name);
    return S_OK;
  }
  // 0xF joins the four INVOKEKIND bits (1 call, 2 get, 4 put, 8 put by reference), because the
  // caller gives only an id and no kind.
  const MemberModel* m = qv::ole::detail::FindMember(Lib(), index_, id, 0xF);
  if (!m) return TYPE_E_ELEMENTNOTFOUND;
  if (max_names == 0) return S_OK;
  names[(*count)++] = WideBstr(m->name);
  // Parameter names follow the member's own in declaration order, locale parameters included,
  // until the caller's array is full.
  for (const auto& p : m->params) {
    if (*count >= max_names) break;
    names[(*count)++] = WideBstr(p.name);
  }
  return S_OK;
}

HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* ref) {
  if (!ref) return E_INVALIDARG;
  const TypeModel& t = Type();
  // Index -1 asks a dual dispatch interface for its interface view: type 3 answers 7. From the
  // interface view itself, or for a type that is not dual, there is nothing to return.
  if (index == static_cast<UINT>(-1)) {
    if (!t.dual || interface_view_) return TYPE_E_ELEMENTNOTFOUND;
    *ref = static_cast<HREFTYPE>(index_) * 2 + kInterfaceView;
    return S_OK;
  }
  if (t.kind == TKIND_COCLASS) {
    if (index >= t.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *ref = static_cast<HREFTYPE>(t.impls[index].type) * 2;
    return S_OK;
  }
  if (index != 0 || t.base < 0) return TYPE_E_ELEMENTNOTFOUND;
  *ref = static_cast<HREFTYPE>(t.base) * 2 + (interface_view_ ? kInterfaceView : 0);
  return S_OK;
}

HRESULT TypeInfo::GetImplTypeFlags(UINT index, INT* flags) {
  if (!flags) return E_INVALIDARG;
  const TypeModel& t = Type();
  if (t.kind != TKIND_COCLASS) {
    *flags = 0;
    // A type that is not a class has at most its base, at index 0, and that carries no flags.
    return index == 0 && t.base >= 0 ? S_OK : TYPE_E_ELEMENTNOTFOUND;
  }
  if (index >= t.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
  *flags = (t.impls[index].is_default ? IMPLTYPEFLAG_FDEFAULT : 0) | (t.impls[index].source ? IMPLTYPEFLAG_FSOURCE : 0);
  return S_OK;
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) {
  if (!names || !ids) return E_INVALIDARG;
  if (count == 0) return S_OK;
  // Set beforehand, so names that stay unresolved are marked on each way out below.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  std::string name = Ansi(names[0]);
  const auto& consts = Type().consts;
  for (size_t k = 0; k < consts.size(); ++k)
    if (strcasecmp(consts[k].name.c_str(), name.c_str()) == 0) {
      ids[0] = kFirstConstId + static_cast<MEMBERID>(k);
      // Constants have no parameters, so further names cannot be resolved.
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  const MemberModel* found = nullptr;
  // Climbs from this type through its bases and stops at the first match, so a member of the
  // derived type hides one of the same name further up.
  for (int t = index_; t >= 0 && !found; t = Lib().types[static_cast<size_t>(t)].base)
    for (const MemberModel& m : Lib().types[static_cast<size_t>(t)].members)
      if (strcasecmp(m.name.c_str(), name.c_str()) == 0) {
        found = &m;
        break;
      }
  if (!found) return DISP_E_UNKNOWNNAME;
  ids[0] = found->id;
  HRESULT hr = S_OK;
  for (UINT i = 1; i < count; ++i) {
    std::string p = Ansi(names[i]);
    // A parameter's id is its position among those callers pass.
    MEMBERID position = 0;
    for (size_t k = 0; k < found->params.size(); ++k) {
      if (found->params[k].lcid) continue;
      if (strcasecmp(found->params[k].name.c_str(), p.c_str()) == 0) ids[i] = position;
      // Counts only parameters that callers pass, as MatchArguments does: in (a, locale, b) the id
      // of b is 1.
      ++position;
    }
    // The loop goes on after an unknown name, so the caller still gets the ids of the others along
    // with the error.
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

// The object must already be a pointer to the interface this type describes; it is called through
// its table without a QueryInterface. The flags take part in finding the member, as a get and a
// put may share an id.
HRESULT TypeInfo::Invoke(void* object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepinfo, UINT* arg_err) {
  if (!object) return E_INVALIDARG;
  const TypeModel& t = Type();
  // Classes, enumerations and dispatch-only interfaces have no virtual
  // table to call through.
  if (t.kind == TKIND_COCLASS || t.kind == TKIND_ENUM || t.dispatch_only) return TYPE_E_ELEMENTNOTFOUND;
  const MemberModel* m = qv::ole::detail::FindMember(Lib(), index_, id, flags);
  if (!m) return DISP_E_MEMBERNOTFOUND;
  // Stands in for a null params, since InvokeMember reads the structure without a check.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return qv::ole::detail::InvokeMember(*m, object, flags, params ? params : &none, result, excepinfo, arg_err);
}

HRESULT TypeInfo::GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) {
  std::string text;
  // MEMBERID_NIL asks for the type itself. Each output pointer may be null if the caller does not
  // want that part.
  if (id == MEMBERID_NIL) {
    text = Type().name;
  } else if (const ConstModel* c = Const(id)) {
    text = c->name;
  } else {
    const MemberModel* m = qv::ole::detail::FindMember(Lib(), index_, id, 0xF);
    if (!m) return TYPE_E_ELEMENTNOTFOUND;
    text = m->name;
  }
  if (name) *name = WideBstr(text);
  if (doc) *doc = nullptr;
  if (help_context) *help_context = 0;
  if (help_file) *help_file = nullptr;
  return S_OK;
}

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) {
  if (!info) return E_INVALIDARG;
  *info = nullptr;
  UINT index = ref / 2;
  bool view = (ref & kInterfaceView) != 0;
  // Undoes the reference numbering: 7 is type 3 in its interface view, which exists for dual types
  // only.
  if (index >= Lib().types.size() || (view && !Lib().types[index].dual)) return TYPE_E_ELEMENTNOTFOUND;
  return lib_->MakeInfo(index, view, info);
}

HRESULT TypeInfo::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (Type().kind != TKIND_COCLASS) return TYPE_E_BADMODULEKIND;
  // Only classes can be created; the type's own id is used as the class id, and just in-process
  // servers are considered.
  return CoCreateInstance(Type().guid, outer, CLSCTX_INPROC_SERVER, iid, object);
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  if (!lib) return E_INVALIDARG;
  // Counted for the caller, who must release the library separately from this object.
  lib_->AddRef();
  *lib = lib_;
  if (index) *index = static_cast<UINT>(index_);
  return S_OK;
}

// The description in a module's resources.
bool ModuleDescription(HMODULE module, const char** text, size_t* size) {
  // The description is resource 1 of type "TYPELIB". The text belongs to the module, so it can be
  // used only while the module is loaded, and its length comes from the resource, not from a
  // terminator.
  HRSRC r = FindResource(module, MAKEINTRESOURCE(1), "TYPELIB");
  if (!r) return false;
  HGLOBAL g = LoadResource(module, r);
  *text = static_cast<const char*>(LockResource(g));
  *size = SizeofResource(module, r);
  return *text != nullptr;
}

}  // namespace

namespace qv::ole {

// On success the library takes over the caller's reference to module and frees it with its own
// last release. On failure the reference stays with the caller. A null module means there is
// nothing to free.
HRESULT TypeLibFromDescription(const char* text, size_t size, HMODULE module, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  LibraryModel model;
  std::string error;
  if (!detail::ParseDescription(text, size, &model, &error)) return TYPE_E_INVDATAREAD;
  auto* made = new (std::nothrow) TypeLib(std::move(model), module);
  if (!made) return E_OUTOFMEMORY;
  *lib = made;
  return S_OK;
}

HRESULT LoadModuleTypeLib(const void* address, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  HMODULE module = qv::win::ModuleFromAddress(address);
  const char* text = nullptr;
  size_t size = 0;
  if (!module || !ModuleDescription(module, &text, &size)) return TYPE_E_CANTLOADLIBRARY;
  // Null is passed for the module, so releasing the library does not unload the module the address
  // lies in.
  return TypeLibFromDescription(text, size, nullptr, lib);
}

}  // namespace qv::ole

HRESULT LoadTypeLibEx(LPCOLESTR file, REGKIND kind, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  std::string path = Ansi(file);
  if (path.empty()) return E_INVALIDARG;
  HRESULT hr = TYPE_E_CANTLOADLIBRARY;
  // A file that holds the description itself.
  std::string unix_path = path;
  for (char& c : unix_path)
    if (c == '\\') c = '/';
  {
    std::ifstream in(unix_path, std::ios::binary);
    char head[8] = {};
    // The first 7 bytes decide: a file starting with "library" is read as text, while anything
    // else, including a file that cannot be opened, is tried as a module.
    if (in && in.read(head, 7) && std::memcmp(head, "library", 7) == 0) {
      in.seekg(0, std::ios::end);
      auto size = static_cast<size_t>(in.tellg());
      // At most 1048576 bytes are read. A failed tellg gives -1, which becomes a huge size and
      // ends in the error branch too.
      if (size <= (1u << 20)) {
        std::string text(size, '\0');
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(size));
        hr = in ? qv::ole::TypeLibFromDescription(text.data(), text.size(), nullptr, lib) : TYPE_E_INVDATAREAD;
      } else {
        hr = TYPE_E_INVDATAREAD;
      }
    } else {
      // Uses the path as given; the version with forward slashes is only for opening the file
      // directly.
      HMODULE module = LoadLibrary(path.c_str());
      const char* text = nullptr;
      size_t size = 0;
      if (module && ModuleDescription(module, &text, &size)) {
        // The library now holds the module until its last release; if parsing fails, the reference
        // is given back here.
        hr = qv::ole::TypeLibFromDescription(text, size, module, lib);
        if (FAILED(hr)) FreeLibrary(module);
      } else if (module) {
        FreeLibrary(module);
      }
    }
  }
  // Only REGKIND_REGISTER writes to the registry. If registration fails, the loaded library is
  // released and the caller gets null, never a library together with an error.
  if (SUCCEEDED(hr) && kind == REGKIND_REGISTER) {
    HRESULT reg = RegisterTypeLib(*lib, file, nullptr);
    if (FAILED(reg)) {
      (*lib)->Release();
      *lib = nullptr;
      return reg;
    }
  }
  return hr;
}

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) { return LoadTypeLibEx(file, REGKIND_DEFAULT, lib); }

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR path, LPCOLESTR) {
  if (!lib || !path) return E_INVALIDARG;
  TLIBATTR* attr = nullptr;
  HRESULT hr = lib->GetLibAttr(&attr);
  if (FAILED(hr)) return hr;
  std::string libid = GuidText(attr->guid);
  // The version is written in decimal, as LoadRegTypeLib parses it: version 1.0 gives a key ending
  // in "\1.0".
  std::string key = "TypeLib\\" + libid + "\\" + std::to_string(attr->wMajorVerNum) + "." +
                    std::to_string(attr->wMinorVerNum);
  // Both the id and the version must have been copied out before the structure is returned.
  lib->ReleaseTLibAttr(attr);
  // The key's text: the library's help text, else its name.
  BSTR name = nullptr, help = nullptr;
  lib->GetDocumentation(-1, &name, &help, nullptr, nullptr);
  std::string lib_name = qv::ole::AnsiFromWideBstr(help ? help : name);
  SysFreeString(name);
  SysFreeString(help);
  bool ok = qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, key, "", lib_name) == ERROR_SUCCESS &&
            qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, key + "\\0\\win32", "", Ansi(path)) == ERROR_SUCCESS;
  // The loop ends with the first failed write, through ok. Only interfaces and dispatch interfaces
  // get an entry, which leads from the interface id to the library id.
  for (UINT i = 0; ok && i < lib->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    if (FAILED(lib->GetTypeInfoType(i, &kind)) || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH)) continue;
    ITypeInfo* info = nullptr;
    TYPEATTR* a = nullptr;
    if (FAILED(lib->GetTypeInfo(i, &info))) continue;
    if (SUCCEEDED(info->GetTypeAttr(&a))) {
      ok = qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Interface\\" + GuidText(a->guid) + "\\TypeLib", "",
                                      libid) == ERROR_SUCCESS;
      info->ReleaseTypeAttr(a);
    }
    info->Release();
  }
  return ok ? S_OK : TYPE_E_CANTLOADLIBRARY;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  std::string base = "TypeLib\\" + GuidText(libid);
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, base.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return TYPE_E_LIBNOTREGISTERED;
  // The exact version, else the highest minor version of the same major one.
  std::string best;
  long best_minor = -1;
  for (DWORD i = 0;; ++i) {
    char name[64];
    // Must be set again in each round, because RegEnumKeyEx replaces it with the length of the
    // name it returned.
    DWORD size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    unsigned maj = 0, min = 0;
    char extra = 0;
    // The extra %c catches trailing characters: "1.0" gives 2 conversions, while "1.0x" gives 3
    // and is skipped.
    if (std::sscanf(name, "%u.%u%c", &maj, &min, &extra) != 2 || maj != major || min < minor) continue;
    if (static_cast<long>(min) > best_minor) {
      best_minor = static_cast<long>(min);
      best = name;
    }
  }
  RegCloseKey(key);
  std::string path;
  if (best.empty() || !qv::win::RegistryReadText(HKEY_CLASSES_ROOT, base + "\\" + best + "\\0\\win32", "", &path))
    return TYPE_E_LIBNOTREGISTERED;
  std::u16string wide;
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  wide.resize(static_cast<size_t>(n > 0 ? n : 1));
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
  // REGKIND_NONE, because the path has just come from the registry and need not be written back.
  return LoadTypeLibEx(wide.c_str(), REGKIND_NONE, lib);
}
