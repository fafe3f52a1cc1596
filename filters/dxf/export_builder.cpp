// The export builder's set-up and its tables: options, the block list with
// the blocks an export uses, the generated (anonymous) blocks, unique legal
// names, colour indexes, the header values, the table entries and the
// extended data kept with imported graphics.
#include "export_builder.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <new>

#include "dxf_objects.h"
#include "dxf_options.h"
#include "gdi/palette_colors.h"
#include "win/profile.h"

namespace dxf {

namespace {

constexpr double kSmall = 1e-7;

bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

std::string TableName(TableRecord* table, uint16_t id) {
  char name[64] = "";
  TableEntryGetName(table, id, name, 32);  // cut to 31 characters
  return name;
}

}  // namespace

// Serves both the top-level export and nested walks. A walk made with a null `app` stops after the
// root, table and matrix set-up and depends on CopySettingsFrom for names, colours and block
// lists. On a missing drawing or root the constructor leaves early with a state bit, which the
// caller must test.
CDxfExportBuilder::CDxfExportBuilder(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                                     const Matrix* transformation, uint32_t write_flags, int32_t depth)
    : depth_(depth), write_flags_(write_flags) {
  if (!drawing) {
    state_ = kNoDrawing;
    return;
  }
  drawing_ = drawing;
  export_root_ = container ? container : DrawingGetRootGraphic(drawing);
  if (!export_root_) {
    state_ = kNoRoot;
    return;
  }
  app_ = app ? app : DrawingGetApp(drawing);
  ResetWalk(export_root_);
  blocks_ = BlocksFromDrawing(drawing);
  layers_ = LayerGetHandle(drawing);
  line_styles_ = LineStyleGetHandle(drawing);
  variables_ = DrawingGetTable(drawing, "_DrawingDefaults_");
  construction_style_ = line_styles_ ? LineStyleGetID(line_styles_, "$CONSTRUCTION") : 0;
  construction_layer_ = static_cast<int16_t>(LayerGetID(drawing, "$CONSTRUCTION"));
  if (transformation) {
    has_matrix_ = true;
    matrix_.resize(12);
    // Four rows of three are stored row by row: row 3, column 1 lands at index 10.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) matrix_[static_cast<size_t>(r * 3 + c)] = MatrixGetElement(transformation, r, c);
    // This copy belongs to the builder and is disposed of in the destructor.
    engine_matrix_ = MatrixCopyEx(transformation);
  }
  if (!app) return;  // a nested walk: the parent copies its settings in
  DxfExportOptions options;
  LoadDxfExportOptions(app, options, false);
  decimals_ = options.decimals;
  export_flags_ = options.flags;
  // The options index the blocks of the application's active drawing; the
  // choice is taken for the drawing being saved, by its place in its own
  // block table.
  char ini[1024] = "";
  const bool has_ini = AppGetINIFileName(app, ini, sizeof ini) > 0;
  chosen_block_ = options.block;
  // A complete set of options in the INI file takes its block number from there, in place of the
  // loaded option.
  if (has_ini && DxfExportOptionsComplete(ini)) {
    char value[32] = "";
    GetPrivateProfileString("ACAD_Export", "Block", "0", value, sizeof value, ini);
    chosen_block_ = DxfParseInt(value);
  }
  // The number is a position in block_list_, where slot 0 is the export root; 0 therefore means no
  // single block, and an index beyond the table falls back to it.
  if (chosen_block_ < 0 || chosen_block_ > (blocks_ ? TableCount(blocks_) : 0)) chosen_block_ = 0;
  if (chosen_block_ != 0) {
    // The single-block export is a one-time choice.
    if (has_ini) {
      WritePrivateProfileString("ACAD_Export", "Block", "0", ini);
      // The call with null section, key and value makes the profile functions write their cached
      // changes out.
      WritePrivateProfileString(nullptr, nullptr, nullptr, ini);
    }
  }
  // The order matters: the anonymous list reads the used marks and used_count_ set by the block
  // list, and the names need the block list and model_space_index_.
  BuildBlockList();
  BuildAnonList();
  BuildNames();
  uintptr_t it = 0;
  // Looks for a viewport among the walked children of the root; the result makes $TILEMODE 0 in
  // the header.
  for (GraphicRecord* g = GraphicFirst(export_root_, &it, 0, static_cast<int32_t>(ChildMask())); g;
       g = GraphicNext(export_root_, &it, 0, static_cast<int32_t>(ChildMask())))
    if (GraphicGetKind(g) == GRAPHIC_KIND_VIEWPORT) viewport_present_ = true;
  if (chosen_block_) SelectWalk(1);
  DxfImportOptions import;
  LoadDxfImportOptions(app, import, false);
  // The export uses the import options' colour map in reverse, from colour to index.
  std::memcpy(colours_, import.colours.map, sizeof colours_);
  // LOGPALETTE already holds one entry, so this is room for the 255 entries and one to spare.
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 255;
  for (int i = 0; i < 255; ++i) {
    PALETTEENTRY& e = logical->palPalEntry[i];
    // A colour holds red in its low byte, then green, then blue. Palette entry i stands for colour
    // index i + 1.
    e.peRed = static_cast<BYTE>(colours_[i] & 0xFF);
    e.peGreen = static_cast<BYTE>((colours_[i] >> 8) & 0xFF);
    e.peBlue = static_cast<BYTE>((colours_[i] >> 16) & 0xFF);
    e.peFlags = PC_RESERVED;
  }
  palette_ = CreatePalette(logical);
  // Without the palette NearestColorIndex could match exact colours only, so the failure is
  // recorded and Run gives up with -4.
  if (!palette_) state_ |= kOutOfMemory;
}

// Releases what the builder owns: pending extended data, auxiliary graphics, exploded texts, the
// matrix copy and its own palette. parent_palette_ is borrowed and is left alone.
CDxfExportBuilder::~CDxfExportBuilder() {
  DiscardXData();
  if (auxiliary_current_) GraphicDispose(&auxiliary_current_);
  for (GraphicRecord* g : auxiliary_) GraphicDispose(&g);
  for (auto& entry : exploded_) GraphicDispose(&entry.second);
  if (engine_matrix_) MatrixDispose(&engine_matrix_);
  if (palette_) DeleteObject(palette_);
}

// Completes a builder made with a null `app`, so that a nested walk prints the same names, numbers
// and colour indexes as its parent. Of the used marks and the anonymous list only the results are
// copied, used_count_ and anon_number_.
void CDxfExportBuilder::CopySettingsFrom(const CDxfExportBuilder& other) {
  decimals_ = other.decimals_;
  export_flags_ = other.export_flags_;
  std::memcpy(colours_, other.colours_, sizeof colours_);
  palette_ = nullptr;
  // A walk nested in a nested walk gets the palette of the outermost builder, which must therefore
  // outlive them all.
  parent_palette_ = other.palette_ ? other.palette_ : other.parent_palette_;
  block_list_ = other.block_list_;
  block_names_ = other.block_names_;
  layer_names_ = other.layer_names_;
  line_type_names_ = other.line_type_names_;
  model_space_index_ = other.model_space_index_;
  used_count_ = other.used_count_;
  anon_number_ = other.anon_number_;
  construction_style_ = other.construction_style_;
  construction_layer_ = other.construction_layer_;
  regen_classes_ = other.regen_classes_;
}

// --- Blocks -------------------------------------------------------------------

int32_t CDxfExportBuilder::BlockIndexOf(uint16_t id) const {
  // Slot 0 is skipped because it holds the export root under id 0, not a table block. The result
  // for an unknown id is -1.
  for (size_t i = 1; i < block_list_.size(); ++i)
    if (block_list_[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

// Fills block_list_ with the root in slot 0 and the table's blocks in table order from 1, then
// decides which of them the export uses. Later steps address blocks by these positions, so the
// order must not change afterwards.
void CDxfExportBuilder::BuildBlockList() {
  block_list_.push_back({0, export_root_});
  if (blocks_) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(blocks_, &it); id; id = TableEntryNext(blocks_, &it)) {
      block_list_.push_back({id, BlockGetGraphic(blocks_, id)});
      // The first block of this name wins. Index 0 can mean "none" because slot 0 is the root.
      if (!model_space_index_ && SameName(TableName(blocks_, id).c_str(), "$MODEL_SPACE"))
        model_space_index_ = static_cast<int32_t>(block_list_.size() - 1);
    }
  }
  if (model_space_index_) {
    // The layout is looked for in the drawing's own root, even when the export was given another
    // container.
    GraphicRecord* root = DrawingGetRootGraphic(drawing_);
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g && !paper_layout_; g = GraphicNext(root, &it, 0, 1))
      if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT && InsertIsView(g)) paper_layout_ = true;
  }
  used_.assign(block_list_.size(), 0);
  // Bit 0x04 limits the export to a selection. A chosen block takes precedence over it, and then
  // slot 0 stays unmarked.
  const bool selected = (write_flags_ & 0x04) != 0;
  if (!selected && !chosen_block_) {
    for (size_t i = 0; i < used_.size(); ++i) used_[i] = 1;
  } else if (chosen_block_) {
    used_[static_cast<size_t>(chosen_block_)] = 1;
    MarkUsed(block_list_[static_cast<size_t>(chosen_block_)].graphic, 1, 0);
  } else {
    used_[0] = 1;
    // Mask 5 applies to the direct children of the root; blocks reached from there are walked
    // whole, with mask 1.
    MarkUsed(export_root_, 5, 0);
  }
  used_count_ = 0;
  // Counts from 1, leaving out the root, which is no block of the table.
  for (size_t i = 1; i < used_.size(); ++i) used_count_ += used_[i];
}

