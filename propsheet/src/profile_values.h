// The preset value lists of the INI file (pen widths, font sizes) and the
// pen-width texts of the two unit kinds, shared by the pen-width and font
// size pickers.  Not exported.
#pragma once

#include <cstdint>
#include <string>

#include "modlx40.h"

namespace qv::propsheet {

// INI sections of the preset lists and the drawing variables keying them.
constexpr char kPenWidthsSection[] = "PenWidths";
constexpr char kFontSizesSection[] = "FontSizes";
constexpr uint16_t kVarWorldUnit = 20531;   // $LUNAME
constexpr uint16_t kVarPaperUnit2 = 20533;  // $LUPAPER2 (font sizes)
constexpr uint16_t kVarPaperUnit3 = 20534;  // $LUPAPER3 (pen widths)
constexpr uint16_t kVarTextFont = 20668;    // $TEXTFONT

// How a pen width is measured: a length in the drawing's units, or a
// device width kept in inches and shown in the unit of $LUPAPER3.
enum PenWidthUnitKind : uint8_t { kPenWidthDrawing = 0, kPenWidthDevice = 2 };

constexpr double kInchesPerMm = 0.03937007874015748;

// The walk over one preset list: the value of the key named by a drawing
// string variable, "," separated, blanks kept with the values; a value
// "*name" stands for the value of the key "name" of the same section
// (followed at most 100 lookups deep).  Each item is the value, a blank
// and the key as it stood after the references were followed, so that it
// reads as a length in the key's unit.  Every walk keeps its own position.
class ProfileValueList {
 public:
  static constexpr int kValueChars = 256;
  static constexpr int kKeyChars = 31;
  static constexpr int kMaxLookups = 100;

  // The first item, or null (no key, no value, a reference chain too long).
  const char* First(AppRecord* app, TableRecord* variables, const char* section, uint16_t variable);
  // The next item of the same walk, or null at its end.
  const char* Next();

 private:
  const char* Split();

  char value_[kValueChars] = {};
  char* position_ = nullptr;
  char key_[kKeyChars + 1] = {};
  std::string item_;
};

// The drawing's variable table (null for a null drawing).
TableRecord* DrawingVariables(DrawingRecord* drawing);

// A pen width from its text: kind 0 a distance in the drawing's units,
// else a length (unit $LUPAPER3 unless the text names one) as inches.
// 1 and the width, or 0.
int PenWidthFromText(DrawingRecord* drawing, int kind, const char* text, double* width);
// The text of a pen width: kind 0 in the drawing's number format, else
// the inches in the unit of $LUPAPER3 with its name.  Non-zero on success;
// on failure the buffer holds an empty text.
int PenWidthToText(DrawingRecord* drawing, int kind, double width, char* buffer, int size);

}  // namespace qv::propsheet
