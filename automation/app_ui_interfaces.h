// The dual interfaces of the Application object's user-interface children:
// ApplicationOptions, the command bars and their controls, Tool,
// KeyBindings and Windows, in slot order after IDispatch's seven (the type
// library describes them member for member), with their interface ids.
#pragma once

#include "modlx/automation.h"
#include "ole/ole.h"

namespace norvax {

// The ids below differ only in their first 32 bits, so that part alone is given per interface.
// inline constexpr yields one object for the whole program however many files include this header.
// Clients pass exactly these values to QueryInterface, so an id has to stay with its interface and
// its method order.
#define NORVAX_UI_IID(name, first) \
  inline constexpr IID name = {first, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}}
NORVAX_UI_IID(IID_IApplicationOptions, 0x6A481102);
NORVAX_UI_IID(IID_ICommandBars, 0x6A48112B);
NORVAX_UI_IID(IID_ICommandBar, 0x6A48112A);
NORVAX_UI_IID(IID_ICommandBarControls, 0x6A481140);
NORVAX_UI_IID(IID_ICommandBarControl, 0x6A48113F);
NORVAX_UI_IID(IID_ITool, 0x6A48112C);
NORVAX_UI_IID(IID_IKeyBindings, 0x6A481127);
NORVAX_UI_IID(IID_IWindows, 0x6A481125);
#undef NORVAX_UI_IID

// Declaration order is the binary contract: IDispatch fills slots 0 to 6 and each virtual takes
// the next one. The ten read/write properties put getters on odd slots and setters on even ones,
// ending with put_UpdateLinksAtPrint at 26 (7 + 20 - 1). A member inserted in the middle would
// shift all later slots and break clients that call through the table.
struct IApplicationOptions : IDispatch {
  // HostFlag in app_ui.h stores such a flag as 0xFF or 0, so compare a result with 0 rather than
  // with 1.
  virtual HRESULT get_ColorButtons(NORV_BOOL* out) = 0;  // 7
  virtual HRESULT put_ColorButtons(NORV_BOOL value) = 0;
  virtual HRESULT get_CoordinateStyle(LONG* out) = 0;  // 9
  virtual HRESULT put_CoordinateStyle(LONG value) = 0;
  virtual HRESULT get_CreateBackup(NORV_BOOL* out) = 0;  // 11
  virtual HRESULT put_CreateBackup(NORV_BOOL value) = 0;
  // By the COM string rules the caller frees the returned BSTR with SysFreeString, while a BSTR
  // given to a setter stays the caller's.
  virtual HRESULT get_DefaultFilePath(BSTR* out) = 0;  // 13
  virtual HRESULT put_DefaultFilePath(BSTR value) = 0;
  virtual HRESULT get_DisplayAlerts(NORV_BOOL* out) = 0;  // 15
  virtual HRESULT put_DisplayAlerts(NORV_BOOL value) = 0;
  virtual HRESULT get_LargeButtons(NORV_BOOL* out) = 0;  // 17
  virtual HRESULT put_LargeButtons(NORV_BOOL value) = 0;
  virtual HRESULT get_PromptForSummaryInfo(NORV_BOOL* out) = 0;  // 19
  virtual HRESULT put_PromptForSummaryInfo(NORV_BOOL value) = 0;
  virtual HRESULT get_ReplaceSelection(NORV_BOOL* out) = 0;  // 21
  virtual HRESULT put_ReplaceSelection(NORV_BOOL value) = 0;
  virtual HRESULT get_UpdateLinksAtOpen(NORV_BOOL* out) = 0;  // 23
  virtual HRESULT put_UpdateLinksAtOpen(NORV_BOOL value) = 0;
  virtual HRESULT get_UpdateLinksAtPrint(NORV_BOOL* out) = 0;  // 25
  virtual HRESULT put_UpdateLinksAtPrint(NORV_BOOL value) = 0;

 protected:
  // Protected, so that nobody deletes an object through an interface pointer; Release ends its
  // life. It is not virtual because a virtual destructor would add entries to the method table.
  // The same holds for the interfaces below.
  ~IApplicationOptions() = default;
};