// Marks the blocks that the insertions under `parent` refer to, and theirs.
void CDxfExportBuilder::MarkUsed(GraphicRecord* parent, int32_t mask, int32_t depth) {
  // The depth limit ends the recursion for very deep nesting; blocks below it are not marked from
  // this path.
  if (!parent || depth > kMaxInsertDepth) return;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, mask); g; g = GraphicNext(parent, &it, 0, mask)) {
    if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) {
      if (InsertIsView(g)) continue;
      const int32_t index = BlockIndexOf(InsertGetBlockID(g));
      if (index < 0) {
        // An insertion whose id is not in the list raises this bit, and Run then returns -4 before
        // the first section.
        state_ |= kOutOfMemory;
        continue;
      }
      // The mark is set before the block's contents are visited, so a block that contains itself,
      // directly or through others, ends here. A block inserted many times is walked once.
      if (used_[static_cast<size_t>(index)]) continue;
      used_[static_cast<size_t>(index)] = 1;
      MarkUsed(block_list_[static_cast<size_t>(index)].graphic, 1, depth + 1);
    } else {
      MarkUsed(g, -1, depth + 1);  // insertions inside groups and generated graphics
    }
  }
}

// Collects the graphics that Classify gives a prefix other than a blank, first from the used
// blocks and then from the collected graphics themselves, and numbers them in that order.
void CDxfExportBuilder::BuildAnonList() {
  auto add_children = [&](GraphicRecord* parent, int32_t mask) {
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(parent, &it, 0, mask); g; g = GraphicNext(parent, &it, 0, mask)) {
      int16_t kind = 0;
      const char prefix = Classify(g, &kind);
      if (prefix != ' ') anon_.push_back({prefix, g});
    }
  };
  for (size_t i = 0; i < block_list_.size(); ++i) {
    if (!used_[i] || !block_list_[i].graphic) continue;
    // The root of a selection is read with the same mask 5 as in BuildBlockList, so both see the
    // same children.
    add_children(block_list_[i].graphic, i == 0 && (write_flags_ & 0x04) ? 5 : 1);
  }
  // The list grows while it is read, which brings in graphics nested at any level. It is read by
  // index, and the graphic pointer copied out first, because an append can move the elements.
  for (size_t k = 0; k < anon_.size(); ++k) {
    GraphicRecord* g = anon_[k].graphic;
    // A graphic with a regeneration method is walked through mask 128 instead of its ordinary
    // children.
    add_children(g, GraphicGetRegenMethod(g) ? 128 : 1);
  }
  const int32_t ms = model_space_index_ ? 1 : 0;
  for (size_t k = 0; k < anon_.size(); ++k)
    anon_number_[anon_[k].graphic] = used_count_ + static_cast<int32_t>(k) - ms;
}

