// The dual interfaces of a drawing's layer, line-style and brush-style
// collections and of their line-style and brush-style items, in slot order
// after IDispatch's seven (the type library describes them member for
// member).  The Layer's own interface, which extends Graphics, is in
// layer.h.
#pragma once

#include "ole/ole.h"

namespace norvax {

// {6A481116-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_ILayers = {0x6A481116, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481117-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_ILineStyle = {0x6A481117, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481118-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_ILineStyles = {0x6A481118, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481119-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IBrushStyle = {0x6A481119, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A48111A-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IBrushStyles = {0x6A48111A, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// Declares abstract COM interfaces whose order of virtual functions is a binary contract: a client
// bound to the vtable calls by slot, so a member moved, inserted or removed shifts those behind
// it. The slot numbers count from 0, with IUnknown's three and IDispatch's four functions in 0 to
// 6. The three collections put the same eight operations in slots 7 to 14 and differ in the
// parameters of Add. Their items are handed out as plain IDispatch pointers.
struct ILayers : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT Item(VARIANT index, IDispatch** out) = 0;  // 9 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  // Id -4 is automation's DISPID_NEWENUM, by which For Each in a script client finds the
  // enumerator.
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  // A VARIANT argument can carry automation's marker for a missing one (VT_ERROR with
  // DISP_E_PARAMNOTFOUND), so an implementation has to look at the type before it reads a value.
  virtual HRESULT Add(BSTR name, VARIANT visible, VARIANT editable, VARIANT frozen, VARIANT color,
                      VARIANT line_style, VARIANT brush_style, VARIANT graphic_style, VARIANT z_order,
                      IDispatch** out) = 0;  // 12
  virtual HRESULT _FindIndex(LONG entry_id, LONG* out) = 0;  // 13
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** out) = 0;  // 14

 protected:
  // Protected and not virtual: delete through the interface does not compile, which leaves Release
  // as the way to let go, and no destructor entry follows slot 14 in the vtable.
  ~ILayers() = default;
};

// Slot 7 is the last one shared with the collections: slot 8 is get_Description here but get_Count
// there. A pointer cast to the wrong interface would still call some function, so the cast needs
// an object known to be a line style.
struct ILineStyle : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Description(BSTR* out) = 0;  // 8
  virtual HRESULT put_Description(BSTR value) = 0;  // 9
  virtual HRESULT get_Drawing(IDispatch** out) = 0;  // 10
  virtual HRESULT get_Index(LONG* out) = 0;  // 11
  virtual HRESULT get_Name(BSTR* out) = 0;  // 12
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 13
  virtual HRESULT get_PatternLength(double* out) = 0;  // 14
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 15
  virtual HRESULT Delete() = 0;  // 16
  virtual HRESULT SetDashes(VARIANT dashes) = 0;  // 17
  // By the COM rule for out parameters, the caller owns what comes back in dashes and frees it
  // with VariantClear.
  virtual HRESULT GetDashes(VARIANT* dashes) = 0;  // 18
  virtual HRESULT Duplicate(IDispatch** out) = 0;  // 19

 protected:
  ~ILineStyle() = default;
};

struct ILineStyles : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT Item(VARIANT index, IDispatch** out) = 0;  // 9 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  virtual HRESULT Add(BSTR name, VARIANT dashes, VARIANT description, IDispatch** out) = 0;  // 12
  virtual HRESULT _FindIndex(LONG entry_id, LONG* out) = 0;  // 13
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** out) = 0;  // 14

 protected:
  ~ILineStyles() = default;
};

// Bitmap, Color, Description and HatchStyle can be written, each with its put directly behind its
// get; the other properties have a get alone.
struct IBrushStyle : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Bitmap(LONG* out) = 0;  // 8
  virtual HRESULT put_Bitmap(LONG value) = 0;  // 9
  virtual HRESULT get_Color(LONG* out) = 0;  // 10
  virtual HRESULT put_Color(LONG value) = 0;  // 11
  virtual HRESULT get_Description(BSTR* out) = 0;  // 12
  virtual HRESULT put_Description(BSTR value) = 0;  // 13
  virtual HRESULT get_Drawing(IDispatch** out) = 0;  // 14
  virtual HRESULT get_HatchStyle(LONG* out) = 0;  // 15
  virtual HRESULT put_HatchStyle(LONG value) = 0;  // 16
  virtual HRESULT get_Index(LONG* out) = 0;  // 17
  virtual HRESULT get_Name(BSTR* out) = 0;  // 18
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 19
  virtual HRESULT get_Patterns(IDispatch** out) = 0;  // 20
  // NorvBrushType: 0 Windows hatch, 1 Windows bitmap, 2 vector hatch.
  virtual HRESULT get_Type(LONG* out) = 0;  // 21
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 22
  virtual HRESULT Delete() = 0;  // 23

 protected:
  ~IBrushStyle() = default;
};

struct IBrushStyles : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT Item(VARIANT index, IDispatch** out) = 0;  // 9 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  // Slot 12 takes five arguments before out here, against three in ILineStyles and nine in
  // ILayers, so a call through the wrong collection interface would misplace out.
  virtual HRESULT Add(BSTR name, VARIANT hatch_style, VARIANT bitmap_file_name, VARIANT patterns,
                      VARIANT description, IDispatch** out) = 0;  // 12
  // In the table of operations, not in the type library.
  virtual HRESULT _FindIndex(LONG entry_id, LONG* out) = 0;  // 13
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** out) = 0;  // 14

 protected:
  ~IBrushStyles() = default;
};

}  // namespace norvax
