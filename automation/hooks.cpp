// AppHook and DwgHook, the exports the engine binds by name, over the
// makers the Application and Drawing classes install.
#include "hooks.h"

#include <atomic>

#include "norvax_api.h"

namespace norvax {
namespace {

HRESULT NoApplicationObject(IUnknown*, REFIID, void** out, AppRecord*) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT NoDrawingObject(DrawingRecord*, IUnknown*, IUnknown** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

constinit std::atomic<ApplicationObjectMaker> g_application_maker{NoApplicationObject};
constinit std::atomic<DrawingObjectMaker> g_drawing_maker{NoDrawingObject};

}  // namespace

ApplicationObjectMaker SetApplicationObjectMaker(ApplicationObjectMaker maker) {
  return g_application_maker.exchange(maker ? maker : NoApplicationObject);
}

DrawingObjectMaker SetDrawingObjectMaker(DrawingObjectMaker maker) {
  return g_drawing_maker.exchange(maker ? maker : NoDrawingObject);
}

}  // namespace norvax

NORVAX_API HRESULT AppHook(AppRecord* app, IUnknown* outer, IUnknown** out) {
  // Without an out pointer a local one takes its place: the object then
  // lives on the reference it would have handed out.
  IUnknown* local = nullptr;
  IUnknown** target = out ? out : &local;
  *target = nullptr;
  return norvax::g_application_maker.load()(outer, IID_IUnknown, reinterpret_cast<void**>(target), app);
}

NORVAX_API HRESULT DwgHook(DrawingRecord* drawing, IUnknown* outer, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return norvax::g_drawing_maker.load()(drawing, outer, out);
}
