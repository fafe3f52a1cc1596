// The automation server's argument and engine value conversions, fed with
// VARIANT trees a client could pass: by-reference chains, arrays of any
// element type, one to three dimensions and any bounds, null and odd-length
// strings, objects.  Every tree goes to every conversion and, as arguments,
// to Invoke of a fixture interface whose members convert them again, and
// to a drawing's LineStyles.Add (as its dashes), Layers.Add and a Layer's
// setters in client mode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

#include "application.h"
#include "convert.h"
#include "dash_array.h"
#include "fuzz_temp_file.h"
#include "ole/ole.h"
#include "win/registry.h"

// {5C1D0202-7A11-4E2B-9D00-00A0241580F1}
const IID IID_IFuzzTarget = {0x5C1D0202, 0x7A11, 0x4E2B, {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};
struct IFuzzTarget : IDispatch {
  virtual HRESULT get_Value(long* value) = 0;
  virtual HRESULT Take(VARIANT a, VARIANT b, VARIANT* result) = 0;
  virtual HRESULT Numbers(long a, double b, short c, VARIANT_BOOL d, long* result) = 0;
  virtual HRESULT Text(BSTR s, long* result) = 0;

 protected:
  ~IFuzzTarget() = default;
};

namespace {

ITypeInfo* TargetTypeInfo() {
  static ITypeInfo* info = [] {
    static const char kText[] =
        "library FuzzLib {5C1D0203-7A11-4E2B-9D00-00A0241580F1} 1.0\n"
        "interface IFuzzTarget {5C1D0202-7A11-4E2B-9D00-00A0241580F1} dual\n"
        "  propget Value 0 : long\n"
        "  method Take 1 (variant a, optional variant b) : variant\n"
        "  method Numbers 2 (long a, double b, short c, bool d) : long\n"
        "  method Text 3 (bstr s) : long\n";
    ITypeLib* lib = nullptr;
    ITypeInfo* found = nullptr;
    if (SUCCEEDED(qv::ole::TypeLibFromDescription(kText, sizeof kText - 1, nullptr, &lib))) {
      lib->GetTypeInfoOfGuid(IID_IFuzzTarget, &found);
      lib->Release();
    }
    return found;
  }();
  return info;
}

// Every conversion of the server on one value.
void ConvertAll(const VARIANT& v) {
  int32_t b = 0, l = 0;
  int16_t s = 0;
  double d = 0;
  uint16_t us = 0, mask = 0;
  uint32_t ul = 0;
  norvax::VariantToBool(v, &b);
  norvax::VariantToShort(v, &s, false);
  norvax::VariantToShort(v, &s, true);
  norvax::VariantToLong(v, &l, true);
  norvax::VariantToDouble(v, &d, true);
  norvax::VariantToUShort(v, &us);
  norvax::VariantToULong(v, &ul);
  norvax::VariantToMask(v, &mask);
  void* object = nullptr;
  if (norvax::VariantToInterface(v, IID_IDispatch, &object)) static_cast<IUnknown*>(object)->Release();
  BSTR text = nullptr;
  if (norvax::VariantToBstr(v, &text)) SysFreeString(text);
  VARIANT out;
  for (bool normalise : {false, true}) {
    VariantInit(&out);
    norvax::EngineValueToVariant(&out, &v, normalise);
    VariantClear(&out);
  }
  for (VARTYPE wanted : {VT_EMPTY, VT_I4, VT_BSTR}) {
    VariantInit(&out);
    norvax::VariantToEngineValue(&out, &v, wanted);
    VariantClear(&out);
  }
  if (!(v.vt & (VT_BYREF | VT_ARRAY))) {
    VariantInit(&out);
    norvax::CopyVariantNormalized(&out, &v);
    VariantClear(&out);
  }
  // A new line style's dashes.
  norvax::DashList dashes;
  norvax::ReadDashes(v, &dashes);
}

class Target final : public qv::ole::ComObject, public IFuzzTarget {
 public:
  explicit Target(IUnknown* outer) : ComObject(outer) {}
  QV_OLE_UNKNOWN_MEMBERS
  QV_OLE_DISPATCH_MEMBERS(IFuzzTarget, TargetTypeInfo())
  HRESULT get_Value(long* value) override {
    if (!value) return E_POINTER;
    *value = 42;
    return S_OK;
  }
  HRESULT Take(VARIANT a, VARIANT b, VARIANT* result) override {
    if (!result) return E_POINTER;
    VariantInit(result);
    ConvertAll(a);
    ConvertAll(b);
    return norvax::VariantToEngineValue(result, &a, VT_EMPTY);
  }
  HRESULT Numbers(long a, double b, short c, VARIANT_BOOL d, long* result) override {
    if (!result) return E_POINTER;
    *result = static_cast<long>(a + c + (d ? 1 : 0) + (b > 0 ? 1 : 0));
    return S_OK;
  }
  HRESULT Text(BSTR s, long* result) override {
    if (!result) return E_POINTER;
    *result = static_cast<long>(SysStringByteLen(s));
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IFuzzTarget || iid == IID_IDispatch ? static_cast<IFuzzTarget*>(this) : nullptr;
  }
};

IDispatch* TheTarget() {
  static IDispatch* object = [] {
    IDispatch* made = nullptr;
    qv::ole::CreateObject<Target>(nullptr, IID_IDispatch, reinterpret_cast<void**>(&made));
    return made;
  }();
  return object;
}

// One drawing of a client-mode Application object over a private registry
// and INI file, with its line styles, its layers and one layer.
struct DrawingServer {
  qvfuzz::TempFile ini{"automation_variant_fuzz", "client.ini"};
  IDispatch* app = nullptr;
  IDispatch* line_styles = nullptr;
  IDispatch* layers = nullptr;
  IDispatch* layer = nullptr;
  DrawingServer() {
    const std::string folder = ini.path().substr(0, ini.path().rfind('/') + 1);
    qv::win::SetRegistryFolder(folder + "registry");
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK\\ProfileName", 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS) {
      const std::string& path = ini.path();
      RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                    static_cast<DWORD>(path.size() + 1));
      RegCloseKey(k);
    }
    norvax::InstallObjectMakers();
    if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app), nullptr)))
      return;
    VARIANT drawings{}, drawing{}, v{};
    if (SUCCEEDED(qv::ole::InvokeByName(app, "Drawings", DISPATCH_PROPERTYGET, &drawings)) &&
        drawings.vt == VT_DISPATCH &&
        SUCCEEDED(qv::ole::InvokeByName(drawings.pdispVal, "Add", DISPATCH_METHOD, &drawing)) &&
        drawing.vt == VT_DISPATCH) {
      if (SUCCEEDED(qv::ole::InvokeByName(drawing.pdispVal, "LineStyles", DISPATCH_PROPERTYGET, &v)) &&
          v.vt == VT_DISPATCH)
        line_styles = v.pdispVal;
      if (SUCCEEDED(qv::ole::InvokeByName(drawing.pdispVal, "Layers", DISPATCH_PROPERTYGET, &v)) &&
          v.vt == VT_DISPATCH)
        layers = v.pdispVal;
      // The Drawing object stays: the collections hold it without a
      // reference.
      drawing.vt = VT_EMPTY;
    }
    VariantClear(&drawings);
    if (layers && SUCCEEDED(qv::ole::InvokeByName(layers, "Add", DISPATCH_METHOD, &v, {"Fuzz"})) &&
        v.vt == VT_DISPATCH)
      layer = v.pdispVal;
  }
};

