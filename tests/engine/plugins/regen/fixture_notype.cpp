// A regen plug-in whose kind "NoType" exports every entry but
// PropertyType, beside a complete kind "WithType".
#include "fixture_common.h"

// Offers two kinds whose exports are named by the kind's name followed by the entry's name.
// RegenInit hands out the kind names and descriptions as parallel arrays, and the other exports
// are stubs that keep no state and answer constants or a fixed name. NoType has many optional
// entries and still misses a required one, while WithType has just the required three, so a test
// can tell the two cases apart.
FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"NoType", "WithType"});
  *descriptions = fixture::BstrVector({"Lacks PropertyType", "Complete"});
  // Must match the length of both arrays above.
  return 2;
}

FIXTURE_EXPORT int32_t NoTypePropertyCount(GraphicRecord*) { return 4; }
// The name is the same for every property id; CopyName cuts it to the buffer and ends it with a
// zero.
FIXTURE_EXPORT int32_t NoTypePropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("NoTypeName", buffer, size);
}
// Writes none of its outputs, so the caller's values stay as they were.
FIXTURE_EXPORT void NoTypePropertyInfo(GUID*, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**) {}
FIXTURE_EXPORT int32_t NoTypePropertyMap(GraphicRecord*, int32_t*) { return 0; }
FIXTURE_EXPORT int32_t NoTypeGetIDsOfNames(GraphicRecord*, char**, int32_t, uint32_t, int32_t*) { return 0; }
FIXTURE_EXPORT void NoTypeRegen(GraphicRecord*) {}
FIXTURE_EXPORT int32_t NoTypeGetProperty(GraphicRecord*, int32_t, int32_t, VARTYPE, void*) { return 0; }
FIXTURE_EXPORT int32_t NoTypeSetProperty(GraphicRecord*, int32_t, VARTYPE, void*) { return 0; }
FIXTURE_EXPORT void* NoTypeGetPropPage(GraphicRecord*, void*) { return nullptr; }
FIXTURE_EXPORT int32_t NoTypeSetDefaults(GraphicRecord*, DrawingRecord*) { return 0; }
FIXTURE_EXPORT void NoTypeUpdateDefaults(GraphicRecord*, DrawingRecord*) {}
FIXTURE_EXPORT void NoTypeOpen() {}
FIXTURE_EXPORT void NoTypeClose() {}
FIXTURE_EXPORT intptr_t NoTypeGetMetrics(intptr_t, intptr_t) { return 0; }
FIXTURE_EXPORT double NoTypeGetDistance(GraphicRecord*, VertexRecord*, Matrix*, VertexRecord*, GraphicRecord*,
                                        GraphicRecord**, double, uint32_t, int32_t) {
  return 0;
}
FIXTURE_EXPORT intptr_t NoTypeGetNODEEDData(GraphicRecord*, intptr_t, intptr_t, intptr_t) { return 0; }
FIXTURE_EXPORT intptr_t NoTypeSetNODEEDVertex(GraphicRecord*, intptr_t, intptr_t) { return 0; }
FIXTURE_EXPORT int32_t NoTypeGetNODEEDWorkPlaneMatrix(GraphicRecord*, Matrix*) { return 0; }
FIXTURE_EXPORT int32_t NoTypeCanNODEED(GraphicRecord*) { return 0; }
FIXTURE_EXPORT intptr_t NoTypeRequest(GraphicRecord*, int32_t, intptr_t) { return 0; }
// Nonzero accepts the graphic, here and in NoTypeOnCopyGraphic.
FIXTURE_EXPORT int32_t NoTypeOnNewGraphic(GraphicRecord*, int32_t) { return 1; }
FIXTURE_EXPORT int32_t NoTypeOnCopyGraphic(GraphicRecord*, GraphicRecord*) { return 1; }

FIXTURE_EXPORT int32_t WithTypePropertyCount(GraphicRecord*) { return 2; }
FIXTURE_EXPORT int32_t WithTypePropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("WithTypeName", buffer, size);
}
// The counterpart of this entry is the one NoType lacks; it answers VT_I2 for every id.
FIXTURE_EXPORT VARTYPE WithTypePropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I2; }
