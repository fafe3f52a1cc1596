// The exports of RMSTR40: the descriptor, the check (files by name only),
// the texts of the library's codes, the import dialog and the plan import
// with the level chosen in the host's INI file.
#include "rm3_exports.h"

#include <cstring>

#include "filters/descriptor.h"
#include "model3d/errors.h"
#include "plan_reader.h"
#include "win/profile.h"

namespace rmstr {

namespace {
// Gives the host its entry points for finding, checking, configuring and importing a plan. The
// level travels as text: the dialog saves it, RM3READ fetches it from the INI file,
// LevelFilterFromText turns it into a zero-based filter, and PlanReader receives that filter with
// the path.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }
}  // namespace

int32_t LevelFilterFromText(const char* text) {
  if (!text) return -1;
  if (std::strcmp(text, "All") == 0) return -1;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long n = 0;
  // The bound on n ends the loop long before a long could overflow: "99999" stops at 9999, still
  // out of range. Parsing ends at the first other character, so "12x" gives 11.
  for (; *p >= '0' && *p <= '9' && n <= 1000; ++p) n = n * 10 + (*p - '0');
  if (negative) n = -n;
  return n >= 1 && n <= 20 ? static_cast<int32_t>(n - 1) : -1;
}

}  // namespace rmstr

using namespace rmstr;

RM3_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  return qv::filters::SingleDescriptorFilterInit(out, Module(), kDescriptorString);
}

RM3_EXPORT int32_t RM3CHECK(const char* path, IStream* stream) { return qv::filters::FilterCheck(path, stream); }

RM3_EXPORT int32_t RM3EXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    return qv::filters::FilterExplain(Module(), model3d::ErrorCodeToStringId(code), buffer, size);
  } catch (...) {
    return 0;
  }
}

RM3_EXPORT int32_t RM3SETUP(AppRecord* app, int32_t import) {
  try {
    return RunRm3Setup(app, import);
  } catch (CException* e) {
    // MFC exceptions arrive as pointers, so the handler has to release them.
    e->Delete();
  } catch (...) {
  }
  return 0;
}

RM3_EXPORT int32_t RM3READ(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, intptr_t, int32_t) {
  return model3d::GuardedResult([&] {
    char ini[257] = {};
    if (app) AppGetINIFileName(app, ini, 256);
    // Holds nine characters and the terminator; a longer value is cut before it is parsed.
    char level[10] = {};
    GetPrivateProfileString(kImportSection, "Level", "All", level, sizeof level, ini);
    PlanReader reader(path, app, container, drawing, LevelFilterFromText(level));
    return reader.Import();
  });
}
