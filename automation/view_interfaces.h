// The dual interfaces of views, picks, the camera and the page setup, in
// slot order after IDispatch's seven (the type library describes them
// member for member), with their interface ids.
#pragma once

#include "interfaces.h"

namespace norvax {

// Fixes the binary contract between the server's view objects and their Automation clients: pure
// virtual interfaces whose declaration order is the vtable layout, plus the ids QueryInterface
// matches. A client asks for an interface id, then calls either by slot through the vtable or late
// through the IDispatch part each interface inherits. IViews leads to views, a view leads to its
// camera and to pick results, and a pick result leads to its entries. These objects are handed out
// as IDispatch pointers, so a client needing the typed interface queries for it. Results come back
// through out parameters, and the HRESULT carries only success or failure.
#define NORVAX_IID(name, first) \
  inline constexpr IID name = {first, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}}
// The ids built by the macro differ only in their first 32 bits and share the remaining twelve
// bytes. Changing one digit makes existing clients fail in QueryInterface, since they have the old
// value compiled in or read it from a type library.
NORVAX_IID(IID_IView, 0x6A481110);
NORVAX_IID(IID_IViews, 0x6A481111);
NORVAX_IID(IID_ICamera, 0x6A481112);
NORVAX_IID(IID_IPickEntry, 0x6A481122);
NORVAX_IID(IID_IPickResult, 0x6A481123);
NORVAX_IID(IID_IPageSetup, 0x6A481133);
// The host's private application interface, and the camera's class.
NORVAX_IID(IID_IHostApplicationPrivate, 0x6A481200);
// Written out in full because the macro declares an IID, while this names a class. The tail is the
// same as in the interface ids, so the first field alone must keep it distinct from them.
inline constexpr CLSID CLSID_XCamera = {0x6A481806, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
#undef NORVAX_IID

// The trailing numbers are zero-based vtable slots: IUnknown fills 0 to 2 and IDispatch 3 to 6, so
// the first member here is 7. Inserting, removing or reordering a member shifts every later one,
// and a client bound by slot would then call the wrong function with the wrong arguments. With a
// getter added before get_Camera, for example, a call meant for get_Camera at slot 8 would land in
// the new one.
struct IView : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Camera(IDispatch** out) = 0;
  virtual HRESULT put_Camera(IDispatch* value) = 0;
  virtual HRESULT get_CenterOnExtents(NORV_BOOL* out) = 0;  // 10
  virtual HRESULT put_CenterOnExtents(NORV_BOOL value) = 0;
  // Device contexts, windows and other handles travel as LONG, because Automation has no handle
  // type. An implementation has to narrow the handle to 32 bits on the way out and widen it on the
  // way in.
  virtual HRESULT get_DC(LONG* out) = 0;
  virtual HRESULT put_DC(LONG value) = 0;
  virtual HRESULT get_Drawing(IDispatch** out) = 0;
  virtual HRESULT get_FixedAspectRatio(NORV_BOOL* out) = 0;  // 15
  virtual HRESULT put_FixedAspectRatio(NORV_BOOL value) = 0;
  virtual HRESULT get_HWND(LONG* out) = 0;
  virtual HRESULT put_HWND(LONG value) = 0;
  virtual HRESULT get_Index(LONG* out) = 0;
  virtual HRESULT get_MappingMode(LONG* out) = 0;  // 20
  virtual HRESULT put_MappingMode(LONG value) = 0;
  virtual HRESULT get_Margins(NORV_BOOL* out) = 0;
  virtual HRESULT put_Margins(NORV_BOOL value) = 0;
  // By the COM rule for out strings, the caller owns the returned BSTR and frees it with
  // SysFreeString. The string passed to the setter stays the caller's.
  virtual HRESULT get_Name(BSTR* out) = 0;
  virtual HRESULT put_Name(BSTR value) = 0;  // 25
  virtual HRESULT get_ScreenHeight(double* out) = 0;
  virtual HRESULT put_ScreenHeight(double value) = 0;
  virtual HRESULT get_ScreenLeft(double* out) = 0;
  virtual HRESULT put_ScreenLeft(double value) = 0;
  virtual HRESULT get_ScreenTop(double* out) = 0;  // 30
  virtual HRESULT put_ScreenTop(double value) = 0;
  virtual HRESULT get_ScreenWidth(double* out) = 0;
  virtual HRESULT put_ScreenWidth(double value) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;
  virtual HRESULT get_Update(NORV_BOOL* out) = 0;  // 35
  virtual HRESULT put_Update(NORV_BOOL value) = 0;
  virtual HRESULT get_ViewHeight(double* out) = 0;
  virtual HRESULT put_ViewHeight(double value) = 0;
  virtual HRESULT get_ViewLeft(double* out) = 0;
  virtual HRESULT put_ViewLeft(double value) = 0;  // 40
  virtual HRESULT get_ViewTop(double* out) = 0;
  virtual HRESULT put_ViewTop(double value) = 0;
  virtual HRESULT get_ViewWidth(double* out) = 0;
  virtual HRESULT put_ViewWidth(double value) = 0;
  virtual HRESULT get__Handle(LONG* out) = 0;  // 45
  virtual HRESULT CloseBitmapDC(LONG* out) = 0;
  virtual HRESULT CloseMetafileDC(LONG* out) = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT OpenBitmapDC(LONG* out) = 0;
  virtual HRESULT OpenMetafileDC(LONG* out) = 0;  // 50
  // The options are VARIANTs so that a script can omit them; an omitted one arrives as a "missing"
  // value and the implementation supplies the default. The underscored forms at slots 60 and 61
  // take plain typed values instead, with the kinds packed into one flags word and a snap value
  // added.
  virtual HRESULT PickPoint(double x, double y, VARIANT aperture, VARIANT top_level, VARIANT arcs, VARIANT text,
                            VARIANT segments, VARIANT blocks, VARIANT invisible, IDispatch** out) = 0;
  virtual HRESULT PickRect(double left, double top, double right, double bottom, VARIANT top_level, VARIANT arcs,
                           VARIANT text, VARIANT segments, VARIANT blocks, VARIANT invisible, IDispatch** out) = 0;
  virtual HRESULT PickPolygon(IDispatch** out) = 0;
  virtual HRESULT PickCube(IDispatch** out) = 0;
  virtual HRESULT Refresh() = 0;  // 55
  virtual HRESULT ScreenToView(double x_screen, double y_screen, double* x_view, double* y_view) = 0;
  // Has one more result than ScreenToView: besides the converted point it reports visibility, so a
  // caller must supply three valid pointers.
  virtual HRESULT ViewToScreen(double x_view, double y_view, double* x_screen, double* y_screen,
                               NORV_BOOL* visible) = 0;
  virtual HRESULT ZoomToExtents() = 0;
  virtual HRESULT GetMouseClick(double* x, double* y) = 0;
  virtual HRESULT _PickPoint(double x, double y, double aperture, LONG snap, LONG flags, NORV_BOOL top_level,
                             NORV_BOOL invisible, IDispatch** out) = 0;  // 60
  virtual HRESULT _PickRect(double left, double top, double right, double bottom, LONG snap, LONG flags,
                            NORV_BOOL top_level, NORV_BOOL invisible, IDispatch** out) = 0;
  // The three LONGs are handle-table values rather than interface pointers, which lets a caller
  // name a vertex and two graphics without holding Automation objects for them.
  virtual HRESULT _VirtualIntersection(LONG vertex, LONG graphic1, LONG graphic2, IDispatch** out) = 0;  // 62

 protected:
  // Protected, so no one can delete an object through an interface pointer; lifetime goes through
  // Release. It is deliberately not virtual, since a virtual destructor would take vtable slots
  // and break the numbering. The other interfaces here follow the same rule.
  ~IView() = default;
};

