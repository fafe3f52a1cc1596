// The automation interfaces that the engine and the automation library
// NORVAX40 share: the application object's dual interface IApplication,
// the table collections Filters and RegenMethods with their hidden member
// _ObjectFromID, and the engine's exports that find the automation objects
// of graphics, viewports, filters and regen methods through them.
//
// The automation library implements these interfaces; the engine calls
// Filters, RegenMethods, _GDispatch, _VDispatch and _ObjectFromID only.
// Every member answers an HRESULT.  The slot of each member (after the
// seven of IDispatch) is fixed and written beside it; the parameter lists
// of members the engine never calls follow the automation library's type
// library description.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "ole/types.h"
#include "ole/unknown.h"

struct AppRecord;
struct GraphicRecord;
struct Viewport;

// The automation boolean: one byte, 0xFF true, 0 false.
using NORV_BOOL = uint8_t;

// {6A481101-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IApplication = {0x6A481101, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A48111C-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IFilters = {0x6A48111C, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481114-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IRegenMethods = {0x6A481114, 0xE531, 0x11CF,
                                          {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The members every table collection has, in slot order (7 to 14).
struct ITableCollection : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  // By 0-based position or by name (dispatch id 0).
  virtual HRESULT Item(VARIANT index, IDispatch** item) = 0;  // 9
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  virtual HRESULT Add(BSTR file_name, VARIANT* added) = 0;  // 12
  // The 0-based position of the entry with that id.
  virtual HRESULT _FindIndex(LONG entry_id, LONG* index) = 0;  // 13
  // The item object (Filter or RegenMethod) of the engine table entry with
  // that 16-bit id, with a reference for the caller.
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) = 0;  // 14

 protected:
  ~ITableCollection() = default;
};

// The collection over the application's "_Filters_" table.
struct IFilters : ITableCollection {
 protected:
  ~IFilters() = default;
};

// The collection over the application's "_RegenMethods_" table.
struct IRegenMethods : ITableCollection {
 protected:
  ~IRegenMethods() = default;
};

