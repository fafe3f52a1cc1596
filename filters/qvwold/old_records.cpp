// The 2.x reader: the file header, the top-level record loop (tables,
// drawing set-up, pages, layer names), the sub-records (colours, pens,
// brushes, text styles, points, rectangles), object heads and the skipping
// of unknown records.  Every skip must end at or after what its record has
// already given and inside the file.
#include <cmath>
#include <cstring>

#include "old_import.h"

namespace qvwold {

namespace {
constexpr size_t kCommonHead = 29;  // size, A, B, f
}

int32_t Import::Run(ByteSource* source) {
  // With one of these bits already set, the read ends before the source is touched or progress is
  // announced.
  if (errors_ & (kErrorNoDrawing | kErrorNoRoot | kErrorOutOfMemory)) return kReadError;
  OldInput input(source);
  // The input lives on this stack frame, so in_ is valid only while Run is active and is reset
  // before returning.
  in_ = &input;
  // Progress over the file's length.
  progress_total_ = input.Size();
  progress_last_ = 0;
  progress_text_ = static_cast<char*>(MODLXNewEx(4));
  if (progress_text_) std::memcpy(progress_text_, " ..", 4);
  if (host_.progress_begin) {
    // The callback takes a signed 32-bit count, so larger totals are clamped to 0x7FFFFFFF.
    const uint64_t total = progress_total_ > 0x7FFFFFFF ? 0x7FFFFFFF : progress_total_;
    host_.progress_begin(static_cast<int32_t>(total), progress_text_ ? progress_text_ : " ..");
  }
  int32_t result = kReadOk;
  // The header must be read and converted before the first record is handled. A failure in either
  // skips the record loop.
  if (!ReadHeader() || !ConvertHeader()) {
    result = kReadError;
  } else {
    for (;;) {
      int16_t kind = 0;
      // The normal end of the file: with fewer than two bytes left no kind word fits, so the
      // result stays kReadOk even if one odd byte remains.
      if (input.Left() < 2) break;
      input.S16(&kind);
      bool ok = false;
      switch (kind) {
        case kTable: ok = ReadTableRecord(false); break;
        case kSetUp: {
          SetUpData s;
          ok = ReadSetUpBody(&s);
          if (ok) ApplySetUp(s);
          break;
        }
        case kPage: ok = ReadPage(); break;
        case kLayerNames: ok = ReadLayerNames(); break;
        // A kind not handled here ends the read with kReadError; nothing is skipped at the top
        // level.
        default: ok = false; break;
      }
      if (!ok) {
        result = kReadError;
        break;
      }
      Progress();
    }
  }
  in_ = nullptr;
  return result;
}

// Reports once the position has moved at least 5 percent of the file since the last report. In a
// file of 1000 bytes a move of 49 gives 4 and is silent, while 50 gives 5 and reports.
void Import::Progress() {
  if (!in_ || progress_total_ == 0) return;
  const uint64_t position = in_->Tell();
  if (position < progress_last_) return;
  const uint64_t moved = position - progress_last_;
  // moved <= total, so the product stays far inside 64 bits.
  if (moved * 100 / progress_total_ < 5) return;
  progress_last_ = position;
  if (host_.progress_step) {
    const uint64_t p = position > 0x7FFFFFFF ? 0x7FFFFFFF : position;
    host_.progress_step(static_cast<int32_t>(p), progress_text_ ? progress_text_ : " ..");
  }
}

bool Import::ReadHeader() {
  // The header is taken as one block and its fields are decoded at fixed offsets. Numbers read by
  // LoadReal take 6 bytes, which is why the width, height and factor stand at 23, 29 and 35.
  if (!in_->Bytes(header_.bytes, kHeaderSize)) return false;
  const uint8_t* h = header_.bytes;
  header_.paper_index = h[22];
  header_.custom_width = LoadReal(h + 23);
  header_.custom_height = LoadReal(h + 29);
  header_.factor = LoadReal(h + 35);
  // A factor of zero, or within 1e-7 of it, counts as not set and becomes 1; the paper scale below
  // is treated alike.
  if (std::fabs(header_.factor) <= 1e-7) header_.factor = 1.0;
  header_.precision = static_cast<int16_t>(LoadU16(h + 41));
  header_.paper_scale = LoadReal(h + 55);
  if (std::fabs(header_.paper_scale) <= 1e-7) header_.paper_scale = 1.0;
  header_.paper_unit = h[61];
  header_.drawing_scale = LoadReal(h + 62);
  header_.drawing_unit = h[68];
  header_.grid = h[104];
  return true;
}

bool Import::SkipTo(uint64_t end) {
  // Going backwards is refused, so a record whose stated size is smaller than what was already
  // read fails instead of being read again.
  if (end < in_->Tell() || end > in_->Size()) return false;
  return in_->Seek(end);
}

// Unknown record whose kind word began at `start`: the common head gives
// its size, counted from the kind word.
bool Import::SkipUnknown(uint64_t start) {
  int32_t size = 0;
  // The size is the first 4 bytes of the 29-byte head, so 25 remain. After them the position is
  // start + 31, counting the kind word, and a stated size below 31 therefore fails in SkipTo.
  if (!in_->S32(&size) || !in_->Skip(kCommonHead - 4)) return false;
  if (size < 0) return false;
  return SkipTo(start + static_cast<uint64_t>(size));
}

bool Import::ReadColour(int32_t* colour) {
  int16_t tag = 0;
  int32_t unused = 0;
  if (!in_->S16(&tag) || !in_->S32(&unused)) return false;
  // Red goes in the low byte, then green, then blue: 255, 128, 0 gives 255 + 128 * 256 = 33023.
  if (tag == kColourRgb) {
    int16_t r = 0, g = 0, b = 0;
    uint8_t byte = 0;
    if (!in_->S16(&r) || !in_->S16(&g) || !in_->S16(&b) || !in_->U8(&byte)) return false;
    *colour = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                                   static_cast<uint32_t>(b) * 65536u);
    return true;
  }
  // The palette number is consumed but not looked up, so the colour keeps the value the caller put
  // there. Callers must therefore initialise it.
  if (tag == kColourPalette) {
    int16_t number = 0;
    return in_->S16(&number);
  }
  return false;
}

