// A regen plug-in with two kinds: "TwoA" (3 properties) exports every
// entry and logs each call with its arguments; "TwoB" (5 properties)
// exports only the three required entries.
#include <cstdio>
#include <string>

#include "fixture_common.h"

namespace {
// Records calls as text so that a test can compare them exactly. Most TwoA entries format their
// name and arguments through Logf, which appends to this one string, and then return a fixed or
// simply computed answer that shows whether the result came back unchanged. A test clears the log,
// makes its calls and reads the log again. The string belongs to the loaded library, so it is lost
// when the library is unloaded. TwoB's entries log nothing.
std::string g_log;

// Entries are parted by one space with none in front, so two calls read "Open Close".
void Log(const char* text) {
  if (!g_log.empty()) g_log += ' ';
  g_log += text;
}

// The text is cut at 255 characters by snprintf. The format has to match the argument types,
// because the template passes them on unchecked.
template <typename... A>
void Logf(const char* format, A... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  Log(buf);
}

// Gives %p the plain void* it expects; the pointer is only printed.
void* P(const void* p) { return const_cast<void*>(p); }
}  // namespace

// The pointer leads into g_log itself, so it holds only until the next logged call or clear.
FIXTURE_EXPORT const char* RegenFixtureLog() { return g_log.c_str(); }
FIXTURE_EXPORT void RegenFixtureClearLog() { g_log.clear(); }

FIXTURE_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = fixture::BstrVector({"TwoA", "TwoB"});
  *descriptions = fixture::BstrVector({"First kind of two", "Second kind of two"});
  // The count equals the length of both arrays.
  return 2;
}

// --- TwoA: every entry -------------------------------------------------------

