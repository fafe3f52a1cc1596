// PickResult and PickEntry: what a View's pick answers.  A result lists
// the graphics the pick met (one entry each) with the graphic that holds
// the pick's vertices and the snap modes; both objects are filled once by
// the View and then only read.
//
// Graphics cross to clients as Graphic objects (PickGraphicObject).  The
// free graphics a pick makes (the pick point or outline, the scratch
// graphic, copies of arcs) belong to the result or entry that received
// them until a Graphic object takes them over; whatever was not taken
// over is disposed with its holder, so a pick never leaks.
#pragma once

#include <cstdint>
#include <vector>

#include "application.h"
#include "view_interfaces.h"

struct GraphicRecord;
struct VertexRecord;

namespace norvax {

class DrawingObject;
class PickResultObject;

// A new, empty PickResult with one reference for the caller.
HRESULT NewPickResult(PickResultObject** out);
// Keeps the Drawing object and the snap modes; the pick graphic (a free
// graphic, or none) goes to the result.  A failure leaves the result
// without drawing (the pick graphic still goes with it).
HRESULT InitPickResult(PickResultObject* result, DrawingObject* drawing, GraphicRecord* pick_graphic,
                       int32_t snap_modes);
// Appends an entry for the picked graphic (its top-level ancestor is the
// entry's Graphic), with the child graphic the pick met (free graphics go
// to the entry when `child_is_free`) and the vertex (a free one goes to the
// entry).  0, or 1 when the entry could not be made or stored.
int32_t AddPickEntry(PickResultObject* result, GraphicRecord* child, bool child_is_free, GraphicRecord* picked,
                     VertexRecord* vertex);

// A graphic's Graphic object with one reference in *out; `free_graphic`:
// the object takes the free graphic over (*taken set), which then goes
// with the object.
HRESULT PickGraphicObject(GraphicRecord* graphic, bool free_graphic, IDispatch** out, bool* taken);

class PickEntryObject final : public qv::ole::ComObject, public IPickEntry, public ISupportErrorInfo {
 public:
  explicit PickEntryObject(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IPickEntry, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IPickEntry)

  static TypeInfoHolder& TypeInfo();

  // The engine graphics' handle-table values (0 for none): what the entry
  // stands for, whatever became of the objects.
  uint32_t GraphicHandle() const { return graphic_handle_; }
  uint32_t ChildHandle() const { return child_handle_; }
  GraphicRecord* FreeChild() const { return free_child_; }

  void Set(PickResultObject* result, GraphicRecord* child, bool child_is_free, GraphicRecord* top, VertexRecord* vertex);

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_ClosestChildGraphic(IDispatch** out) override;
  HRESULT get_ClosestFace(IDispatch** out) override;
  HRESULT get_ClosestVertex(IDispatch** out) override;
  HRESULT get_ClosestSegmentVertex(IDispatch** out) override;
  HRESULT get_Depth(double* out) override;
  HRESULT get_Distance(IDispatch** out) override;
  HRESULT get_Drawing(IDispatch** out) override;
  HRESULT get_Graphic(IDispatch** out) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_OtherSegmentVertex(IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_RayPoint(VARIANT* out) override;

 protected:
  ~PickEntryObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Handed(IDispatch* object, bool have_graphic, IDispatch** out);

  PickResultObject* result_ = nullptr;  // not counted, not used
  IDispatch* child_object_ = nullptr;
  IDispatch* graphic_object_ = nullptr;
  IDispatch* vertex_object_ = nullptr;
  uint32_t child_handle_ = 0;
  uint32_t graphic_handle_ = 0;
  GraphicRecord* free_child_ = nullptr;  // owned until a Graphic object takes it
};

class PickResultObject final : public qv::ole::ComObject, public IPickResult, public ISupportErrorInfo {
 public:
  explicit PickResultObject(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IPickResult, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IPickResult)

  static TypeInfoHolder& TypeInfo();

  LONG EntryCount() const { return static_cast<LONG>(entries_.size()); }
  PickEntryObject* Entry(LONG i) const { return entries_[static_cast<size_t>(i)]; }
  GraphicRecord* FreePickGraphic() const { return free_pick_graphic_; }

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_SnapModes(LONG* out) override;
  HRESULT get_Vertices(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;

 protected:
  ~PickResultObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  friend HRESULT InitPickResult(PickResultObject*, DrawingObject*, GraphicRecord*, int32_t);
  friend int32_t AddPickEntry(PickResultObject*, GraphicRecord*, bool, GraphicRecord*, VertexRecord*);
  HRESULT Report(UINT message, HRESULT result);

  IDispatch* drawing_ = nullptr;       // one reference
  IDispatch* pick_graphic_ = nullptr;  // one reference
  GraphicRecord* free_pick_graphic_ = nullptr;
  int32_t snap_modes_ = 0;
  std::vector<PickEntryObject*> entries_;  // one reference each
};

}  // namespace norvax