std::string CDxfExportBuilder::AnonName(char prefix, int32_t number) const {
  return std::string("*") + prefix + std::to_string(number);
}

// A name that no earlier one equals without case: the first free "_2",
// "_3" ... appended within 31 characters.
std::string CDxfExportBuilder::UniqueName(std::vector<std::string>& taken, const char* name) const {
  // Compares without case against all names handed out before, so the call order decides which of
  // two equal names stays unchanged.
  auto is_taken = [&](const std::string& n) {
    for (const std::string& t : taken)
      if (SameName(t.c_str(), n.c_str())) return true;
    return false;
  };
  std::string candidate = name;
  for (int n = 2; is_taken(candidate); ++n) {
    const std::string suffix = "_" + std::to_string(n);
    // The suffix is put on the original name each time, not on the last attempt. A name of 31
    // characters keeps 29 before "_2" and 28 before "_10".
    candidate = std::string(name).substr(0, 31 - suffix.size()) + suffix;
  }
  taken.push_back(candidate);
  return candidate;
}

// Gives each block, layer and line type its printed name once, so that table entries and
// references agree. Names are made legal before they are made unique, because two can become equal
// that way: "A B" and "A_B" both give "A_B", and the second becomes "A_B_2".
void CDxfExportBuilder::BuildNames() {
  const int32_t ms = model_space_index_ ? 1 : 0;
  std::vector<std::string> taken;
  block_names_.assign(block_list_.size(), std::string());
  for (size_t i = 1; i < block_list_.size(); ++i) {
    std::string name = TableName(blocks_, block_list_[i].id);
    if (!name.empty() && name[0] == '*') {
      // An anonymous block keeps its first two characters and gets a number from its position:
      // "*U12" in slot 4 without a model space block becomes "*U3". It skips SanitizeName, which
      // would replace the asterisk.
      block_names_[i] = name.substr(0, 2) + std::to_string(static_cast<int32_t>(i) - 1 - ms);
    } else {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
      SanitizeName(buffer);
      block_names_[i] = UniqueName(taken, buffer);
    }
  }
  // Names need to be unique within their own table only, so a layer may share a block's name.
  taken.clear();
  if (layers_) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(layers_, &it); id; id = TableEntryNext(layers_, &it)) {
      char buffer[64] = "";
      LayerGetName(drawing_, id, buffer, 32);
      SanitizeName(buffer);
      layer_names_[static_cast<int16_t>(id)] = UniqueName(taken, buffer);
    }
  }
  taken.clear();
  // With these two taken beforehand, a line style called "ByLayer" is written as "ByLayer_2".
  taken.push_back("BYLAYER");  // the names that mean something else
  taken.push_back("BYBLOCK");
  if (line_styles_) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(line_styles_, &it); id; id = TableEntryNext(line_styles_, &it)) {
      char buffer[64] = "";
      LineStyleGetName(line_styles_, static_cast<int16_t>(id), buffer, 32);
      SanitizeName(buffer);
      line_type_names_[static_cast<int16_t>(id)] = UniqueName(taken, buffer);
    }
  }
}

