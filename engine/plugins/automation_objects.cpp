// The automation objects of engine objects: graphics, viewports, filters
// and regen methods, all found through the application's automation object
// (its IApplication), and the automation library's class objects.
#include "core/app.h"
#include "modlx/app.h"
#include "modlx/automation.h"
#include "modlx/handles.h"
#include "modlx/wrapper.h"

namespace {

// The application's IApplication (with a reference), or null.
IApplication* ApplicationInterface(AppRecord* app) {
  // The wrapper pointer is only borrowed from the engine, so it is not released here. The
  // reference that QueryInterface adds belongs to the caller, who must release it.
  IWrapperLink* wrapper = app ? AppGetWrapper(app) : nullptr;
  if (!wrapper) return nullptr;
  IApplication* application = nullptr;
  if (FAILED(wrapper->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&application)))) return nullptr;
  return application;
}

// Hands the first answer back and the second to the caller when asked for.
IDispatch* Answer(HRESULT hr, IDispatch* first, IDispatch* second, IDispatch** out_second) {
  // A success code with a null first object counts as a failure. Either pointer may have been
  // filled even so, and both are released here because the caller gets neither.
  if (FAILED(hr) || !first) {
    if (first) first->Release();
    if (second) second->Release();
    return nullptr;
  }
  // The second reference moves to the caller only if there is somewhere to store it; otherwise it
  // is released here, or it would leak.
  if (out_second) *out_second = second;
  else if (second) second->Release();
  return first;
}

// Collection has to be named by the caller, since it appears only in the body; Getter is deduced
// from the IApplication member that fetches that collection.
template <typename Collection, typename Getter>
IDispatch* ObjectFromId(AppRecord* app, int32_t id, Getter get) {
  if (id == 0) return nullptr;
  IApplication* application = ApplicationInterface(app);
  if (!application) return nullptr;
  Collection* collection = nullptr;
  HRESULT hr = (application->*get)(&collection);
  // The collection carries its own reference, so the application can be released before the
  // collection is used, and one release covers failure and success alike.
  application->Release();
  if (FAILED(hr) || !collection) return nullptr;
  IDispatch* object = nullptr;
  hr = collection->_ObjectFromID(id, &object);
  collection->Release();
  if (FAILED(hr)) {
    if (object) object->Release();
    return nullptr;
  }
  return object;
}

}  // namespace

// The out pointer is cleared before anything can fail, so each null return leaves it null too. The
// application asked is the current one, not one derived from the graphic.
MODLX_API IDispatch* MODLX_CALL GraphicGetDispatch(GraphicRecord* graphic, IDispatch** graphics) {
  if (graphics) *graphics = nullptr;
  IApplication* application = ApplicationInterface(AppGetCurrentApp());
  if (!application) return nullptr;
  IDispatch* object = nullptr;
  IDispatch* children = nullptr;
  HRESULT hr = application->_GDispatch(HandleFromGraphic(graphic), &object, &children);
  application->Release();
  return Answer(hr, object, children, graphics);
}

MODLX_API IDispatch* MODLX_CALL ViewportGetDispatch(Viewport* viewport, IDispatch** drawing) {
  if (drawing) *drawing = nullptr;
  IApplication* application = ApplicationInterface(AppGetCurrentApp());
  if (!application) return nullptr;
  IDispatch* view = nullptr;
  IDispatch* second = nullptr;
  HRESULT hr = application->_VDispatch(HandleFromViewport(viewport), &view, &second);
  application->Release();
  return Answer(hr, view, second, drawing);
}

MODLX_API IDispatch* MODLX_CALL FilterGetAutomationObject(AppRecord* app, int32_t filter_id) {
  return ObjectFromId<IFilters>(app, filter_id, &IApplication::get_Filters);
}

MODLX_API IDispatch* MODLX_CALL RegenMethodGetAutomationObject(AppRecord* app, int32_t regen_id) {
  return ObjectFromId<IRegenMethods>(app, regen_id, &IApplication::get_RegenMethods);
}

MODLX_API HRESULT MODLX_CALL AppGetClassObject(AppRecord* app, REFCLSID clsid, REFIID iid, void** object) {
  // On this early return the object pointer is left unwritten, so a caller must test the result
  // before using it.
  if (!app || !app->get_class_object) return E_FAIL;
  return app->get_class_object(clsid, iid, object);
}
