// The server's own dual interfaces that the engine does not share: the
// drawing object's IDrawing and the Drawings collection, in slot order
// after IDispatch's seven (the type library describes them member for
// member), with their interface ids and the engine link's id.
#pragma once

#include "modlx/automation.h"
#include "modlx/wrapper.h"
#include "ole/ole.h"

namespace norvax {

// IDrawing's id is the engine header's, as are its leading slots.
using ::IID_IDrawing;
// {6A481108-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IDrawings = {0x6A481108, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A4811F0-E531-11CF-A115-00A024158DAF}: the engine's back-link.
inline constexpr IID IID_IWrapperLink = {0x6A4811F0, 0xE531, 0x11CF,
                                         {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// Slots 7 to 28 (ActiveWindow ... Properties) are the engine header's
// IDrawing; the server's interface goes on from there.
struct IDrawing : ::IDrawing {
  virtual HRESULT get_ReadOnly(NORV_BOOL* out) = 0;  // 29
  virtual HRESULT get_Saved(NORV_BOOL* out) = 0;  // 30
  virtual HRESULT put_Saved(NORV_BOOL value) = 0;  // 31
  virtual HRESULT get_Selection(IDispatch** out) = 0;  // 32
  virtual HRESULT get_Styles(IDispatch** out) = 0;  // 33
  virtual HRESULT get_Tables(IDispatch** out) = 0;  // 34
  virtual HRESULT get_Type(LONG* out) = 0;  // 35
  virtual HRESULT get_UserControl(NORV_BOOL* out) = 0;  // 36
  virtual HRESULT get_Views(IDispatch** out) = 0;  // 37
  virtual HRESULT get_Windows(IDispatch** out) = 0;  // 38
  // The drawing's 32-bit handle-table value (modlx/handles.h).
  virtual HRESULT get__Handle(LONG* out) = 0;  // 39
  virtual HRESULT Activate() = 0;  // 40
  virtual HRESULT AddUndoRecord(VARIANT name) = 0;  // 41
  virtual HRESULT Close(VARIANT save_changes, VARIANT file_name, VARIANT filter) = 0;  // 42
  virtual HRESULT InsertFile(BSTR file_name, VARIANT filter) = 0;  // 43
  virtual HRESULT NewWindow(IDispatch** out) = 0;  // 44
  virtual HRESULT Paste() = 0;  // 45
  virtual HRESULT PasteSpecial(VARIANT format) = 0;  // 46
  virtual HRESULT PickInteractive(VARIANT type, VARIANT top_level, VARIANT arcs, VARIANT text, VARIANT segments,
                                  VARIANT blocks, VARIANT invisible, IDispatch** out) = 0;  // 47
  virtual HRESULT PrintOut(VARIANT from, VARIANT to, VARIANT copies) = 0;  // 48
  virtual HRESULT Redo(VARIANT times) = 0;  // 49
  virtual HRESULT Repeat() = 0;  // 50
  virtual HRESULT Save() = 0;  // 51
  virtual HRESULT SaveAs(BSTR file_name, VARIANT filter) = 0;  // 52
  virtual HRESULT SaveCopyAs(BSTR file_name, VARIANT filter) = 0;  // 53
  virtual HRESULT SelectAll() = 0;  // 54
  virtual HRESULT Send() = 0;  // 55
  virtual HRESULT SendMail(VARIANT recipients, VARIANT subject) = 0;  // 56
  virtual HRESULT Undo(VARIANT times) = 0;  // 57
  virtual HRESULT UndoClear() = 0;  // 58
  virtual HRESULT UnselectAll() = 0;  // 59
  virtual HRESULT UpdateLink() = 0;  // 60
  virtual HRESULT get_RelativeOrigin(IDispatch** out) = 0;  // 61
  virtual HRESULT put_RelativeOrigin(IDispatch* value) = 0;  // 62

 protected:
  ~IDrawing() = default;
};

struct IDrawings : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;  // 9 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  virtual HRESULT Add(VARIANT template_name, IDispatch** out) = 0;  // 12
  virtual HRESULT Close() = 0;  // 13
  virtual HRESULT Open(BSTR file_name, VARIANT read_only, VARIANT filter, IDispatch** out) = 0;  // 14
  // The 0-based position of the drawing with that handle-table value.
  virtual HRESULT _FindIndex(LONG handle, LONG* out) = 0;  // 15

 protected:
  ~IDrawings() = default;
};

}  // namespace norvax