// The application object's dual interface.  Filters and RegenMethods hand
// out the collection the object keeps (E_POINTER, OLE_E_BLANK when the
// object has no engine application).  _GDispatch answers the graphic's
// object (made and bound as its wrapper when it has none) and, when the
// second out pointer is given, its Graphics collection; when that second
// request fails the first answer is released and cleared.  _VDispatch does
// the same for a viewport's View object and the view's Drawing.  Both take
// the record's 32-bit handle-table value (modlx/handles.h), as clients hold
// it, never its address.
struct IApplication : IDispatch {
  virtual HRESULT get_ActiveDrawing(IDispatch** out) = 0;  // 7
  virtual HRESULT get_ActivePrinter(BSTR* out) = 0;  // 8
  virtual HRESULT put_ActivePrinter(BSTR value) = 0;  // 9
  virtual HRESULT get_ActiveWindow(IDispatch** out) = 0;  // 10
  virtual HRESULT get_AddIns(IDispatch** out) = 0;  // 11
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 12
  virtual HRESULT get_Build(BSTR* out) = 0;  // 13
  virtual HRESULT get_Callbacks(IDispatch** out) = 0;  // 14
  virtual HRESULT get_Caption(BSTR* out) = 0;  // 15
  virtual HRESULT put_Caption(BSTR value) = 0;  // 16
  virtual HRESULT get_DisplayBlocksWindow(NORV_BOOL* out) = 0;  // 17
  virtual HRESULT put_DisplayBlocksWindow(NORV_BOOL value) = 0;  // 18
  virtual HRESULT get_DisplayEditBar(NORV_BOOL* out) = 0;  // 19
  virtual HRESULT put_DisplayEditBar(NORV_BOOL value) = 0;  // 20
  virtual HRESULT get_DisplayFullScreen(NORV_BOOL* out) = 0;  // 21
  virtual HRESULT put_DisplayFullScreen(NORV_BOOL value) = 0;  // 22
  virtual HRESULT get_DisplayInfoWindow(NORV_BOOL* out) = 0;  // 23
  virtual HRESULT put_DisplayInfoWindow(NORV_BOOL value) = 0;  // 24
  virtual HRESULT get_DisplayRulers(NORV_BOOL* out) = 0;  // 25
  virtual HRESULT put_DisplayRulers(NORV_BOOL value) = 0;  // 26
  virtual HRESULT get_DisplayScrollBars(NORV_BOOL* out) = 0;  // 27
  virtual HRESULT put_DisplayScrollBars(NORV_BOOL value) = 0;  // 28
  virtual HRESULT get_DisplayStatusBar(NORV_BOOL* out) = 0;  // 29
  virtual HRESULT put_DisplayStatusBar(NORV_BOOL value) = 0;  // 30
  virtual HRESULT get_DisplayStatusDialog(NORV_BOOL* out) = 0;  // 31
  virtual HRESULT put_DisplayStatusDialog(NORV_BOOL value) = 0;  // 32
  virtual HRESULT get_DisplaySymbolWindow(NORV_BOOL* out) = 0;  // 33
  virtual HRESULT put_DisplaySymbolWindow(NORV_BOOL value) = 0;  // 34
  virtual HRESULT get_Drawings(IDispatch** out) = 0;  // 35
  virtual HRESULT get_Filters(IFilters** out) = 0;  // 36
  virtual HRESULT get_Height(double* out) = 0;  // 37
  virtual HRESULT put_Height(double value) = 0;  // 38
  virtual HRESULT get_Interactive(NORV_BOOL* out) = 0;  // 39
  virtual HRESULT put_Interactive(NORV_BOOL value) = 0;  // 40
  virtual HRESULT get_KeyBindings(IDispatch** out) = 0;  // 41
  virtual HRESULT get_Left(double* out) = 0;  // 42
  virtual HRESULT put_Left(double value) = 0;  // 43
  virtual HRESULT get_LibraryPath(BSTR* out) = 0;  // 44
  virtual HRESULT put_LibraryPath(BSTR value) = 0;  // 45
  virtual HRESULT get_Name(BSTR* out) = 0;  // 46
  virtual HRESULT get_NamedColors(IDispatch** out) = 0;  // 47
  virtual HRESULT get_OperatingSystem(BSTR* out) = 0;  // 48
  virtual HRESULT get_Options(IDispatch** out) = 0;  // 49
  virtual HRESULT get_OrganizationName(BSTR* out) = 0;  // 50
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 51
  virtual HRESULT get_Path(BSTR* out) = 0;  // 52
  virtual HRESULT get_ProfileName(BSTR* out) = 0;  // 53
  virtual HRESULT put_ProfileName(BSTR value) = 0;  // 54
  virtual HRESULT MessageBox(BSTR message, VARIANT flags, LONG* answer) = 0;  // 55
  virtual HRESULT put_Dummy(LONG value) = 0;  // 56
  virtual HRESULT get_Properties(IDispatch** out) = 0;  // 57
  virtual HRESULT get_RegenMethods(IRegenMethods** out) = 0;  // 58
  virtual HRESULT get_ScaleSystems(IDispatch** out) = 0;  // 59
  virtual HRESULT get_ScreenUpdating(NORV_BOOL* out) = 0;  // 60
  virtual HRESULT put_ScreenUpdating(NORV_BOOL value) = 0;  // 61
  virtual HRESULT get_Selection(IDispatch** out) = 0;  // 62
  virtual HRESULT get_ShowToolTips(NORV_BOOL* out) = 0;  // 63
  virtual HRESULT put_ShowToolTips(NORV_BOOL value) = 0;  // 64
  virtual HRESULT get_SnapModes(LONG* out) = 0;  // 65
  virtual HRESULT put_SnapModes(LONG value) = 0;  // 66
  virtual HRESULT put_StatusBar(BSTR value) = 0;  // 67
  virtual HRESULT put_StatusDialogText(BSTR value) = 0;  // 68
  virtual HRESULT get_Tables(IDispatch** out) = 0;  // 69
  virtual HRESULT get_TemplatesPath(BSTR* out) = 0;  // 70
  virtual HRESULT put_TemplatesPath(BSTR value) = 0;  // 71
  virtual HRESULT get_CommandBars(IDispatch** out) = 0;  // 72
  virtual HRESULT get_Tools(IDispatch** out) = 0;  // 73
  virtual HRESULT get_Top(double* out) = 0;  // 74
  virtual HRESULT put_Top(double value) = 0;  // 75
  virtual HRESULT get_UsableHeight(double* out) = 0;  // 76
  virtual HRESULT get_UsableWidth(double* out) = 0;  // 77
  virtual HRESULT get_UserControl(NORV_BOOL* out) = 0;  // 78
  virtual HRESULT put_UserControl(NORV_BOOL value) = 0;  // 79
  virtual HRESULT get_UserName(BSTR* out) = 0;  // 80
  virtual HRESULT put_UserName(BSTR value) = 0;  // 81
  virtual HRESULT get_Version(BSTR* out) = 0;  // 82
  virtual HRESULT get_Visible(NORV_BOOL* out) = 0;  // 83
  virtual HRESULT put_Visible(NORV_BOOL value) = 0;  // 84
  virtual HRESULT get_Width(double* out) = 0;  // 85
  virtual HRESULT put_Width(double value) = 0;  // 86
  virtual HRESULT get_WindowState(LONG* out) = 0;  // 87
  virtual HRESULT put_WindowState(LONG value) = 0;  // 88
  virtual HRESULT get_Windows(IDispatch** out) = 0;  // 89
  virtual HRESULT BuildKeyCode(LONG key, VARIANT modifier1, VARIANT modifier2, VARIANT modifier3, LONG* out) = 0;  // 90
  virtual HRESULT CheckSpelling(BSTR word, VARIANT custom_dictionary, VARIANT ignore_uppercase, NORV_BOOL* out) = 0;  // 91
  virtual HRESULT GetOpenFilename(VARIANT filter, VARIANT title, VARIANT button_text, VARIANT multi_select, BSTR* out) = 0;  // 92
  virtual HRESULT GetSaveAsFilename(VARIANT initial_filename, VARIANT filter, VARIANT title, VARIANT button_text, BSTR* out) = 0;  // 93
  virtual HRESULT Help(VARIANT help_file, VARIANT help_context) = 0;  // 94
  virtual HRESULT InputBox(BSTR prompt, VARIANT title, VARIANT default_text, VARIANT left, VARIANT top, VARIANT type, VARIANT* out) = 0;  // 95
  virtual HRESULT KeyString(LONG key_code, BSTR* out) = 0;  // 96
  virtual HRESULT PopGraphicDefaults(VARIANT prev_defaults) = 0;  // 97
  virtual HRESULT PopVertexDefaults(VARIANT prev_defaults) = 0;  // 98
  virtual HRESULT PushGraphicDefaults(VARIANT editable, VARIANT visible, VARIANT cosmetic, VARIANT unbounded, VARIANT* default_level) = 0;  // 99
  virtual HRESULT PushVertexDefaults(VARIANT pen_down, VARIANT selectable, VARIANT snappable, VARIANT editable, VARIANT linkable, VARIANT calculated, VARIANT* default_level) = 0;  // 100
  virtual HRESULT Quit() = 0;  // 101
  virtual HRESULT Redo(VARIANT times) = 0;  // 102
  virtual HRESULT Repeat() = 0;  // 103
  virtual HRESULT RunMacro(BSTR macro, VARIANT arguments, VARIANT* result) = 0;  // 104
  virtual HRESULT SaveWorkspace(VARIANT file_name) = 0;  // 105
  virtual HRESULT Undo(VARIANT times) = 0;  // 106
  virtual HRESULT _GDispatch(uint32_t graphic, IDispatch** graphic_object, IDispatch** graphics) = 0;  // 107
  virtual HRESULT _TDispatch(LONG family_index, LONG tool_index, IDispatch** tool) = 0;  // 108
  virtual HRESULT _VDispatch(uint32_t viewport, IDispatch** view, IDispatch** drawing) = 0;  // 109
  virtual HRESULT ConnectEvents(IUnknown* event_sink, VARIANT event_mask, LONG* connection_id) = 0;  // 110
  virtual HRESULT DisconnectEvents(LONG connection_id) = 0;  // 111
 protected:
  ~IApplication() = default;
};