// Slot 0, negative and out-of-range positions give an empty name.
std::string CDxfExportBuilder::BlockName(int32_t index) const {
  return index > 0 && static_cast<size_t>(index) < block_names_.size() ? block_names_[static_cast<size_t>(index)]
                                                                         : std::string();
}

std::string CDxfExportBuilder::LayerName(int16_t id) const {
  auto it = layer_names_.find(id);
  return it != layer_names_.end() ? it->second : std::string();
}

// An unknown id gives an empty string, which the layer entries turn into "CONTINUOUS".
std::string CDxfExportBuilder::LineTypeName(int16_t id) const {
  auto it = line_type_names_.find(id);
  return it != line_type_names_.end() ? it->second : std::string();
}

// Works in place and keeps the length: "Wall 1/2" becomes "Wall_1_2". The loop must stop at the
// terminator by itself, since strchr would find that character in the list as well.
void CDxfExportBuilder::SanitizeName(char* text) {
  if (!text) return;
  static const char kIllegal[] = " ~!@#%^&*()=+[]{}|\\;:\",<.>/?";
  for (char* p = text; *p; ++p)
    if (std::strchr(kIllegal, *p)) *p = '_';
}

// --- Colours ------------------------------------------------------------------

int32_t CDxfExportBuilder::NearestColorIndex(uint32_t colour) const {
  // An exact match comes first and returns the lowest index if the map holds a colour twice.
  // Indexes count from 1, so entry 0 is colour 1.
  for (int i = 0; i < 255; ++i)
    if (colours_[i] == colour) return i + 1;
  HPALETTE palette = palette_ ? palette_ : parent_palette_;
  const UINT nearest = palette ? GetNearestPaletteIndex(palette, colour) : CLR_INVALID;
  // Without a palette, or when the search fails, the result is colour 7.
  return nearest == CLR_INVALID ? 7 : static_cast<int32_t>(nearest) + 1;
}

// --- Header -------------------------------------------------------------------

