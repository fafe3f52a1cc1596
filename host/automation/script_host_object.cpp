// The `Host` object of automation scripts: headless windows for views and
// the pictures and metafiles a view renders, written to files.
#include "script_host_object.h"

#include <cctype>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "win/memory.h"
#include "win/win.h"

namespace qv::automation {
namespace {

// Serves automation scripts through late binding: GetIDsOfNames turns a member name into one of
// the ids below, and Invoke checks the arguments for that id and does the work. Handles travel to
// and from the script as 32-bit integers, so handle arguments are probed for a live object before
// use. The two save calls consume the handle they accept, while windows stay recorded in the
// object and are destroyed with it on the last Release.
constexpr DISPID kNewWindow = 1;
constexpr DISPID kSaveDib = 2;
constexpr DISPID kSaveMetafile = 3;
constexpr DISPID kKind = 4;
constexpr int kMaxSide = 4096;

// Ignores case for ASCII only; a wide character above 127 fails at once. Both strings must end
// together: "Kin" against "Kind" leaves the loop at index 3 with 'd' still unread, so it is no
// match.
bool SameName(const OLECHAR* name, const char* ours) {
  size_t i = 0;
  for (; name[i] && ours[i]; ++i)
    if (name[i] > 127 || std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(ours[i])))
      return false;
  return !name[i] && !ours[i];
}

// Leaves *out untouched on failure. The converted VT_I4 value owns no memory, so it needs no
// VariantClear.
bool Integer(const VARIANT& v, int32_t* out) {
  VARIANT x;
  VariantInit(&x);
  if (FAILED(VariantChangeType(&x, &v, 0, VT_I4))) return false;
  *out = x.lVal;
  return true;
}

// Unlike Integer, this converts nothing: only a plain, non-empty BSTR passes.
bool Text(const VARIANT& v, std::string* out) {
  if (v.vt != VT_BSTR || !v.bstrVal) return false;
  *out = qv::ole::AnsiFromWideBstr(v.bstrVal);
  return !out->empty();
}

template <typename H>
H Handle(int32_t value) {
  // Going through uint32_t zero-extends the value where pointers are 64 bits wide: -1 becomes
  // 0xFFFFFFFF, not a pointer with all upper bits set.
  return reinterpret_cast<H>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

// What a client's handle value names.
const char* KindOf(int32_t value) {
  if (!value) return "none";
  if (IsWindow(Handle<HWND>(value))) return "window";
  switch (GetObjectType(Handle<HDC>(value))) {
    case OBJ_MEMDC: return "memory DC";
    case OBJ_DC: return "DC";
    case OBJ_BITMAP: return "bitmap";
    default: break;
  }
  // With no buffer the call only reports the size, so a nonzero result identifies a metafile
  // without copying it.
  if (GetMetaFileBitsEx(Handle<HMETAFILE>(value), 0, nullptr)) return "metafile";
  if (GlobalSize(Handle<HGLOBAL>(value))) return "global block";
  return "nothing";
}

class ScriptHost final : public IDispatch {
 public:
  ~ScriptHost() {
    // A window may already have been destroyed by other means, hence the IsWindow test.
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local because refs_ no longer exists after the delete.
    const ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_POINTER;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    if (SameName(names[0], "NewWindow")) ids[0] = kNewWindow;
    else if (SameName(names[0], "SaveDib")) ids[0] = kSaveDib;
    else if (SameName(names[0], "SaveMetafile")) ids[0] = kSaveMetafile;
    else if (SameName(names[0], "Kind")) ids[0] = kKind;
    // Further names would be named arguments, which no member takes, so count > 1 fails even when
    // ids[0] was found.
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (result) VariantInit(result);
    if (!params || params->cNamedArgs) return DISP_E_NONAMEDARGS;
    if (id == kKind) {
      int32_t value = 0;
      if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      if (!Integer(params->rgvarg[0], &value)) return E_INVALIDARG;
      if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = qv::ole::WideBstrFromAnsi(KindOf(value));
      }
      return S_OK;
    }
    if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
    // DISPPARAMS holds arguments last to first: for NewWindow(640, 480), rgvarg[1] is 640 and
    // rgvarg[0] is 480.
    const VARIANT& first = params->rgvarg[1];
    const VARIANT& second = params->rgvarg[0];
    switch (id) {
      case kNewWindow: {
        int32_t w = 0, h = 0;
        if (!Integer(first, &w) || !Integer(second, &h) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
          return E_INVALIDARG;
        HWND window = NewWindow(w, h);
        if (!window) return E_FAIL;
        if (result) {
          result->vt = VT_I4;
          result->lVal = static_cast<LONG>(reinterpret_cast<uintptr_t>(window));
        }
        return S_OK;
      }
      case kSaveDib: {
        int32_t value = 0;
        std::string path;
        if (!Integer(first, &value) || !Text(second, &path)) return E_INVALIDARG;
        HGLOBAL block = Handle<HGLOBAL>(value);
        // Refusal up to here leaves the block with the caller; past this check it is freed even if
        // the picture cannot be written.
        if (!value || !GlobalSize(block) || !GlobalLock(block)) return E_INVALIDARG;
        GlobalUnlock(block);
        HBITMAP bitmap = BitmapFromDib(block, nullptr, nullptr, nullptr, 0);
        const bool ok = bitmap && qv::gdi::SaveBitmapPng(bitmap, path);
        if (bitmap) DeleteObject(bitmap);
        GlobalFree(block);
        return ok ? S_OK : E_FAIL;
      }
      case kSaveMetafile: {
        int32_t value = 0;
        std::string path;
        if (!Integer(first, &value) || !Text(second, &path)) return E_INVALIDARG;
        HMETAFILE metafile = Handle<HMETAFILE>(value);
        if (!value || !GetMetaFileBitsEx(metafile, 0, nullptr)) return E_INVALIDARG;
        // Given a path, CopyMetaFile writes a disk metafile and returns a handle to it. Deleting
        // that handle later releases only the handle, and the file stays. The source goes whether
        // or not the copy succeeded.
        HMETAFILE copy = CopyMetaFile(metafile, path.c_str());
        DeleteMetaFile(metafile);
        if (!copy) return E_FAIL;
        DeleteMetaFile(copy);
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  HWND NewWindow(int width, int height) {
    // Window classes belong to the process, so the flag is shared by all ScriptHost objects.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProc;
      // A system colour passed as a brush is its index plus one, which keeps index 0 distinct from
      // a null brush.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
      wc.lpszClassName = "QvHostScriptView";
      RegisterClass(&wc);
      registered = true;
    }
    // WS_POPUP without border styles has no frame, so the client area is the full width by height.
    HWND w = CreateWindowEx(0, "QvHostScriptView", "View", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                            nullptr, nullptr, nullptr);
    if (w) {
      UpdateWindow(w);
      windows_.push_back(w);
    }
    return w;
  }

  // Starts at one: that reference belongs to the caller of NewScriptHostObject, whose Release
  // balances it.
  ULONG refs_ = 1;
  std::vector<HWND> windows_;
};

}  // namespace

IDispatch* NewScriptHostObject() { return new ScriptHost; }

}  // namespace qv::automation