struct ICommandBars : IDispatch {
  virtual HRESULT get_ActiveMenuBar(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Application(IDispatch** out) = 0;
  virtual HRESULT get_Count(LONG* out) = 0;
  // A VARIANT can carry different kinds of key, so an implementation has to check its type before
  // reading it. The returned IDispatch comes with a reference that the caller releases.
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;  // 10
  virtual HRESULT get_Parent(IDispatch** out) = 0;
  // Script languages call this to loop over the collection and ask the returned IUnknown for
  // IEnumVARIANT. The double underscore arises because the property itself is named _NewEnum.
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;
  // An argument that the type library marks optional keeps its place when left out: it arrives as
  // VT_ERROR with DISP_E_PARAMNOTFOUND, which has to be tested before a value is read.
  virtual HRESULT Add(VARIANT name, VARIANT position, VARIANT menu_bar, VARIANT temporary, IDispatch** out) = 0;
  virtual HRESULT AddTabbedBar(VARIANT name, VARIANT position, VARIANT temporary, IDispatch** out) = 0;
  virtual HRESULT FindControl(VARIANT type, VARIANT id, VARIANT tag, VARIANT visible, IDispatch** out) = 0;  // 15
  // Yields a number instead of an object, so unlike FindControl it leaves the caller nothing to
  // release.
  virtual HRESULT FindControlId(VARIANT type, VARIANT command_name, VARIANT caption, VARIANT tag, VARIANT visible,
                                LONG* out) = 0;
  virtual HRESULT Open(BSTR file_name, VARIANT sections) = 0;
  virtual HRESULT Save(BSTR file_name, VARIANT sections) = 0;  // 18

 protected:
  ~ICommandBars() = default;
};

// Slots run from 7 to 41. Members without a setter, such as Index and Tabs, take one slot, so the
// odd and even pattern of IApplicationOptions does not hold; count from the numbered marks.
struct ICommandBar : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Builtin(NORV_BOOL* out) = 0;
  virtual HRESULT get_Controls(IDispatch** out) = 0;
  virtual HRESULT get_Enabled(NORV_BOOL* out) = 0;  // 10
  virtual HRESULT put_Enabled(NORV_BOOL value) = 0;
  virtual HRESULT get_Height(double* out) = 0;
  virtual HRESULT put_Height(double value) = 0;
  virtual HRESULT get_Index(LONG* out) = 0;
  virtual HRESULT get_Left(double* out) = 0;  // 15
  virtual HRESULT put_Left(double value) = 0;
  virtual HRESULT get_Name(BSTR* out) = 0;
  virtual HRESULT put_Name(BSTR value) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;
  virtual HRESULT get_Position(LONG* out) = 0;  // 20
  virtual HRESULT put_Position(LONG value) = 0;
  virtual HRESULT get_Protection(LONG* out) = 0;
  virtual HRESULT put_Protection(LONG value) = 0;
  virtual HRESULT get_RowIndex(LONG* out) = 0;
  virtual HRESULT put_RowIndex(LONG value) = 0;  // 25
  virtual HRESULT get_TabIndex(LONG* out) = 0;
  virtual HRESULT put_TabIndex(LONG value) = 0;
  virtual HRESULT get_Tabs(LONG* out) = 0;
  virtual HRESULT get_Temporary(NORV_BOOL* out) = 0;
  virtual HRESULT put_Temporary(NORV_BOOL value) = 0;  // 30
  virtual HRESULT get_Top(double* out) = 0;
  virtual HRESULT put_Top(double value) = 0;
  virtual HRESULT get_Type(LONG* out) = 0;
  virtual HRESULT get_Visible(NORV_BOOL* out) = 0;
  virtual HRESULT put_Visible(NORV_BOOL value) = 0;  // 35
  virtual HRESULT get_Width(double* out) = 0;
  virtual HRESULT put_Width(double value) = 0;
  // The node's 32-bit number in the server's node table.
  virtual HRESULT get__Info(LONG* out) = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT FindControl(VARIANT type, VARIANT id, VARIANT tag, VARIANT visible, IDispatch** out) = 0;  // 40
  virtual HRESULT Reset() = 0;  // 41

 protected:
  ~ICommandBar() = default;
};

struct ICommandBarControls : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;
  // type is a plain LONG and must be given, while the other inputs are VARIANTs and can be passed
  // empty.
  virtual HRESULT Add(LONG type, VARIANT id, VARIANT parameter, VARIANT before, VARIANT temporary,
                      IDispatch** out) = 0;  // 12

 protected:
  ~ICommandBarControls() = default;
};