struct IViews : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;
  // The index is a VARIANT so that scripts can pass whichever integer type they hold; the
  // implementation decides which types it accepts.
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  // Returns IUnknown, as Automation enumeration expects; the caller then queries the object for
  // IEnumVARIANT.
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;
  // Both arguments are optional VARIANTs, naming a window or a device context for the new view to
  // draw in.
  virtual HRESULT Add(VARIANT hwnd, VARIANT hdc, IDispatch** out) = 0;
  virtual HRESULT Refresh() = 0;
  // The reverse of get_Item: from a viewport's handle-table value to its position in the list.
  virtual HRESULT _FindIndex(LONG viewport, LONG* out) = 0;  // 14

 protected:
  ~IViews() = default;
};

// Direction, Location, LookAt, Right and Up are exchanged as objects, not as coordinate triples. A
// getter hands the caller a reference to release, and a setter only borrows the pointer for the
// length of the call.
struct ICamera : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_BackClip(double* out) = 0;
  virtual HRESULT put_BackClip(double value) = 0;
  virtual HRESULT get_Direction(IDispatch** out) = 0;  // 10
  virtual HRESULT put_Direction(IDispatch* value) = 0;
  virtual HRESULT get_FieldOfView(double* out) = 0;
  virtual HRESULT put_FieldOfView(double value) = 0;
  virtual HRESULT get_FrontClip(double* out) = 0;
  virtual HRESULT put_FrontClip(double value) = 0;  // 15
  virtual HRESULT get_Location(IDispatch** out) = 0;
  virtual HRESULT put_Location(IDispatch* value) = 0;
  virtual HRESULT get_LookAt(IDispatch** out) = 0;
  virtual HRESULT put_LookAt(IDispatch* value) = 0;
  virtual HRESULT get_Name(BSTR* out) = 0;  // 20
  virtual HRESULT get_Parent(IDispatch** out) = 0;
  virtual HRESULT get_ProjectionType(LONG* out) = 0;
  virtual HRESULT put_ProjectionType(LONG value) = 0;
  virtual HRESULT get_Right(IDispatch** out) = 0;
  virtual HRESULT put_Right(IDispatch* value) = 0;  // 25
  virtual HRESULT get_Up(IDispatch** out) = 0;
  virtual HRESULT put_Up(IDispatch* value) = 0;
  virtual HRESULT Duplicate(IDispatch** out) = 0;
  virtual HRESULT Orbit(double horizontal, double vertical) = 0;
  virtual HRESULT Pan(double x, double y) = 0;  // 30
  virtual HRESULT Rotate(double angle) = 0;
  virtual HRESULT Slide(double x, double y) = 0;
  virtual HRESULT Tilt(double angle) = 0;
  virtual HRESULT Track(double x, double y) = 0;
  virtual HRESULT Zoom(double factor) = 0;  // 35

 protected:
  ~ICamera() = default;
};