// The tree as a new line style's dashes, as every argument of Layers.Add
// and as the value of each of a layer's setters.
void ToLayersAndLineStyles(const VARIANT& tree) {
  static DrawingServer server;
  VARIANT result;
  VariantInit(&result);
  if (server.line_styles) {
    qv::ole::InvokeByName(server.line_styles, "Add", DISPATCH_METHOD, &result, {"Fuzz", tree});
    VariantClear(&result);
    qv::ole::InvokeByName(server.line_styles, "Add", DISPATCH_METHOD, &result, {"Fuzz", tree, tree});
    VariantClear(&result);
  }
  if (server.layers) {
    qv::ole::InvokeByName(server.layers, "Add", DISPATCH_METHOD, &result,
                          {"Fuzz", tree, tree, tree, tree, tree, tree, tree, tree});
    VariantClear(&result);
  }
  if (server.layer) {
    for (const char* setter : {"Color", "Visible", "Editable", "Frozen", "ZOrder", "LineStyle", "BrushStyle"}) {
      qv::ole::InvokeByName(server.layer, setter, DISPATCH_PROPERTYPUT, nullptr, {tree});
    }
  }
}

struct Input {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  void Bytes(void* out, size_t n) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) o[i] = Byte();
  }
  bool Done() const { return at >= size; }
};

