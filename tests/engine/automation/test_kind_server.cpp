// An in-process automation server with two regen-kind classes, for the
// automation kinds' tests.  "QvTest.Kind" declares the ids 1, 2 and 5 with
// defaults and answers every member; "QvTest.BadKind" has a "ClassID" that
// fails.  DllRegisterServer writes both classes into the registry with this
// library as their InprocServer32; GetServerProgIDs lists them.  The
// environment variables TEST_KIND_CHANGING ("true", "long", "false") and
// TEST_KIND_DRAW ("true") choose answers; testKindLog tells the calls (the
// arguments of "Draw" and "Initialize" by what the stand-in automation
// library says they are).
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "ole/ole.h"
#include "ole/bstr.h"
#include "ole/object.h"
#include "win/module.h"
#include "win/registry.h"

// C linkage keeps the plain name, so GetProcAddress finds the export by the text a caller passes.
#define KIND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// {5A0C1E10-0000-4000-8000-00000000000A} and ...0B; the class id answered
// by "ClassID" is ...0C.
constexpr CLSID kKind = {0x5A0C1E10, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0A}};
constexpr CLSID kBadKind = {0x5A0C1E10, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0B}};
// The texts must stay equal to the binary ids above: the registry is written from the text, while
// DllGetClassObject compares the binary form.
constexpr const char* kKindText = "{5A0C1E10-0000-4000-8000-00000000000A}";
constexpr const char* kBadKindText = "{5A0C1E10-0000-4000-8000-00000000000B}";
constexpr const char* kAnsweredClassId = "{5A0C1E10-0000-4000-8000-00000000000C}";

// Counts the live Kind objects and is handed to the class factory as well; DllCanUnloadNow answers
// from it.
std::atomic<long> g_locks{0};
// Shared by all objects of the library and grows until testKindClearLog empties it.
std::string g_log;

