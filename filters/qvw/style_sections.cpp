// The line-style and brush-style sections, and the use test that keeps a
// symbol file's layers, line styles and brush styles to those some graphic
// uses.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphic_records.h"
#include "table_sections.h"
#include "win/module.h"

namespace qvw {

namespace {

// Writes and reads the line-style and brush-style tables as sections: a count, then for each entry
// a name, a tagged short and data whose form depends on that short. Each read function mirrors its
// write function item by item, so a change to one needs the same change in the other. In symbol
// form the ids to write first pass through UsedEntries, filled by one walk over the drawing's
// graphics, property trees and blocks. The readers work without a table too: they consume the
// items and create nothing.
constexpr uint8_t kLine = kSectionLineStyles;
constexpr uint8_t kBrush = kSectionBrushStyles;
constexpr int32_t kLineError = SectionReadError(kSectionLineStyles);
constexpr int32_t kBrushError = SectionReadError(kSectionBrushStyles);
// Size of every dash array here. The writers cut a larger count down to it and the readers refuse
// one, so the arrays cannot be overrun by a count from a file.
constexpr int32_t kMaxDashes = 8;
constexpr uint32_t kChunk = 65536;
static_assert(kChunk % 16 == 0);  // text blocks continue at line ends

TableRecord* LineStyleTable(NativeFileContext& c) { return DrawingGetTable(c.drawing, "_LineStyles_"); }
TableRecord* BrushStyleTable(NativeFileContext& c) { return DrawingGetTable(c.drawing, "_BrushStyles_"); }

bool FullPrecision(const NativeFileContext& c) { return (c.settings & kSettingFullPrecision) != 0; }

// Dash lengths and pattern reals: a type code 10 and a real.
void WriteTypedReal(NativeFileContext& c, double v) {
  // The type code is the same for both widths, so the reader must have the same full-precision
  // setting as the writer: a mismatch takes 4 bytes for 8, or 8 for 4, and every later item is
  // misread.
  c.archive->WriteItemType(kTypeReal);
  if (FullPrecision(c))
    c.archive->WriteDouble(v);
  else
    c.archive->WriteFloat(static_cast<float>(v));
}
bool ReadTypedReal(NativeFileContext& c, double* v) {
  if (c.archive->ReadItemType() != kTypeReal) return false;
  *v = FullPrecision(c) ? c.archive->ReadDouble() : static_cast<double>(c.archive->ReadFloat());
  return c.archive->IsGood() != 0;
}

void Named(NativeFileContext& c, uint8_t code, const char* name) {
  c.archive->WriteItemTag(code, 1);
  c.archive->WriteItemType(kTypeString);
  c.archive->WriteString(name);
}
// The type is read only when the tag matches, and the text only when both do. After a false result
// the archive stands somewhere inside the item, so callers give up the section.
bool ReadNamed(NativeFileContext& c, uint8_t code, char* name, int32_t size) {
  NativeArchive& a = *c.archive;
  if (a.ReadItemTag(code) != 1 || a.ReadItemType() != kTypeString) return false;
  a.ReadString(name, size);
  return a.IsGood() != 0;
}
bool ReadTaggedShort(NativeFileContext& c, uint8_t code, uint8_t tag, uint16_t* v) {
  NativeArchive& a = *c.archive;
  // Tag 0 means that the value was written without a tag, as the dash counts, the marks for a
  // further line and the hatch numbers of brush styles are.
  if (tag != 0 && a.ReadItemTag(code) != tag) return false;
  if (a.ReadItemType() != kTypeShort) return false;
  *v = static_cast<uint16_t>(a.ReadShort());
  return a.IsGood() != 0;
}

// The ids the written entries of a table may take: all of them, or in
// symbol form only those in use.
std::vector<uint16_t> EntriesToWrite(NativeFileContext& c, TableRecord* table, UsedEntries::Table which) {
  // The ids are gathered before anything is written because the section starts with their count. A
  // missing table gives an empty list, hence a section with count 0.
  std::vector<uint16_t> ids;
  if (!table) return ids;
  UsedEntries used;
  const bool symbol = IsSymbolForm(c.settings);
  // The walk over the drawing is made only for symbol form; otherwise `used` stays empty and is
  // not asked.
  if (symbol) used = CollectUsedEntries(c);
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id != 0; id = TableEntryNext(table, &it))
    if (!symbol || used.Has(which, id)) ids.push_back(id);
  return ids;
}

// A bitmap file name from a drawing is used only as a plain name (no
// folder part, no "."/".."), found in the drawing file's own folder, then
// in the engine's; anything else leaves the style without a bitmap.
std::string BitmapPath(const NativeFileContext& c, const char* name) {
  // Without a file path there is no drawing folder to start from, so no bitmap is looked for, not
  // even in the engine's folder.
  if (!c.file_path || !*name) return {};
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':') || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0)
    return {};
  std::string folder = c.file_path;
  size_t slash = folder.find_last_of("/\\");
  // Keeps the separator, so the name can simply be appended: "a/b.x" gives "a/". A path without a
  // folder gives an empty string, and the name is then relative to the current directory.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  // With an error code, the file test reports a missing or unreadable path as false instead of
  // throwing.
  std::error_code ignored;
  std::string beside = folder + name;
  if (std::filesystem::is_regular_file(beside, ignored)) return beside;
  std::string engine =
      qv::win::ModuleFolder(qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&BrushStyleSetBitmap))) + name;
  if (std::filesystem::is_regular_file(engine, ignored)) return engine;
  return {};
}