void CDxfExportBuilder::FillHeaderRecord(DxfHeaderValue* values, int32_t count) {
  // Variables written from their defaults, whatever the drawing holds.
  static const struct {
    // An entry with a null text is numeric and has its value in `real`.
    const char* name;
    const char* text;
    double real;
  } kFixed[] = {{"$CELTYPE", "BYLAYER", 0}, {"$CLAYER", "0", 0},  {"$DIMAPOST", "", 0}, {"$DIMBLK", "", 0},
                {"$DIMBLK1", "", 0},       {"$DIMBLK2", "", 0},  {"$DIMCEN", nullptr, 0.09},
                {"$DIMPOST", "", 0},       {"$DIMSTYLE", "*UNNAMED", 0}, {"$DIMTSZ", nullptr, 0.0},
                {"$MENU", "acad", 0},      {"$TEXTSTYLE", "STANDARD", 0}};
  static const char* const kWritten[] = {
      "$ANGBASE",  "$ANGDIR",    "$ATTDIA",     "$ATTMODE",   "$ATTREQ",    "$AUNITS",    "$AUPREC",
      "$AXISMODE", "$AXISUNIT",  "$DIMALT",     "$DIMALTD",   "$DIMALTF",   "$DIMASO",    "$DIMASZ",
      "$DIMDLE",   "$DIMDLI",    "$DIMEXE",     "$DIMEXO",    "$DIMGAP",    "$DIMLFAC",   "$DIMLIM",
      "$DIMRND",   "$DIMSAH",    "$DIMSCALE",   "$DIMSE1",    "$DIMSE2",    "$DIMSHO",    "$DIMSOXD",
      "$DIMTAD",   "$DIMTFAC",   "$DIMTIH",     "$DIMTIX",    "$DIMTM",     "$DIMTOFL",   "$DIMTOH",
      "$DIMTOL",   "$DIMTP",     "$DIMTVP",     "$DIMTXT",    "$DIMZIN",    "$DRAGMODE",  "$ELEVATION",
      "$FILLETRAD", "$INSBASE",  "$LIMMAX",     "$LIMMIN",    "$LTSCALE",   "$LUNITS",    "$LUPREC",
      "$MIRRTEXT", "$ORTHOMODE", "$OSMODE",     "$PDMODE",    "$PDSIZE",    "$PEXTMAX",   "$PEXTMIN",
      "$PLIMCHECK", "$PLIMMAX",  "$PLIMMIN",    "$PLINEWID",  "$PUCSXDIR",  "$PUCSYDIR",  "$SHADEDGE",
      "$SHADEDIF", "$SKETCHINC", "$SPLFRAME",   "$SPLINESEGS", "$SPLINETYPE", "$SURFTAB1", "$SURFTAB2",
      "$TDINDWG",  "$TDUPDATE",  "$TDUSRTIMER", "$TEXTSIZE",  "$TRACEWID",  "$UCSORG",    "$UCSXDIR",
      "$UCSYDIR",  "$UNITMODE",  "$WORLDVIEW",  "$PINSBASE",  "$PSLTSCALE", "$TREEDEPTH"};
  // Only variables the drawing holds are read (a read by name would make
  // a missing one from its default).
  auto has = [&](const char* name) -> uint16_t {
    // Returns 0 without a variable table as well, so a nonzero id also tells `read` that
    // variables_ can be used.
    if (!variables_) return 0;
    uintptr_t it = 0;
    return TableEntryGetIDFirst(variables_, &it, name);
  };
  // Reads one variable according to its declared type. `present` is set at the very end, so any
  // value that cannot be read leaves it false.
  auto read = [&](const DxfHeaderVariable& var, DxfHeaderValue& out, uint16_t id) {
    if (var.type == 0) {
      char text[512] = "";
      if (TableGetStringVar(variables_, id, text, sizeof text) <= 0 && !*text) return;
      out.text = text;
    } else if (var.type == 1) {
      int32_t v = 0;
      if (!TableGetIntVar(variables_, id, &v)) {
        // A variable that is not stored as an integer is tried as a real and cut towards zero,
        // 12.9 giving 12. The range test comes before the cast, so the value fits 16 bits.
        double d = 0;
        if (!TableGetNumericVar(variables_, id, &d) || !std::isfinite(d) || std::fabs(d) > 32767) return;
        v = static_cast<int32_t>(d);
      }
      out.number = static_cast<int16_t>(v);
    } else if (var.count == 1) {
      if (!TableGetNumericVar(variables_, id, &out.real[0])) return;
    } else {
      VertexRecord* v = VertexNewEx(0, 0, 0);
      if (!v) {
        state_ |= kOutOfMemory;
        return;
      }
      const int32_t ok = TableGetVertexVar(variables_, id, v);
      out.real[0] = VertexGetX(v);
      out.real[1] = VertexGetY(v);
      out.real[2] = VertexGetZ(v);
      // The vertex is released before the result is tested, so a failed read leaks nothing.
      VertexDispose(&v);
      if (!ok) return;
    }
    out.present = true;
  };
  for (int32_t i = 0; i < count && i < kDxfHeaderVariableCount; ++i) {
    const DxfHeaderVariable& var = kDxfHeaderVariables[i];
    DxfHeaderValue& out = values[i];
    // Clears what an earlier fill may have left in the caller's array.
    out = DxfHeaderValue{};
    const char* name = var.name;
    if (std::strcmp(name, "$ACADVER") == 0) {
      out.present = true;
      out.text = "AC1009";
      continue;
    }
    bool fixed = false;
    for (const auto& f : kFixed)
      if (std::strcmp(name, f.name) == 0) {
        out.present = true;
        if (f.text) out.text = f.text;
        out.real[0] = f.real;
        fixed = true;
      }
    if (fixed) continue;
    if (std::strcmp(name, "$EXTMIN") == 0 || std::strcmp(name, "$EXTMAX") == 0) {
      // The characters after "$EXT" tell the two apart. Without stored extents the minimum is 1e20
      // and the maximum -1e20, an inverted box that any real point would replace.
      const double d = name[4] == 'M' && name[5] == 'I' ? 1e20 : -1e20;
      if (uint16_t id = has(name)) read(var, out, id);
      if (!out.present) out.real[0] = out.real[1] = out.real[2] = d;
      out.present = true;
      continue;
    }
    if (std::strcmp(name, "$CECOLOR") == 0 || std::strcmp(name, "$DIMCLRD") == 0 ||
        std::strcmp(name, "$DIMCLRE") == 0 || std::strcmp(name, "$DIMCLRT") == 0) {
      out.present = has(name) != 0;
      // 256 is the colour number for BYLAYER; the drawing's own value is not used.
      out.number = 256;
      continue;
    }
    if (std::strcmp(name, "$FILLMODE") == 0) {
      out.present = has(name) != 0;
      out.number = 1;
      continue;
    }
    if (std::strcmp(name, "$QTEXTMODE") == 0) {
      if (uint16_t id = has("$REGENMODE")) {
        int32_t regen = 0;
        TableGetIntVar(variables_, id, &regen);
        out.present = true;
        // Only the lowest bit counts: a $REGENMODE of 5 gives 1, and 4 gives 0.
        out.number = regen & 1;
      }
      continue;
    }
    if (std::strcmp(name, "$GRIDMODE") == 0) {
      // The value comes from a variable with another name, $GRIDS.
      if (uint16_t id = has("$GRIDS")) read(var, out, id);
      continue;
    }
    if (std::strcmp(name, "$TILEMODE") == 0) {
      // A view in the drawing's root means paper space, unless a single block is exported; a
      // viewport under the export root means it in either case.
      const bool paper = (paper_layout_ && !chosen_block_) || viewport_present_;
      out.present = true;
      out.number = paper ? 0 : 1;
      continue;
    }
    // A variable that is in none of the lists stays not present.
    for (const char* w : kWritten)
      if (std::strcmp(name, w) == 0) {
        if (uint16_t id = has(name)) read(var, out, id);
        break;
      }
  }
}