bool Import::ReadPenBody(PenData* pen) {
  int32_t unused = 0;
  uint8_t b1 = 0, b2 = 0;
  return in_->S32(&unused) && ReadColour(&pen->colour) && in_->U8(&pen->style) && in_->S16(&pen->width) &&
         in_->U8(&b1) && in_->U8(&b2);
}

bool Import::ReadBrushBody(BrushData* brush) {
  int32_t unused = 0;
  if (!in_->S32(&unused) || !ReadColour(&brush->colour) || !in_->U8(&brush->pattern) || !in_->F64(&brush->scale) ||
      !in_->F64(&brush->angle) || !in_->U8(&brush->cross))
    return false;
  // Non-finite doubles cannot become engine values.
  return std::isfinite(brush->scale) && std::isfinite(brush->angle);
}

// A zero word means no pen follows, and pen_ then keeps the pen read before. A word that is
// neither zero nor kPen fails the record.
bool Import::ReadOptionalPen(bool* present) {
  int16_t word = 0;
  if (!in_->S16(&word)) return false;
  *present = word == kPen;
  if (word == 0) return true;
  if (word != kPen) return false;
  return ReadPenBody(&pen_);
}

bool Import::ReadOptionalBrush(bool* present, BrushData* into) {
  int16_t word = 0;
  if (!in_->S16(&word)) return false;
  *present = word == kBrush;
  if (word == 0) return true;
  if (word != kBrush) return false;
  // Without a target the brush becomes the current one, brush_, and an absent brush leaves either
  // target unchanged.
  return ReadBrushBody(into ? into : &brush_);
}

