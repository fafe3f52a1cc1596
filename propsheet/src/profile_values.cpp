// Preset value lists from the INI file and pen-width texts.
#include "profile_values.h"

#include <cstring>

#include "win/profile.h"

namespace qv::propsheet {

namespace {

// Copies at most `chars` characters and terminates.
void CopyCut(char* out, const char* text, size_t chars) {
  const size_t n = strnlen(text, chars);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

const char* ProfileValueList::First(AppRecord* app, TableRecord* variables, const char* section,
                                    uint16_t variable) {
  position_ = nullptr;
  key_[0] = '\0';
  item_.clear();
  value_[0] = '\0';
  if (!variables || !section) return nullptr;
  char key[ProfileValueList::kValueChars] = "";
  if (TableGetStringVar(variables, variable, key, sizeof key) <= 0 || !key[0]) return nullptr;
  CopyCut(key_, key, kKeyChars);
  char ini[256] = "";
  AppGetINIFileName(app, ini, sizeof ini);
  for (int lookup = 0;; ++lookup) {
    if (lookup == kMaxLookups || !key_[0]) return nullptr;
    GetPrivateProfileString(section, key_, "", value_, sizeof value_, ini);
    value_[sizeof value_ - 1] = '\0';
    if (!value_[0]) return nullptr;
    if (value_[0] != '*') break;
    // A reference: the rest names the key to look up instead (cut to a key's length).
    CopyCut(key_, value_ + 1, kKeyChars);
  }
  position_ = value_;
  return Split();
}

const char* ProfileValueList::Next() { return position_ ? Split() : nullptr; }

// Splits off the next value at "," as the runtime's tokenizer does
// (separators before it are passed over), and builds its item.
const char* ProfileValueList::Split() {
  char* p = position_;
  while (*p == ',') ++p;
  if (!*p) {
    position_ = nullptr;
    return nullptr;
  }
  char* end = std::strchr(p, ',');
  if (end) {
    *end = '\0';
    position_ = end + 1;
  } else {
    position_ = p + std::strlen(p);
  }
  item_.assign(p);
  item_ += ' ';
  item_ += key_;
  return item_.c_str();
}

TableRecord* DrawingVariables(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

int PenWidthFromText(DrawingRecord* drawing, int kind, const char* text, double* width) {
  if (!text || !width) return 0;
  if (kind == kPenWidthDrawing) return DrawingStdTextToNumeric(drawing, text, width, 0) ? 1 : 0;
  double mm = 0;
  if (!UnitsTextToNumericEx(DrawingVariables(drawing), kVarPaperUnit3, 0, text, &mm)) return 0;
  *width = mm * kInchesPerMm;
  return 1;
}

int PenWidthToText(DrawingRecord* drawing, int kind, double width, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  int ok;
  if (kind == kPenWidthDrawing)
    ok = DrawingStdNumericToText(drawing, width, buffer, size, 0) > 0;
  else
    ok = UnitsNumericToTextEx(DrawingVariables(drawing), 0, kVarPaperUnit3, width * 25.4, buffer, size, nullptr, 1) > 0;
  if (!ok) buffer[0] = '\0';
  return ok ? 1 : 0;
}

}  // namespace qv::propsheet
