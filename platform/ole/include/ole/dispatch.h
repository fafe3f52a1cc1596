// Dispatch: the standard IDispatch of a dual interface over its type
// information, and calling members of any IDispatch by name or id with
// typed arguments.
//
// A server object with a dual interface IThing (described in the server's
// own TYPELIB resource, see ole/typeinfo.h) puts, in its class body,
//
//   QV_OLE_DISPATCH_MEMBERS(IThing, ThingTypeInfo())
//
// where ThingTypeInfo() answers a static qv::ole::TypeInfoSlot{IID_IThing}
// of the server.  GetTypeInfoCount answers 1; Invoke clears the thread's
// error object, then the type information calls the member (arguments in
// reverse order, named ones first; a missing optional argument arrives as
// VT_ERROR DISP_E_PARAMNOTFOUND; a failing member answers DISP_E_EXCEPTION
// with the EXCEPINFO filled from the thread's error object).
#pragma once

#include <initializer_list>
#include <mutex>

#include "ole/typeinfo.h"
#include "ole/types.h"
#include "ole/unknown.h"

namespace qv::ole {

// The type information of one interface, read from the type library of the
// module that holds the slot, on first use (under a lock), and kept until
// the slot is destroyed with its module.
class TypeInfoSlot {
 public:
  explicit TypeInfoSlot(const IID& iid) : iid_(iid) {}
  TypeInfoSlot(const TypeInfoSlot&) = delete;
  TypeInfoSlot& operator=(const TypeInfoSlot&) = delete;
  ~TypeInfoSlot() {
    if (info_) info_->Release();
  }
  // No reference is added; null when the module's type library has no such
  // interface.
  ITypeInfo* Get() {
    std::lock_guard<std::mutex> g(lock_);
    if (!info_) {
      ITypeLib* lib = nullptr;
      if (SUCCEEDED(LoadModuleTypeLib(this, &lib))) {
        lib->GetTypeInfoOfGuid(iid_, &info_);
        lib->Release();
      }
    }
    return info_;
  }

 private:
  IID iid_;
  std::mutex lock_;
  ITypeInfo* info_ = nullptr;
};

// The IDispatch members over type information (null info: E_UNEXPECTED).
HRESULT DispatchGetTypeInfo(ITypeInfo* info, UINT index, ITypeInfo** out);
HRESULT DispatchGetIDsOfNames(ITypeInfo* info, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT DispatchInvoke(ITypeInfo* info, void* object, DISPID id, REFIID riid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepinfo, UINT* arg_err);

// One argument of InvokeByName/InvokeById.  Numbers, booleans and texts are
// passed by value (texts as new UTF-16 BSTRs, freed after the call; Ansi()
// makes the byte-carrying form); pointers to a LONG, BSTR or VARIANT are
// passed by reference; Missing() leaves an optional argument out.
class Arg {
 public:
  Arg(LONG value);
  Arg(double value);
  Arg(bool value);
  Arg(const char* text);      // converted from code page 1252
  Arg(const OLECHAR* text);
  Arg(IDispatch* object);     // no reference is taken
  Arg(const VARIANT& value);  // as it stands, not copied
  Arg(LONG* out);
  Arg(BSTR* out);
  Arg(VARIANT* out);
  static Arg Missing();
  static Arg Ansi(const char* text);
  Arg(Arg&& other) noexcept : value_(other.value_), owned_(other.owned_) { other.owned_ = false; }
  Arg(const Arg&) = delete;
  Arg& operator=(const Arg&) = delete;
  ~Arg();
  const VARIANT& Value() const { return value_; }

 private:
  Arg() = default;
  VARIANT value_{};
  bool owned_ = false;
};

// Calls the member with the arguments given left to right.  A property put
// passes its last argument as the named DISPID_PROPERTYPUT.  result and
// excepinfo may be null.  GetIDsOfNames failures are returned as they are.
HRESULT InvokeById(IDispatch* object, DISPID id, WORD flags, VARIANT* result, std::initializer_list<Arg> args = {},
                   EXCEPINFO* excepinfo = nullptr);
HRESULT InvokeByName(IDispatch* object, const char* name, WORD flags, VARIANT* result,
                     std::initializer_list<Arg> args = {}, EXCEPINFO* excepinfo = nullptr);
// The id of a member name (locale 0x400), DISPID_UNKNOWN when unknown.
DISPID DispatchIdOfName(IDispatch* object, const char* name);
// Frees the BSTRs of an EXCEPINFO.
void ClearExcepInfo(EXCEPINFO* excepinfo);

}  // namespace qv::ole

#define QV_OLE_DISPATCH_MEMBERS(Interface, info_expression)                                              \
  HRESULT GetTypeInfoCount(UINT* count) override {                                                       \
    if (!count) return E_POINTER;                                                                        \
    *count = 1;                                                                                          \
    return S_OK;                                                                                         \
  }                                                                                                      \
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {                                     \
    return qv::ole::DispatchGetTypeInfo(info_expression, index, info);                                   \
  }                                                                                                      \
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {          \
    return qv::ole::DispatchGetIDsOfNames(info_expression, riid, names, count, ids);                     \
  }                                                                                                      \
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,          \
                 EXCEPINFO* excepinfo, UINT* arg_err) override {                                         \
    return qv::ole::DispatchInvoke(info_expression, static_cast<Interface*>(this), id, riid, flags, params, \
                                   result, excepinfo, arg_err);                                          \
  }
