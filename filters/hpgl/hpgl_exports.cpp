// The exports of HPGLPORT40 and the import options: EHPGLREAD runs one
// HpglReader; EHPGLEXPLAIN copies a code's text from the filter's strings;
// EHPGLWRITE saves through HpglWriter; EHPGLSETUP runs the option dialogs.
#include "hpgl_exports.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "filters/descriptor.h"
#include "filters/rgb.h"
#include "hpgl_dialogs.h"
#include "hpgl_reader.h"
#include "hpgl_writer.h"
#include "win/profile.h"
#include "win/resource.h"

namespace hpgl {

namespace {

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr uint32_t kPalette[16] = {Rgb(0, 0, 0),       Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
                                   Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(192, 192, 192), Rgb(0, 255, 255),
                                   Rgb(255, 255, 255), Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
                                   Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(128, 128, 128), Rgb(0, 128, 128)};
// White, black, red, green, yellow, blue, magenta.
constexpr uint32_t kPens[7] = {Rgb(255, 255, 255), Rgb(0, 0, 0),     Rgb(255, 0, 0),  Rgb(0, 255, 0),
                               Rgb(255, 255, 0),   Rgb(0, 0, 255),   Rgb(255, 0, 255)};

// Palette keys "RGB2" to "RGB13" into entries 0 to 11 (12 to 15 black); a
// missing key ends the read, the entries from it on keep what they had.
void ReadPalette(const char* ini, ImportSettings* s) {
  for (int i = 12; i < 16; ++i) s->colours[i] = 0;
  for (int i = 0; i < 12; ++i) {
    char key[8], value[64] = {};
    std::snprintf(key, sizeof key, "RGB%d", i + 2);
    if (GetPrivateProfileString("Color_Palette", key, "", value, sizeof value, ini) == 0 || !value[0]) return;
    s->colours[i] = qv::filters::ParseColorEntry(value);
  }
}

}  // namespace

ImportSettings DefaultImportSettings() {
  ImportSettings s{};
  for (int i = 0; i < 16; ++i) s.colours[i] = kPalette[i];
  for (int i = 0; i < 7; ++i) s.colours[16 + i] = kPens[i];
  return s;
}

ImportSettings DefaultImportSettingsFor(const char* ini) {
  ImportSettings d = DefaultImportSettings();
  if (ini && *ini) ReadPalette(ini, &d);
  return d;
}

uint32_t ParseUnsigned32(const char* text) {
  // As a 32-bit strtoul reads it: blanks, a sign, digits; a value beyond 32
  // bits is the largest, a minus sign negates modulo 2^32, no digits is 0.
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t v = 0;
  bool saturated = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > 0xFFFFFFFFull) {
      saturated = true;
      v = 0xFFFFFFFFull;
    }
  }
  if (saturated) return 0xFFFFFFFFu;
  const uint32_t u = static_cast<uint32_t>(v);
  return negative ? 0u - u : u;
}

ImportSettings LoadImportSettings(const char* ini) {
  ImportSettings s = DefaultImportSettings();
  if (!ini || !*ini) return s;
  ReadPalette(ini, &s);
  for (int i = 0; i < 7; ++i) {
    char key[8], value[32] = {};
    std::snprintf(key, sizeof key, "RGB%d", i + 1);
    // One pen missing: the defaults (the palette from the INI file when it
    // has one).
    if (GetPrivateProfileString("HPGL_Import", key, "", value, sizeof value, ini) == 0 || !value[0])
      return DefaultImportSettingsFor(ini);
    s.colours[16 + i] = ParseUnsigned32(value);
  }
  return s;
}

uint32_t ExplainStringId(int32_t code) {
  if (code >= -32767 && code <= -32757) return static_cast<uint32_t>(20000 + (code + 32767));
  switch (code) {
    case -1: return 1;
    case -2: return 2;
    case -3: return 3;
    case -4: return 4;
    case -6:
    case -8: return 6;
    case -7: return 5;
    default: return 7;
  }
}

}  // namespace hpgl

using namespace hpgl;

HPGL_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  return qv::filters::SingleDescriptorFilterInit(
      out, qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&FilterInit)), kDescriptorString);
}

HPGL_EXPORT int32_t EHPGLCHECK(const char* path, IStream* stream) { return qv::filters::FilterCheck(path, stream); }

HPGL_EXPORT int32_t EHPGLREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                              AppRecord* app, intptr_t, int32_t) {
  if (stream) return -1;
  try {
    std::unique_ptr<HpglReader> reader(new (std::nothrow) HpglReader(path, container, drawing, app));
    if (!reader) return kNoMemory;
    return reader->Run();
  } catch (...) {
    return kNoMemory;
  }
}

std::string hpgl::ProgressTextOf(const std::string& name) {
  std::string text = name + " ..";
  if (text.size() > 127) text.resize(127);
  return text;
}

std::string hpgl::ProgressText() {
  char name[256] = {};
  if (LoadString(Module(), 8, name, sizeof name) <= 0) return ProgressTextOf("Loading HPGL file");
  return ProgressTextOf(name);
}

HPGL_EXPORT int32_t EHPGLEXPLAIN(int32_t code, char* buffer, int32_t size) {
  try {
    if (!buffer || size <= 0) return 0;
    return LoadString(Module(), ExplainStringId(code), buffer, size);
  } catch (...) {
    return 0;
  }
}

HPGL_EXPORT int32_t EHPGLWRITE(const char* path, IStream*, GraphicRecord* container, DrawingRecord* drawing,
                               AppRecord* app, uint32_t flags) {
  try {
    return WriteHpglFile(path, container, drawing, app, flags);
  } catch (...) {
    return model3d::kNotEnoughMemory;
  }
}

HPGL_EXPORT int32_t EHPGLSETUP(AppRecord* app, int32_t import) {
  try {
    return RunHpglSetup(app, import);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}