bool Import::ReadOptionalStyle(StyleData* style) {
  int16_t word = 0;
  if (!in_->S16(&word)) return false;
  *style = StyleData{};
  if (word == 0) return true;
  if (word != kTextStyle) return false;
  // The size counts from its own first byte, after the tag, so the end is measured from here.
  const uint64_t from = in_->Tell();
  int32_t size = 0;
  uint8_t unused = 0, tail = 0;
  StyleData s;
  s.present = true;
  // Starts from the current style's colour, because ReadColour leaves it alone for a palette
  // entry.
  s.colour = style_.colour;
  int32_t other = 0;
  if (!in_->S32(&size) || size < 0 || !ReadColour(&s.colour) || !ReadColour(&other) || !in_->U8(&s.bits) ||
      !in_->Real(&s.height) || !in_->U8(&unused) || !in_->U8(&s.font))
    return false;
  // Only font numbers 11 to 30 carry a name in the record. For the others the next byte is already
  // the tail, so reading a name there would shift all that follows.
  if (s.font >= 11 && s.font <= 30) {
    int16_t n = 0;
    if (!in_->S16(&n) || !in_->Text(n, &s.font_name)) return false;
    // Cuts the name at its first zero byte; the count read from the file may include bytes after
    // it.
    s.font_name.resize(std::strlen(s.font_name.c_str()));
  }
  if (!in_->U8(&tail) || !in_->U8(&s.height_mode) || !in_->S16(&s.points)) return false;
  // Passes over extra bytes at the end of the style, and fails if the size is less than the fields
  // just read.
  if (!SkipTo(from + static_cast<uint64_t>(size))) return false;
  // The current style is replaced only after the whole record has been read, so a failure leaves
  // the old one in place.
  style_ = s;
  *style = s;
  return true;
}

bool Import::ReadPointSub(Pt* p) {
  int16_t tag = 0;
  int32_t unused = 0;
  // The point is 18 bytes: tag 2, size word 4 and two reals of 6. ReadVertexList relies on that
  // sum. Unlike a rectangle, it has no absent form, so a zero tag fails.
  return in_->S16(&tag) && tag == kPoint && in_->S32(&unused) && in_->Real(&p->x) && in_->Real(&p->y);
}

bool Import::ReadRect(RectData* r) {
  int16_t tag = 0;
  int32_t unused = 0;
  *r = RectData{};
  if (!in_->S16(&tag)) return false;
  // A zero tag is a valid, absent rectangle: present stays false and no further bytes belong to
  // it.
  if (tag == 0) return true;
  if (tag != kRectangle) return false;
  r->present = true;
  return in_->S32(&unused) && in_->Real(&r->a.x) && in_->Real(&r->a.y) && in_->Real(&r->b.x) && in_->Real(&r->b.y);
}

bool Import::ReadSetUpBody(SetUpData* s) {
  int32_t unused = 0;
  uint8_t b1 = 0, b2 = 0;
  int16_t word = 0;
  double last = 0;
  // The chain evaluates left to right, so its order is the order of the fields in the file and
  // must not be rearranged.
  return in_->S32(&unused) && in_->U8(&b1) && in_->S16(&word) && ReadRect(&s->limits) && ReadRect(&s->other) &&
         in_->U8(&b2) && ReadPointSub(&s->first) && ReadPointSub(&s->step) && ReadPointSub(&s->origin) &&
         in_->Real(&last);
}

bool Import::ReadVertexList(std::vector<Pt>* points) {
  int16_t count = 0;
  int32_t unused = 0;
  if (!in_->S16(&count) || !in_->S32(&unused) || count < 0) return false;
  // Each point needs 18 bytes: a count the file cannot hold fails first.
  if (static_cast<uint64_t>(count) * 18 > in_->Left()) return false;
  points->clear();
  points->reserve(static_cast<size_t>(count));
  for (int16_t i = 0; i < count; ++i) {
    Pt p;
    if (!ReadPointSub(&p)) return false;
    points->push_back(p);
  }
  return true;
}