// The values a tree points at by reference, freed after the tree.
struct Storage {
  std::deque<VARIANT> variants;
  std::deque<int64_t> scalars;
  std::deque<BSTR> strings;
  std::deque<SAFEARRAY*> arrays;
  ~Storage() {
    for (VARIANT& v : variants) VariantClear(&v);
    for (BSTR s : strings) SysFreeString(s);
    for (SAFEARRAY* a : arrays) SafeArrayDestroy(a);
  }
};

constexpr VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I2,   VT_I4,    VT_R4,   VT_R8,   VT_CY,
                                    VT_DATE,  VT_BSTR, VT_ERROR, VT_BOOL, VT_I1,   VT_UI1,  VT_UI2,
                                    VT_UI4,   VT_I8,   VT_UI8,  VT_INT,   VT_UINT, VT_DISPATCH, VT_UNKNOWN};
constexpr VARTYPE kElementTypes[] = {VT_I2,  VT_I4,  VT_R4,  VT_R8,  VT_CY,  VT_DATE,    VT_BSTR,    VT_ERROR,
                                     VT_BOOL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8,      VT_UI8,     VT_INT,
                                     VT_UINT, VT_VARIANT, VT_DISPATCH, VT_UNKNOWN};

struct Builder {
  Input& in;
  Storage& store;
  int elements = 0;  // all array elements of the tree so far

  BSTR String() {
    uint8_t kind = in.Byte();
    if (kind % 5 == 0) return nullptr;
    size_t n = in.Byte() % 24;
    char bytes[24];
    in.Bytes(bytes, n);
    return SysAllocStringByteLen(bytes, static_cast<UINT>(n));  // any byte length, odd ones too
  }

