// An in-process automation server with one filter class, for the
// automation filters' tests.  Its type library (a TYPELIB resource) names
// the class QvTestFilter with a dual interface; DllRegisterServer writes
// the class into the registry with this library as its InprocServer32.
// The object answers the filter members by name: "Info" with a descriptor,
// "CheckFlat", "ReadFlat", "WriteFlat" and "PreviewFlat" with the longs the
// environment chooses, "PreviewFlat" also with a message and a picture (a
// DIB of the asked size put on the clipboard), "LastError", the setups and
// "Initialize".  Environment: TEST_FILTER_INFO (a descriptor, or "fail"),
// TEST_FILTER_CHECK / _READ / _WRITE / _PREVIEW (a number, or "text" for a
// string answer), TEST_FILTER_PICTURE ("dib", "true", "object": a picture
// object, "none"),
// TEST_FILTER_MESSAGE ("long": 300 characters), TEST_FILTER_SETUP
// ("false", "long").  "ReadFlat" adds a graphic to the root given to
// testFilterSetTarget before it answers.  testFilterLog tells the calls and their arguments
// (automation objects by what the stand-in automation library says they
// are).
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "ole/bstr.h"
#include "ole/object.h"
#include "ole/ole.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/registry.h"

#define FILTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr CLSID kFilter = {0x5A0C1F20, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr const char* kFilterText = "{5A0C1F20-0000-4000-8000-000000000001}";
constexpr const char* kDescriptor = "QvTest.Filter,Test server filter,0,100,QTF,QTF";

std::atomic<long> g_locks{0};
std::atomic<long> g_live{0};
std::string g_log;
// Where "ReadFlat" adds a graphic before it answers (set by the test).
GraphicRecord* g_target = nullptr;

// The standard picture interface's id: a picture object answers it.
constexpr IID kIIDPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

// A picture object, answering the picture interface (no members needed).
class Picture final : public qv::ole::ComObject, public IUnknown {
 public:
  explicit Picture(IUnknown* outer) : ComObject(outer) {}
  QV_OLE_UNKNOWN_MEMBERS

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == kIIDPicture ? static_cast<IUnknown*>(this) : nullptr;
  }
};

const char* const kNames[] = {"Info",      "ReadSetup",   "WriteSetup", "CheckFlat", "ReadFlat",
                              "WriteFlat", "PreviewFlat", "LastError",  "Initialize"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void SetLong(VARIANT* r, LONG n) {
  VariantInit(r);
  V_VT(r) = VT_I4;
  V_I4(r) = n;
}
void SetText(VARIANT* r, const char* text) {
  VariantInit(r);
  V_VT(r) = VT_BSTR;
  V_BSTR(r) = qv::ole::WideBstrFromAnsi(text);
}
void SetBool(VARIANT* r, bool b) {
  VariantInit(r);
  V_VT(r) = VT_BOOL;
  V_BOOL(r) = b ? VARIANT_TRUE : VARIANT_FALSE;
}
// The answer chosen by the variable: its number (default 0), or a text.
void SetAnswer(VARIANT* r, const char* variable) {
  if (!r) return;
  const char* v = Env(variable);
  if (std::strcmp(v, "text") == 0) SetText(r, "0");
  else SetLong(r, std::atol(v));
}

// What the stand-in automation library says an object is.
std::string Kind(const VARIANT& v) {
  if (V_VT(&v) != VT_DISPATCH) return "?";
  HMODULE m = GetModuleHandle("NORVAX40.DLL");
  auto kind = m ? reinterpret_cast<const char* (*)(IDispatch*)>(GetProcAddress(m, "fakeObjectKind")) : nullptr;
  return kind ? kind(V_DISPATCH(&v)) : "?";
}
std::string Text(const VARIANT& v) { return V_VT(&v) == VT_BSTR ? qv::ole::AnsiFromWideBstr(V_BSTR(&v)) : "?"; }
std::string Long(const VARIANT& v) { return V_VT(&v) == VT_I4 ? std::to_string(V_I4(&v)) : "?"; }
std::string Missing(const VARIANT& v) {
  return V_VT(&v) == VT_ERROR && V_ERROR(&v) == DISP_E_PARAMNOTFOUND ? "missing" : "?";
}

// A packed DIB of width by height, 24 bits, all red, on the clipboard.
void PutDib(LONG width, LONG height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return;
  size_t row = static_cast<size_t>((width * 24 + 31) / 32 * 4);
  size_t bytes = 40 + row * static_cast<size_t>(height);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (!p) return;
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 40, 4);
  put(4, static_cast<uint32_t>(width), 4);
  put(8, static_cast<uint32_t>(height), 4);
  put(12, 1, 2);
  put(14, 24, 2);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) p[40 + row * y + 3 * x + 2] = 0xFF;
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
  CloseClipboard();
}