// The named-property interfaces of the automation objects, as far as the
// command library reads and writes properties through them: the Properties
// collection and its Property items, and the drawing and graphic objects'
// interfaces up to their Properties member.  Slots after the seven of
// IDispatch are written beside each member; the members after the last
// one declared here follow the automation library's type library.
// {6A48110F-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IProperties = {0x6A48110F, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A48110E-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IProperty = {0x6A48110E, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481107-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IDrawing = {0x6A481107, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A481109-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IGraphic = {0x6A481109, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

struct IProperties : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  // By name (a string) or by 0-based position.
  virtual HRESULT Item(VARIANT index, IDispatch** item) = 0;  // 9
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11
  virtual HRESULT Add(BSTR name, VARIANT value, VARIANT read_only, VARIANT id, IDispatch** added) = 0;  // 12
  virtual HRESULT Edit() = 0;  // 13
  virtual HRESULT Enumerate(VARIANT* ids, VARIANT* names, VARIANT* types) = 0;  // 14
  virtual HRESULT _FindIndex(LONG entry_id, LONG* index) = 0;  // 15
  virtual HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) = 0;  // 16

 protected:
  ~IProperties() = default;
};

struct IProperty : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Builtin(NORV_BOOL* out) = 0;  // 8
  virtual HRESULT get_Domain(LONG* out) = 0;  // 9
  virtual HRESULT get_ID(LONG* out) = 0;  // 10
  virtual HRESULT get_Index(LONG* out) = 0;  // 11
  virtual HRESULT get_Name(BSTR* out) = 0;  // 12
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 13
  virtual HRESULT get_ReadOnly(NORV_BOOL* out) = 0;  // 14
  virtual HRESULT put_ReadOnly(NORV_BOOL value) = 0;  // 15
  virtual HRESULT get_Type(int16_t* out) = 0;  // 16
  virtual HRESULT get_Value(LONG locale, VARIANT* out) = 0;  // 17
  virtual HRESULT put_Value(LONG locale, VARIANT value) = 0;  // 18
  virtual HRESULT Delete() = 0;  // 19
  virtual HRESULT Duplicate(BSTR name, IDispatch** out) = 0;  // 20

 protected:
  ~IProperty() = default;
};

