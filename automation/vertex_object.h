// The Vertex object (XVertex, IVertex): the automation face of one engine
// vertex (bound in a graphic's ring, free and owned by the object, or
// stale), the Vertices collection of a graphic's ring with its enumerator,
// and GetVertexObject, by which every member that hands out a vertex gets
// its object.  The two VARIANT conversions the Vertices members use,
// VariantToUShort and VariantToULong, are convert.h's.
#pragma once

#include <cstdint>

#include "application.h"
#include "convert.h"
#include "interfaces.h"

struct GraphicRecord;
struct VertexRecord;

namespace norvax {

class CGraphicObject;

// {6A48110C-E531-11CF-A115-00A024158DAF}, {6A48110D-...}
inline constexpr IID IID_IVertex = {0x6A48110C, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
inline constexpr IID IID_IVertices = {0x6A48110D, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

struct IVertex : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Calculated(NORV_BOOL* out) = 0;  // 8
  virtual HRESULT put_Calculated(NORV_BOOL value) = 0;  // 9
  virtual HRESULT get_Editable(NORV_BOOL* out) = 0;  // 10
  virtual HRESULT put_Editable(NORV_BOOL value) = 0;  // 11
  virtual HRESULT get_Index(LONG* out) = 0;  // 12
  virtual HRESULT get_Linkable(NORV_BOOL* out) = 0;  // 13
  virtual HRESULT put_Linkable(NORV_BOOL value) = 0;  // 14
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 15
  virtual HRESULT get_PenDown(NORV_BOOL* out) = 0;  // 16
  virtual HRESULT put_PenDown(NORV_BOOL value) = 0;  // 17
  virtual HRESULT get_Selectable(NORV_BOOL* out) = 0;  // 18
  virtual HRESULT put_Selectable(NORV_BOOL value) = 0;  // 19
  virtual HRESULT get_Snappable(NORV_BOOL* out) = 0;  // 20
  virtual HRESULT put_Snappable(NORV_BOOL value) = 0;  // 21
  virtual HRESULT get_X(double* out) = 0;  // 22
  virtual HRESULT put_X(double value) = 0;  // 23
  virtual HRESULT get_Y(double* out) = 0;  // 24
  virtual HRESULT put_Y(double value) = 0;  // 25
  virtual HRESULT get_Z(double* out) = 0;  // 26
  virtual HRESULT put_Z(double value) = 0;  // 27
  // The vertex's handle-table value (modlx/handles.h).
  virtual HRESULT get__Handle(LONG* out) = 0;  // 28
  virtual HRESULT Delete() = 0;  // 29
  virtual HRESULT Duplicate(IDispatch** out) = 0;  // 30

 protected:
  ~IVertex() = default;
};

struct IVertices : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;  // 9
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11
  virtual HRESULT Add(VARIANT x, VARIANT y, VARIANT z, VARIANT pen_down, VARIANT selectable, VARIANT snappable,
                      VARIANT editable, VARIANT linkable, VARIANT calculated, VARIANT before, VARIANT after,
                      IDispatch** out) = 0;  // 12
  virtual HRESULT AddClose(VARIANT pen_down, VARIANT selectable, VARIANT snappable, VARIANT editable,
                           VARIANT linkable, VARIANT calculated, IDispatch** out) = 0;  // 13
  virtual HRESULT AddVertex(IDispatch* vertex, VARIANT before, VARIANT after) = 0;  // 14
  virtual HRESULT Clear(VARIANT types) = 0;  // 15
  virtual HRESULT Remove(VARIANT index, IDispatch** out) = 0;  // 16
  // The position of the vertex with that handle-table value.
  virtual HRESULT _FindIndex(LONG vertex, LONG* out) = 0;  // 17

 protected:
  ~IVertices() = default;
};

class CVertexObject;

// The Vertex object of an engine vertex, WITH one reference for the caller:
// its wrapper, else with `create` a new object bound to it for `app` (the
// process's when null).  E_POINTER, E_UNEXPECTED (no object, no create).
HRESULT GetVertexObject(VertexRecord* vertex, CVertexObject** out, bool create, ApplicationObject* app);
// The engine vertex of any object answering IVertex (through _Handle).
HRESULT GetVertexHandle(IUnknown* object, VertexRecord** out);
// The XVertex class factory's maker: a free vertex at the origin.
HRESULT CreateVertexInstance(IUnknown* outer, REFIID iid, void** out);
// The top of the application's vertex-default stack (0xF3 when empty).
uint32_t VertexDefaultFlags(ApplicationObject* app);
// Applies one flag option: a missing VARIANT leaves the word, a VT_BOOL
// (also by reference) sets the bits when true and clears them when false
// (the other way round with `invert`), any other type leaves the word.
// False only when the copy fails.
bool ApplyFlagOption(uint32_t* word, const VARIANT& option, uint32_t bits, bool invert = false);

class CVertexObject final : public qv::ole::ComObject, public IVertex, public IWrapperLink, public ISupportErrorInfo {
 public:
  CVertexObject(IUnknown* outer, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IVertex, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IVertex)

