// The Camera object: every member answers E_NOTIMPL ("Method not
// implemented."), getters first checking and clearing their out value.
#include "camera.h"

#include "errors.h"
#include "module.h"
#include "ole/object.h"

namespace norvax {
namespace {

// Answers the whole camera interface with stubs. Calls that take values go straight to one shared
// E_NOTIMPL report; calls with an out pointer pass through a template that rejects null with
// E_POINTER, stores a neutral value and then makes the same report. The object keeps no camera
// state, but it holds a module lock and a use of the type information for as long as it lives.
// Clients obtain it through the creation function at the end, which makes it without an outer
// object.
HRESULT NotImplemented() { return ReportError(CLSID_XCamera, kMsgNotImplemented, IID_NULL, E_NOTIMPL); }

// The out value is written before the failure is returned, so a caller that ignores the result
// still reads a defined value and not leftover memory.
template <typename T>
HRESULT Getter(T* out, T cleared) {
  if (!out) return ReportError(CLSID_XCamera, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = cleared;
  return NotImplemented();
}

class CameraObject final : public qv::ole::ComObject, public ICamera, public ISupportErrorInfo {
 public:
  // Both calls are undone in the destructor; keep the two lists matched, or the module's lock
  // count no longer follows the live objects.
  explicit CameraObject(IUnknown* outer) : ComObject(outer) {
    ModuleLock();
    TypeInfo().AddUse();
  }
  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ICamera, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ICamera)

  static TypeInfoHolder& TypeInfo() {
    // Built on the first call and shared by every camera object from then on.
    static TypeInfoHolder holder{IID_ICamera};
    return holder;
  }

  // The type is spelled out because nullptr has its own type, and deduction from both arguments
  // would conflict.
  HRESULT get_Application(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT get_BackClip(double* out) override { return Getter(out, 0.0); }
  HRESULT put_BackClip(double) override { return NotImplemented(); }
  HRESULT get_Direction(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT put_Direction(IDispatch*) override { return NotImplemented(); }
  HRESULT get_FieldOfView(double* out) override { return Getter(out, 0.0); }
  HRESULT put_FieldOfView(double) override { return NotImplemented(); }
  HRESULT get_FrontClip(double* out) override { return Getter(out, 0.0); }
  HRESULT put_FrontClip(double) override { return NotImplemented(); }
  HRESULT get_Location(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT put_Location(IDispatch*) override { return NotImplemented(); }
  HRESULT get_LookAt(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT put_LookAt(IDispatch*) override { return NotImplemented(); }
  HRESULT get_Name(BSTR* out) override { return Getter<BSTR>(out, nullptr); }
  HRESULT get_Parent(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  // The neutral value here is -1, not 0, so a cleared result differs from projection type 0.
  HRESULT get_ProjectionType(LONG* out) override { return Getter<LONG>(out, -1); }
  HRESULT put_ProjectionType(LONG) override { return NotImplemented(); }
  HRESULT get_Right(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT put_Right(IDispatch*) override { return NotImplemented(); }
  HRESULT get_Up(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT put_Up(IDispatch*) override { return NotImplemented(); }
  HRESULT Duplicate(IDispatch** out) override { return Getter<IDispatch*>(out, nullptr); }
  HRESULT Orbit(double, double) override { return NotImplemented(); }
  HRESULT Pan(double, double) override { return NotImplemented(); }
  HRESULT Rotate(double) override { return NotImplemented(); }
  HRESULT Slide(double, double) override { return NotImplemented(); }
  HRESULT Tilt(double) override { return NotImplemented(); }
  HRESULT Track(double, double) override { return NotImplemented(); }
  HRESULT Zoom(double) override { return NotImplemented(); }

 protected:
  ~CameraObject() override {
    TypeInfo().ReleaseUse();
    ModuleUnlock();
  }
  void* FindInterface(REFIID iid) override {
    // Each answer is cast to the interface asked for, since the bases lie at different addresses
    // within the object and the result travels as a void pointer.
    if (iid == IID_IDispatch || iid == IID_ICamera) return static_cast<ICamera*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }
};

}  // namespace

HRESULT CreateCameraObject(ICamera** out) {
  return qv::ole::CreateObject<CameraObject>(nullptr, IID_ICamera, reinterpret_cast<void**>(out));
}

}  // namespace norvax