bool Import::ReadHeadOnly(HeadData* h, uint64_t start) {
  *h = HeadData{};
  h->start = start;
  // The fixed runs are read whole and decoded field by field: the size,
  // corners A and B and the flag; later the rotation, a byte, the layer,
  // two reals not used, pen, brush and the dimension count.
  uint8_t lead[4 + 4 * 6 + 1];
  if (!in_->Bytes(lead, sizeof lead)) return false;
  h->size = static_cast<int32_t>(LoadU32(lead));
  h->a.x = LoadReal(lead + 4);
  h->a.y = LoadReal(lead + 10);
  h->b.x = LoadReal(lead + 16);
  h->b.y = LoadReal(lead + 22);
  h->f = lead[28];
  // The flag selects what comes next: zero means a counted block, which is skipped and leaves
  // precision at its default of 2; otherwise a 4-byte precision follows.
  if (h->f == 0) {
    int16_t n = 0;
    if (!in_->S16(&n) || n < 0 || !in_->Skip(static_cast<uint64_t>(n))) return false;
  } else if (!in_->S32(&h->precision)) {
    return false;
  }
  int16_t n = 0;
  if (!in_->S16(&n) || !in_->Text(n, &h->info)) return false;
  h->info.resize(std::strlen(h->info.c_str()));
  uint8_t tail[6 + 1 + 2 + 6 + 6 + 2 + 2 + 2];
  if (!in_->Bytes(tail, sizeof tail)) return false;
  h->rotation = LoadReal(tail);
  // The offsets add up the field widths: the layer is at 6 + 1 = 7, the pen at 7 + 2 + 6 + 6 = 21,
  // then the brush at 23 and the dimension count at 25.
  h->layer = LoadS16(tail + 7);
  h->pen = LoadS16(tail + 21);
  h->brush = LoadS16(tail + 23);
  h->dimensions = LoadS16(tail + 25);
  return true;
}

bool Import::ReadHead(HeadData* h, uint64_t start) {
  return ReadHeadOnly(h, start) && ReadAttachedDimensions(*h);
}

// The dimensions directly follow their head, each led by a kind word. They must be consumed before
// the record's own fields can be read, which is why ReadHead joins the two steps.
bool Import::ReadAttachedDimensions(const HeadData& head) {
  if (head.dimensions < 0) return false;
  for (int16_t i = 0; i < head.dimensions; ++i) {
    int16_t kind = 0;
    if (!in_->S16(&kind)) return false;
    if (kind >= kDimLinearH && kind <= kDimDiameter && !ReadDimensionBody(kind)) return false;
  }
  return true;
}