  static TypeInfoHolder& TypeInfo();
  VertexRecord* Engine() const { return vertex_; }

  // IWrapperLink
  HRESULT Notify(int32_t code, intptr_t argument) override;
  HRESULT Attach(void* engine_object) override;

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Calculated(NORV_BOOL* out) override;
  HRESULT put_Calculated(NORV_BOOL value) override;
  HRESULT get_Editable(NORV_BOOL* out) override;
  HRESULT put_Editable(NORV_BOOL value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Linkable(NORV_BOOL* out) override;
  HRESULT put_Linkable(NORV_BOOL value) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_PenDown(NORV_BOOL* out) override;
  HRESULT put_PenDown(NORV_BOOL value) override;
  HRESULT get_Selectable(NORV_BOOL* out) override;
  HRESULT put_Selectable(NORV_BOOL value) override;
  HRESULT get_Snappable(NORV_BOOL* out) override;
  HRESULT put_Snappable(NORV_BOOL value) override;
  HRESULT get_X(double* out) override;
  HRESULT put_X(double value) override;
  HRESULT get_Y(double* out) override;
  HRESULT put_Y(double value) override;
  HRESULT get_Z(double* out) override;
  HRESULT put_Z(double value) override;
  HRESULT get__Handle(LONG* out) override;
  HRESULT Delete() override;
  HRESULT Duplicate(IDispatch** out) override;

 protected:
  ~CVertexObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  HRESULT GetFlag(uint32_t bit, NORV_BOOL* out);
  HRESULT PutFlag(uint32_t bit, NORV_BOOL value);
  HRESULT PutCoordinate(int axis, double value);
  HRESULT GetCoordinate(int axis, double* out);

  AppLink app_;
  VertexRecord* vertex_ = nullptr;
};

class CVerticesCollection final : public qv::ole::ComObject, public IVertices, public ISupportErrorInfo {
 public:
  CVerticesCollection(IUnknown* outer, CGraphicObject* owner, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IVertices, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IVertices)

  static TypeInfoHolder& TypeInfo();
  CGraphicObject* Owner() const { return owner_; }
  ApplicationObject* App() const { return app_.Get(); }
  // The owner Graphic object is going.
  void ForgetOwner() { owner_ = nullptr; }
  // The graphic of the owner, or null.
  GraphicRecord* Graphic() const;

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(VARIANT x, VARIANT y, VARIANT z, VARIANT pen_down, VARIANT selectable, VARIANT snappable,
              VARIANT editable, VARIANT linkable, VARIANT calculated, VARIANT before, VARIANT after,
              IDispatch** out) override;
  HRESULT AddClose(VARIANT pen_down, VARIANT selectable, VARIANT snappable, VARIANT editable, VARIANT linkable,
                   VARIANT calculated, IDispatch** out) override;
  HRESULT AddVertex(IDispatch* vertex, VARIANT before, VARIANT after) override;
  HRESULT Clear(VARIANT types) override;
  HRESULT Remove(VARIANT index, IDispatch** out) override;
  HRESULT _FindIndex(LONG vertex, LONG* out) override;

  // The engine vertex at a position (Item's rules), or the failure.
  HRESULT VertexAt(const VARIANT& index, VertexRecord** out);

 protected:
  ~CVerticesCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);

  CGraphicObject* owner_;  // not counted: the owner holds the collection
  AppLink app_;
};

}  // namespace norvax