FIXTURE_EXPORT int32_t TwoAPropertyCount(GraphicRecord* g) { return 3; }
// Buffer and size are left out of the log. With enough room the answer is 8, the length of
// "TwoAName"; a buffer of 4 gets "Two" and the answer 3.
FIXTURE_EXPORT int32_t TwoAPropertyName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  Logf("PropertyName(%p,%d)", P(g), id);
  return fixture::CopyName("TwoAName", buffer, size);
}
// Any nonzero alternative switches the type from VT_R8 to VT_BSTR, which proves that the argument
// arrived.
FIXTURE_EXPORT VARTYPE TwoAPropertyType(GraphicRecord* g, int32_t id, int32_t alternative) {
  Logf("PropertyType(%p,%d,%d)", P(g), id, alternative);
  return alternative ? VT_BSTR : VT_R8;
}
FIXTURE_EXPORT void TwoAPropertyInfo(GUID* id, SAFEARRAY** names, SAFEARRAY** flags, SAFEARRAY** ids) {
  // A recognisable value that a test finds again in the record's class id; the other GUID fields
  // are not written.
  id->Data1 = 0x2A2A2A2A;
  *names = fixture::BstrVector({"Width", "Height", "Angle"});
  *flags = fixture::I4Vector({0, 0, 1});
  *ids = fixture::I4Vector({1, 2, 3});
}
// Writes 101, 102 and 103 whatever base the kind was given, so the array needs room for three.
FIXTURE_EXPORT int32_t TwoAPropertyMap(GraphicRecord* g, int32_t* ids) {
  Logf("PropertyMap(%p)", P(g));
  for (int32_t i = 0; i < 3; ++i) ids[i] = 101 + i;
  return 3;
}
// Only the first name is read and only the first id written, so at least one of each must be
// there, whatever count says.
FIXTURE_EXPORT int32_t TwoAGetIDsOfNames(GraphicRecord* g, char** names, int32_t count, uint32_t locale,
                                         int32_t* ids) {
  Logf("GetIDsOfNames(%p,%s,%d,%u)", P(g), names[0], count, locale);
  ids[0] = 102;
  return 1;
}
FIXTURE_EXPORT void TwoARegen(GraphicRecord* g) { Logf("Regen(%p)", P(g)); }
// The value is not touched; 11 only shows that the answer comes through. The VARTYPE is promoted
// to int, which suits %d.
FIXTURE_EXPORT int32_t TwoAGetProperty(GraphicRecord* g, int32_t id, int32_t as_text, VARTYPE wanted, void* value) {
  Logf("GetProperty(%p,%d,%d,%d,%p)", P(g), id, as_text, wanted, value);
  return 11;
}
FIXTURE_EXPORT int32_t TwoASetProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  Logf("SetProperty(%p,%d,%d,%p)", P(g), id, type, value);
  return 12;
}
FIXTURE_EXPORT void* TwoAGetPropPage(GraphicRecord* g, void* sheet) {
  Logf("GetPropPage(%p,%p)", P(g), sheet);
  return sheet;
}
FIXTURE_EXPORT int32_t TwoASetDefaults(GraphicRecord* g, DrawingRecord* d) {
  Logf("SetDefaults(%p,%p)", P(g), P(d));
  return 0;
}
FIXTURE_EXPORT void TwoAUpdateDefaults(GraphicRecord* g, DrawingRecord* d) {
  Logf("UpdateDefaults(%p,%p)", P(g), P(d));
}
FIXTURE_EXPORT void TwoAOpen() { Log("Open"); }
FIXTURE_EXPORT void TwoAClose() { Log("Close"); }
// The sum depends on both arguments: 30 and 12 give 42. The casts to long match %ld.
FIXTURE_EXPORT intptr_t TwoAGetMetrics(intptr_t a, intptr_t b) {
  Logf("GetMetrics(%ld,%ld)", static_cast<long>(a), static_cast<long>(b));
  return a + b;
}
FIXTURE_EXPORT double TwoAGetDistance(GraphicRecord* g, VertexRecord* point, Matrix* matrix, VertexRecord* nearest,
                                      GraphicRecord* result, GraphicRecord** hit, double aperture, uint32_t flags,
                                      int32_t square_root) {
  // The flags print in decimal, so 0x108 appears as 264.
  Logf("GetDistance(%p,%p,%p,%p,%p,%p,%g,%u,%d)", P(g), P(point), P(matrix), P(nearest), P(result), P(hit), aperture,
       flags, square_root);
  return 2.5;
}
FIXTURE_EXPORT intptr_t TwoAGetNODEEDData(GraphicRecord* g, intptr_t a, intptr_t b, intptr_t c) {
  Logf("GetNODEEDData(%p,%ld,%ld,%ld)", P(g), static_cast<long>(a), static_cast<long>(b), static_cast<long>(c));
  return a + b + c;
}
// A product, unlike the sums elsewhere: 6 and 7 give 42.
FIXTURE_EXPORT intptr_t TwoASetNODEEDVertex(GraphicRecord* g, intptr_t a, intptr_t b) {
  Logf("SetNODEEDVertex(%p,%ld,%ld)", P(g), static_cast<long>(a), static_cast<long>(b));
  return a * b;
}
FIXTURE_EXPORT int32_t TwoAGetNODEEDWorkPlaneMatrix(GraphicRecord* g, Matrix* m) {
  Logf("GetNODEEDWorkPlaneMatrix(%p,%p)", P(g), P(m));
  return 21;
}
FIXTURE_EXPORT int32_t TwoACanNODEED(GraphicRecord* g) {
  Logf("CanNODEED(%p)", P(g));
  return 22;
}
// The difference shows swapped arguments: code 5 with data 47 gives 42, the reverse would give
// -42.
FIXTURE_EXPORT intptr_t TwoARequest(GraphicRecord* g, int32_t code, intptr_t data) {
  Logf("Request(%p,%d,%ld)", P(g), code, static_cast<long>(data));
  return data - code;
}
// Refuses graphics made as copies.
FIXTURE_EXPORT int32_t TwoAOnNewGraphic(GraphicRecord* g, int32_t copy) {
  Logf("OnNewGraphic(%p,%d)", P(g), copy);
  // 7 is nonzero but not 1, so a test can see the caller turn it into a plain 1.
  return copy ? 0 : 7;
}
// Refuses copies of a null source.
FIXTURE_EXPORT int32_t TwoAOnCopyGraphic(GraphicRecord* copy, GraphicRecord* source) {
  Logf("OnCopyGraphic(%p,%p)", P(copy), P(source));
  return source ? 9 : 0;
}

// --- TwoB: the required entries only ---------------------------------------------

FIXTURE_EXPORT int32_t TwoBPropertyCount(GraphicRecord*) { return 5; }
// Writes no log entry, so a test of TwoB leaves the log empty.
FIXTURE_EXPORT int32_t TwoBPropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  return fixture::CopyName("TwoBName", buffer, size);
}
FIXTURE_EXPORT VARTYPE TwoBPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
