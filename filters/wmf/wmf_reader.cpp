// WmfReader: construction, the record loop, the state records, the object
// table and the bounding box.  The drawing records' builders live in
// wmf_geometry.cpp, placement and the move into the container in
// wmf_place.cpp.
#include "wmf_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "modlx/app_palette.h"
#include "win/profile.h"

namespace wmf {

namespace {

// Turns the records of a metafile into graphics by walking them once with a drawing state kept
// between them. Run reads, places and moves the result, and a negative code from one step stops
// the later ones. While reading, a record goes first through Play, which changes the state, fills
// or clears an object slot or builds graphics, and then through UpdateBounds, which widens the
// extent box. Create records fill slots that later records name by index, so slot order matters.
// The bounds use the mapping as Play left it, so the two calls cannot be swapped.
struct PenStyle {
  const char* name;
  int32_t count;
  double items[6];
};
// Indexed by the low four bits of a pen's style, so the order of the rows matters. Entry 6 repeats
// entry 0, and SelectPen sends anything above 6 to entry 0.
const PenStyle kPenStyles[] = {
    {"CONTINUOUS", 0, {}},
    {"DASHED", 2, {0.5, -0.25}},
    {"DOT", 2, {-0.25, 0}},
    {"DASHDOT", 4, {0.5, -0.25, -0.25, 0}},
    {"PHANTOM", 6, {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
    {"$INVISIBLE", 2, {-100, -100}},
    {"CONTINUOUS", 0, {}},
};
const char* const kHatchNames[] = {"WH_HORIZONTAL", "WH_VERTICAL", "WH_FDIAGONAL",
                                   "WH_BDIAGONAL",  "WH_CROSS",    "WH_DIAGCROSS"};

// Fills a fresh Font and assigns it whole, so nothing of the previous font survives. Callers check
// for 18 bytes first; a block of exactly 18 gives an empty face name.
void CopyFont(const Bytes& b, Font* f) {
  Font n;
  n.height = b.S16(0), n.width = b.S16(2), n.escapement = b.S16(4), n.orientation = b.S16(6);
  n.weight = b.S16(8);
  n.italic = b.Byte(10), n.underline = b.Byte(11), n.strike_out = b.Byte(12);
  // The face name from byte 18, cut to 31 bytes when it has no zero.
  std::memset(n.face, 0, sizeof n.face);
  // Stopping at 31 leaves the last byte of the cleared array as the terminator.
  for (size_t i = 0; i < 31 && 18 + i < b.size() && 18 + i < 50; ++i) {
    const char c = static_cast<char>(b.Byte(18 + i));
    if (!c) break;
    n.face[i] = c;
  }
  *f = n;
}

}  // namespace

ImportSettings LoadImportSettings(const char* ini) {
  ImportSettings s;
  if (!ini || !*ini) return s;
  // The default of -1 marks a missing key, so a stored -1 counts as missing too.
  const int32_t palette = static_cast<int32_t>(GetPrivateProfileInt("WMF_Import", "LoadPalette", -1, ini));
  const int32_t extents = static_cast<int32_t>(GetPrivateProfileInt("WMF_Import", "InsertToExtents", -1, ini));
  // Both keys must be present, or the whole section is ignored and the result stays all zero. Past
  // this point a missing Top, Left, Height or Width comes through as -1, not 0.
  if (palette == -1 || extents == -1) return s;
  s.load_palette = palette;
  s.insert_to_extents = static_cast<int16_t>(extents);
  s.top = static_cast<int16_t>(GetPrivateProfileInt("WMF_Import", "Top", -1, ini));
  s.left = static_cast<int16_t>(GetPrivateProfileInt("WMF_Import", "Left", -1, ini));
  s.height = static_cast<int16_t>(GetPrivateProfileInt("WMF_Import", "Height", -1, ini));
  s.width = static_cast<int16_t>(GetPrivateProfileInt("WMF_Import", "Width", -1, ini));
  return s;
}

// Missing resources do not stop construction; they set bits in status_, which the caller can read
// through status().
WmfReader::WmfReader(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                     const ImportSettings& settings, const std::string& path)
    : app_(app), container_(container), drawing_(drawing), settings_(settings) {
  progress_text_ = ("Loading file : " + path + "..").substr(0, 79);
  holder_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!holder_) status_ |= 0x20;
  line_styles_ = drawing_ ? DrawingGetTable(drawing_, "_LineStyles_") : nullptr;
  if (!line_styles_) status_ |= 0x02;
  continuous_ = pen_line_style_ = LineStyleGetID(line_styles_, "CONTINUOUS");
  // Set only when the file's own palettes are not to be loaded; with no mapping palette, MapColor
  // leaves colours as stored.
  if (!settings_.load_palette && app_) map_palette_ = AppGetPalette(app_);
}

// Frees what a failed or partial run left behind: an unfinished path and the holder. The mapping
// palette belongs to the application and is left alone.
WmfReader::~WmfReader() {
  if (progress_.progress_end) progress_.progress_end();
  if (path_) GraphicDispose(&path_);
  if (holder_) GraphicDispose(&holder_);
  if (matrix_) MatrixDispose(&matrix_);
}

// The container is touched only in the last step, so a failure while reading or placing leaves the
// new graphics in the holder. $TILEMODE is set only after the move has succeeded.
int32_t WmfReader::Run(Bytes file) {
  int32_t result = Read(file);
  if (result < 0) return result;
  result = Place();
  if (result < 0) return result;
  result = MoveToContainer();
  if (result < 0) return result;
  if (TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_")) TableSetIntVarEx(vars, "$TILEMODE", 1);
  return kOk;
}

int32_t WmfReader::Read(Bytes file) {
  file_length_ = file.size();
  if (app_ && AppGetHostCallbacks(app_, &progress_) && progress_.progress_begin)
    progress_.progress_begin(static_cast<int32_t>(file_length_), progress_text_.c_str());
  // A file shorter than a placeable header is read as an empty one.
  const size_t start = file.size() < kPlaceableSize ? file.size() : HeaderStart(file);
  MetaHeader header;
  // Too few bytes for a header is not an error: the fields stay 0 and the record loop finds
  // nothing. A 10-byte file gives start 10, no header, no records and kOk.
  if (ReadMetaHeader(file, start, &header)) {
    if (header.type != 1 || header.header_words != 9) return kLoadError;
  }
  return ReadRecords(file, std::min(file.size(), start + kHeaderSize), header.objects);
}

// Reports only after an advance of at least 5 percent of the file since the last report. With
// 10000 bytes, 499 gives 4 and is skipped, while 500 gives 5 and is reported.
void WmfReader::Progress(size_t position, size_t length) {
  if (length == 0) return;
  if ((position - last_progress_) * 100 / length < 5) return;
  last_progress_ = position;
  if (progress_.progress_step) progress_.progress_step(static_cast<int32_t>(position), progress_text_.c_str());
}

int32_t WmfReader::ReadRecords(Bytes file, size_t start, uint16_t objects) {
  // One slot more than the header announces, all free at the start; the table does not grow during
  // the loop.
  objects_.assign(static_cast<size_t>(objects) + 1, Object{});
  RecordCursor cursor(file, start);
  Record r;
  while (true) {
    Progress(cursor.position(), file.size());
    if (!cursor.Next(&r)) break;
    // Tested before the size, so an end record with a bad size word still ends the run normally.
    // Running out of file without an end record also counts as success.
    if (r.function == kEof) break;
    if (r.size_words < 3) {
      CompletePath();
      return kNoMemory;
    }
    // On failure the pending path is completed first, as on the other ways out of the loop, and
    // the record adds nothing to the bounds.
    const int32_t result = Play(r);
    if (result < 0) {
      CompletePath();
      return result;
    }
    UpdateBounds(r);
  }
  CompletePath();
  return kOk;
}

// Only the sign of the extents' quotient counts, not its size: 100 over -50 gives -2 and sy 1.0,
// 100 over 50 gives 2 and sy -1.0.
void WmfReader::RecomputeSy() {
  if (vp_ext_y_ == 0) return;  // keeps sy
  const int32_t q = static_cast<int16_t>(win_ext_y_ / vp_ext_y_);
  sy_ = q < 0 ? 1.0 : -1.0;
}

// Takes the lowest free slot, since later records name objects by that position. With slots 0 to 2
// in use and 1 deleted, the next object lands in 1. Without data the slot is still taken, which
// keeps later indexes right.
int32_t WmfReader::CreateObject(const Record& r, bool with_data) {
  for (Object& o : objects_) {
    if (o.function != 0) continue;
    o.function = r.function;
    o.bytes = static_cast<uint32_t>(r.params.size());
    if (with_data) o.data.assign(r.params.data(), r.params.data() + r.params.size());
    return 1;
  }
  return 1;  // no free slot: nothing is stored
}

int32_t WmfReader::SelectPen(const Object& o) {
  // Runs before any pen field changes, so the pending path is finished while the old pen is still
  // current.
  CompletePath();
  if (o.data.size() < 10) return kReadError;
  const Bytes b(o.data.data(), o.data.size());
  const uint16_t style = b.U16(0) & 0x0F;
  const PenStyle& ps = kPenStyles[style <= 6 ? style : 0];
  int16_t id = LineStyleGetID(line_styles_, ps.name);
  // An id of 0 means the drawing lacks this line style, so it is added from the table row.
  // CONTINUOUS is never created here.
  if (id == 0 && std::strcmp(ps.name, "CONTINUOUS") != 0)
    id = LineStyleNew(line_styles_, ps.name, 0, 1, ps.count, ps.items);
  pen_line_style_ = id;
  // The width is stored as a point: its x is at byte 2, its y at byte 4 is not used, and the
  // colour follows at byte 6.
  pen_width_ = b.S16(2);
  pen_color_ = MapColor(b.U32(6));
  return 1;
}

// Takes plain bytes so that FillRegionWith can also use it to switch brushes for one fill. The
// colour changes even for style 1, the hollow brush, which gives brush style 0.
int32_t WmfReader::SelectBrush(const Bytes& b) {
  if (b.size() < 8) return kReadError;
  brush_color_ = MapColor(b.U32(2));
  const uint16_t style = b.U16(0);
  if (style == 1) {
    brush_style_ = 0;
    return 1;
  }
  // Style 1 is the fallback for every other brush. A hatch replaces it only when its number is 0
  // to 5 and the drawing has that brush style; hatch 4 looks up WH_CROSS.
  brush_style_ = 1;
  if (style == 2) {
    const uint16_t hatch = b.U16(6);
    if (hatch <= 5) {
      TableRecord* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
      uintptr_t it = 0;
      const uint16_t id = brushes ? TableEntryGetIDFirst(brushes, &it, kHatchNames[hatch]) : 0;
      if (id != 0) brush_style_ = static_cast<int16_t>(id);
    }
  }
  return 1;
}

int32_t WmfReader::Select(uint16_t index) {
  if (index >= objects_.size()) return 1;  // names nothing
  const Object& o = objects_[index];
  const Bytes b(o.data.data(), o.data.size());
  switch (o.function) {
    case kCreatePenIndirect:
      return SelectPen(o);
    case kCreateFontIndirect:
      if (o.data.size() < 18) return kReadError;
      CopyFont(b, &font_);
      return 1;
    case kCreateBrushIndirect:
      return SelectBrush(b);
    case kCreatePalette:
      return SelectPaletteData(o);
    case 0:
    case kDibCreatePatternBrush:
    case kCreatePatternBrush:
    case kCreateBitmapIndirect:
    case kCreateBitmap:
    case kCreateRegion:
      return 1;
    // The cases above cover every kind Play stores. A new kind needs a case here too, or selecting
    // it ends the import with an error.
    default:
      return kReadError;
  }
}

// A negative result aborts the import; records that are not handled return 1 and are passed over.
// Most parameters are stored last argument first, which is why y is in word 0 and x in word 1.
int32_t WmfReader::Play(const Record& r) {
  const Bytes& p = r.params;
  switch (r.function) {
    case kCreatePalette:
      // The entries follow four header bytes at four bytes each, so 16 entries need 68 bytes. When
      // palettes are not loaded, the data is neither checked nor kept, but the slot is still used.
      if (settings_.load_palette && (p.size() < 8 || !p.Has(4, 4ull * p.UWord(1)))) return kReadError;
      return CreateObject(r, settings_.load_palette != 0);
    case kSetPalEntries:
    case kAnimatePalette:
      return PaletteEntries(p);
    case kResizePalette:
      return ResizeAppPalette(p);
    case kSelectPalette:
      return SelectPaletteRecord(p.UWord(0));
    case kPaintRegion:
      return FillRegion(p.UWord(0));
    case kFillRegion:
      return FillRegionWith(p.UWord(0), p.UWord(1));
    case kSetMapMode: {
      const int16_t mode = p.Word(0);
      if (mode < 1 || mode > 8) return kUnexpectedEof;
      map_mode_ = mode;
      // Modes 7 and 8 keep the current scales, so a sign worked out from the window and viewport
      // extents survives.
      if (mode <= 6) sx_ = 1.0, sy_ = -1.0;
      return 1;
    }
    case kSetPolyFillMode:
      winding_ = p.Word(0) == 2 ? 1 : 0;
      return 1;
    case kSelectObject:
      return Select(p.UWord(0));
    case kSetTextAlign: {
      const uint8_t b = static_cast<uint8_t>(p.UWord(0) & 0xFF);
      text_align_ = (b & 6) ? 1 : 0;
      if (b & 2) text_align_ |= 2;
      if (b & 8) text_align_ |= 8;
      return 1;
    }
    case kDibCreatePatternBrush:
    case kCreatePatternBrush:
    case kCreateBitmapIndirect:
    case kCreateBitmap:
      return CreateObject(r, false);
    case kDeleteObject: {
      const uint16_t index = p.UWord(0);
      // Clearing function to 0 frees the slot for CreateObject. A selected pen, brush or font
      // stays in force, because selecting copied its values into the reader.
      if (index < objects_.size()) objects_[index] = Object{};
      return 1;
    }
    case kSetTextColor:
      text_color_ = MapColor(p.U32(0));
      return 1;
    case kSetWindowOrg:
      org_x_ = p.Word(1), org_y_ = p.Word(0);
      return 1;
    case kSetWindowExt:
      win_ext_x_ = p.Word(1), win_ext_y_ = p.Word(0);
      RecomputeSy();
      return 1;
    case kSetViewportExt:
      vp_ext_x_ = p.Word(1), vp_ext_y_ = p.Word(0);
      RecomputeSy();
      return 1;
    case kOffsetWindowOrg:
      org_x_ = static_cast<int16_t>(org_x_ + p.Word(1)), org_y_ = static_cast<int16_t>(org_y_ + p.Word(0));
      return 1;
    case kLineTo:
      LineTo(p.Word(1), p.Word(0));
      return 1;
    case kMoveTo:
      MoveTo(p.Word(1), p.Word(0));
      return 1;
    case kCreatePenIndirect:
      if (p.size() < 10) return kReadError;
      CreateObject(r, true);
      CompletePath();
      return 1;
    case kCreateFontIndirect:
      if (p.size() < 18) return kReadError;
      CreateObject(r, true);
      // The new font becomes current at once, without waiting for a select record.
      CopyFont(p, &font_);
      return 1;
    case kCreateBrushIndirect:
      if (p.size() < 8) return kReadError;
      return CreateObject(r, true);
    case kCreateRegion:
      return CreateObject(r, true);
    case kScaleWindowExt:
    case kScaleViewportExt: {
      // The references let one body serve both records. Each extent is multiplied before it is
      // divided: 100 with 3 over 2 becomes 150.
      int16_t& ex = r.function == kScaleWindowExt ? win_ext_x_ : vp_ext_x_;
      int16_t& ey = r.function == kScaleWindowExt ? win_ext_y_ : vp_ext_y_;
      // A zero divisor changes nothing.
      if (p.Word(2) != 0) ex = static_cast<int16_t>(ex * p.Word(3) / p.Word(2));
      if (p.Word(0) != 0) ey = static_cast<int16_t>(ey * p.Word(1) / p.Word(0));
      RecomputeSy();
      return 1;
    }
    case kPolygon:
      return Polygon(p);
    case kPolyline:
      return Polyline(p);
    case kPolyPolygon:
      return PolyPolygon(p);
    case kEllipse:
      return Ellipse(p);
    case kRectangle:
      return Rectangle(p);
    case kRoundRect:
      return RoundRect(p);
    case kArc:
    case kPie:
    case kChord:
      return ArcLike(p, r.function);
    case kTextOut:
    case kExtTextOut:
    case kDrawText:
      return Text(p, r.function);
    case kDibBitBlt:
      // Both numbers are byte offsets into the parameters. The second is where the destination
      // starts, twice the word index UpdateBounds uses for the same record.
      return DibRecord(r, 16, 8);
    case kDibStretchBlt:
      return DibRecord(r, 20, 12);
    case kStretchDib:
      return DibRecord(r, 22, 14);
    case kStretchBlt:
      return StretchBlt(r);
    default:
      // Palette, region and every other record: skipped by its size.
      return 1;
  }
}

// The limits start inverted, so the first point must be able to set both a minimum and a maximum;
// the tests cannot be chained with else.
void WmfReader::TakePoint(double x, double y) {
  if (x < min_x_) min_x_ = x;
  if (x > max_x_) max_x_ = x;
  if (y < min_y_) min_y_ = y;
  if (y > max_y_) max_y_ = y;
}

void WmfReader::UpdateBounds(const Record& r) {
  const Bytes& p = r.params;
  auto box = [&](size_t first) {  // words first..first+3: bottom, right, top, left
    const int16_t bottom = p.Word(first), right = p.Word(first + 1), top = p.Word(first + 2),
                  left = p.Word(first + 3);
    TakePoint(X(left), Y(top));
    TakePoint(X(right), Y(bottom));
  };
  switch (r.function) {
    case kMoveTo:
    case kLineTo:
      TakePoint(X(p.Word(1)), Y(p.Word(0)));
      break;
    case kPolygon:
    case kPolyline: {
      const uint16_t n = p.UWord(0);
      if (!p.Has(2, 4ull * n)) break;
      // Unlike in the move and line records, x comes before y here, and the points start after the
      // count word.
      for (size_t i = 0; i < n; ++i) TakePoint(X(p.Word(1 + 2 * i)), Y(p.Word(2 + 2 * i)));
      break;
    }
    case kPolyPolygon: {
      const uint16_t n = p.UWord(0);
      uint64_t total = 0;
      // Summed in 64 bits and checked before the loop, so false counts cannot drive it past the
      // data. Counts of 4 and 3 give 7 points, the first x in word 3, and need 34 bytes.
      for (size_t i = 0; i < n; ++i) total += p.UWord(1 + i);
      if (!p.Has(2 + 2ull * n, 4 * total)) break;
      for (uint64_t i = 0; i < total; ++i) TakePoint(X(p.Word(1 + n + 2 * i)), Y(p.Word(2 + n + 2 * i)));
      break;
    }
    case kRectangle:
    case kEllipse:
      box(0);
      break;
    case kRoundRect:
      // The first two words hold the corner ellipse, so the box starts at word 2. For arcs, four
      // words of end points come first.
      box(2);
      break;
    case kArc:
    case kPie:
    case kChord:
      box(4);
      break;
    case kTextOut:
    case kExtTextOut:
    case kDrawText:
      if (last_added_ && GraphicGetKind(last_added_) == GRAPHIC_KIND_TEXT) {
        // The text's vertices are already in mapped coordinates, so X and Y are not applied again.
        for (int32_t i = 1; i <= 4; ++i)
          if (VertexRecord* v = GraphicVertexAt(last_added_, i)) TakePoint(VertexGetX(v), VertexGetY(v));
      }
      break;
    case kCreateRegion:
      TakePoint(X(p.Word(7)), Y(p.Word(8)));
      TakePoint(X(p.Word(9)), Y(p.Word(10)));
      break;
    case kDibBitBlt:
    case kStretchBlt:
    case kDibStretchBlt:
    case kStretchDib: {
      // The destination (x, y, width, height) as the bitmap records keep it.
      const size_t dest = r.function == kDibBitBlt ? 4 : r.function == kStretchDib ? 7 : 6;
      // The high byte of the function is its count of parameter words, and the head adds three.
      // For kDibBitBlt, 0x0940, that makes 9 + 3 = 12 words.
      if (r.size_words == (r.function >> 8) + 3u) break;  // no bitmap: nothing drawn
      const int16_t h = p.Word(dest), w = p.Word(dest + 1), y = p.Word(dest + 2), x = p.Word(dest + 3);
      TakePoint(X(x), Y(y));
      // A negative width or height needs no special case, since TakePoint tests each corner
      // against all four limits.
      TakePoint(X(static_cast<int16_t>(x + w)), Y(static_cast<int16_t>(y + h)));
      break;
    }
    default:
      break;
  }
}

}  // namespace wmf
