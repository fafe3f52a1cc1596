// Loading and saving the DXF options in the host's INI file.
#include "dxf_options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "filters/rgb.h"
#include "win/profile.h"

namespace dxf {

namespace {

// Moves the DXF import and export options between their structures and two sections of the host's
// INI file. Loading first builds the list that an index option points into, then sets defaults,
// and replaces them only when the stored section is complete. Saving writes a whole section at
// once as a run of key=value strings. The unit chosen for import finally becomes a length factor,
// looked up by name in the host's unit table.
constexpr const char* kImportSection = "ACAD_Import";
constexpr const char* kExportSection = "ACAD_Export";
constexpr const char* kPaletteSection = "Color_Palette";
constexpr const char* kImportFlagKeys[7] = {"ModelSpace",          "OverwriteSysVars", "OverwriteBlocks",
                                            "OverwriteLayers",     "OverwriteLineStyles",
                                            "OverwriteViews",      "IgnoreUnknownObjects"};
// Each bit belongs to the key at the same position above. The last one is the sign bit of an
// int16_t, hence the cast.
constexpr int16_t kImportFlagBits[7] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, static_cast<int16_t>(0x8000)};
// The key at position i stands for bit 1 << i. The default flags, 62, are binary 111110:
// everything except the first key.
constexpr const char* kExportFlagKeys[7] = {"Unblock",  "MB_Groups",        "MB_Dimensions", "MB_DoubleLines",
                                            "MB_Curves", "MB_HatchPatterns", "ExplodeText"};
constexpr uint32_t kDefaultPalette[16] = {0x000000, 0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00,
                                          0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080, 0x000080, 0x008000,
                                          0x800000, 0x808000, 0x800080, 0x008080};

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One INI section as keys (lower case) and values, read once.
class Section {
 public:
  // Without a file name the section stays empty, so every lookup reports a missing key.
  Section(const char* file, const char* name) {
    if (!file || !*file) return;
    std::vector<char> buffer(64 * 1024);
    const DWORD n = GetPrivateProfileSection(name, buffer.data(), static_cast<DWORD>(buffer.size()), file);
    // The buffer holds strings that each end in a zero byte, with an empty string after the last
    // one. The step of size plus one passes the zero byte.
    for (DWORD i = 0; i < n && buffer[i];) {
      const std::string line(&buffer[i]);
      i += static_cast<DWORD>(line.size()) + 1;
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
      size_t b = 0;
      while (b < value.size() && std::isspace(static_cast<unsigned char>(value[b]))) ++b;
      value.erase(0, b);
      // One pair of enclosing quotes is removed, after the leading blanks, so a value stored as
      // "Feet" in quotes compares equal to a plain Feet.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      values_.emplace(Lower(key), value);  // the first of a repeated key
    }
  }
  const std::string* Find(const std::string& key) const {
    const auto it = values_.find(Lower(key));
    return it == values_.end() ? nullptr : &it->second;
  }
  // The value as a long (a number's leading digits, 0 for other text), or
  // `missing` when the key is absent.
  long Long(const std::string& key, long missing) const {
    // Callers pass -1 as the missing value, so a stored -1 counts as absent too.
    const std::string* v = Find(key);
    if (!v) return missing;
    return std::strtol(v->c_str(), nullptr, 10);
  }

 private:
  std::map<std::string, std::string> values_;
};

// An empty result means there is no INI file; Section accepts it and finds nothing.
std::string IniFile(AppRecord* app) {
  char name[1024] = "";
  if (!app || AppGetINIFileName(app, name, sizeof name) <= 0) return std::string();
  return name;
}

std::string EngineString(uint32_t id, const char* fallback) {
  char text[256] = "";
  return MODLXLoadString(id, text, sizeof text) > 0 ? std::string(text) : std::string(fallback);
}

void DefaultImport(DxfImportOptions& options, AppRecord* app) {
  MakeDxfDefaultColours(app, options, DxfWindowColour());
  options.flags = kDefaultImportOptions;
  options.units = 0;
}

bool ReadImport(const std::string& file, DxfImportOptions& options) {
  const Section section(file.c_str(), kImportSection);
  // Works on a copy so that a false return leaves the caller's options untouched. The copy also
  // brings in the unit list, which must already be built for the Units lookup, and the palette,
  // which this section does not hold.
  DxfImportOptions read = options;
  for (int n = 1; n <= 256; ++n) {
    const long v = section.Long("color" + std::to_string(n), -1);
    if (v == -1) return false;
    // Key color1 fills map entry 0. Only the low 24 bits are kept, so 0x1000005 becomes 0x000005.
    read.colours.map[n - 1] = static_cast<uint32_t>(v) & 0xFFFFFF;
  }
  read.flags = 0;
  for (int i = 0; i < 7; ++i) {
    const long v = section.Long(kImportFlagKeys[i], -1);
    if (v == -1) return false;
    if (v != 0) read.flags = static_cast<int16_t>(read.flags | kImportFlagBits[i]);
  }
  // A missing or unknown unit name does not fail the read; it leaves index 0. Names are compared
  // without regard to case and the first match wins.
  read.units = 0;
  if (const std::string* unit = section.Find("Units")) {
    const std::string wanted = Lower(*unit);
    for (size_t i = 0; i < read.unit_list.size(); ++i)
      if (Lower(read.unit_list[i]) == wanted) {
        read.units = static_cast<int32_t>(i);
        break;
      }
  }
  options = read;
  return true;
}

}  // namespace