// --- Tables -------------------------------------------------------------------

int32_t CDxfExportBuilder::CountTableEntries(int32_t selector) {
  int32_t n = 0;
  if (selector == kLtype && line_styles_) n = TableCount(line_styles_);
  if (selector == kLayer && layers_) n = TableCount(layers_);
  // A missing or empty table still counts as one entry. NextTableEntry then returns 1 and leaves
  // the caller's record unchanged, so its preset values stand for that entry.
  if (selector >= kVport && selector <= kStyle && n == 0) n = 1;
  return n;
}

// Fills the caller's record with the next entry of a table. The result is 0 only for a null record
// or a lack of memory; past the last entry it is still 1, so a loop has to take its length from
// CountTableEntries.
int32_t CDxfExportBuilder::NextTableEntry(int32_t selector, void* record) {
  if (!record) return 0;
  if (selector == kVport) {
    auto* v = static_cast<DxfVportRecord*>(record);
    v->flags = 0;
    int32_t grids = 0;
    if (variables_ && TableGetIntVarEx(variables_, "$GRIDS", &grids)) v->grid_on = static_cast<int16_t>(grids);
    int32_t type = 0;
    uintptr_t it = 0;
    if (variables_ && TableEntryGetIDFirst(variables_, &it, "$GRIDTYPE") && TableGetIntVarEx(variables_, "$GRIDTYPE", &type)) {
      // One scratch vertex serves all the point reads below and is disposed of after both
      // branches.
      VertexRecord* p = VertexNewEx(0, 0, 0);
      if (!p) {
        state_ |= kOutOfMemory;
        return 0;
      }
      // Tests for the variable before reading it by name, as the header does. If it is missing or
      // unreadable, x and y keep their values.
      auto point = [&](const char* name, double& x, double& y) {
        uintptr_t i = 0;
        if (TableEntryGetIDFirst(variables_, &i, name) && TableGetVertexVarEx(variables_, name, p)) {
          x = VertexGetX(p);
          y = VertexGetY(p);
          return true;
        }
        return false;
      };
      auto real = [&](const char* name, double& out) {
        uintptr_t i = 0;
        if (TableEntryGetIDFirst(variables_, &i, name)) TableGetNumericVarEx(variables_, name, &out);
      };
      if (type == 1) {
        v->snap_style = 1;
        v->snap_isopair = 1;
        double sx = 0, s = 0;
        if (point("$GRIDISOSTEP", sx, s)) {
          // Only the y part of the step is used: a step of 10 gives a y spacing of 5 and an x
          // spacing of cos 30° * 10 * 2, about 17.32.
          v->snap_spacing.y = s * 0.5;
          v->snap_spacing.x = std::cos(0.5235987755982988) * s * 2;
          v->grid_spacing = v->snap_spacing;
        }
        real("$GRIDISOBASEANG", v->snap_rotation);
        point("$GRIDISOORIGIN", v->snap_base.x, v->snap_base.y);
      } else {
        if (point("$GRIDORTHOSTEP", v->snap_spacing.x, v->snap_spacing.y)) v->grid_spacing = v->snap_spacing;
        real("$GRIDORTHOBASEANG", v->snap_rotation);
        point("$GRIDORTHOORIGIN", v->snap_base.x, v->snap_base.y);
      }
      VertexDispose(&p);
    }
    // Holds x minimum, x maximum, y minimum and y maximum, in the order of the names. Missing or
    // non-finite limits count as 0.
    double box[4] = {0, 0, 0, 0};
    const char* names[4] = {"$VPXMIN", "$VPXMAX", "$VPYMIN", "$VPYMAX"};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
      uintptr_t at = 0;
      if (variables_ && TableEntryGetIDFirst(variables_, &at, names[i])) TableGetNumericVarEx(variables_, names[i], &box[i]);
      if (!std::isfinite(box[i])) box[i] = 0;
      any = any || std::fabs(box[i]) > kSmall;
    }
    // If all four limits are about zero the record keeps its preset view. Limits of 0, 200, 0 and
    // 100 give the centre (100, 50), height 100 and aspect ratio 2; the height test below prevents
    // a division by zero.
    if (any) {
      v->view_centre = {box[0] + (box[1] - box[0]) * 0.5, box[2] + (box[3] - box[2]) * 0.5};
      v->view_height = box[3] - box[2];
      if (std::fabs(v->view_height) > kSmall) v->aspect_ratio = (box[1] - box[0]) / v->view_height;
    }
    return 1;
  }
  if (selector == kLtype) {
    if (!line_styles_) return 1;
    // The iterator lives in the builder between calls, so each call moves on by one line style.
    // This function does not rewind it.
    const uint16_t id = ltype_started_ ? TableEntryNext(line_styles_, &ltype_iterator_)
                                       : TableEntryFirst(line_styles_, &ltype_iterator_);
    ltype_started_ = true;
    if (!id) return 1;
    auto* l = static_cast<DxfLtypeRecord*>(record);
    const std::string name = LineTypeName(static_cast<int16_t>(id));
    // The name also serves as the description.
    if (!DxfSetText(l->name, name.c_str()) || !DxfSetText(l->description, name.c_str())) {
      state_ |= kOutOfMemory;
      return 0;
    }
    l->flags = static_cast<int16_t>(LineStyleGetFlags(line_styles_, static_cast<int16_t>(id)));
    // 65 is the character code of "A", the alignment value of DXF line types.
    l->alignment = 65;
    const uint16_t items = LineStyleGetDLItems(line_styles_, static_cast<int16_t>(id));
    l->pattern_length = LineStyleGetPatternLength(line_styles_, static_cast<int16_t>(id));
    if (items > 0) {
      // The engine fills as many items as it has; room for them all.
      std::vector<double> dashes(static_cast<size_t>(items) + 64, 0.0);
      const int32_t got = LineStyleGetPattern(line_styles_, static_cast<int16_t>(id), dashes.data());
      // Takes the reported number of dashes only if it is above zero and below the expected one:
      // with 6 expected, 4 gives 4, while 0 or 8 gives 6. The copy thus stays within the filled
      // and zeroed buffer.
      const int32_t n = got > 0 && got < items ? got : items;
      // The record holds a plain malloc block, so whoever clears the record must release it with
      // free.
      l->dashes = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
      if (!l->dashes) {
        state_ |= kOutOfMemory;
        return 0;
      }
      std::memcpy(l->dashes, dashes.data(), sizeof(double) * static_cast<size_t>(n));
      l->dash_count = static_cast<int16_t>(n);
    }
    return 1;
  }
  if (selector == kLayer) {
    if (!layers_) return 1;
    const uint16_t id = layer_started_ ? TableEntryNext(layers_, &layer_iterator_) : TableEntryFirst(layers_, &layer_iterator_);
    layer_started_ = true;
    if (!id) return 1;
    auto* l = static_cast<DxfLayerRecord*>(record);
    const uint16_t type = LayerGetType(drawing_, id);
    // A layer without a line type, or with one that has no name in the list, is written as
    // "CONTINUOUS".
    std::string line_type = type ? LineTypeName(static_cast<int16_t>(type)) : std::string();
    if (line_type.empty()) line_type = "CONTINUOUS";
    if (!DxfSetText(l->name, LayerName(static_cast<int16_t>(id)).c_str()) || !DxfSetText(l->line_type, line_type.c_str())) {
      state_ |= kOutOfMemory;
      return 0;
    }
    const int32_t colour = LayerGetColor(drawing_, id);
    // Negative colours, -2 among them, are no RGB values and become colour 7.
    int32_t index = colour == -2 ? 7 : (colour < 0 ? 7 : NearestColorIndex(static_cast<uint32_t>(colour)));
    // A hidden layer is shown by a negative colour: index 3 becomes -3.
    if (!LayerGetVisible(drawing_, id)) index = -index;
    l->colour = static_cast<int16_t>(index);
    // 64 is set on each layer, 1 is added for frozen and 4 for read-only, so a layer that is both
    // gets 69.
    l->flags = static_cast<int16_t>(64 | (LayerGetFrozen(drawing_, id) ? 1 : 0) | (LayerGetReadOnly(drawing_, id) ? 4 : 0));
    return 1;
  }
  return 1;
}