// Slots run from 7 to 49. Left and Top can only be read here, although ICommandBar has setters for
// both; Width and Height can be set.
struct ICommandBarControl : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_BeginGroup(NORV_BOOL* out) = 0;
  virtual HRESULT put_BeginGroup(NORV_BOOL value) = 0;
  virtual HRESULT get_Builtin(NORV_BOOL* out) = 0;  // 10
  virtual HRESULT get_Caption(BSTR* out) = 0;
  virtual HRESULT put_Caption(BSTR value) = 0;
  virtual HRESULT get_CommandBar(IDispatch** out) = 0;
  virtual HRESULT get_Controls(IDispatch** out) = 0;
  virtual HRESULT get_Description(BSTR* out) = 0;  // 15
  virtual HRESULT put_Description(BSTR value) = 0;
  virtual HRESULT get_Enabled(NORV_BOOL* out) = 0;
  virtual HRESULT put_Enabled(NORV_BOOL value) = 0;
  virtual HRESULT get_Height(double* out) = 0;
  virtual HRESULT put_Height(double value) = 0;  // 20
  virtual HRESULT get_ID(LONG* out) = 0;
  virtual HRESULT get_Index(LONG* out) = 0;
  virtual HRESULT get_Left(double* out) = 0;
  virtual HRESULT get_OLEMenuGroup(LONG* out) = 0;
  virtual HRESULT put_OLEMenuGroup(LONG value) = 0;  // 25
  // Unlike the neighbouring text properties this is a VARIANT, so the caller releases the result
  // with VariantClear, not SysFreeString.
  virtual HRESULT get_OnAction(VARIANT* out) = 0;
  virtual HRESULT put_OnAction(VARIANT value) = 0;
  virtual HRESULT get_Parameter(BSTR* out) = 0;
  virtual HRESULT put_Parameter(BSTR value) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 30
  virtual HRESULT get_Tag(BSTR* out) = 0;
  virtual HRESULT put_Tag(BSTR value) = 0;
  virtual HRESULT get_Temporary(NORV_BOOL* out) = 0;
  virtual HRESULT put_Temporary(NORV_BOOL value) = 0;
  // locale is a parameter of the property, and it precedes the value in the setter because
  // Automation expects the new value last in a property put.
  virtual HRESULT get_TooltipText(LONG locale, BSTR* out) = 0;  // 35
  virtual HRESULT put_TooltipText(LONG locale, BSTR value) = 0;
  virtual HRESULT get_Top(double* out) = 0;
  virtual HRESULT get_Type(LONG* out) = 0;
  virtual HRESULT get_Visible(NORV_BOOL* out) = 0;
  virtual HRESULT put_Visible(NORV_BOOL value) = 0;  // 40
  virtual HRESULT get_Width(double* out) = 0;
  virtual HRESULT put_Width(double value) = 0;
  virtual HRESULT get__Info(LONG* out) = 0;
  virtual HRESULT Copy(VARIANT bar, VARIANT before, IDispatch** out) = 0;
  virtual HRESULT Delete() = 0;  // 45
  virtual HRESULT Execute() = 0;
  virtual HRESULT Move(VARIANT bar, VARIANT before, IDispatch** out) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT SetFocus() = 0;  // 49

 protected:
  ~ICommandBarControl() = default;
};

// ToolObjectFromIndex in app_ui.h hands out this pointer without an added reference, so code that
// keeps it must call AddRef.
struct ITool : IDispatch {
  virtual HRESULT get_Active(NORV_BOOL* out) = 0;  // 7
  virtual HRESULT get_Application(IDispatch** out) = 0;
  virtual HRESULT get_Builtin(NORV_BOOL* out) = 0;
  virtual HRESULT get_Category(LONG locale, BSTR* out) = 0;  // 10
  virtual HRESULT put_Category(LONG locale, BSTR value) = 0;
  virtual HRESULT get_CommandName(LONG locale, BSTR* out) = 0;
  virtual HRESULT put_CommandName(LONG locale, BSTR value) = 0;
  virtual HRESULT get_Enabled(NORV_BOOL* out) = 0;
  virtual HRESULT put_Enabled(NORV_BOOL value) = 0;  // 15
  virtual HRESULT get_ID(LONG* out) = 0;
  virtual HRESULT get_Index(LONG* out) = 0;
  virtual HRESULT get_MenuText(LONG locale, BSTR* out) = 0;
  virtual HRESULT put_MenuText(LONG locale, BSTR value) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 20
  virtual HRESULT get_Prompt(LONG locale, BSTR* out) = 0;
  virtual HRESULT put_Prompt(LONG locale, BSTR value) = 0;
  virtual HRESULT get_TooltipText(LONG locale, BSTR* out) = 0;
  virtual HRESULT put_TooltipText(LONG locale, BSTR value) = 0;
  virtual HRESULT Activate() = 0;  // 25
  virtual HRESULT Delete() = 0;  // 26

 protected:
  ~ITool() = default;
};

struct IKeyBindings : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;
  // key_code2 is a VARIANT so that a second key can be absent, whereas key_code is required. Key
  // takes the same pair in the same order.
  virtual HRESULT Add(LONG key_category, BSTR command, LONG key_code, VARIANT key_code2, VARIANT command_parameter,
                      IDispatch** out) = 0;
  virtual HRESULT ClearAll() = 0;
  virtual HRESULT Open(BSTR file_name) = 0;
  virtual HRESULT Key(LONG key_code, VARIANT key_code2, IDispatch** out) = 0;  // 15
  virtual HRESULT Save(BSTR file_name) = 0;  // 16

 protected:
  ~IKeyBindings() = default;
};

// Slots 7 to 11 match those of ICommandBarControls and IKeyBindings, but the three are unrelated
// types with their own ids; go from one to another through QueryInterface, not a cast.
struct IWindows : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;
  virtual HRESULT Arrange(VARIANT arrange_style) = 0;  // 12

 protected:
  ~IWindows() = default;
};

}  // namespace norvax