// A member's dispatch id is its position here plus one, so "Description" is 1 and "Initialize" 15.
// GetIDsOfNames and Invoke both rely on this, and a member missing from the list cannot be
// reached.
const char* const kNames[] = {"Description",  "ClassID",       "GetPageInfo",       "PageControls",
                              "PageDone",     "PropertyPages", "GetPropertyInfo",   "OnNewGraphic",
                              "OnCopyGraphic", "OnPropertyChanged", "OnPropertyChanging", "OnPropertyGet",
                              "Draw",         "Regen",         "Initialize"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

// What the stand-in automation library says an argument is.
std::string ObjectKind(const VARIANT& v) {
  // Automation passes an omitted optional argument as this error value, so it is told apart from
  // an argument of a wrong type.
  if (V_VT(&v) == VT_ERROR && V_ERROR(&v) == DISP_E_PARAMNOTFOUND) return "missing";
  if (V_VT(&v) != VT_DISPATCH) return "?";
  HMODULE m = GetModuleHandle("NORVAX40.DLL");
  auto kind = m ? reinterpret_cast<const char* (*)(IDispatch*)>(GetProcAddress(m, "fakeObjectKind")) : nullptr;
  return kind ? kind(V_DISPATCH(&v)) : "?";
}

// Read anew at each call, so a test can change the answer between two writes. An unset variable
// matches no value.
bool Env(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

void SetBool(VARIANT* r, bool b) {
  if (!r) return;
  VariantInit(r);
  V_VT(r) = VT_BOOL;
  V_BOOL(r) = b ? VARIANT_TRUE : VARIANT_FALSE;
}
void SetLong(VARIANT* r, LONG n) {
  if (!r) return;
  VariantInit(r);
  V_VT(r) = VT_I4;
  V_I4(r) = n;
}
// The new string belongs to the result, and whoever clears the variant frees it. The old content
// is overwritten, not freed.
void SetText(VARIANT* r, const char* text) {
  if (!r) return;
  VariantInit(r);
  V_VT(r) = VT_BSTR;
  V_BSTR(r) = qv::ole::WideBstrFromAnsi(text);
}

SAFEARRAY* Texts(std::initializer_list<const char*> texts) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  LONG i = 0;
  for (const char* t : texts) {
    BSTR b = qv::ole::WideBstrFromAnsi(t);
    // The array stores its own copy of the string, so the local one is freed right after.
    SafeArrayPutElement(a, &i, b);
    SysFreeString(b);
    ++i;
  }
  return a;
}

class Kind final : public qv::ole::ComObject, public IDispatch {
 public:
  Kind(IUnknown* outer, bool bad) : ComObject(outer), bad_(bad) { ++g_locks; }
  ~Kind() override { --g_locks; }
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
      // Narrowing each character is enough because the known names are plain ASCII. The comparison
      // below is case-sensitive.
      for (const OLECHAR* p = names[i]; *p; ++p) name += static_cast<char>(*p);
      ids[i] = DISPID_UNKNOWN;
      for (int k = 0; k < kNameCount; ++k)
        if (name == kNames[k]) ids[i] = k + 1;
      // One unknown name makes the whole call fail, yet the loop goes on and the other names still
      // get their ids.
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* r, EXCEPINFO*, UINT*) override {
    if (id < 1 || id > kNameCount) return DISP_E_MEMBERNOTFOUND;
    std::string name = kNames[id - 1];
    // Logged before any work, so a call that then fails, such as "ClassID" of the bad kind, is in
    // the log too.
    g_log += name + ";";
    // Arguments arrive last first.
    auto arg = [&](UINT i) -> VARIANT& { return p->rgvarg[p->cArgs - 1 - i]; };
    if (name == "Description") SetText(r, "Test kind");
    else if (name == "ClassID") {
      if (bad_) return E_FAIL;
      SetText(r, kAnsweredClassId);
    } else if (name == "GetPropertyInfo") {
      if (p->cArgs != 4) return DISP_E_BADPARAMCOUNT;
      // The arrays come by reference and are replaced in place. With four arguments arg(0) is
      // rgvarg[3], the first one declared.
      SAFEARRAY** names = arg(0).pparray;
      SAFEARRAY** ids = arg(2).pparray;
      SAFEARRAY** defaults = arg(3).pparray;
      // The caller's array is destroyed first, since overwriting the pointer would leak it; a null
      // array is accepted.
      SafeArrayDestroy(*names);
      *names = Texts({"Width", "Height", "Label"});
      SafeArrayDestroy(*ids);
      *ids = SafeArrayCreateVector(VT_I4, 0, 3);
      // The gap before 5 shows that ids are taken as declared, not counted: "Label" is bound at
      // base + 5 and the next kind starts at base + 6.
      LONG declared[] = {1, 2, 5};
      for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(*ids, &i, &declared[i]);
      SafeArrayDestroy(*defaults);
      *defaults = SafeArrayCreateVector(VT_VARIANT, 0, 3);
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = VT_R8;
      V_R8(&v) = 1.5;
      LONG i = 0;
      SafeArrayPutElement(*defaults, &i, &v);
      V_R8(&v) = 2.5;
      i = 1;
      SafeArrayPutElement(*defaults, &i, &v);
      // SetText does not clear the old value, which is fine here because a VT_R8 owns no memory.
      SetText(&v, "x");
      i = 2;
      SafeArrayPutElement(*defaults, &i, &v);
      // The array holds a copy of "x", so the local string still has to be freed.
      VariantClear(&v);
      SetLong(r, 3);
    } else if (name == "OnPropertyChanging") {
      // The long 1 is deliberately not a VT_BOOL; the tests expect it to veto like false. With the
      // variable unset the answer is true.
      if (Env("TEST_KIND_CHANGING", "long")) SetLong(r, 1);
      else SetBool(r, !Env("TEST_KIND_CHANGING", "false"));
      // The server doubles a number written to "Width" (id 1).
      VARIANT* now = arg(3).pvarVal;
      // The pending value is passed by reference, so changing it here changes what gets stored:
      // 3.0 written to "Width" reads back as 6.0. The id compared is the declared 1, not the
      // rebased one.
      if (arg(1).lVal == 1 && V_VT(now) == VT_R8) V_R8(now) *= 2;
    } else if (name == "Draw") {
      if (p->cArgs == 3)
        g_log += "(" + ObjectKind(arg(0)) + "," + ObjectKind(arg(1)) + "," + ObjectKind(arg(2)) + ");";
      SetBool(r, Env("TEST_KIND_DRAW", "true"));
    } else if (name == "Initialize") {
      if (p->cArgs == 1) g_log += "(" + ObjectKind(arg(0)) + ");";
      if (r) VariantInit(r);
    } else if (name == "GetPageInfo") {
      // The variant takes ownership of the new array, and the result is the number of pages, 2.
      VARIANT* list = arg(2).pvarVal;
      VariantClear(list);
      V_VT(list) = VT_ARRAY | VT_BSTR;
      V_ARRAY(list) = Texts({"Size", "Text"});
      SetLong(r, 2);
    } else if (name == "PageControls" || name == "PropertyPages" || name == "OnNewGraphic" ||
               name == "OnCopyGraphic") {
      // Adds the page number and the flag to the log: page 1 gives "1a;" when the last argument is
      // true and "1c;" when it is false.
      if (name == "PageControls") g_log += std::to_string(arg(2).lVal) + (arg(3).boolVal ? "a;" : "c;");
      SetBool(r, true);
    } else if (r) {
      // The remaining members, such as "OnPropertyGet" and "Regen", succeed with an empty result.
      VariantInit(r);
    }
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
  }

 private:
  bool bad_;
};

