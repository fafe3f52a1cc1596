// Fuzz target: the "PenWidths" and "FontSizes" sections of the host INI
// file as the property sheet library's pickers walk them.  The first byte
// chooses the paper-unit keys; the rest follows a unit table and a
// "[PenWidths]" header as the INI file's text (so a bare input is that
// section's keys; it may open others).  Every item of both lists goes
// through the pen-width conversions of both unit kinds and back (one
// application and drawing for the process; the keys are set per input).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "modlx40.h"
#include "profile_values.h"

using namespace qv::propsheet;

namespace {
constexpr char kUnits[] = "[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qvfuzz::TempFile ini("preset_lists_fuzz", "host.ini");
  // One application over the unit table; the lists are read from the file
  // at every walk, so each input only rewrites it.
  static AppRecord* app = [] {
    ini.Write(kUnits, nullptr, 0);
    return AppNewEx(nullptr, nullptr, ini.path().c_str(), nullptr, "fuzz", 0, nullptr, nullptr);
  }();
  if (size < 1 || !app) return 0;
  static const char* const kKeys[] = {"mm", "in", "cm", "k0", "", "furlongs", "0123456789012345678901234567890123"};
  const char* key = kKeys[data[0] % (sizeof kKeys / sizeof kKeys[0])];
  if (!ini.Write(std::string(kUnits) + "[PenWidths]\n", data + 1, size - 1)) return 0;
  static DrawingRecord* drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
  TableRecord* variables = DrawingVariables(drawing);
  if (variables) {
    TableSetStringVar(variables, kVarWorldUnit, "mm");
    TableSetStringVar(variables, kVarPaperUnit2, key);
    TableSetStringVar(variables, kVarPaperUnit3, key);
    for (const char* section : {kPenWidthsSection, kFontSizesSection}) {
      ProfileValueList list, other;
      const char* next_other = other.First(app, variables, kFontSizesSection, kVarPaperUnit2);
      for (const char* item = list.First(app, variables, section, kVarPaperUnit3); item; item = list.Next()) {
        for (int kind : {0, 2}) {
          double width = 0;
          char text[256];
          if (PenWidthFromText(drawing, kind, item, &width)) PenWidthToText(drawing, kind, width, text, sizeof text);
          double size_value = 0;
          DrawingStdTextToNumericEx(drawing, item, &size_value, 1, kVarPaperUnit2);
        }
        // A second walk interleaved with the first.
        if (next_other) next_other = other.Next();
      }
    }
  }
  return 0;
}
