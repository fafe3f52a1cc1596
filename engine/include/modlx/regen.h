// Regen methods: parametric graphic kinds that live in plug-ins.
//
// Every application keeps its regen methods in its `_RegenMethods_` table;
// an entry's 16-bit id is the regen-method id that graphics carry, its name
// the kind name, its datum the method's record.  Id 0 is the built-in
// method "Internal", which has no record.  The kinds come from the engine's
// `Regens` folder: plug-in libraries bound through `RegenInit` and exports
// named kind name + suffix, BASIC scripts run by the script engine, and
// automation servers.
//
// Every kind owns a block of property ids taken from one process-wide
// counter that starts at 100 and is never reset: a kind of n properties
// with base id b owns b+1 .. b+n and moves the counter on by n+1.
//
// Forwarders never fail loudly: an unknown id, a kind that has no such call
// or an entry its library does not export gives a neutral answer (0, 1, -1,
// -1.0 or 0xFFFF, per export).  Not thread-safe: all calls come on the
// application's user-interface thread.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "ole/types.h"

struct ITypeLib;
struct ITypeInfo;

struct Matrix;
struct RegenMethodRecord;

// RegenMethodKind.
#define REGEN_KIND_LIBRARY 0  // plug-in library bound by RegenInit
#define REGEN_KIND_SERVER 1   // automation server
#define REGEN_KIND_SCRIPT 2   // BASIC script

// The entries of a library kind, in RegenMethodVtbl order (slots from 0).
// A plug-in exports each as kind name + the suffix of the slot.
#define REGEN_SLOT_REGEN 0
#define REGEN_SLOT_GETIDSOFNAMES 1
#define REGEN_SLOT_GETPROPERTY 2
#define REGEN_SLOT_SETPROPERTY 3
#define REGEN_SLOT_PROPERTYCOUNT 4
#define REGEN_SLOT_PROPERTYMAP 5
#define REGEN_SLOT_PROPERTYNAME 6
#define REGEN_SLOT_PROPERTYTYPE 7
#define REGEN_SLOT_GETPROPPAGE 8
#define REGEN_SLOT_SETDEFAULTS 9
#define REGEN_SLOT_UPDATEDEFAULTS 10
#define REGEN_SLOT_OPEN 11
#define REGEN_SLOT_CLOSE 12
#define REGEN_SLOT_GETMETRICS 13
#define REGEN_SLOT_GETDISTANCE 14
#define REGEN_SLOT_GETNODEEDDATA 15
#define REGEN_SLOT_SETNODEEDVERTEX 16
#define REGEN_SLOT_GETNODEEDWORKPLANEMATRIX 17
#define REGEN_SLOT_CANNODEED 18
#define REGEN_SLOT_REQUEST 19
#define REGEN_SLOT_ONNEWGRAPHIC 20
#define REGEN_SLOT_ONCOPYGRAPHIC 21
#define REGEN_SLOT_COUNT 22

