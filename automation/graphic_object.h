// The Graphic object: the automation object of one engine graphic
// (XGraphic, IGraphic), its three states (held: the graphic's wrapper;
// held by id: the drawing's handle-table value and the graphic id, entered
// in the registry of detached graphics; empty), the registry, and the
// look-ups by which the rest of the server gets Graphic objects and engine
// graphics from each other.  Identity and lifecycle live in
// graphic_object.cpp, the members in graphic_members.cpp; the members that
// still answer E_NOTIMPL after their checks (the rest of IGraphic, and
// Properties) are kept in graphic_members_more.cpp, for the work on the
// remaining graphic members to fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "application.h"
#include "interfaces.h"

struct DrawingRecord;
struct GraphicRecord;

namespace norvax {

class CGraphicsCollection;
class CVerticesCollection;
class DrawingObject;

// IGraphic as the type library describes it: the engine header's leading
// slots (7 to 33), then the rest in slot order.
struct IGraphic : ::IGraphic {
  virtual HRESULT get_RegenType(LONG* out) = 0;  // 34
  virtual HRESULT put_RegenType(LONG value) = 0;  // 35
  virtual HRESULT get_Root(NORV_BOOL* out) = 0;  // 36
  virtual HRESULT put_Root(NORV_BOOL value) = 0;  // 37
  virtual HRESULT get_Style(VARIANT* out) = 0;  // 38
  virtual HRESULT put_Style(VARIANT value) = 0;  // 39
  virtual HRESULT get_Type(LONG* out) = 0;  // 40
  virtual HRESULT get_Unbounded(NORV_BOOL* out) = 0;  // 41
  virtual HRESULT put_Unbounded(NORV_BOOL value) = 0;  // 42
  virtual HRESULT get_Vertices(IDispatch** out) = 0;  // 43
  virtual HRESULT get_Visible(NORV_BOOL* out) = 0;  // 44
  virtual HRESULT put_Visible(NORV_BOOL value) = 0;  // 45
  virtual HRESULT get_ZOrder(LONG* out) = 0;  // 46
  virtual HRESULT get__Handle(LONG* out) = 0;  // 47
  virtual HRESULT ArcSet(VARIANT xcenter, VARIANT ycenter, VARIANT zcenter, VARIANT major_axis, VARIANT minor_axis, VARIANT start_angle, VARIANT end_angle, VARIANT rotation_angle) = 0;  // 48
  virtual HRESULT CalcBoundingBox(VARIANT transform, IDispatch** out) = 0;  // 49
  virtual HRESULT CheckSpelling(VARIANT custom_dictionary, VARIANT ignore_uppercase) = 0;  // 50
  virtual HRESULT Close() = 0;  // 51
  virtual HRESULT Draw(VARIANT view) = 0;  // 52
  virtual HRESULT ConvertType(VARIANT graphic_type, IDispatch** out) = 0;  // 53
  virtual HRESULT Delete() = 0;  // 54
  virtual HRESULT Duplicate(IDispatch** out) = 0;  // 55
  virtual HRESULT GetSubjectLink(VARIANT vertex_index, VARIANT link_index, IDispatch** out) = 0;  // 56
  virtual HRESULT RegenLock(LONG* out) = 0;  // 57
  virtual HRESULT RegenUnlock(VARIANT lock_count) = 0;  // 58
  virtual HRESULT Select() = 0;  // 59
  virtual HRESULT TextSet(VARIANT text, VARIANT x, VARIANT y, VARIANT z, VARIANT width, VARIANT height, VARIANT angle) = 0;  // 60
  virtual HRESULT Unselect() = 0;  // 61
  virtual HRESULT Explode(IDispatch** out) = 0;  // 62
  virtual HRESULT LinearCopyAbsolute(double x, double y, double z, LONG copies, IDispatch** out) = 0;  // 63
  virtual HRESULT LinearCopyRelative(double dx, double dy, double dz, LONG copies, IDispatch** out) = 0;  // 64
  virtual HRESULT LinearCopyAngle(double angle, double distance, LONG copies, IDispatch** out) = 0;  // 65
  virtual HRESULT RadialCopyAbsolute(double xcenter, double ycenter, double zcenter, double x, double y, double z, LONG copies, IDispatch** out) = 0;  // 66
  virtual HRESULT RadialCopyAngle(double xcenter, double ycenter, double zcenter, double angle, LONG copies, IDispatch** out) = 0;  // 67
  virtual HRESULT ArrayCopyAbsolute(double x, double y, double z, LONG rows, LONG columns, IDispatch** out) = 0;  // 68
  virtual HRESULT ArrayCopyRelative(double dx, double dy, double dz, LONG rows, LONG columns, IDispatch** out) = 0;  // 69
  virtual HRESULT MirrorCopyLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 70
  virtual HRESULT MirrorCopyAngle(double x0, double y0, double z0, double angle, IDispatch** out) = 0;  // 71
  virtual HRESULT Scale(double xcenter, double ycenter, double zcenter, double xscale, VARIANT yscale, VARIANT zscale, IDispatch** out) = 0;  // 72
  virtual HRESULT RotateAxis(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) = 0;  // 73
  virtual HRESULT RotateAbsolute(double xcenter, double ycenter, double zcenter, double angle, IDispatch** out) = 0;  // 74
  virtual HRESULT MoveAbsolute(double x, double y, double z, IDispatch** out) = 0;  // 75
  virtual HRESULT MoveRelative(double dx, double dy, double dz, IDispatch** out) = 0;  // 76
  virtual HRESULT Transform(IDispatch* matrix) = 0;  // 77
  virtual HRESULT BringToFront() = 0;  // 78
  virtual HRESULT SendToBack() = 0;  // 79
  virtual HRESULT get_TypeByValue(LONG* out) = 0;  // 80
  virtual HRESULT GetDistance(double x, double y, double z, VARIANT* closest_vertex, VARIANT* closest_child, double* out) = 0;  // 81