// Records the styles of the children of `g`, not of `g` itself, which the caller must add if it
// counts. `mask` selects children at this level only; deeper levels use 1. At the depth limit the
// children are still recorded but their own children are not visited, which bounds the recursion.
void CollectTree(GraphicRecord* g, UsedEntries& used, int32_t mask, int32_t depth) {
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(g, &it, 0, mask); child; child = GraphicNext(g, &it, 0, mask)) {
    used.Add(UsedEntries::kLayers, static_cast<uint16_t>(GraphicGetLayer(child)));
    used.Add(UsedEntries::kLineStyles, static_cast<uint16_t>(GraphicGetPenStyle(child)));
    used.Add(UsedEntries::kBrushStyles, static_cast<uint16_t>(GraphicGetBrushStyle(child)));
    if (depth < kMaxRecordNesting) CollectTree(child, used, 1, depth + 1);
  }
}

void CollectTable(TableRecord* table, UsedEntries& used) {
  if (!table) return;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id != 0; id = TableEntryNext(table, &it)) {
    // The entry data of the two tables passed here is the top graphic of a tree. CollectTree
    // leaves that graphic out, so its own layer and styles are added first.
    auto* g = reinterpret_cast<GraphicRecord*>(TableEntryGetData(table, id));
    if (!g) continue;
    used.Add(UsedEntries::kLayers, static_cast<uint16_t>(GraphicGetLayer(g)));
    used.Add(UsedEntries::kLineStyles, static_cast<uint16_t>(GraphicGetPenStyle(g)));
    used.Add(UsedEntries::kBrushStyles, static_cast<uint16_t>(GraphicGetBrushStyle(g)));
    CollectTree(g, used, 1, 1);
  }
}

}  // namespace

void UsedEntries::Add(Table which, uint16_t id) {
  // These two values name no table entry: 0 also ends an entry walk. Leaving out 0xFFFF keeps it
  // from growing the set to its full size.
  if (id == 0 || id == 0xFFFF) return;
  std::vector<bool>& set = sets[which];
  // Grows only as far as needed: id 5 makes a set of 6 bits.
  if (set.size() <= id) set.resize(static_cast<size_t>(id) + 1);
  set[id] = true;
}

bool UsedEntries::Has(Table which, uint16_t id) const {
  const std::vector<bool>& set = sets[which];
  // An id past the end of the set was never added, so it counts as unused.
  return id != 0 && id < set.size() && set[id];
}

// One walk of the drawing gives the uses of all three tables at once, so
// the test costs one pass however many entries the tables hold.
UsedEntries CollectUsedEntries(NativeFileContext& c) {
  UsedEntries used;
  // The children of the root are chosen by the context's iteration mode, while the tables below
  // are walked whole. A style used only inside a block is therefore kept, even if no graphic
  // refers to that block.
  if (GraphicRecord* root = DrawingGetRootGraphic(c.drawing))
    CollectTree(root, used, static_cast<int32_t>(c.iteration_mode), 1);
  CollectTable(DrawingGetPropertyTrees(c.drawing), used);
  CollectTable(BlocksFromDrawing(c.drawing), used);
  return used;
}

std::vector<uint16_t> LayersToWrite(NativeFileContext& c, TableRecord* layers) {
  return EntriesToWrite(c, layers, UsedEntries::kLayers);
}