// The plug-in library protocol.  Values "passed through" have a meaning
// that lies with the plug-in; they are pointer-sized so that a plug-in may
// pass addresses.
extern "C" {
// Out: vectors of BSTRs holding ANSI bytes, the kind names and their
// descriptions; the engine destroys both.  Returns the number of kinds.
using RegenInitProc = int32_t (*)(SAFEARRAY** names, SAFEARRAY** descriptions);
using RegenRegenProc = void (*)(GraphicRecord* graphic);
// ids: -1 for a name that is not known; returns the number resolved.
using RegenGetIDsOfNamesProc = int32_t (*)(GraphicRecord* graphic, char** names, int32_t count, uint32_t locale,
                                           int32_t* ids);
using RegenGetPropertyProc = int32_t (*)(GraphicRecord* graphic, int32_t id, int32_t as_text, VARTYPE wanted,
                                         void* value);
using RegenSetPropertyProc = int32_t (*)(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
// The engine passes a null graphic when it binds the kind.
using RegenPropertyCountProc = int32_t (*)(GraphicRecord* graphic);
using RegenPropertyMapProc = int32_t (*)(GraphicRecord* graphic, int32_t* ids);
using RegenPropertyNameProc = int32_t (*)(GraphicRecord* graphic, int32_t id, char* buffer, int32_t size);
// The alternative type when the flag is not 0.
using RegenPropertyTypeProc = VARTYPE (*)(GraphicRecord* graphic, int32_t id, int32_t alternative);
// Optional; the engine keeps the class id and the three arrays.
using RegenPropertyInfoProc = void (*)(GUID* class_id, SAFEARRAY** names, SAFEARRAY** flags, SAFEARRAY** ids);
// The page it added to the property sheet, null for none.
using RegenGetPropPageProc = void* (*)(GraphicRecord* graphic, void* sheet);
using RegenSetDefaultsProc = int32_t (*)(GraphicRecord* graphic, DrawingRecord* drawing);
using RegenUpdateDefaultsProc = void (*)(GraphicRecord* graphic, DrawingRecord* drawing);
using RegenOpenCloseProc = void (*)();
using RegenGetMetricsProc = intptr_t (*)(intptr_t a, intptr_t b);
// The graphic and the arguments of the engine's distance query.
using RegenGetDistanceProc = double (*)(GraphicRecord* graphic, VertexRecord* point, Matrix* matrix,
                                        VertexRecord* nearest, GraphicRecord* result, GraphicRecord** hit,
                                        double aperture, uint32_t flags, int32_t square_root);
using RegenGetNODEEDDataProc = intptr_t (*)(GraphicRecord* graphic, intptr_t a, intptr_t b, intptr_t c);
using RegenSetNODEEDVertexProc = intptr_t (*)(GraphicRecord* graphic, intptr_t a, intptr_t b);
using RegenGetNODEEDWorkPlaneMatrixProc = int32_t (*)(GraphicRecord* graphic, Matrix* matrix);
// Non-zero when the graphic's nodes can be edited.
using RegenCanNODEEDProc = int32_t (*)(GraphicRecord* graphic);
using RegenRequestProc = intptr_t (*)(GraphicRecord* graphic, int32_t code, intptr_t data);
// copy: 1 while the graphic is being made as a copy.  0 refuses it.
using RegenOnNewGraphicProc = int32_t (*)(GraphicRecord* graphic, int32_t copy);
// 0 refuses the copy.
using RegenOnCopyGraphicProc = int32_t (*)(GraphicRecord* copy, GraphicRecord* source);
}

// The registry.
// Scans the folder (ending in '/' or '\\') and binds every kind found
// into the table.
MODLX_API void MODLX_CALL RegenMethodTableInit(TableRecord* table, const char* folder);
// Frees the record's arrays and releases its handle (the library, the
// server object or the script context); the handle is cleared.
MODLX_API void MODLX_CALL RegenMethodTableFreeModule(RegenMethodRecord* record);
MODLX_API int32_t MODLX_CALL RegenMethodCount(AppRecord* app);
// 0 for the exact name "Internal", an unknown name, or no table.
MODLX_API int32_t MODLX_CALL RegenMethodFromName(AppRecord* app, const char* name);
// The first method whose description equals the text ignoring case.
MODLX_API int32_t MODLX_CALL RegenMethodFromDescription(AppRecord* app, const char* text);
// Copy truncated to size-1 and terminated; return the copied length.
// Nothing is written for size 0 or a null buffer.
MODLX_API int32_t MODLX_CALL RegenMethodName(AppRecord* app, int32_t method, char* buffer, int32_t size);
// With a null buffer: the length only.
MODLX_API int32_t MODLX_CALL RegenMethodDescription(AppRecord* app, int32_t method, char* buffer, int32_t size);
// As RegenMethodDescription, but the buffer is cleared first and id 0
// gives 0.
MODLX_API int32_t MODLX_CALL RegenMethodGetDesc(AppRecord* app, int32_t method, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL RegenMethodGetBaseID(AppRecord* app, int32_t method);
MODLX_API int32_t MODLX_CALL RegenMethodPropertyCount(AppRecord* app, int32_t method, GraphicRecord* graphic);
// RegenMethodKind; 0xFFFF for an unknown id.
MODLX_API int32_t MODLX_CALL RegenMethodGetType(AppRecord* app, int32_t method);
MODLX_API GraphicRecord* MODLX_CALL RegenMethodNewGraphic(AppRecord* app, int32_t method, int32_t kind,
                                                          GraphicRecord* template_graphic, intptr_t unused);

// The forwarders.
MODLX_API void MODLX_CALL RegenMethodOpen(AppRecord* app, int32_t method);
MODLX_API void MODLX_CALL RegenMethodClose(AppRecord* app, int32_t method);
MODLX_API void MODLX_CALL RegenMethodRegen(AppRecord* app, int32_t method, GraphicRecord* graphic);
MODLX_API void MODLX_CALL RegenMethodUpdateDefaults(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                    DrawingRecord* drawing);
MODLX_API int32_t MODLX_CALL RegenMethodSetDefaults(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                    DrawingRecord* drawing);
MODLX_API int32_t MODLX_CALL RegenMethodGetIDsOfNames(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                      char** names, int32_t count, uint32_t locale, int32_t* ids);
MODLX_API int32_t MODLX_CALL RegenMethodGetPropertyName(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                        int32_t id, char* buffer, int32_t size);
MODLX_API VARTYPE MODLX_CALL RegenMethodGetPropertyType(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                        int32_t id, int32_t alternative);
MODLX_API int32_t MODLX_CALL RegenMethodGetPropertyEx(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                      int32_t id, int32_t as_text, VARTYPE wanted, void* value);
MODLX_API int32_t MODLX_CALL RegenMethodSetProperty(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                    int32_t id, VARTYPE type, void* value);
// These use the graphic's own regen method.
MODLX_API intptr_t MODLX_CALL RegenMethodGetNODEEDData(AppRecord* app, GraphicRecord* graphic, intptr_t a,
                                                       intptr_t b, intptr_t c);
MODLX_API intptr_t MODLX_CALL RegenMethodSetNODEEDVertex(AppRecord* app, GraphicRecord* graphic, intptr_t a,
                                                         intptr_t b);
MODLX_API int32_t MODLX_CALL RegenMethodGetNODEEDWorkPlaneMatrix(AppRecord* app, GraphicRecord* graphic,
                                                                 Matrix* matrix);
MODLX_API int32_t MODLX_CALL RegenMethodCanNODEED(AppRecord* app, GraphicRecord* graphic);
MODLX_API intptr_t MODLX_CALL RegenMethodRequest(AppRecord* app, GraphicRecord* graphic, int32_t code,
                                                 intptr_t data);
MODLX_API void* MODLX_CALL RegenMethodGetPropPage(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                  void* sheet);
MODLX_API intptr_t MODLX_CALL RegenMethodGetMetrics(AppRecord* app, int32_t method, intptr_t a, intptr_t b);
MODLX_API double MODLX_CALL RegenMethodGetDistance(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                   VertexRecord* point, Matrix* matrix, VertexRecord* nearest,
                                                   GraphicRecord* result, GraphicRecord** hit, double aperture,
                                                   uint32_t flags, int32_t square_root);
MODLX_API int32_t MODLX_CALL RegenMethodEditProperties(AppRecord* app, int32_t method, GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL RegenMethodOnNewGraphic(AppRecord* app, int32_t method, GraphicRecord* graphic);

// Regeneration lock count of a graphic: Lock returns the count, then
// raises it (0 for a null graphic); Unlock with a value below 0 lowers a
// count above 0, else sets the count to the value.
MODLX_API int32_t MODLX_CALL GraphicRegenLock(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicRegenUnlock(GraphicRecord* graphic, int32_t value);

// The application's regen detail level, for method 0 only (else 0); the
// setter returns the previous level.
MODLX_API int32_t MODLX_CALL RegenMethodGetDetail(AppRecord* app, int32_t method);

// Stock property pages.  Page codes by graphic kind: 17 viewport, 7 text,
// 3 arc and vertex graphic (not a plain group, not flag 0x40), 8 block
// insertion, 0 others.  A server kind's own pages: their number, the
// names in *names (a string array the caller destroys; null for none), and
// bit 0x20 of the page code set when it has at least one.  Other kinds
// have no pages of their own (0, nothing touched).
MODLX_API int32_t MODLX_CALL RegenMethodGetStockPropPages(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                          int32_t* page_code, SAFEARRAY** names);
// The page code of the graphic's kind, then its regen method's own pages;
// returns the number of those (0 without method).
MODLX_API int32_t MODLX_CALL GraphicGetStockPropPages(AppRecord* app, GraphicRecord* graphic, int32_t* page_code,
                                                      SAFEARRAY** names);
// Runs a server kind's own pages (page index, negative for all) on the
// graphic or, with the children flag, on its children whose flags contain
// the mask; 1 when every page answered True, 0 otherwise and for other
// kinds.
MODLX_API int32_t MODLX_CALL RegenMethodDoAutoPage(AppRecord* app, int32_t method, int32_t page,
                                                   GraphicRecord* graphic, uint32_t mask, int32_t children,
                                                   intptr_t unused);
MODLX_API int32_t MODLX_CALL RegenMethodSetDetail(AppRecord* app, int32_t method, int32_t level);

// Automation servers.  The server object of a class: the running object
// registered for it, else a new in-process instance, else a new
// local-server one.
MODLX_API HRESULT MODLX_CALL GetServerDispatchInstance(REFCLSID clsid, IDispatch** object);
// The creatable classes of a server file one by one: from *index on, the
// next class with a dispatch interface (from the file's type library, the
// library's GetServerProgIDs export, or an executable's "ProgIDs"
// resource); 1 with *index behind it, 0 at the end.  The type library is
// opened at index 0 into *lib, which the caller releases after the walk;
// *info (may be null) gets the class's dispatch type information, which
// the caller releases; *flag is always 0.
MODLX_API int32_t MODLX_CALL GetServerTypeInfo(const char* path, int32_t* index, CLSID* clsid, ITypeLib** lib,
                                               ITypeInfo** info, int32_t* flag);

// The host's interface kept in an application or drawing record: the
// getters add a reference for the caller (null for none or a null
// record); the setters release the old pointer and keep a reference to the
// new one (null clears).
struct IHostApplication;
struct IHostDrawing;
MODLX_API IHostApplication* MODLX_CALL AppGetCustomInterface(AppRecord* app);
MODLX_API void MODLX_CALL AppSetCustomInterface(AppRecord* app, IHostApplication* host);
MODLX_API IHostDrawing* MODLX_CALL DrawingGetCustomInterface(DrawingRecord* drawing);
MODLX_API void MODLX_CALL DrawingSetCustomInterface(DrawingRecord* drawing, IHostDrawing* host);