class Filter final : public qv::ole::ComObject, public IDispatch {
 public:
  explicit Filter(IUnknown* outer) : ComObject(outer) {
    ++g_locks;
    ++g_live;
  }
  ~Filter() override {
    --g_locks;
    --g_live;
  }
  QV_OLE_UNKNOWN_MEMBERS
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      std::string name;
      for (const OLECHAR* p = names[i]; *p; ++p) name += static_cast<char>(*p);
      ids[i] = DISPID_UNKNOWN;
      for (int k = 0; k < kNameCount; ++k)
        if (name == kNames[k]) ids[i] = k + 1;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* r, EXCEPINFO*, UINT*) override {
    if (id < 1 || id > kNameCount) return DISP_E_MEMBERNOTFOUND;
    std::string name = kNames[id - 1];
    // Arguments arrive last first.
    auto arg = [&](UINT i) -> VARIANT& { return p->rgvarg[p->cArgs - 1 - i]; };
    auto args = [&](UINT n) { return p && p->cArgs == n; };
    if (name == "Info") {
      g_log += "Info;";
      if (std::strcmp(Env("TEST_FILTER_INFO"), "fail") == 0) return E_FAIL;
      if (r) SetText(r, *Env("TEST_FILTER_INFO") ? Env("TEST_FILTER_INFO") : kDescriptor);
    } else if (name == "LastError") {
      g_log += "LastError;";
      if (r) SetText(r, "The test filter failed.");
    } else if (name == "Initialize" || name == "ReadSetup" || name == "WriteSetup") {
      if (!args(1)) return DISP_E_BADPARAMCOUNT;
      g_log += name + "(" + Kind(arg(0)) + ");";
      if (name != "Initialize" && r) {
        if (std::strcmp(Env("TEST_FILTER_SETUP"), "long") == 0) SetLong(r, 1);
        else SetBool(r, std::strcmp(Env("TEST_FILTER_SETUP"), "false") != 0);
      }
    } else if (name == "CheckFlat") {
      if (!args(4)) return DISP_E_BADPARAMCOUNT;
      g_log += "CheckFlat(" + Kind(arg(0)) + "," + Text(arg(1)) + "," + Long(arg(2)) + "," + Missing(arg(3)) + ");";
      SetAnswer(r, "TEST_FILTER_CHECK");
    } else if (name == "ReadFlat" || name == "WriteFlat") {
      if (!args(4)) return DISP_E_BADPARAMCOUNT;
      g_log += name + "(" + Text(arg(0)) + "," + Long(arg(1)) + "," + Kind(arg(2)) + "," + Missing(arg(3)) + ");";
      if (name == "ReadFlat" && g_target) {
        if (GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1)) GraphicAdd(g_target, g);
      }
      SetAnswer(r, name == "ReadFlat" ? "TEST_FILTER_READ" : "TEST_FILTER_WRITE");
    } else if (name == "PreviewFlat") {
      if (!args(6)) return DISP_E_BADPARAMCOUNT;
      g_log += "PreviewFlat(" + Kind(arg(0)) + "," + Text(arg(1)) + "," + Long(arg(2)) + "," + Long(arg(3)) + ");";
      VARIANT& message = arg(4);
      VARIANT& picture = arg(5);
      if (V_VT(&message) != (VT_BYREF | VT_BSTR) || V_VT(&picture) != (VT_BYREF | VT_VARIANT))
        return DISP_E_TYPEMISMATCH;
      SysFreeString(*message.pbstrVal);
      std::string text = std::strcmp(Env("TEST_FILTER_MESSAGE"), "long") == 0 ? std::string(300, 'm') : "Server preview";
      *message.pbstrVal = qv::ole::WideBstrFromAnsi(text.c_str());
      std::string kind = Env("TEST_FILTER_PICTURE");
      VariantClear(picture.pvarVal);
      if (kind == "dib") PutDib(V_I4(&arg(2)), V_I4(&arg(3)));
      if (kind == "dib" || kind == "true") SetBool(picture.pvarVal, true);
      IUnknown* object = nullptr;
      if (kind == "object" && SUCCEEDED(qv::ole::CreateObject<Picture>(nullptr, IID_IUnknown,
                                                                       reinterpret_cast<void**>(&object)))) {
        V_VT(picture.pvarVal) = VT_UNKNOWN;
        V_UNKNOWN(picture.pvarVal) = object;
      }
      SetAnswer(r, "TEST_FILTER_PREVIEW");
    }
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
  }
};

HRESULT CreateFilter(IUnknown* outer, REFIID iid, void** object) {
  return qv::ole::CreateObject<Filter>(outer, iid, object);
}

std::string OwnPath() {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(&OwnPath), &info) && info.dli_fname ? info.dli_fname : "";
}

}  // namespace

FILTER_EXPORT HRESULT DllRegisterServer() {
  using qv::win::RegistryWriteText;
  RegistryWriteText(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kFilterText + "\\InprocServer32", "", OwnPath());
  RegistryWriteText(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kFilterText + "\\ProgID", "", "QvTest.Filter");
  RegistryWriteText(HKEY_CLASSES_ROOT, "QvTest.Filter\\CLSID", "", kFilterText);
  return S_OK;
}

FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == kFilter)) return CLASS_E_CLASSNOTAVAILABLE;
  qv::ole::ClassFactory* factory = qv::ole::ClassFactory::Create(&CreateFilter, &g_locks);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

FILTER_EXPORT HRESULT DllCanUnloadNow() { return g_locks == 0 ? S_OK : S_FALSE; }

FILTER_EXPORT void testFilterSetTarget(GraphicRecord* root) { g_target = root; }
FILTER_EXPORT long testFilterLiveObjects() { return g_live; }
FILTER_EXPORT const char* testFilterLog() { return g_log.c_str(); }
FILTER_EXPORT void testFilterClearLog() { g_log.clear(); }
