// The standard IDispatch members over type information, and calling
// members of an IDispatch by name or id with typed arguments.
#include "ole/dispatch.h"

#include <vector>

#include "ole/bstr.h"
#include "ole/error_info.h"
#include "ole/variant.h"

namespace qv::ole {

// Serves both sides of a late-bound call. On the object's side, checks come first and the work is
// then handed to the ITypeInfo; a null one gives E_UNEXPECTED. On the caller's side, each Arg
// wraps one value as a VARIANT, InvokeByName turns a name into an id, and InvokeById lays the
// arguments out for IDispatch::Invoke. Failures come back as HRESULTs, except from
// DispatchIdOfName, which answers DISPID_UNKNOWN.
HRESULT DispatchGetTypeInfo(ITypeInfo* info, UINT index, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  if (!info) return E_UNEXPECTED;
  info->AddRef();
  *out = info;
  return S_OK;
}

HRESULT DispatchGetIDsOfNames(ITypeInfo* info, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) {
  if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!info) return E_UNEXPECTED;
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT DispatchInvoke(ITypeInfo* info, void* object, DISPID id, REFIID riid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepinfo, UINT* arg_err) {
  if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!info) return E_UNEXPECTED;
  // Drops any error object left on this thread by earlier work, so that one found after the call
  // was not there before it.
  SetErrorInfo(0, nullptr);
  return info->Invoke(object, id, flags, params, result, excepinfo, arg_err);
}

Arg::Arg(LONG value) {
  value_.vt = VT_I4;
  value_.lVal = value;
}
Arg::Arg(double value) {
  value_.vt = VT_R8;
  value_.dblVal = value;
}
Arg::Arg(bool value) {
  value_.vt = VT_BOOL;
  value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
// The string is allocated here, so owned_ makes the destructor free it; null text becomes an empty
// string.
Arg::Arg(const char* text) : owned_(true) {
  value_.vt = VT_BSTR;
  value_.bstrVal = WideBstrFromAnsi(text ? text : "");
}
Arg::Arg(const OLECHAR* text) : owned_(true) {
  value_.vt = VT_BSTR;
  value_.bstrVal = SysAllocString(text ? text : u"");
}
// No AddRef is taken and owned_ is not set here: the caller's reference must last as long as the
// argument.
Arg::Arg(IDispatch* object) {
  value_.vt = VT_DISPATCH;
  value_.pdispVal = object;
}
Arg::Arg(const VARIANT& value) : value_(value) {}
Arg::Arg(LONG* out) {
  value_.vt = VT_BYREF | VT_I4;
  value_.plVal = out;
}
Arg::Arg(BSTR* out) {
  value_.vt = VT_BYREF | VT_BSTR;
  value_.pbstrVal = out;
}
Arg::Arg(VARIANT* out) {
  value_.vt = VT_BYREF | VT_VARIANT;
  value_.pvarVal = out;
}
// Stands for an optional argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND is the COM
// convention for it.
Arg Arg::Missing() {
  Arg a;
  a.value_.vt = VT_ERROR;
  a.value_.scode = DISP_E_PARAMNOTFOUND;
  return a;
}
Arg Arg::Ansi(const char* text) {
  Arg a;
  a.owned_ = true;
  a.value_.vt = VT_BSTR;
  a.value_.bstrVal = AnsiBstr(text ? text : "");
  return a;
}
Arg::~Arg() {
  if (owned_) VariantClear(&value_);
}

HRESULT InvokeById(IDispatch* object, DISPID id, WORD flags, VARIANT* result, std::initializer_list<Arg> args,
                   EXCEPINFO* excepinfo) {
  if (!object) return E_POINTER;
  std::vector<VARIANT> reversed;
  reversed.reserve(args.size());
  // DISPPARAMS wants the last argument first, so (a, b, c) is stored as c, b, a. The entries are
  // plain copies that are not cleared here; the Args still own their strings.
  for (auto it = args.end(); it != args.begin();) reversed.push_back((--it)->Value());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first in
  // the array, and after the reversal entry 0 is the caller's last argument, so the value goes
  // last in args.
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && !reversed.empty()) {
    dp.rgdispidNamedArgs = &put;
    dp.cNamedArgs = 1;
  }
  // Initialised without being cleared, so a value the caller left in result would leak.
  if (result) VariantInit(result);
  UINT arg_err = 0;
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, excepinfo, &arg_err);
}

DISPID DispatchIdOfName(IDispatch* object, const char* name) {
  if (!object || !name) return DISPID_UNKNOWN;
  BSTR wide = WideBstrFromAnsi(name);
  LPOLESTR names[1] = {wide};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) id = DISPID_UNKNOWN;
  SysFreeString(wide);
  return id;
}

HRESULT InvokeByName(IDispatch* object, const char* name, WORD flags, VARIANT* result,
                     std::initializer_list<Arg> args, EXCEPINFO* excepinfo) {
  if (!object || !name) return E_POINTER;
  BSTR wide = WideBstrFromAnsi(name);
  LPOLESTR names[1] = {wide};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  SysFreeString(wide);
  // When the name is unknown, the lookup's error is returned and result has not been touched.
  if (FAILED(hr)) return hr;
  return InvokeById(object, id, flags, result, args, excepinfo);
}

// Nulling the strings after freeing them makes a second call harmless.
void ClearExcepInfo(EXCEPINFO* e) {
  if (!e) return;
  SysFreeString(e->bstrSource);
  SysFreeString(e->bstrDescription);
  SysFreeString(e->bstrHelpFile);
  e->bstrSource = e->bstrDescription = e->bstrHelpFile = nullptr;
}

}  // namespace qv::ole
