// User property sets: named properties that a graphic carries in the data
// block of one of its data children, one property-set section per set,
// and the application-wide map from user property names to ids.
//
// A set's block starts with a 40-byte head: int32 -17, "PSEC", the set's
// class id and the GUID of the application that wrote it; the section
// follows.  Every operation answers 0 when a set cannot be found, read,
// converted or written, and then leaves the stored block as it was.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "ole/types.h"

struct GraphicRecord;
struct AppRecord;

// The class id of the `CustomProperties` set of user properties.
// {6A481100-E531-11CF-A115-00A024158DAF}
inline constexpr GUID CLSID_CustomProperties = {0x6A481100, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The id of the new property named name holding value; 0 when the name is
// taken (compared ignoring case), too long, or the value cannot be stored.
MODLX_API int32_t MODLX_CALL GraphicAddProperty(GraphicRecord* graphic, const char* name, VARIANT* value);
// 1 when the property named name was removed, 0 when absent.
MODLX_API int32_t MODLX_CALL GraphicDeleteProperty(GraphicRecord* graphic, const char* name);
// The first normal data child whose data begins with the key bytes, 0 when none.
MODLX_API GraphicRecord* MODLX_CALL GetDataGraphic(GraphicRecord* graphic, const void* key, int32_t length);

MODLX_API VARTYPE MODLX_CALL GraphicGetUserPropertyType(GraphicRecord* graphic, int32_t id);
MODLX_API int32_t MODLX_CALL GraphicGetUserPropertyID(GraphicRecord* graphic, char** names, int32_t count,
                                                      uint32_t locale, int32_t* id);
MODLX_API int32_t MODLX_CALL GraphicGetUserPropertyName(GraphicRecord* graphic, int32_t id, char* buffer,
                                                        int32_t size);
MODLX_API int32_t MODLX_CALL GraphicUserPropertyCount(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicUserPropertyMap(GraphicRecord* graphic, int32_t* ids);
MODLX_API int32_t MODLX_CALL GraphicGetUserPropertyValue(GraphicRecord* graphic, const GUID* class_id, int32_t id,
                                                         VARIANT* value);
MODLX_API int32_t MODLX_CALL GraphicSetUserPropertyValue(GraphicRecord* graphic, const GUID* class_id, int32_t id,
                                                         const VARIANT* value);

// The application property map.  Ids run from 0x40000000 to 0x7FFFFFFF.
MODLX_API int32_t MODLX_CALL AppPropertyMapFind(AppRecord* app, const char* name);
MODLX_API int32_t MODLX_CALL AppPropertyMapAdd(AppRecord* app, const char* name);
MODLX_API int32_t MODLX_CALL AppGetGUID(AppRecord* app, GUID* guid);
MODLX_API int32_t MODLX_CALL AppHasGUID(AppRecord* app, const void* guid);