  // A single value of a type (the object types point at the fixture).
  void Scalar(VARTYPE vt, VARIANT* v) {
    VariantInit(v);
    v->vt = vt;
    if (vt == VT_BSTR) v->bstrVal = String();
    else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      IDispatch* object = in.Byte() % 4 ? TheTarget() : nullptr;
      if (object) object->AddRef();
      v->pdispVal = object;
    } else if (vt == VT_ERROR && in.Byte() % 2) v->scode = DISP_E_PARAMNOTFOUND;
    else in.Bytes(&v->llVal, sizeof v->llVal);
  }

  SAFEARRAY* Array(VARTYPE vt, int depth) {
    UINT dims = 1 + in.Byte() % 3;
    SAFEARRAYBOUND bounds[3];
    for (UINT d = 0; d < dims; ++d) {
      bounds[d].cElements = in.Byte() % 5;
      int8_t low;
      in.Bytes(&low, 1);
      bounds[d].lLbound = low % 3 == 0 ? (low > 0 ? INT32_MAX - 2 : INT32_MIN) : low;
    }
    SAFEARRAY* a = SafeArrayCreate(vt, dims, bounds);
    if (!a) return nullptr;
    ULONG count = 1;
    for (UINT d = 0; d < dims; ++d) count *= bounds[d].cElements;
    char* data = nullptr;
    SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
    for (ULONG i = 0; i < count && elements < 256; ++i, ++elements) {
      char* slot = data + size_t{i} * SafeArrayGetElemsize(a);
      VARIANT v;
      if (vt == VT_VARIANT) {
        Value(&v, depth + 1);
        std::memcpy(slot, &v, sizeof v);  // the array takes the value
      } else {
        Scalar(vt, &v);
        if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN) std::memcpy(slot, &v.bstrVal, sizeof(void*));
        else std::memcpy(slot, &v.llVal, SafeArrayGetElemsize(a));
      }
    }
    SafeArrayUnaccessData(a);
    return a;
  }

  // A value: a scalar, an array, or a reference to one of them (which may
  // itself be a reference), owned by the value or by the storage.
  void Value(VARIANT* v, int depth) {
    VariantInit(v);
    uint8_t op = in.Byte();
    if (depth > 8 || in.Done()) op %= 3;
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
        Scalar(kScalarTypes[in.Byte() % std::size(kScalarTypes)], v);
        return;
      case 3: {  // an array by value
        VARTYPE vt = kElementTypes[in.Byte() % std::size(kElementTypes)];
        SAFEARRAY* a = Array(vt, depth);
        v->vt = VT_ARRAY | vt;
        v->parray = a;  // may be null: an array without data
        return;
      }
      case 4: {  // an array by reference
        VARTYPE vt = kElementTypes[in.Byte() % std::size(kElementTypes)];
        store.arrays.push_back(Array(vt, depth));
        v->vt = VT_BYREF | VT_ARRAY | vt;
        v->pparray = in.Byte() % 8 ? &store.arrays.back() : nullptr;
        return;
      }
      case 5: {  // a VARIANT by reference: chains of any length
        store.variants.emplace_back();
        Value(&store.variants.back(), depth + 1);
        v->vt = VT_BYREF | VT_VARIANT;
        v->pvarVal = in.Byte() % 8 ? &store.variants.back() : nullptr;
        return;
      }
      case 6: {  // a string by reference
        store.strings.push_back(String());
        v->vt = VT_BYREF | VT_BSTR;
        v->pbstrVal = &store.strings.back();
        return;
      }
      default: {  // a number by reference
        store.scalars.push_back(0);
        in.Bytes(&store.scalars.back(), sizeof(int64_t));
        VARTYPE vt = kScalarTypes[2 + in.Byte() % 6];
        v->vt = VT_BYREF | vt;
        v->plVal = reinterpret_cast<LONG*>(&store.scalars.back());
        return;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!TargetTypeInfo() || !TheTarget()) return 0;
  Input in{data, size};
  Storage store;
  Builder build{in, store};
  VARIANT args[2];
  build.Value(&args[1], 0);
  build.Value(&args[0], 0);
  ConvertAll(args[1]);
  ConvertAll(args[0]);
  ToLayersAndLineStyles(args[0]);
  // Both as arguments of each member, as a method or a property get.
  for (DISPID id = 0; id <= 3; ++id) {
    for (UINT count : {1u, 2u}) {
      DISPPARAMS params{args + (2 - count), nullptr, count, 0};
      VARIANT result;
      VariantInit(&result);
      EXCEPINFO info{};
      UINT arg_err = 0;
      WORD flags = in.Byte() % 2 ? DISPATCH_METHOD : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
      TheTarget()->Invoke(id, IID_NULL, 0, flags, &params, &result, &info, &arg_err);
      VariantClear(&result);
      qv::ole::ClearExcepInfo(&info);
    }
  }
  VariantClear(&args[0]);
  VariantClear(&args[1]);
  return 0;
}
