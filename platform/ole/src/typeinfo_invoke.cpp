// ITypeInfo::Invoke: the arguments of a DISPPARAMS (in reverse order, named
// ones first) matched to a member's parameters, coerced to their types and
// passed to the member's virtual-table slot through libffi; the result,
// failures and error information handed back as automation expects.
#include <ffi.h>

#include <cstring>
#include <vector>

#include "ole/bstr.h"
#include "ole/error_info.h"
#include "ole/variant.h"
#include "typelib_model.h"

namespace qv::ole::detail {

namespace {

// Turns a late-bound call into a native one. MatchArguments first maps each parameter to an index
// in the caller's argument array. InvokeMember then builds parallel arrays of libffi types and
// value addresses, with the object first and the return-value pointer last, calls through the
// object's table and frees the converted arguments. A failed call goes through FillException if
// the caller wants details; otherwise the result is handed over.
ffi_type* VariantFfiType() {
  static ffi_type* elements[] = {&ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16,
                                 &ffi_type_uint64, nullptr};
  // Size and alignment are given, so libffi does not compute them from the elements. The data is
  // static because libffi uses it after this function returns.
  static ffi_type type = {sizeof(VARIANT), alignof(VARIANT), FFI_TYPE_STRUCT, elements};
  return &type;
}

// How a by-value parameter of the type travels.
ffi_type* FfiType(VARTYPE vt) {
  switch (vt) {
    case VT_I2:
    case VT_BOOL: return &ffi_type_sint16;
    case VT_I4:
    case VT_INT:
    case VT_ERROR: return &ffi_type_sint32;
    case VT_UI4: return &ffi_type_uint32;
    case VT_UI1: return &ffi_type_uint8;
    case VT_R8:
    case VT_DATE: return &ffi_type_double;
    case VT_R4: return &ffi_type_float;
    case VT_CY:
    case VT_I8: return &ffi_type_sint64;
    case VT_UI8: return &ffi_type_uint64;
    case VT_VARIANT: return VariantFfiType();
    default: return &ffi_type_pointer;  // BSTR, interfaces, pointer-sized
  }
}

// The marker for an omitted argument; callers may also pass it explicitly.
bool IsMissing(const VARIANT* v) { return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND; }

// The position in rgvarg of each parameter's argument (-1: none given).
// Callers pass no locale parameter: positions and named-argument ids count
// the other parameters only.
HRESULT MatchArguments(const MemberModel& m, WORD flags, const DISPPARAMS* dp, std::vector<int>* all,
                       UINT* arg_err) {
  std::vector<size_t> passed;  // the parameters callers pass, in order
  for (size_t i = 0; i < m.params.size(); ++i)
    if (!m.params[i].lcid) passed.push_back(i);
  const size_t n = passed.size();
  all->assign(m.params.size(), -1);
  std::vector<int> matched;
  std::vector<int>* at = &matched;
  at->assign(n, -1);
  if (dp->cNamedArgs > dp->cArgs || (dp->cArgs && !dp->rgvarg) || (dp->cNamedArgs && !dp->rgdispidNamedArgs))
    return E_INVALIDARG;
  // Both the request and the member must be a property put before DISPID_PROPERTYPUT is understood
  // as an argument name.
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 &&
                   (m.kind == INVOKE_PROPERTYPUT || m.kind == INVOKE_PROPERTYPUTREF);
  for (UINT j = 0; j < dp->cNamedArgs; ++j) {
    DISPID id = dp->rgdispidNamedArgs[j];
    size_t index = 0;
    if (id == DISPID_PROPERTYPUT && put) index = n - 1;
    else if (id >= 0 && static_cast<size_t>(id) < n) index = static_cast<size_t>(id);
    else {
      if (arg_err) *arg_err = j;
      return DISP_E_PARAMNOTFOUND;
    }
    // The parameter was already named. Named arguments come first in rgvarg, so j is also the
    // argument's index.
    if ((*at)[index] >= 0) {
      if (arg_err) *arg_err = j;
      return DISP_E_PARAMNOTFOUND;
    }
    (*at)[index] = static_cast<int>(j);
  }
  const UINT positional = dp->cArgs - dp->cNamedArgs;
  for (UINT k = 0; k < positional; ++k) {
    // Positional arguments lie in reverse behind the named ones: with 3 arguments, 1 of them
    // named, parameter 0 takes rgvarg[2] and parameter 1 rgvarg[1].
    if (k >= n || (*at)[k] >= 0) return DISP_E_BADPARAMCOUNT;
    (*at)[k] = static_cast<int>(dp->cArgs - 1 - k);
  }
  // Goes back from caller positions to real parameter indexes; locale parameters keep -1.
  for (size_t k = 0; k < n; ++k) (*all)[passed[k]] = matched[k];
  return S_OK;
}

void FillException(HRESULT hr, EXCEPINFO* e) {
  std::memset(e, 0, sizeof *e);
  e->scode = hr;
  IErrorInfo* info = nullptr;
  // GetErrorInfo takes the error object off the thread, so it must be released here. The strings
  // pass to the caller of Invoke.
  if (GetErrorInfo(0, &info) == S_OK && info) {
    info->GetSource(&e->bstrSource);
    info->GetDescription(&e->bstrDescription);
    info->GetHelpFile(&e->bstrHelpFile);
    info->GetHelpContext(&e->dwHelpContext);
    info->Release();
  }
}

}  // namespace

// The object's table must contain m.slot, and dp must not be null; result, excepinfo and arg_err
// may be.
HRESULT InvokeMember(const MemberModel& m, void* object, WORD flags, DISPPARAMS* dp, VARIANT* result,
                     EXCEPINFO* excepinfo, UINT* arg_err) {
  std::vector<int> at;
  HRESULT hr = MatchArguments(m, flags, dp, &at, arg_err);
  if (FAILED(hr)) return hr;

  const size_t n = m.params.size();
  const size_t count = 1 + n + (m.retval != VT_EMPTY ? 1 : 0);
  // These vectors get their final size now, because slots stores addresses of their elements and
  // growth would move them.
  std::vector<VARIANT> values(n);  // coerced by-value arguments
  std::vector<void*> pointers(n);  // out arguments
  std::vector<ffi_type*> types(count);
  std::vector<void*> slots(count);
  // Marks values this function converted and must clear. VARIANT arguments are shallow copies
  // whose contents stay the caller's.
  std::vector<bool> owned(n, false);
  auto cleanup = [&] {
    for (size_t i = 0; i < n; ++i)
      if (owned[i]) VariantClear(&values[i]);
  };

  types[0] = &ffi_type_pointer;
  slots[0] = &object;
  for (size_t i = 0; i < n; ++i) {
    const ParamModel& p = m.params[i];
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    VARIANT locale;
    VariantInit(&locale);
    locale.vt = VT_I4;
    locale.lVal = 0;  // the user's default locale
    const VARIANT* arg = p.lcid ? &locale : at[i] >= 0 ? &dp->rgvarg[at[i]] : &missing;
    if (!p.optional && IsMissing(arg)) {
      cleanup();
      return DISP_E_PARAMNOTOPTIONAL;
    }
    if (p.out) {
      // An out argument must have exactly the parameter's type, since the member writes straight
      // into the caller's variable and nothing converts it back.
      bool fits = arg->vt == (VT_BYREF | p.vt) && arg->byref;
      if (!fits) {
        if (arg_err && at[i] >= 0) *arg_err = static_cast<UINT>(at[i]);
        cleanup();
        return DISP_E_TYPEMISMATCH;
      }
      pointers[i] = arg->byref;
      types[1 + i] = &ffi_type_pointer;
      slots[1 + i] = &pointers[i];
      continue;
    }
    VariantInit(&values[i]);
    if (p.vt == VT_VARIANT) {
      values[i] = *arg;  // by value, as the caller gave it
    } else {
      VARIANT plain;
      VariantInit(&plain);
      // Follows a by-reference argument to its value before the conversion.
      hr = VariantCopyInd(&plain, arg);
      if (SUCCEEDED(hr)) hr = VariantChangeType(&values[i], &plain, 0, p.vt);
      VariantClear(&plain);
      if (FAILED(hr)) {
        if (arg_err && at[i] >= 0) *arg_err = static_cast<UINT>(at[i]);
        cleanup();
        return DISP_E_TYPEMISMATCH;
      }
      owned[i] = true;
    }
    types[1 + i] = FfiType(p.vt);
    // libffi wants the address of each value. Union members share one address, so llVal serves for
    // the other types too.
    slots[1 + i] = p.vt == VT_VARIANT ? static_cast<void*>(&values[i]) : static_cast<void*>(&values[i].llVal);
  }
  VARIANT out;
  VariantInit(&out);
  void* out_pointer = m.retval == VT_VARIANT ? static_cast<void*>(&out) : static_cast<void*>(&out.llVal);
  if (m.retval != VT_EMPTY) {
    types[count - 1] = &ffi_type_pointer;
    slots[count - 1] = &out_pointer;
  }

  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), &ffi_type_sint32, types.data()) != FFI_OK) {
    cleanup();
    return E_UNEXPECTED;
  }
  void** table = *static_cast<void***>(object);
  // libffi widens small integer results to ffi_arg; the cast below takes back the 32 bits of the
  // HRESULT.
  ffi_arg rc = 0;
  ffi_call(&cif, FFI_FN(table[m.slot]), &rc, slots.data());
  cleanup();
  hr = static_cast<HRESULT>(static_cast<int32_t>(rc));
  if (FAILED(hr)) {
    if (!excepinfo) return hr;
    FillException(hr, excepinfo);
    return DISP_E_EXCEPTION;
  }
  if (m.retval != VT_EMPTY) {
    // The member filled only the payload, so the type is set afterwards.
    if (m.retval != VT_VARIANT) out.vt = m.retval;
    if (result) {
      // Frees the old content, so result must be initialised; then ownership of out moves to it.
      VariantClear(result);
      *result = out;
    } else {
      VariantClear(&out);
    }
  } else if (result) {
    VariantClear(result);
  }
  return hr;
}

}  // namespace qv::ole::detail