void MakeDxfDefaultColours(AppRecord* app, DxfImportOptions& options, uint32_t window) {
  MakeDxfDefaultColours(options.colours, window);
  const std::string file = IniFile(app);
  const Section palette(file.c_str(), kPaletteSection);
  // RGB2 decides for the whole palette: without it all 16 built-in colours are used and the other
  // keys are not looked at.
  if (!palette.Find("RGB2")) {
    for (int i = 0; i < 16; ++i) options.colours.palette[i] = kDefaultPalette[i];
    return;
  }
  // The first gap ends the reading. With RGB2 to RGB5 present and RGB6 missing, entries 0 to 3 are
  // read and 4 to 15 become 0, even if RGB7 exists.
  bool stopped = false;
  for (int i = 0; i < 16; ++i) {
    const std::string* entry = stopped ? nullptr : palette.Find("RGB" + std::to_string(i + 2));
    if (!entry) stopped = true;
    options.colours.palette[i] = entry ? qv::filters::ParseColorEntry(entry->c_str()) : 0;
  }
}

int32_t LoadDxfImportOptions(AppRecord* app, DxfImportOptions& options, bool force_defaults) {
  options.unit_list.clear();
  // This entry must stay at index 0, because DxfUnitFactor takes index 0 as no scaling.
  options.unit_list.push_back(EngineString(28763, "By Drawing"));
  if (TableRecord* units = app ? AppGetLUnits(app) : nullptr) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(units, &it); id; id = TableEntryNext(units, &it)) {
      char name[64] = "";
      TableEntryGetName(units, id, name, sizeof name);
      if (*name) options.unit_list.emplace_back(name);
    }
  }
  // The defaults come before the INI file is read because ReadImport keeps the palette it finds in
  // the options.
  DefaultImport(options, app);
  const std::string file = IniFile(app);
  if (!force_defaults && !file.empty() && !ReadImport(file, options)) DefaultImport(options, app);
  return 1;
}

bool DxfExportOptionsComplete(const char* ini_file) {
  if (!ini_file || !*ini_file) return false;
  const Section section(ini_file, kExportSection);
  bool complete = section.Long("Decimal", -1) != -1 && section.Long("Block", -1) != -1 && section.Find("Decimal") &&
                  section.Find("Block");
  // The flag keys need only be present, whatever their value, while Decimal and Block must also
  // differ from -1.
  for (int i = 0; complete && i < 7; ++i) complete = section.Find(kExportFlagKeys[i]) != nullptr;
  return complete;
}

int32_t LoadDxfExportOptions(AppRecord* app, DxfExportOptions& options, bool force_defaults) {
  options.block_list.clear();
  options.block = 0;
  DrawingRecord* drawing = app ? AppGetActiveDrawing(app) : nullptr;
  TableRecord* blocks = drawing ? BlocksFromDrawing(drawing) : nullptr;
  if (blocks && TableCount(blocks) > 0) {
    options.block_list.push_back(EngineString(28764, "Whole Drawing"));
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(blocks, &it); id; id = TableEntryNext(blocks, &it)) {
      char name[32] = "";  // cut to 31 characters
      TableEntryGetName(blocks, id, name, sizeof name);
      // Unnamed blocks are added as well, unlike unnamed units, so list index k stays the k-th
      // entry of the block table.
      options.block_list.emplace_back(name);
    }
  }
  options.decimals = 6;
  options.flags = kExportDefaultFlags;
  const std::string file = IniFile(app);
  if (force_defaults || file.empty()) return 1;
  // An incomplete section is ignored as a whole, which leaves the defaults set above.
  if (!DxfExportOptionsComplete(file.c_str())) return 1;
  const Section section(file.c_str(), kExportSection);
  const long decimals = section.Long("Decimal", -1);
  const long block = section.Long("Block", -1);
  // Only the value 1 sets an export flag, whereas for import any number other than 0 does.
  int16_t flags = 0;
  for (int i = 0; i < 7; ++i)
    if (section.Long(kExportFlagKeys[i], 0) == 1) flags = static_cast<int16_t>(flags | (1 << i));
  // Decimals from 1 to 14 are kept; 0 or 15, for example, gives 6.
  options.decimals = decimals >= 1 && decimals < 15 ? static_cast<int32_t>(decimals) : 6;
  options.flags = flags;
  // The stored index is checked against the list just built, so it falls back to 0 when the active
  // drawing has fewer blocks or none.
  options.block = block >= 0 && block < static_cast<long>(options.block_list.size()) ? static_cast<int32_t>(block) : 0;
  return 1;
}