 protected:
  ~IGraphic() = default;
};

class CGraphicObject;

// ---- Look-ups the rest of the server uses ----------------------------------
//
// Each hands its object out WITH one reference for the caller (the server's
// convention, as DrawingObjectFromHandle's): the caller releases it.

// The one Graphic object of an engine graphic: its wrapper, else the object
// the registry keeps for the graphic's drawing and id (taken out of the
// registry; it stays held by id), else, with `create`, a new object over the
// graphic for `app` (the process's when null).  E_POINTER for a null out
// and E_UNEXPECTED when there is none and no create (both reported).
HRESULT GetGraphicObject(GraphicRecord* graphic, CGraphicObject** out, bool create, ApplicationObject* app);
// The same, the object's IGraphic as IDispatch into *out.
HRESULT GetGraphicDispatch(GraphicRecord* graphic, IDispatch** out, bool create, ApplicationObject* app);
// The engine graphic of any object answering IGraphic, through _Handle:
// OLE_E_BLANK for a stale Graphic object, a failed query's code else.
HRESULT GetGraphicHandle(IUnknown* object, GraphicRecord** out);
// This module's Graphic object behind an interface pointer, or null (no
// reference added).
CGraphicObject* GraphicObjectFromUnknown(IUnknown* object);
// The XGraphic class factory's maker: a Graphic object over a new free
// vertex graphic, which the object carries.
HRESULT CreateGraphicInstance(IUnknown* outer, REFIID iid, void** out);
// For tests: Graphic objects alive, entries in the detached registry.
long LiveGraphicObjects();
size_t DetachedGraphicCount();

class CGraphicObject final : public qv::ole::ComObject,
                             public IGraphic,
                             public IWrapperLink,
                             public ISupportErrorInfo {
 public:
  explicit CGraphicObject(IUnknown* outer);

  // Graphic objects are made and freed once for each step of a walk: their
  // memory is recycled (block_recycler.h).
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block, size_t size) noexcept;

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IGraphic, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IGraphic)

  static TypeInfoHolder& TypeInfo();

  // The set-up of every new object; a null graphic makes a new free vertex
  // graphic that this object carries.
  HRESULT InitializeGraphicObject(GraphicRecord* graphic, ApplicationObject* app);
  // The graphic held, else the one the held drawing and id resolve to, else
  // null.
  GraphicRecord* Resolve() const;
  // Resolve(), or "Object no longer exists." (OLE_E_BLANK) reported.
  HRESULT Live(GraphicRecord** out);
  ApplicationObject* App() const { return app_.Get(); }
  // The drawing of the graphic (or the held drawing), or null.
  DrawingRecord* DrawingOf() const;
  bool Held() const { return graphic_ != nullptr; }
  bool HeldById() const { return !graphic_ && graphic_id_ != 0; }
  uint32_t HeldDrawingHandle() const { return drawing_handle_; }
  int32_t HeldGraphicId() const { return graphic_id_; }
  // A free graphic the server made for this object to carry: disposed with
  // the object while it lies in no tree and no undo record holds it.
  void CarryFreeGraphic() { carries_free_graphic_ = true; }

  // Caches the parent Graphic object of a child graphic (counted); a
  // graphic on a drawing's root or a root has none cached.
  HRESULT ResolveParent(bool force);
  // The parent object with a reference: the cached parent Graphic object,
  // else the Drawing object of the graphic's drawing (asked afresh each
  // time, never cached), else the Application object.
  HRESULT GetParentObject(IDispatch** out);
  // The Graphics collection that holds this graphic, with a reference.
  HRESULT GetParentGraphics(IDispatch** out);
  // The Drawing object of the graphic's drawing (made when there is none),
  // with a reference; E_FAIL unreported for a graphic in no drawing.
  HRESULT GetGraphicDrawingObject(DrawingObject** out);
  // The object's Graphics and Vertices collections, made on first use and
  // kept for the object's life (the same object each time); null only when
  // memory runs out.
  CGraphicsCollection* Children();
  CVerticesCollection* VertexCollection();
  // A stamp taken afresh, from one process-wide counter, whenever the
  // object is bound to a graphic, emptied or left holding by id: no two
  // bindings share one.  While an object is Held() with the same stamp, it
  // still holds the same live graphic (the engine tells a graphic's wrapper
  // before the graphic goes).
  uint64_t Binding() const { return binding_; }
  // The Properties collection, made on first use by whoever builds it and
  // released with the object.
  IUnknown*& PropertiesSlot() { return properties_; }

  // The registry of detached graphics.
  HRESULT RememberDetachedGraphic();
  HRESULT ForgetDetachedGraphic();
  // The object the registry keeps for the graphic's drawing and id, or
  // null; every entry of that key leaves the registry.
  static CGraphicObject* TakeDetachedGraphic(GraphicRecord* graphic);

  // Reports with XGraphic as source.
  HRESULT Report(UINT message, HRESULT result);

  // IWrapperLink
  HRESULT Notify(int32_t code, intptr_t argument) override;
  HRESULT Attach(void* engine_object) override;

  // IGraphic
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_BrushStyle(VARIANT* out) override;
  HRESULT put_BrushStyle(VARIANT value) override;
  HRESULT get_Builtin(NORV_BOOL* out) override;
  HRESULT get_Callbacks(IDispatch** out) override;
  HRESULT get_Closed(NORV_BOOL* out) override;
  HRESULT put_Closed(NORV_BOOL value) override;
  HRESULT get_Cosmetic(NORV_BOOL* out) override;
  HRESULT put_Cosmetic(NORV_BOOL value) override;
  HRESULT get_Deleted(NORV_BOOL* out) override;
  HRESULT put_Deleted(NORV_BOOL value) override;
  HRESULT get_Drawing(IDispatch** out) override;
  HRESULT get_Editable(NORV_BOOL* out) override;
  HRESULT put_Editable(NORV_BOOL value) override;
  HRESULT get_Graphics(IDispatch** out) override;
  HRESULT get_ID(LONG* out) override;
  HRESULT put_ID(LONG value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Layer(VARIANT* out) override;
  HRESULT put_Layer(VARIANT value) override;
  HRESULT get_LineStyle(VARIANT* out) override;
  HRESULT put_LineStyle(VARIANT value) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR value) override;
  HRESULT get_Nodes(IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Properties(IDispatch** out) override;
  HRESULT get_RegenType(LONG* out) override;
  HRESULT put_RegenType(LONG value) override;
  HRESULT get_Root(NORV_BOOL* out) override;
  HRESULT put_Root(NORV_BOOL value) override;
  HRESULT get_Style(VARIANT* out) override;
  HRESULT put_Style(VARIANT value) override;
  HRESULT get_Type(LONG* out) override;
  HRESULT get_Unbounded(NORV_BOOL* out) override;
  HRESULT put_Unbounded(NORV_BOOL value) override;
  HRESULT get_Vertices(IDispatch** out) override;
  HRESULT get_Visible(NORV_BOOL* out) override;
  HRESULT put_Visible(NORV_BOOL value) override;
  HRESULT get_ZOrder(LONG* out) override;
  HRESULT get__Handle(LONG* out) override;
  HRESULT ArcSet(VARIANT xcenter, VARIANT ycenter, VARIANT zcenter, VARIANT major_axis, VARIANT minor_axis, VARIANT start_angle, VARIANT end_angle, VARIANT rotation_angle) override;
  HRESULT CalcBoundingBox(VARIANT transform, IDispatch** out) override;
  HRESULT CheckSpelling(VARIANT custom_dictionary, VARIANT ignore_uppercase) override;
  HRESULT Close() override;
  HRESULT Draw(VARIANT view) override;
  HRESULT ConvertType(VARIANT graphic_type, IDispatch** out) override;
  HRESULT Delete() override;
  HRESULT Duplicate(IDispatch** out) override;
  HRESULT GetSubjectLink(VARIANT vertex_index, VARIANT link_index, IDispatch** out) override;
  HRESULT RegenLock(LONG* out) override;
  HRESULT RegenUnlock(VARIANT lock_count) override;
  HRESULT Select() override;
  HRESULT TextSet(VARIANT text, VARIANT x, VARIANT y, VARIANT z, VARIANT width, VARIANT height, VARIANT angle) override;
  HRESULT Unselect() override;
  HRESULT Explode(IDispatch** out) override;
  HRESULT LinearCopyAbsolute(double x, double y, double z, LONG copies, IDispatch** out) override;
  HRESULT LinearCopyRelative(double dx, double dy, double dz, LONG copies, IDispatch** out) override;
  HRESULT LinearCopyAngle(double angle, double distance, LONG copies, IDispatch** out) override;
  HRESULT RadialCopyAbsolute(double xcenter, double ycenter, double zcenter, double x, double y, double z, LONG copies, IDispatch** out) override;
  HRESULT RadialCopyAngle(double xcenter, double ycenter, double zcenter, double angle, LONG copies, IDispatch** out) override;
  HRESULT ArrayCopyAbsolute(double x, double y, double z, LONG rows, LONG columns, IDispatch** out) override;
  HRESULT ArrayCopyRelative(double dx, double dy, double dz, LONG rows, LONG columns, IDispatch** out) override;
  HRESULT MirrorCopyLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT MirrorCopyAngle(double x0, double y0, double z0, double angle, IDispatch** out) override;
  HRESULT Scale(double xcenter, double ycenter, double zcenter, double xscale, VARIANT yscale, VARIANT zscale, IDispatch** out) override;
  HRESULT RotateAxis(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;
  HRESULT RotateAbsolute(double xcenter, double ycenter, double zcenter, double angle, IDispatch** out) override;
  HRESULT MoveAbsolute(double x, double y, double z, IDispatch** out) override;
  HRESULT MoveRelative(double dx, double dy, double dz, IDispatch** out) override;
  HRESULT Transform(IDispatch* matrix) override;
  HRESULT BringToFront() override;
  HRESULT SendToBack() override;
  HRESULT get_TypeByValue(LONG* out) override;
  HRESULT GetDistance(double x, double y, double z, VARIANT* closest_vertex, VARIANT* closest_child, double* out) override;

 protected:
  ~CGraphicObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  // Takes every entry of the key out of the registry, telling their
  // objects; the first entry's object, or null when there was none.
  static CGraphicObject* EraseRegistryKey(uint32_t drawing, int32_t id);

  AppLink app_;
  uint32_t drawing_handle_ = 0;  // held by id
  int32_t graphic_id_ = 0;       // held by id
  GraphicRecord* graphic_ = nullptr;
  IDispatch* parent_ = nullptr;  // cached parent Graphic object, counted
  CGraphicsCollection* graphics_ = nullptr;
  CVerticesCollection* vertices_ = nullptr;
  IUnknown* properties_ = nullptr;
  uint64_t binding_ = 0;
  bool carries_free_graphic_ = false;
  bool in_registry_ = false;  // entered in the registry of detached graphics
};

}  // namespace norvax
