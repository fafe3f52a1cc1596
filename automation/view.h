// The View object: the automation face of one engine viewport (its
// wrapper).  It keeps its own copy of the screen rectangle, world window,
// mapping mode and fitting flags, pushes the copy to the viewport and reads
// it back (the update step), redraws, converts coordinates, picks, and
// renders into an offscreen bitmap or a memory Windows metafile.  A View
// whose viewport was disposed is stale and answers "Object no longer
// exists."
#pragma once

#include <string>

#include "application.h"
#include "gdi/gdi.h"
#include "view_interfaces.h"

struct Viewport;
struct DrawingRecord;

namespace norvax {

class DrawingObject;
class ViewObject;

// The View of an engine viewport: the one its wrapper slot names, else
// (with `create`) a new one set up for it (`app`: the process's when null).
// No reference is added: the View lives while someone holds it or until
// the caller releases the new one's creation reference (see below).
// A new View comes with one reference that the caller owns (*made set);
// an existing one with none.
HRESULT GetViewObject(Viewport* viewport, bool create, ApplicationObject* app, ViewObject** out, bool* made = nullptr);
// The View of a wrapper slot's link when it is a live View of this module.
ViewObject* ViewOfLink(IWrapperLink* link);

class ViewObject final : public qv::ole::ComObject, public IView, public IWrapperLink, public ISupportErrorInfo {
 public:
  explicit ViewObject(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IView, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IView)

  static TypeInfoHolder& TypeInfo();

  // Set-up for a viewport (a new free one when null) and an application.
  HRESULT Init(Viewport* viewport, ApplicationObject* app);
  Viewport* Engine() const { return viewport_; }
  // The Drawing object of the viewport's drawing while it is still that
  // drawing's object; null otherwise.
  DrawingObject* DrawingObj() const;
  // The Drawing object is going: answer as without one from now on.
  void ForgetDrawing() { drawing_object_ = nullptr; }

  // IWrapperLink
  HRESULT Notify(int32_t code, intptr_t argument) override;
  HRESULT Attach(void* engine_object) override;

  // IView
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Camera(IDispatch** out) override;
  HRESULT put_Camera(IDispatch* value) override;
  HRESULT get_CenterOnExtents(NORV_BOOL* out) override;
  HRESULT put_CenterOnExtents(NORV_BOOL value) override;
  HRESULT get_DC(LONG* out) override;
  HRESULT put_DC(LONG value) override;
  HRESULT get_Drawing(IDispatch** out) override;
  HRESULT get_FixedAspectRatio(NORV_BOOL* out) override;
  HRESULT put_FixedAspectRatio(NORV_BOOL value) override;
  HRESULT get_HWND(LONG* out) override;
  HRESULT put_HWND(LONG value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_MappingMode(LONG* out) override;
  HRESULT put_MappingMode(LONG value) override;
  HRESULT get_Margins(NORV_BOOL* out) override;
  HRESULT put_Margins(NORV_BOOL value) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR value) override;
  HRESULT get_ScreenHeight(double* out) override;
  HRESULT put_ScreenHeight(double value) override;
  HRESULT get_ScreenLeft(double* out) override;
  HRESULT put_ScreenLeft(double value) override;
  HRESULT get_ScreenTop(double* out) override;
  HRESULT put_ScreenTop(double value) override;
  HRESULT get_ScreenWidth(double* out) override;
  HRESULT put_ScreenWidth(double value) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Update(NORV_BOOL* out) override;
  HRESULT put_Update(NORV_BOOL value) override;
  HRESULT get_ViewHeight(double* out) override;
  HRESULT put_ViewHeight(double value) override;
  HRESULT get_ViewLeft(double* out) override;
  HRESULT put_ViewLeft(double value) override;
  HRESULT get_ViewTop(double* out) override;
  HRESULT put_ViewTop(double value) override;
  HRESULT get_ViewWidth(double* out) override;
  HRESULT put_ViewWidth(double value) override;
  HRESULT get__Handle(LONG* out) override;
  HRESULT CloseBitmapDC(LONG* out) override;
  HRESULT CloseMetafileDC(LONG* out) override;
  HRESULT Delete() override;
  HRESULT OpenBitmapDC(LONG* out) override;
  HRESULT OpenMetafileDC(LONG* out) override;
  HRESULT PickPoint(double x, double y, VARIANT aperture, VARIANT top_level, VARIANT arcs, VARIANT text,
                    VARIANT segments, VARIANT blocks, VARIANT invisible, IDispatch** out) override;
  HRESULT PickRect(double left, double top, double right, double bottom, VARIANT top_level, VARIANT arcs,
                   VARIANT text, VARIANT segments, VARIANT blocks, VARIANT invisible, IDispatch** out) override;
  HRESULT PickPolygon(IDispatch** out) override;
  HRESULT PickCube(IDispatch** out) override;
  HRESULT Refresh() override;
  HRESULT ScreenToView(double x_screen, double y_screen, double* x_view, double* y_view) override;
  HRESULT ViewToScreen(double x_view, double y_view, double* x_screen, double* y_screen, NORV_BOOL* visible) override;
  HRESULT ZoomToExtents() override;
  HRESULT GetMouseClick(double* x, double* y) override;
  HRESULT _PickPoint(double x, double y, double aperture, LONG snap, LONG flags, NORV_BOOL top_level,
                     NORV_BOOL invisible, IDispatch** out) override;
  HRESULT _PickRect(double left, double top, double right, double bottom, LONG snap, LONG flags,
                    NORV_BOOL top_level, NORV_BOOL invisible, IDispatch** out) override;
  HRESULT _VirtualIntersection(LONG vertex, LONG graphic1, LONG graphic2, IDispatch** out) override;

 protected:
  ~ViewObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  bool Stale() const { return viewport_ == nullptr; }
  // The update step after a setter.
  HRESULT UpdateStep();
  // Pushes the copy to the viewport and reads the viewport back.
  void PushCopy();
  HRESULT PutFitFlag(int32_t bit, NORV_BOOL value);
  HRESULT PutScreen(double value, LONG* field, const LONG* base);
  HRESULT PutWindow(double value, double* field, const double* base, double sign);
  void FetchDrawingObject();
  DrawingRecord* Drawing() const;
  void RestoreBinding();
  // Puts the binding back and frees an open output DC with what it holds.
  void DiscardOutput();
  HRESULT PointPick(double x, double y, double aperture, LONG snap, uint32_t flags, IDispatch** out);
  HRESULT RectPick(double left, double top, double right, double bottom, LONG snap, uint32_t flags,
                   bool top_level, bool invisible, IDispatch** out);

  AppLink app_;
  DrawingObject* drawing_object_ = nullptr;
  Viewport* viewport_ = nullptr;
  RECT rect_{-100, -100, 100, 100};
  double x1_ = -1, y1_ = -1, z1_ = 0, x2_ = 1, y2_ = 1, z2_ = 1;
  LONG map_mode_ = 1;
  int32_t fit_flags_ = 3;
  bool update_ = true;
  ICamera* camera_ = nullptr;
  std::string name_;
  int32_t output_mode_ = 0;
  HWND saved_window_ = nullptr;
  HDC saved_dc_ = nullptr;
  int32_t saved_map_mode_ = 1;
  HGDIOBJ saved_bitmap_ = nullptr;
  HDC output_dc_ = nullptr;
};

}  // namespace norvax