bool Import::ReadTableEntry(int16_t tag, bool first) {
  int16_t word = 0, tail = 0;
  switch (tag) {
    case kTablePen: {
      PenData pen;
      if (!in_->S16(&word) || word != kPen || !ReadPenBody(&pen) || !in_->S16(&tail)) return false;
      // The old list is dropped only once the table's first entry has been read whole. Numbers are
      // the positions in the list, from 0, so the third pen gets number 2.
      if (first) pens_.clear();
      pens_.push_back({static_cast<int32_t>(pens_.size()), pen});
      return true;
    }
    case kTableBrush: {
      BrushData brush;
      if (!in_->S16(&word) || word != kBrush || !ReadBrushBody(&brush) || !in_->S16(&tail)) return false;
      if (first) brushes_.clear();
      // Converted once, on entry to the list, so users of a BrushEntry must not convert the scale
      // again.
      brush.scale = Length(brush.scale);
      brushes_.push_back({static_cast<int32_t>(brushes_.size()), brush});
      return true;
    }
    case kTableSetUp: {
      if (!in_->S16(&word)) return false;
      SetUpData s;
      // The set-up body is read to move past it and its values are dropped. Any other word means
      // no body, and the fixed 256 bytes follow at once.
      if (word == kSetUp && !ReadSetUpBody(&s)) return false;
      int16_t n = 0;
      std::string text;
      return in_->Skip(256) && in_->S16(&n) && n != 0 && in_->Text(n, &text);
    }
    case kTableOther: {
      uint8_t b = 0;
      int16_t s = 0;
      double d = 0;
      int16_t n = 0;
      // The fixed part is 28 bytes, ending with a count of further bytes to skip; none of the
      // values are kept.
      return in_->U8(&b) && in_->U8(&b) && in_->S16(&s) && in_->S16(&s) && in_->S16(&s) && in_->U8(&b) &&
             in_->F64(&d) && in_->F64(&d) && in_->U8(&b) && in_->S16(&n) && n >= 0 &&
             in_->Skip(static_cast<uint64_t>(n));
    }
    default:
      return false;
  }
}

bool Import::ReadTableRecord(bool page_table) {
  int16_t count = 0;
  int32_t unused = 0;
  if (!in_->S16(&count) || !in_->S32(&unused) || count < 0) return false;
  bool styles = false;
  for (int16_t i = 0; i < count; ++i) {
    int16_t tag = 0;
    if (!in_->S16(&tag)) return false;
    if (page_table && tag != kTablePen && tag != kTableBrush && tag != kTableOther) return false;
    // The first entry alone decides whether this table counts as a style table.
    if (i == 0 && (tag == kTablePen || tag == kTableBrush)) styles = true;
    if (!ReadTableEntry(tag, i == 0)) return false;
  }
  // For a page's tables this is left to ReadPage, which applies the attributes once after both
  // tables are in.
  if (styles && !page_table) ApplyAttributes();
  return true;
}

bool Import::ReadLayerNames() {
  int16_t count = 0;
  int32_t unused = 0;
  uint8_t byte = 0;
  if (!in_->S16(&count) || !in_->S32(&unused) || !in_->U8(&byte) || count < 0) return false;
  for (int16_t i = 0; i < count; ++i) {
    uint8_t index = 0;
    int16_t n = 0;
    if (!in_->U8(&byte) || !in_->U8(&index) || !in_->S16(&n)) return false;
    // An entry with an empty name has no closing byte and adds no layer, so the next entry starts
    // right here.
    if (n == 0) continue;
    std::string name;
    if (!in_->Text(n, &name) || !in_->U8(&byte)) return false;
    name.resize(std::strlen(name.c_str()));
    layers_.push_back({index, name});
    // Ids found earlier may rest on the old set of names, so they have to be looked up again.
    layer_ids_.clear();
  }
  return true;
}

bool Import::ReadPage() {
  HeadData head;
  bool pen = false, brush = false;
  StyleData style;
  int16_t count = 0;
  // Run has already consumed the kind word, so the record's start lies two bytes back.
  if (!ReadHeadOnly(&head, in_->Tell() - 2) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) ||
      !ReadOptionalStyle(&style) || !in_->S16(&count) || count < 0)
    return false;
  parent_ = container_;
  // The page's graphics come before the pens and brushes they refer to by number, so their
  // attributes can be applied only after the tables below.
  if (!ReadGraphicRecords(count, 0)) return false;
  // Both lists are emptied first, so that entries from an earlier table cannot be matched by this
  // page's numbers.
  pens_.clear();
  brushes_.clear();
  // Exactly two table records must follow the graphics; any other kind word fails the page.
  for (int i = 0; i < 2; ++i) {
    int16_t word = 0;
    if (!in_->S16(&word) || word != kTable || !ReadTableRecord(true)) return false;
  }
  ApplyAttributes();
  return true;
}

}  // namespace qvwold
