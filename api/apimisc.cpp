// The drawing and application script functions: new, open, close, save,
// print, name and pick drawings through the host's private interfaces,
// end the host and find the active window.  Each clears the global record
// first; drawings are handle-table values.
#include <cstring>
#include <string>

#include "ole/bstr.h"
#include "scriptfn.h"
#include "win/window.h"

namespace {

using namespace cmdlib;

constexpr int32_t kMsgNoApplication = 10;
constexpr int32_t kMsgCouldNotOpenDrawing = 11;
constexpr int32_t kMsgFileNotFound = 12;
constexpr int32_t kMsgCouldNotCloseDrawing = 13;
constexpr int32_t kMsgCouldNotSave = 14;
constexpr int32_t kMsgCouldNotPrint = 15;
constexpr int32_t kMsgNoActiveWindow = 16;

// A reference that is released on every path.
template <typename Interface>
class Held {
 public:
  explicit Held(Interface* p = nullptr) : p_(p) {}
  ~Held() {
    if (p_) p_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Interface* get() const { return p_; }
  Interface** out() { return &p_; }
  Interface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  Interface* p_;
};

// The host's object of the current drawing (index -1, no activation).
IHostDrawing* HostDrawingOf(DrawingRecord* d) {
  Held<IHostApplication> host(AppGetCustomInterface(AppGetCurrentApp()));
  if (!host) return nullptr;
  IHostDrawing* object = nullptr;
  if (host->DrawingObject(d, -1, &object, 0) < 0 || !object) {
    if (object) object->Release();
    return nullptr;
  }
  return object;
}

std::string PathOf(DrawingRecord* d) {
  return WholeText([d](char* b, int32_t n) { return DrawingGetPathName(d, b, n); });
}
std::string TitleOf(DrawingRecord* d) {
  return WholeText([d](char* b, int32_t n) { return DrawingGetTitle(d, b, n); });
}

uint32_t CurrentHandle() {
  DrawingRecord* d = ActiveDrawing();
  return d ? HandleFromDrawing(d) : 0;
}

// Open and new share their ending: the drawing the host made current.
template <typename Call>
uint32_t HostMakes(int32_t message, Call call) {
  Held<IHostApplication> host(AppGetCustomInterface(AppGetCurrentApp()));
  if (!host) return FailHandle(1, message);
  Held<IUnknown> made;
  if (call(host.get(), made.out()) < 0) return FailHandle(1, message);
  return CurrentHandle();
}

// Close and print share their checks: the current drawing, its host
// object (failure `missing`), the call (failure `refused`).
template <typename Call>
HRESULT OnHostDrawing(int32_t missing_number, int32_t missing, int32_t refused, Call call) {
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  Held<IHostDrawing> object(HostDrawingOf(d));
  if (!object) return FailNumbered(1, missing_number, missing);
  if (call(object.get(), d) < 0) return FailNumbered(1, refused, refused);
  return 0;
}

}  // namespace

CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingNew() {
  QVWClearError();
  return HostMakes(kMsgCouldNotOpenDrawing,
                   [](IHostApplication* h, IUnknown** out) { return h->NewDrawing(nullptr, out); });
}

CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingOpen(BSTR file_name) {
  QVWClearError();
  std::string path;
  if (!ScriptPath(file_name, &path)) return FailHandle(1, kMsgFileNotFound);
  return HostMakes(kMsgFileNotFound,
                   [&path](IHostApplication* h, IUnknown** out) { return h->OpenDrawing(path.c_str(), out); });
}

CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingClose(int32_t flag) {
  QVWClearError();
  return OnHostDrawing(1, kMsgCouldNotCloseDrawing, kMsgCouldNotCloseDrawing,
                       [flag](IHostDrawing* o, DrawingRecord*) { return o->Close(flag); });
}

CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingSave() {
  QVWClearError();
  // The whole path: a cut one would save somewhere else.
  return OnHostDrawing(kMsgCouldNotSave, kMsgCouldNotSave, kMsgCouldNotSave, [](IHostDrawing* o, DrawingRecord* d) {
    return o->SaveAs(PathOf(d).c_str(), 0);
  });
}

CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingSaveAs(BSTR file_name, int32_t flag) {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  Held<IHostDrawing> object(HostDrawingOf(d));
  if (!object) return FailNumbered(1, 1, kMsgCouldNotSave);
  std::string path;
  if (!ScriptPath(file_name, &path)) return FailNumbered(1, kMsgCouldNotSave, kMsgCouldNotSave);
  // The new path stays also when the save fails.
  DrawingSetPathName(d, path.c_str());
  if (object->SaveAs(path.c_str(), flag) < 0) return FailNumbered(1, kMsgCouldNotSave, kMsgCouldNotSave);
  if (flag == 0) {
    // Saved under that name, not a copy: the drawing is now that file.
    DrawingSetTitle(d, path.c_str());
    DrawingSetModified(d, 0);
  }
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingName(BSTR* name) {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  std::string text = PathOf(d);
  if (text.empty()) text = TitleOf(d);
  if (name) {
    SysFreeString(*name);
    *name = qv::ole::AnsiBstr(text.data(), text.size());
  }
  return 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingAt(int32_t index) {
  QVWClearError();
  Held<IHostApplication> host(AppGetCustomInterface(AppGetCurrentApp()));
  if (!host) return FailHandle(1, kMsgNoActiveDrawing);
  Held<IHostDrawing> object;
  if (host->DrawingObject(nullptr, index, object.out(), 1) < 0) return FailHandle(1, kMsgNoActiveDrawing);
  return CurrentHandle();
}

CMDLIB_API int32_t CMDLIB_CALL QVWDrawingCount() {
  QVWClearError();
  AppRecord* app = AppGetCurrentApp();
  return app ? AppDrawingCount(app) : 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPrint(int32_t flag) {
  QVWClearError();
  return OnHostDrawing(1, kMsgCouldNotPrint, kMsgCouldNotPrint,
                       [flag](IHostDrawing* o, DrawingRecord*) { return o->Print(flag); });
}

CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingActive() {
  QVWClearError();
  const uint32_t d = CurrentHandle();
  return d ? d : FailHandle(1, kMsgNoActiveDrawing);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWAppExit() {
  QVWClearError();
  Held<IHostApplication> host(AppGetCustomInterface(AppGetCurrentApp()));
  if (!host) return Fail(1, kMsgNoApplication);
  return host->Exit();
}

CMDLIB_API int32_t CMDLIB_CALL QVWActiveWindow() {
  QVWClearError();
  HWND w = GetActiveWindow();
  if (!w) return static_cast<int32_t>(FailHandle(1, kMsgNoActiveWindow));
  // Window handles are small numbers here, so they fit the script's Long.
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(w));
}
