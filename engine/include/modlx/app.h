// The application record: the engine's root object, one per running host.
// It holds the INI file, the application's name and windows, the
// application tables (system variables, filters, paper, units, scale
// systems, template symbols, regen methods, named colours, property map),
// the list of drawings, the host's callback slots and the automation
// objects.  Also here: the engine's plug-in folders, loading libraries
// beside the engine, and the named-colour palette of the INI file.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "win/unknown.h"

struct IWrapperLink;

// Option flags of AppNewEx.
#define APP_NO_GRAPHIC_GREEKING 0x1
#define APP_NO_TEXT_GREEKING 0x2
#define APP_KEEP_WRAPPER 0x4

// Named-colour values: red in bits 0-7, green 8-15, blue 16-23.
#define NAMED_COLOR_NONE (-2)
#define NAMED_COLOR_BAD (-1)

// Each text field of AppGetScaleSystem needs a buffer of this many bytes.
#define APP_SCALE_SYSTEM_TEXT_SIZE 128

// A new application record with its tables, put at the front of the
// process's list; null on failure (no GUID, no memory, or a failing
// automation hook).  The INI file may be null (none).  Only with both an
// outer object and an out pointer is the automation library NORVAX40
// loaded and its AppHook asked for the inner object.
MODLX_API AppRecord* MODLX_CALL AppNewEx(HINSTANCE instance, HWND window, const char* ini_file,
                                         HWND message_bar, const char* app_name, uint32_t options,
                                         IUnknown* outer, IUnknown** inner);
// Writes the settings back to the INI file, takes the application down and
// clears the handle.
MODLX_API void MODLX_CALL AppDispose(AppRecord** app);
// The application of the calling process (the newest); null when none.
MODLX_API AppRecord* MODLX_CALL AppGetCurrentApp();

// A new drawing of the application, appended to its drawing list; with the
// load flag its tables are loaded from the INI file first.  Null on failure.
MODLX_API DrawingRecord* MODLX_CALL AppDrawingNewEx(AppRecord* app, int32_t load_from_ini,
                                                    IUnknown* outer, IUnknown** inner);
// Walk the drawings in creation order; the iterator holds the next one.
MODLX_API DrawingRecord* MODLX_CALL AppDrawingFirst(AppRecord* app, uintptr_t* iterator);
MODLX_API DrawingRecord* MODLX_CALL AppDrawingNext(AppRecord* app, uintptr_t* iterator);
MODLX_API int32_t MODLX_CALL AppDrawingCount(AppRecord* app);

// Copy the text cut to size - 1 and terminated; return its full length
// (only the length with a null buffer).
MODLX_API int32_t MODLX_CALL AppGetAppName(AppRecord* app, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL AppGetINIFileName(AppRecord* app, char* buffer, int32_t size);

// The main window (of the current application for null).
MODLX_API HWND MODLX_CALL AppGetWindow(AppRecord* app);
MODLX_API AppRecord* MODLX_CALL AppSetWindow(AppRecord* app, HWND window);
MODLX_API AppRecord* MODLX_CALL AppSetMessageBar(AppRecord* app, HWND window);
// 1 when greeking is on (a null application, or the option bit clear).
MODLX_API int32_t MODLX_CALL AppGetGraphicGreeking(AppRecord* app);
MODLX_API int32_t MODLX_CALL AppGetTextGreeking(AppRecord* app);

MODLX_API IWrapperLink* MODLX_CALL AppGetWrapper(AppRecord* app);
// Only stores the pointer; returns the application.
MODLX_API AppRecord* MODLX_CALL AppSetWrapper(AppRecord* app, IWrapperLink* wrapper);

// The application's table of a suffix ("_Paper_" ...), null when none.
MODLX_API TableRecord* MODLX_CALL AppGetTable(AppRecord* app, const char* suffix);
MODLX_API TableRecord* MODLX_CALL AppGetLUnits(AppRecord* app);
MODLX_API TableRecord* MODLX_CALL AppGetScaleSystems(AppRecord* app);
MODLX_API TableRecord* MODLX_CALL NamedColorsGetHandle(AppRecord* app);

// The unit that the text begins with (else the fallback unit): 1 with its
// millimetres per unit and its unit-system bits; 0 when no such unit or its
// size is not above 0.  The factor starts as 1.0 and the code as 0.
MODLX_API int32_t MODLX_CALL AppGetLUnitValue(AppRecord* app, const char* text, const char* fallback,
                                              double* factor, uint16_t* code);
// The scale system's own table and its parsed fields (each out may be
// null; text buffers of APP_SCALE_SYSTEM_TEXT_SIZE bytes); null when the id
// has no entry.
MODLX_API TableRecord* MODLX_CALL AppGetScaleSystem(AppRecord* app, uint16_t id, int32_t* first,
                                                    int32_t* second, char* first_text,
                                                    char* second_text);
// A listing of the info-string table, one "%4d %s\n" line per entry after
// "InfoTable:\n", cut to size - 1; returns its length.
MODLX_API int32_t MODLX_CALL AppGetInfoTable(AppRecord* app, char* buffer, int32_t size);

MODLX_API int32_t MODLX_CALL AppOnIdle(AppRecord* app, intptr_t argument);
MODLX_API int32_t MODLX_CALL AppUIUpdate(AppRecord* app, intptr_t argument);
// Recomputes the display colours from $PAGECOLOR (after it changed).
MODLX_API void MODLX_CALL AppUpdate(AppRecord* app);
// Clear the buffers and return 0: no plug-in library is listed here.
MODLX_API int32_t MODLX_CALL AppGetFirstDLL(AppRecord* app, int32_t* counter, char* name,
                                            char* description, int32_t size);
MODLX_API int32_t MODLX_CALL AppGetNextDLL(AppRecord* app, int32_t* counter, char* name,
                                           char* description, int32_t size);

// The engine library's folder with a trailing separator, followed by the
// text of the string id and a separator when the id is not 0 and has a
// text; returns the length (the result is cut to size - 1).
MODLX_API int32_t MODLX_CALL GetPlugInDir(uint32_t string_id, char* buffer, int32_t size);
// Loads a library by its file name: a name that begins with "." or has no
// folder is tried in the engine's folder first, then by the system's own
// search.  The first call puts the engine's folder in front of PATH.
MODLX_API HMODULE MODLX_CALL LoadLibraryCWD(const char* name);

// "name,red,green,blue" (cut at the first comma in place) to a colour
// value; -1 for a component outside -1..255, -2 for a missing part or all
// three components -1.  A component of -1 counts as 255 otherwise.
MODLX_API int32_t MODLX_CALL ParseINIColorEntry(char* text);
// Adds the colours of an INI section; the number added, -1 when the file
// cannot be read.
MODLX_API int32_t MODLX_CALL LoadColorTable(TableRecord* table, const char* ini_file,
                                            const char* section);
// Replaces the section by "RGBn=name,r,g,b" lines; the number written.
MODLX_API int32_t MODLX_CALL SaveColorTable(TableRecord* table, const char* ini_file,
                                            const char* section);
// Frees every colour block, deletes the entries and disposes the table.
MODLX_API void MODLX_CALL DisposeColorTable(TableRecord* table);