int32_t WriteLineStylesSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* table = LineStyleTable(c);
  std::vector<uint16_t> ids = EntriesToWrite(c, table, UsedEntries::kLineStyles);
  a.WriteLong(static_cast<int32_t>(ids.size()));
  ProgressBegin(c, SavingString(kLine), static_cast<int32_t>(ids.size()), kTableThreshold);
  int32_t position = 0;
  for (uint16_t id : ids) {
    char name[32] = {};
    LineStyleGetName(table, static_cast<int16_t>(id), name, sizeof name);
    Named(c, kLine, name);
    double dashes[kMaxDashes] = {};
    int32_t n = LineStyleGetPattern(table, static_cast<int16_t>(id), dashes);
    if (n < 0) n = 0;
    // The reader rejects the whole section at a count above the limit, so the count is cut before
    // it is written.
    if (n > kMaxDashes) n = kMaxDashes;
    a.WriteItemTag(kLine, 2);
    a.WriteItemType(kTypeShort);
    a.WriteShort(static_cast<int16_t>(n));
    for (int32_t i = 0; i < n; ++i) WriteTypedReal(c, dashes[i]);
    int32_t r = ProgressStep(c, ++position, kTableThreshold);
    // A negative step result ends the section early, with fewer entries than the count already
    // written, so the caller must not treat the output as complete.
    if (r < 0) return r;
  }
  return 0;
}

int32_t ReadLineStylesSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* table = LineStyleTable(c);
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return kLineError;
  // An empty section is valid and returns before any progress display is started.
  if (count == 0) return 0;
  ProgressBegin(c, LoadingString(kLine), count, kTableThreshold);
  for (int32_t i = 0; i < count; ++i) {
    char name[32] = {};
    uint16_t n = 0;
    if (!ReadNamed(c, kLine, name, sizeof name) || !ReadTaggedShort(c, kLine, 2, &n)) return kLineError;
    // More than eight dashes is no line style this system writes.
    if (n > kMaxDashes) return kLineError;
    double dashes[kMaxDashes] = {};
    for (uint16_t k = 0; k < n; ++k)
      if (!ReadTypedReal(c, &dashes[k])) return kLineError;
    // Created only after all its dashes were read, so a damaged entry adds no style; styles from
    // earlier entries stay in the table.
    if (table) LineStyleNew(table, name, 0, 0, n, dashes);
    int32_t r = ProgressStep(c, i + 1, kTableThreshold);
    if (r < 0) return r;
  }
  return 0;
}

int32_t WriteBrushStylesSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* table = BrushStyleTable(c);
  std::vector<uint16_t> ids = EntriesToWrite(c, table, UsedEntries::kBrushStyles);
  // The 3.0 layout has no effect on symbol files, which get the bitmap bytes instead of a file
  // name.
  const bool file30 = (c.settings & kSettingFile30) && !IsSymbolForm(c.settings);
  a.WriteLong(static_cast<int32_t>(ids.size()));
  ProgressBegin(c, SavingString(kBrush), static_cast<int32_t>(ids.size()), kTableThreshold);
  int32_t position = 0;
  for (uint16_t entry : ids) {
    const auto id = static_cast<int16_t>(entry);
    char name[32] = {};
    BrushStyleGetName(table, id, name, sizeof name);
    Named(c, kBrush, name);
    uint16_t flags = BrushStyleGetFlags(table, id);
    a.WriteItemTag(kBrush, 2);
    a.WriteItemType(kTypeShort);
    a.WriteShort(static_cast<int16_t>(flags));
    // The low two bits choose the form: 3 means pattern lines, 2 a hatch number, and 0 or 1 a
    // bitmap. Other bits do not matter, so flags 7 also means lines.
    if ((flags & 3) == 3) {
      BrushPatternRecord* it = nullptr;
      BrushPatternRecord* line = BrushStyleGetFirstPattern(table, id, &it);
      bool any = false;
      // Runs at least once, because the reader expects one line before it looks at the mark for
      // more. A style without lines is thus written as one line.
      while (line || !any) {
        double angle = 0, ox = 0, oy = 0, dx = 0, dy = 0, dashes[kMaxDashes] = {};
        int32_t n = 0;
        BrushPatternGetData(line, &angle, &ox, &oy, &dx, &dy, &n, dashes);
        if (n < 0) n = 0;
        if (n > kMaxDashes) n = kMaxDashes;
        for (double v : {angle, ox, oy, dx, dy}) WriteTypedReal(c, v);
        a.WriteItemType(kTypeShort);
        a.WriteShort(static_cast<int16_t>(n));
        for (int32_t k = 0; k < n; ++k) WriteTypedReal(c, dashes[k]);
        any = true;
        // Moves on before the mark is written, since the mark says whether another line follows:
        // two lines are stored as line, 1, line, 0.
        line = line ? BrushStyleGetNextPattern(table, id, &it) : nullptr;
        a.WriteItemType(kTypeShort);
        a.WriteShort(line ? 1 : 0);
      }
    } else if (flags & 2) {
      a.WriteItemType(kTypeShort);
      // With no pointer for the bytes, the returned value itself is stored as the hatch number,
      // cut to 16 bits.
      a.WriteShort(static_cast<int16_t>(BrushStyleGetBitmap(table, id, nullptr)));
    } else if (file30) {
      a.WriteItemType(kTypeString);
      a.WriteString("hollow.bmp");
    } else {
      void* bytes = nullptr;
      intptr_t size = BrushStyleGetBitmap(table, id, &bytes);
      // A style without bitmap bytes is written with size 0 and no block, which the reader
      // accepts.
      if (!bytes || size < 0) size = 0;
      // The byte count is a 32-bit value: bitmaps of any size go whole.
      a.WriteItemType(kTypeLong);
      a.WriteLong(static_cast<int32_t>(size));
      if (size > 0) a.WriteBlock(bytes, static_cast<uint32_t>(size));
    }
    int32_t r = ProgressStep(c, ++position, kTableThreshold);
    if (r < 0) return r;
  }
  return 0;
}