struct IPickResult : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;
  // Count, Item and _NewEnum together give the usual collection shape, so a script can index the
  // entries or loop over them.
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get_SnapModes(LONG* out) = 0;
  virtual HRESULT get_Vertices(IDispatch** out) = 0;
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 13

 protected:
  ~IPickResult() = default;
};

struct IPickEntry : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_ClosestChildGraphic(IDispatch** out) = 0;
  virtual HRESULT get_ClosestFace(IDispatch** out) = 0;
  virtual HRESULT get_ClosestVertex(IDispatch** out) = 0;  // 10
  virtual HRESULT get_ClosestSegmentVertex(IDispatch** out) = 0;
  virtual HRESULT get_Depth(double* out) = 0;
  virtual HRESULT get_Distance(IDispatch** out) = 0;
  virtual HRESULT get_Drawing(IDispatch** out) = 0;
  virtual HRESULT get_Graphic(IDispatch** out) = 0;  // 15
  virtual HRESULT get_Index(LONG* out) = 0;
  virtual HRESULT get_OtherSegmentVertex(IDispatch** out) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;
  // A VARIANT result must be cleared by the caller with VariantClear, because it may own memory
  // such as an array.
  virtual HRESULT get_RayPoint(VARIANT* out) = 0;  // 19

 protected:
  ~IPickEntry() = default;
};

struct IPageSetup : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_BottomMargin(double* out) = 0;
  virtual HRESULT put_BottomMargin(double value) = 0;
  // Columns and Rows are 16-bit, unlike the LONG values elsewhere in this interface. Widening them
  // would change what a compiled client's out pointer must point to.
  virtual HRESULT get_Columns(int16_t* out) = 0;  // 10
  virtual HRESULT put_Columns(int16_t value) = 0;
  virtual HRESULT get_Drawing(IDispatch** out) = 0;
  virtual HRESULT get_LeftMargin(double* out) = 0;
  virtual HRESULT put_LeftMargin(double value) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 15
  virtual HRESULT get_PrinterHeight(double* out) = 0;
  virtual HRESULT put_PrinterHeight(double value) = 0;
  virtual HRESULT get_PrinterOrientation(LONG* out) = 0;
  virtual HRESULT put_PrinterOrientation(LONG value) = 0;
  // This property has a setter but no getter, so the slots do not run in pairs here: it is 20 and
  // get_PrinterWidth follows at 21.
  virtual HRESULT put_PrinterSize(BSTR value) = 0;  // 20
  virtual HRESULT get_PrinterWidth(double* out) = 0;
  virtual HRESULT put_PrinterWidth(double value) = 0;
  virtual HRESULT get_RightMargin(double* out) = 0;
  virtual HRESULT put_RightMargin(double value) = 0;
  virtual HRESULT get_Rows(int16_t* out) = 0;  // 25
  virtual HRESULT put_Rows(int16_t value) = 0;
  virtual HRESULT get_Scale(double* out) = 0;
  // The setter takes a VARIANT while the getter returns a double, so values other than plain
  // numbers can reach the implementation.
  virtual HRESULT put_Scale(VARIANT value) = 0;
  virtual HRESULT get_SheetHeight(double* out) = 0;
  virtual HRESULT put_SheetHeight(double value) = 0;  // 30
  virtual HRESULT get_SheetOrientation(LONG* out) = 0;
  virtual HRESULT put_SheetOrientation(LONG value) = 0;
  virtual HRESULT get_SheetWidth(double* out) = 0;
  virtual HRESULT put_SheetWidth(double value) = 0;
  virtual HRESULT get_TopMargin(double* out) = 0;  // 35
  virtual HRESULT put_TopMargin(double value) = 0;
  virtual HRESULT FitOnOnePage(double width, double height) = 0;
  virtual HRESULT GetPrinterSizes(VARIANT* sizes) = 0;  // 38

 protected:
  ~IPageSetup() = default;
};

}  // namespace norvax
