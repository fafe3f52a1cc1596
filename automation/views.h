// The Views collection: the list of a drawing's viewports as View objects,
// made by the Drawing object on the first call of IDrawing.Views and kept
// by it; Views.Add makes a viewport bound to a window or a device context.
#pragma once

#include "application.h"
#include "view_interfaces.h"

struct DrawingRecord;

namespace norvax {

class DrawingObject;

class ViewsCollection final : public qv::ole::ComObject, public IViews, public IKeptChild, public ISupportErrorInfo {
 public:
  ViewsCollection(IUnknown* outer, DrawingObject* owner);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IViews, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IViews)

  static TypeInfoHolder& TypeInfo();
  // The kept-child maker of the Drawing object's Views row.
  static HRESULT Make(DrawingObject* owner, IUnknown** out);

  DrawingObject* Owner() const { return owner_; }
  ApplicationObject* App() const { return app_.Get(); }
  // The Drawing object is going: the collection and the Views of the
  // drawing's viewports answer as without it from now on.
  void ForgetOwner() override;

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(VARIANT hwnd, VARIANT hdc, IDispatch** out) override;
  HRESULT Refresh() override;
  HRESULT _FindIndex(LONG viewport, LONG* out) override;

 protected:
  ~ViewsCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  DrawingRecord* Engine() const;

  DrawingObject* owner_;
  AppLink app_;
};

}  // namespace norvax