int32_t ReadBrushStylesSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* table = BrushStyleTable(c);
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return kBrushError;
  if (count == 0) return 0;
  ProgressBegin(c, LoadingString(kBrush), count, kTableThreshold);
  for (int32_t i = 0; i < count; ++i) {
    char name[32] = {};
    uint16_t flags = 0;
    if (!ReadNamed(c, kBrush, name, sizeof name) || !ReadTaggedShort(c, kBrush, 2, &flags)) return kBrushError;
    int16_t id = table ? BrushStyleNew(table, name, flags) : 0;
    // Id 0 means that the style could not be made. Without a table the id is also 0, but reading
    // goes on to keep the archive in step.
    if (table && id == 0) return kBrushError;
    if ((flags & 3) == 3) {
      // A style never holds more lines than the section has bytes.
      for (;;) {
        double v[5] = {}, dashes[kMaxDashes] = {};
        for (double& x : v)
          if (!ReadTypedReal(c, &x)) return kBrushError;
        uint16_t n = 0;
        // Checked before the loop below, which would otherwise write past the end of `dashes`.
        if (!ReadTaggedShort(c, kBrush, 0, &n) || n > kMaxDashes) return kBrushError;
        for (uint16_t k = 0; k < n; ++k)
          if (!ReadTypedReal(c, &dashes[k])) return kBrushError;
        if (table) {
          BrushPatternRecord* line = BrushPatternNew(v[0], v[1], v[2], v[3], v[4], n, dashes);
          if (!line) return kBrushError;
          if (!BrushStyleAddPattern(table, id, line)) {
            // A line that the style did not take still belongs to this function and must be freed
            // here; after a successful add it is left alone.
            MODLXDisposeEx(line);
            return kBrushError;
          }
        }
        uint16_t more = 0;
        if (!ReadTaggedShort(c, kBrush, 0, &more)) return kBrushError;
        if (more == 0) break;
      }
    } else if (flags & 2) {
      uint16_t hatch = 0;
      if (!ReadTaggedShort(c, kBrush, 0, &hatch)) return kBrushError;
      if (table) BrushStyleSetBitmap(table, id, static_cast<intptr_t>(hatch));
    } else {
      // The type code tells the two bitmap forms apart: a string is a file name, as the 3.0 layout
      // writes, and a long is a byte count with the bytes after it.
      uint8_t type = a.ReadItemType();
      if (type == kTypeString) {
        char file[128] = {};
        a.ReadString(file, sizeof file);
        if (!a.IsGood()) return kBrushError;
        std::string path = BitmapPath(c, file);
        // The same argument carries a hatch number in the branch above and here the address of the
        // path text, which lives only to the end of this block. When no file is found the style
        // stays without a bitmap, and that is no error.
        if (table && !path.empty()) BrushStyleSetBitmap(table, id, reinterpret_cast<intptr_t>(path.c_str()));
      } else if (type == kTypeLong) {
        int32_t size = a.ReadLong();
        if (!a.IsGood() || size < 0) return kBrushError;
        // Read in chunks: a size the stream cannot hold fails at its end.
        std::vector<uint8_t> bytes;
        while (bytes.size() < static_cast<size_t>(size)) {
          size_t at = bytes.size();
          size_t n = std::min<size_t>(kChunk, static_cast<size_t>(size) - at);
          bytes.resize(at + n);
          a.ReadBlock(bytes.data() + at, static_cast<uint32_t>(n));
          if (!a.IsGood()) return kBrushError;
        }
        if (table && !BrushStyleSetBitmapData(table, id, bytes.data(), size)) return kBrushError;
      } else {
        return kBrushError;
      }
      // The style is dropped only after its data was consumed, so the next entry starts at the
      // right place. Only the bitmap forms come here; line and hatch styles stay whatever the
      // header says.
      if (table && (c.header_flags & 2)) BrushStyleDispose(table, id);
    }
    int32_t r = ProgressStep(c, i + 1, kTableThreshold);
    if (r < 0) return r;
  }
  return 0;
}

}  // namespace qvw