// --- Extended data ------------------------------------------------------------

void CDxfExportBuilder::DiscardXData() {
  // Frees the pending graphic and rewinds the item walk. xdata_written_ is left as it is, so an
  // entity whose data is already written does not get it again.
  if (pending_xdata_) GraphicDispose(&pending_xdata_);
  pending_table_ = nullptr;
  xdata_started_ = false;
  xdata_table_ = nullptr;
}

// Steps through the extended data of the current entity, one item a call, returning 1 with the
// item's code and size, or 0 at the end. GetXDataValue reads the item this walk stands on, so it
// belongs between two calls.
int32_t CDxfExportBuilder::NextXDataItem(int32_t* code, int32_t* size, bool discard) {
  if (xdata_written_) return 0;
  if (!xdata_started_) {
    xdata_started_ = true;
    xdata_table_ = nullptr;
    GraphicRecord* source = pending_xdata_;
    // Pending data comes first. Otherwise the first EED child of the auxiliary graphic is taken,
    // or of the current graphic if there is no auxiliary one; the root of the walk itself is left
    // out.
    GraphicRecord* owner = auxiliary_current_ ? auxiliary_current_ : current_;
    if (!source && owner && owner != walk_root_) {
      uintptr_t it = 0;
      for (GraphicRecord* g = GraphicFirst(owner, &it, 0, -1); g; g = GraphicNext(owner, &it, 0, -1))
        if (GraphicGetKind(g) == GRAPHIC_KIND_EED) {
          source = g;
          break;
        }
    }
    // The table belongs to the source graphic, which must stay alive until the walk has ended.
    xdata_table_ = source ? static_cast<TableRecord*>(GraphicGetKindData(source)) : nullptr;
    xdata_item_ = xdata_table_ ? TableEntryFirst(xdata_table_, &xdata_iterator_) : 0;
  } else if (xdata_table_ && xdata_item_) {
    xdata_item_ = TableEntryNext(xdata_table_, &xdata_iterator_);
  }
  if (!xdata_table_ || !xdata_item_) {
    // Written once: a second call for the same entity writes nothing.
    xdata_started_ = false;
    xdata_table_ = nullptr;
    xdata_written_ = true;
    // Only the pending graphic is freed here; an EED child found in the drawing still belongs to
    // its parent.
    if (discard && pending_xdata_) {
      GraphicDispose(&pending_xdata_);
      pending_table_ = nullptr;
    }
    return 0;
  }
  if (code) *code = EEDGetGroup(xdata_table_, xdata_item_);
  if (size) *size = EEDGetSize(xdata_table_, xdata_item_);
  return 1;
}

// Reads the value of the item NextXDataItem last returned, and does nothing if the walk is not on
// an item.
void CDxfExportBuilder::GetXDataValue(int32_t code, void* buffer, int32_t size, bool text) {
  if (!xdata_table_ || !xdata_item_ || !buffer) return;
  const intptr_t datum = TableEntryGetData(xdata_table_, xdata_item_);
  // Point codes deliver all three coordinates as doubles whatever `size` says, so the buffer must
  // have room for three.
  if (code >= 1010 && code <= 1033 && !text) {
    auto* out = static_cast<double*>(buffer);
    // Maps any code of a point to its x code: 1021 gives 1010 + 11 % 10 = 1011, and the loop then
    // reads 1011, 1021 and 1031.
    const int32_t base = 1010 + (code - 1010) % 10;
    char value[64] = "";
    for (int k = 0; k < 3; ++k) {
      // Emptied on each pass so that a coordinate without text does not repeat the one before it.
      value[0] = 0;
      EEDToPtr(base + 10 * k, value, datum, sizeof value, EED_MODE_TEXT);
      out[k] = DxfParseReal(value);
    }
    return;
  }
  EEDToPtr(code, buffer, datum, size, text ? EED_MODE_TEXT : 0);
}

}  // namespace dxf