struct IDrawing : IDispatch {
  virtual HRESULT get_ActiveWindow(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 8
  virtual HRESULT get_Blocks(IDispatch** out) = 0;  // 9
  virtual HRESULT get_BrushStyles(IDispatch** out) = 0;  // 10
  virtual HRESULT get_BuiltinDocumentProperties(IDispatch** out) = 0;  // 11
  virtual HRESULT get_CustomDocumentProperties(IDispatch** out) = 0;  // 12
  virtual HRESULT get_Embedded(NORV_BOOL* out) = 0;  // 13
  virtual HRESULT get_FullName(BSTR* out) = 0;  // 14
  virtual HRESULT get_Graphics(IDispatch** out) = 0;  // 15
  virtual HRESULT get_GraphicSets(IDispatch** out) = 0;  // 16
  virtual HRESULT get_Grid(IDispatch** out) = 0;  // 17
  virtual HRESULT put_Grid(IDispatch* value) = 0;  // 18
  virtual HRESULT get_Index(LONG* out) = 0;  // 19
  virtual HRESULT get_Layers(IDispatch** out) = 0;  // 20
  virtual HRESULT get_LineStyles(IDispatch** out) = 0;  // 21
  virtual HRESULT get_Name(BSTR* out) = 0;  // 22
  virtual HRESULT get_NamedViews(IDispatch** out) = 0;  // 23
  virtual HRESULT get_Options(IDispatch** out) = 0;  // 24
  virtual HRESULT get_PageSetup(IDispatch** out) = 0;  // 25
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 26
  virtual HRESULT get_Path(BSTR* out) = 0;  // 27
  virtual HRESULT get_Properties(IDispatch** out) = 0;  // 28

 protected:
  ~IDrawing() = default;
};

struct IGraphic : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_BrushStyle(VARIANT* out) = 0;  // 8
  virtual HRESULT put_BrushStyle(VARIANT value) = 0;  // 9
  virtual HRESULT get_Builtin(NORV_BOOL* out) = 0;  // 10
  virtual HRESULT get_Callbacks(IDispatch** out) = 0;  // 11
  virtual HRESULT get_Closed(NORV_BOOL* out) = 0;  // 12
  virtual HRESULT put_Closed(NORV_BOOL value) = 0;  // 13
  virtual HRESULT get_Cosmetic(NORV_BOOL* out) = 0;  // 14
  virtual HRESULT put_Cosmetic(NORV_BOOL value) = 0;  // 15
  virtual HRESULT get_Deleted(NORV_BOOL* out) = 0;  // 16
  virtual HRESULT put_Deleted(NORV_BOOL value) = 0;  // 17
  virtual HRESULT get_Drawing(IDispatch** out) = 0;  // 18
  virtual HRESULT get_Editable(NORV_BOOL* out) = 0;  // 19
  virtual HRESULT put_Editable(NORV_BOOL value) = 0;  // 20
  virtual HRESULT get_Graphics(IDispatch** out) = 0;  // 21
  virtual HRESULT get_ID(LONG* out) = 0;  // 22
  virtual HRESULT put_ID(LONG value) = 0;  // 23
  virtual HRESULT get_Index(LONG* out) = 0;  // 24
  virtual HRESULT get_Layer(VARIANT* out) = 0;  // 25
  virtual HRESULT put_Layer(VARIANT value) = 0;  // 26
  virtual HRESULT get_LineStyle(VARIANT* out) = 0;  // 27
  virtual HRESULT put_LineStyle(VARIANT value) = 0;  // 28
  virtual HRESULT get_Name(BSTR* out) = 0;  // 29
  virtual HRESULT put_Name(BSTR value) = 0;  // 30
  virtual HRESULT get_Nodes(IDispatch** out) = 0;  // 31
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 32
  virtual HRESULT get_Properties(IDispatch** out) = 0;  // 33

 protected:
  ~IGraphic() = default;
};

// The graphic's automation object (IDispatch, with a reference for the
// caller) from the current application's IApplication::_GDispatch; its
// Graphics collection goes to *graphics when given (else it is released).
// 0 when the application has no automation object or the call fails.
MODLX_API IDispatch* MODLX_CALL GraphicGetDispatch(GraphicRecord* graphic, IDispatch** graphics);
// The same for a viewport's View object through _VDispatch (the second
// answer is the view's Drawing object).
MODLX_API IDispatch* MODLX_CALL ViewportGetDispatch(Viewport* viewport, IDispatch** drawing);
// The automation object of the filter or regen method with that id (not 0)
// of the application: its collection's _ObjectFromID.  0 when none.
MODLX_API IDispatch* MODLX_CALL FilterGetAutomationObject(AppRecord* app, int32_t filter_id);
MODLX_API IDispatch* MODLX_CALL RegenMethodGetAutomationObject(AppRecord* app, int32_t regen_id);
// The automation library's DllGetClassObject, kept in the application
// record when it was loaded; E_FAIL without application or entry.
MODLX_API HRESULT MODLX_CALL AppGetClassObject(AppRecord* app, REFCLSID clsid, REFIID iid, void** object);
