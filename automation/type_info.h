// Type information of the server's dual interfaces: one holder per
// interface, loaded on first use from the registered NORVAXLib (the
// module's own type library when it is not registered) under the module's
// type-information lock, and kept while any object of the class lives.
// NORVAX_DISPATCH_MEMBERS gives an object the IDispatch members over its
// holder and NORVAX_SUPPORT_ERROR_INFO its ISupportErrorInfo.
#pragma once

#include "ole/dispatch.h"
#include "ole/error_info.h"
#include "ole/ole.h"

namespace norvax {

class TypeInfoHolder {
 public:
  explicit constexpr TypeInfoHolder(const IID& iid) : iid_(iid) {}
  TypeInfoHolder(const TypeInfoHolder&) = delete;
  TypeInfoHolder& operator=(const TypeInfoHolder&) = delete;

  // One use per live object of the class: the last one to go releases the
  // cached information.
  void AddUse();
  void ReleaseUse();
  long Uses() const;
  // The interface's type information (no reference added), loaded on first
  // use; null when neither library describes the interface.
  ITypeInfo* Get(LCID lcid);
  // How many times the information was loaded (for tests of the cache).
  long Loads() const;
  const IID& Iid() const { return iid_; }

 private:
  IID iid_;
  long uses_ = 0;
  long loads_ = 0;
  ITypeInfo* info_ = nullptr;
};

// ISupportErrorInfo's answer for an object whose dual interface is `own`.
inline HRESULT SupportsErrorInfo(REFIID own, REFIID asked) { return asked == own ? S_OK : S_FALSE; }

}  // namespace norvax

// The IDispatch members of an object whose dual interface `Interface` has
// the holder `holder` (an lvalue of norvax::TypeInfoHolder).
#define NORVAX_DISPATCH_MEMBERS(Interface, holder)                                                        \
  HRESULT GetTypeInfoCount(UINT* count) override {                                                        \
    if (!count) return E_POINTER;                                                                         \
    *count = 1;                                                                                           \
    return S_OK;                                                                                          \
  }                                                                                                       \
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {                                 \
    if (!info) return E_POINTER;                                                                          \
    return qv::ole::DispatchGetTypeInfo((holder).Get(lcid), index, info);                                 \
  }                                                                                                       \
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {      \
    return qv::ole::DispatchGetIDsOfNames((holder).Get(lcid), riid, names, count, ids);                   \
  }                                                                                                       \
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,      \
                 EXCEPINFO* excepinfo, UINT* arg_err) override {                                          \
    return qv::ole::DispatchInvoke((holder).Get(lcid), static_cast<Interface*>(this), id, riid, flags, params, \
                                   result, excepinfo, arg_err);                                           \
  }

// ISupportErrorInfo of an object whose dual interface id is `own`.
#define NORVAX_SUPPORT_ERROR_INFO(own) \
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return norvax::SupportsErrorInfo(own, iid); }