int32_t SaveDxfImportOptions(const char* ini_file, const DxfImportOptions& options) {
  if (!ini_file || !*ini_file) return 0;
  // The profile call expects strings that each end in a zero byte, with one more zero byte after
  // the last. The bytes are therefore appended as characters, since a literal would end at its
  // first zero.
  std::string body;
  for (int n = 1; n <= 256; ++n)
    body += "color" + std::to_string(n) + "=" + std::to_string(static_cast<unsigned long>(options.colours.map[n - 1])) +
            '\0';
  for (int i = 0; i < 7; ++i)
    body += std::string(kImportFlagKeys[i]) + "=" + ((options.flags & kImportFlagBits[i]) ? "1" : "0") + '\0';
  // The unit is saved by name, which is how ReadImport finds it again; an index outside the list
  // is saved as "By Drawing".
  const bool listed = options.units >= 0 && static_cast<size_t>(options.units) < options.unit_list.size();
  body += "Units=" + (listed ? options.unit_list[static_cast<size_t>(options.units)] : std::string("By Drawing")) +
          '\0';
  body += '\0';
  if (!WritePrivateProfileSection(kImportSection, body.c_str(), ini_file)) return 0;
  // With all three strings null, this call asks the profile functions to flush their cached copy
  // of the file.
  WritePrivateProfileString(nullptr, nullptr, nullptr, ini_file);
  return 1;
}

int32_t SaveDxfExportOptions(const char* ini_file, const DxfExportOptions& options) {
  if (!ini_file || !*ini_file) return 0;
  std::string body = "Decimal=" + std::to_string(options.decimals) + '\0';
  for (int i = 0; i < 7; ++i) body += std::string(kExportFlagKeys[i]) + "=" + ((options.flags & (1 << i)) ? "1" : "0") + '\0';
  // Unlike the import unit, the block is saved as its list index, not its name.
  body += "Block=" + std::to_string(options.block) + '\0';
  body += '\0';
  if (!WritePrivateProfileSection(kExportSection, body.c_str(), ini_file)) return 0;
  WritePrivateProfileString(nullptr, nullptr, nullptr, ini_file);
  return 1;
}

double DxfUnitFactor(AppRecord* app, DrawingRecord* drawing, const DxfImportOptions& options) {
  if (options.units <= 0 || static_cast<size_t>(options.units) >= options.unit_list.size() || !app || !drawing)
    return 1.0;
  TableRecord* units = AppGetLUnits(app);
  if (!units) return 1.0;
  uintptr_t it = 0;
  // The id is 0 when the table has no unit of that name; the size then stays 0 and the factor is
  // 1.
  const uint16_t id = TableEntryGetIDFirst(units, &it, options.unit_list[static_cast<size_t>(options.units)].c_str());
  const char* text = id ? reinterpret_cast<const char*>(TableEntryGetData(units, id)) : nullptr;
  const double size = text ? StringToDouble('.', text, nullptr) : 0.0;
  TableRecord* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
  const double drawing_unit = variables ? UnitsGetLinearUnitInMm(variables) : 1.0;
  // The comparisons are negated so that a NaN fails them too and gives 1.
  if (!(std::fabs(drawing_unit) > 1e-7) || !std::isfinite(size) || !(size > 0)) return 1.0;
  // A unit of 304.8 in a drawing whose unit is 25.4 mm gives 12. The test below also turns an
  // overflow or a negative drawing unit into 1.
  const double factor = size / drawing_unit;
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

}  // namespace dxf
