// The dual interfaces of the application's table collections that the
// engine does not share (the Filter item, NamedColors and NamedColor, the
// RegenMethod item), in slot order after IDispatch's seven, with their ids.
// Filters, RegenMethods, Properties and Property are the engine header's.
#pragma once

#include "modlx/automation.h"
#include "ole/ole.h"

namespace norvax {

// {6A48111B-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IFilter = {0x6A48111B, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A48111D-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_INamedColor = {0x6A48111D, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A48111E-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_INamedColors = {0x6A48111E, 0xE531, 0x11CF,
                                         {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481113-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IRegenMethod = {0x6A481113, 0xE531, 0x11CF,
                                         {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The declaration order is the binary contract: callers bound to the table reach a method by
// position, so inserting, removing or swapping a line here sends them to the wrong method. The
// trailing numbers count from zero with IUnknown's three and IDispatch's four first, which makes
// get_Application slot 7, at byte 56 of the table with 8-byte pointers.
struct IFilter : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  // By COM convention a BSTR handed out belongs to the caller, who frees it with SysFreeString,
  // and an interface pointer handed out carries a reference the caller must release.
  virtual HRESULT get_Description(BSTR* out) = 0;  // 8
  virtual HRESULT get_Error(BSTR* out) = 0;  // 9
  virtual HRESULT get_Extension(BSTR* out) = 0;  // 10
  virtual HRESULT get_ExtensionCount(LONG* out) = 0;  // 11
  virtual HRESULT get_FilterString(BSTR* out) = 0;  // 12
  virtual HRESULT get_Index(LONG* out) = 0;  // 13
  virtual HRESULT get_OpenFlat(NORV_BOOL* out) = 0;  // 14
  virtual HRESULT get_OpenStream(NORV_BOOL* out) = 0;  // 15
  virtual HRESULT get_Name(BSTR* out) = 0;  // 16
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 17
  virtual HRESULT get_Priority(LONG* out) = 0;  // 18
  // A writable property takes two neighbouring slots, the getter first. The properties with only a
  // getter are read-only through this interface.
  virtual HRESULT put_Priority(LONG value) = 0;  // 19
  virtual HRESULT get_SaveFlat(NORV_BOOL* out) = 0;  // 20
  virtual HRESULT get_SaveStream(NORV_BOOL* out) = 0;  // 21
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 22
  // The answer comes back through out, so the HRESULT says only whether the question could be
  // asked; a caller has to look at both.
  virtual HRESULT Check(BSTR file_name, NORV_BOOL* out) = 0;  // 23
  virtual HRESULT Delete() = 0;  // 24
  virtual HRESULT Open(BSTR file_name, IDispatch** out) = 0;  // 25
  virtual HRESULT OpenSetupDialog(NORV_BOOL* out) = 0;  // 26
  virtual HRESULT Save(IDispatch* drawing, BSTR file_name, NORV_BOOL* out) = 0;  // 27
  virtual HRESULT SaveSetupDialog(NORV_BOOL* out) = 0;  // 28

 protected:
  // The destructor is protected so that nobody can delete an object through this interface; its
  // life ends through Release. It is not virtual because a virtual destructor would take slots of
  // its own in the table and break the layout.
  ~IFilter() = default;
};

// The same layout rule holds here: the methods fill slots 7 to 28 without a gap, so a new one
// could only go after Duplicate, and even then callers would need to know that the object has it.
struct INamedColor : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Blue(double* out) = 0;  // 8
  virtual HRESULT put_Blue(double value) = 0;  // 9
  virtual HRESULT get_Brightness(double* out) = 0;  // 10
  virtual HRESULT put_Brightness(double value) = 0;  // 11
  // Dispatch id 0 marks the default member, so a script that uses the object as a plain value
  // reads or writes Color. The color is a single LONG here, while the components around it are
  // doubles.
  virtual HRESULT get_Color(LONG* out) = 0;  // 12 (dispatch id 0)
  virtual HRESULT put_Color(LONG value) = 0;  // 13
  virtual HRESULT get_Green(double* out) = 0;  // 14
  virtual HRESULT put_Green(double value) = 0;  // 15
  virtual HRESULT get_Hue(double* out) = 0;  // 16
  virtual HRESULT put_Hue(double value) = 0;  // 17
  virtual HRESULT get_Index(LONG* out) = 0;  // 18
  virtual HRESULT get_Name(BSTR* out) = 0;  // 19
  virtual HRESULT put_Name(BSTR value) = 0;  // 20
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 21
  virtual HRESULT get_Red(double* out) = 0;  // 22
  virtual HRESULT put_Red(double value) = 0;  // 23
  virtual HRESULT get_Saturation(double* out) = 0;  // 24
  virtual HRESULT put_Saturation(double value) = 0;  // 25
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 26
  virtual HRESULT Delete() = 0;  // 27
  // BSTR arguments stay the caller's: an implementation that wants to keep the name must copy it.
  virtual HRESULT Duplicate(BSTR name, IDispatch** out) = 0;  // 28

 protected:
  ~INamedColor() = default;
};

// Entries are reached by two different keys: Item takes a VARIANT index, while the underscore
// methods at the end work with table entry ids.
struct INamedColors : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  // As the default member, Item answers when a script indexes the collection directly. The VARIANT
  // is passed by value but remains the caller's to clear.
  virtual HRESULT Item(VARIANT index, IDispatch** item) = 0;  // 9 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  // Dispatch id -4 is Automation's standard id for the enumerator, which For Each in script
  // languages looks for; under another id such loops would fail.
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  virtual HRESULT Add(BSTR name, LONG color, IDispatch** out) = 0;  // 12
  // Turns an entry id into an index, the opposite direction from reading an item's _TableEntryID.
  virtual HRESULT _FindIndex(LONG entry_id, LONG* index) = 0;  // 13
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) = 0;  // 14

 protected:
  ~INamedColors() = default;
};

// Slots 7 to 24 follow the same positional rule as the interfaces above.
struct IRegenMethod : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_BasedOn(IDispatch** out) = 0;  // 8
  virtual HRESULT get_Description(BSTR* out) = 0;  // 9
  // Detail is 16 bits wide, unlike the LONG properties here. Its width is part of the contract,
  // because a getter that wrote 32 bits would overrun the caller's variable.
  virtual HRESULT get_Detail(int16_t* out) = 0;  // 10
  virtual HRESULT put_Detail(int16_t value) = 0;  // 11
  virtual HRESULT get_Index(LONG* out) = 0;  // 12
  virtual HRESULT get_Name(BSTR* out) = 0;  // 13
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 14
  virtual HRESULT get_Properties(IDispatch** out) = 0;  // 15
  // A property with an argument: the index comes before the result pointer, and PropertyPageCount
  // gives the number of pages. Wizard and WizardCount are paired the same way.
  virtual HRESULT get_PropertyPage(LONG index, BSTR* out) = 0;  // 16
  virtual HRESULT get_PropertyPageCount(LONG* out) = 0;  // 17
  virtual HRESULT get_Type(LONG* out) = 0;  // 18
  virtual HRESULT get_Wizard(LONG index, BSTR* out) = 0;  // 19
  virtual HRESULT get_WizardCount(LONG* out) = 0;  // 20
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 21
  virtual HRESULT Delete() = 0;  // 22
  virtual HRESULT RunPropertyPage(IDispatch* objects, VARIANT index, NORV_BOOL* out) = 0;  // 23
  virtual HRESULT RunWizard(IDispatch* objects, VARIANT name, NORV_BOOL* out) = 0;  // 24

 protected:
  ~IRegenMethod() = default;
};

}  // namespace norvax
