// Calls of Declare'd routines through libffi.  Numbers and Booleans
// (16-bit, -1 true) go by value or by address (copied back); strings go as
// BSTRs of their bytes (null for ""), by reference as a BSTR* whose
// replacement is adopted (the callee owns the one it replaced).  A String
// result is adopted, or copied when it is the string that a by-reference
// argument now holds.  Libraries load through the platform's loader, which
// never looks in the current folder.
#include <ffi.h>

#include <cstring>

#include "context.h"
#include "ole/bstr.h"
#include "win/module.h"

namespace qv::enable {
namespace {

union Slot {
  int16_t i16;
  int32_t i32;
  float f;
  double d;
  BSTR b;
  void* p;
};

ffi_type* FfiType(VT t) {
  switch (t) {
    case VT::Integer:
    case VT::Boolean: return &ffi_type_sint16;
    case VT::Long: return &ffi_type_sint32;
    case VT::Single: return &ffi_type_float;
    case VT::Double: return &ffi_type_double;
    case VT::String: return &ffi_type_pointer;
    default: return nullptr;
  }
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace

Value Context::CallDeclared(int32_t index, Value* args, int32_t count) {
  const DeclareInfo& d = machine->program().declares[index];
  if (limits.no_declare_calls) throw RunError("calls of declared routines are switched off (\"" + d.name + "\")");
  std::string key = Lower(d.library);
  HMODULE lib = nullptr;
  auto it = libraries.find(key);
  if (it != libraries.end()) {
    lib = it->second;
  } else {
    lib = LoadLibrary(d.library.c_str());
    if (!lib) throw RunError("the library \"" + d.library + "\" of \"" + d.name + "\" cannot be loaded");
    libraries[key] = lib;
  }
  void* entry = reinterpret_cast<void*>(GetProcAddress(lib, d.entry.c_str()));
  if (!entry) throw RunError("the library \"" + d.library + "\" has no entry \"" + d.entry + "\"");

  std::vector<Slot> store(count);
  std::vector<void*> address(count);
  std::vector<void*> values(count);
  std::vector<ffi_type*> types(count);
  std::vector<std::string> texts(count);
  // Convert every argument first: a failing conversion leaves nothing to free.
  for (int32_t k = 0; k < count; ++k) {
    const ParamInfo& pi = d.params[k];
    const Value& v = args[k].t == VT::Ref ? *args[k].r : args[k];
    Slot& s = store[k];
    switch (pi.type) {
      case VT::Integer: s.i16 = ToInteger(v); break;
      case VT::Boolean: s.i16 = ToBool(v) ? -1 : 0; break;
      case VT::Long: s.i32 = ToLong(v); break;
      case VT::Single: s.f = ConvertTo(v, VT::Single).f; break;
      case VT::Double: s.d = ToDouble(v); break;
      case VT::String: texts[k] = ToText(v); break;
      default: throw RunError("bad parameter type");
    }
    types[k] = pi.by_ref ? &ffi_type_pointer : FfiType(pi.type);
  }
  std::vector<BSTR> given(count, nullptr);
  for (int32_t k = 0; k < count; ++k) {
    if (d.params[k].type == VT::String) {
      store[k].b = texts[k].empty() ? nullptr
                                    : SysAllocStringByteLen(texts[k].data(), static_cast<UINT>(texts[k].size()));
      given[k] = store[k].b;
    }
    if (d.params[k].by_ref) {
      address[k] = &store[k];
      values[k] = &address[k];
    } else {
      values[k] = &store[k];
    }
  }
  ffi_type* result_type = d.function ? FfiType(d.result) : &ffi_type_void;
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), result_type, types.data()) != FFI_OK) {
    for (BSTR b : given) SysFreeString(b);
    throw RunError("the call of \"" + d.name + "\" cannot be prepared");
  }
  union {
    ffi_arg integer;
    float f;
    double d;
    void* p;
  } ret;
  std::memset(&ret, 0, sizeof ret);
  ffi_call(&cif, FFI_FN(entry), &ret, values.data());

  // Strings: what each by-reference argument now holds, then the result.
  std::vector<BSTR> owned;
  for (int32_t k = 0; k < count; ++k) {
    const ParamInfo& pi = d.params[k];
    if (pi.type != VT::String) continue;
    BSTR now = store[k].b;
    if (!pi.by_ref) {
      owned.push_back(given[k]);
      continue;
    }
    // A replaced string belongs to the callee now; the replacement to us.
    owned.push_back(now);
  }
  Value result;
  if (d.function) {
    switch (d.result) {
      case VT::Integer: result = Value::Int(static_cast<int16_t>(ret.integer)); break;
      case VT::Boolean: result = Value::Bool(static_cast<int16_t>(ret.integer) != 0); break;
      case VT::Long: result = Value::Lng(static_cast<int32_t>(ret.integer)); break;
      case VT::Single: result = Value::Sng(ret.f); break;
      case VT::Double: result = Value::Dbl(ret.d); break;
      case VT::String: {
        BSTR r = static_cast<BSTR>(ret.p);
        std::string text = qv::ole::AnsiFromBstr(r);
        bool shared = false;
        for (BSTR b : owned)
          if (b == r) shared = true;
        if (!shared) owned.push_back(r);
        try {
          result = Value::Str(text);
        } catch (...) {
          for (BSTR b : owned) SysFreeString(b);
          throw;
        }
        break;
      }
      default: break;
    }
  }
  // Copy back what went by reference.
  try {
    for (int32_t k = 0; k < count; ++k) {
      const ParamInfo& pi = d.params[k];
      if (!pi.by_ref || args[k].t != VT::Ref) continue;
      Value& target = *args[k].r;
      Value back;
      switch (pi.type) {
        case VT::Integer: back = Value::Int(store[k].i16); break;
        case VT::Boolean: back = Value::Bool(store[k].i16 != 0); break;
        case VT::Long: back = Value::Lng(store[k].i32); break;
        case VT::Single: back = Value::Sng(store[k].f); break;
        case VT::Double: back = Value::Dbl(store[k].d); break;
        case VT::String: back = Value::Str(qv::ole::AnsiFromBstr(store[k].b)); break;
        default: break;
      }
      target = target.t == VT::Variant || target.t == back.t || target.t == VT::Empty ? back : ConvertTo(back, target.t);
    }
  } catch (...) {
    for (BSTR b : owned) SysFreeString(b);
    throw;
  }
  for (BSTR b : owned) SysFreeString(b);
  return result;
}

}  // namespace qv::enable