HRESULT CreateKind(IUnknown* outer, REFIID iid, void** object) {
  return qv::ole::CreateObject<Kind>(outer, iid, object, false);
}
HRESULT CreateBadKind(IUnknown* outer, REFIID iid, void** object) {
  return qv::ole::CreateObject<Kind>(outer, iid, object, true);
}

std::string OwnPath() {
  // Looking up the address of a function in this library yields the library's own path, not the
  // test program's. A failed lookup gives an empty path.
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(&OwnPath), &info) && info.dli_fname ? info.dli_fname : "";
}

// Links both ways are written: the class id leads to the library path and the ProgID, and the
// ProgID leads back to the class id.
void Register(const char* clsid, const char* prog_id) {
  using qv::win::RegistryWriteText;
  RegistryWriteText(HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid + "\\InprocServer32", "", OwnPath());
  RegistryWriteText(HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid + "\\ProgID", "", prog_id);
  RegistryWriteText(HKEY_CLASSES_ROOT, std::string(prog_id) + "\\CLSID", "", clsid);
}

}  // namespace

KIND_EXPORT HRESULT DllRegisterServer() {
  Register(kKindText, "QvTest.Kind");
  Register(kBadKindText, "QvTest.BadKind");
  return S_OK;
}

KIND_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  qv::ole::CreateFunction create = clsid == kKind ? &CreateKind : clsid == kBadKind ? &CreateBadKind : nullptr;
  if (!create) return CLASS_E_CLASSNOTAVAILABLE;
  qv::ole::ClassFactory* factory = qv::ole::ClassFactory::Create(create, &g_locks);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  // Drops the creating reference. After a successful query the caller's reference keeps the
  // factory alive; after a failed one this frees it.
  factory->Release();
  return hr;
}

KIND_EXPORT HRESULT DllCanUnloadNow() { return g_locks == 0 ? S_OK : S_FALSE; }

KIND_EXPORT int32_t GetServerProgIDs(VARIANT* ids) {
  // Frees what the caller's variant held, so it must be initialized beforehand. The returned 2 is
  // the length of the list.
  VariantClear(ids);
  V_VT(ids) = VT_ARRAY | VT_BSTR;
  V_ARRAY(ids) = Texts({"QvTest.Kind", "QvTest.BadKind"});
  return 2;
}

// The pointer goes into the live log, so callers should copy the text before the next logged call
// or a clear.
KIND_EXPORT const char* testKindLog() { return g_log.c_str(); }
KIND_EXPORT void testKindClearLog() { g_log.clear(); }
