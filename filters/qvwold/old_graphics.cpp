// The 2.x reader's graphic records: the dispatch by kind, the bodies of
// lines, ellipses, arcs, polylines and curves, texts, groups (with the
// collapsing of single nested groups), bitmaps, double lines, points and
// dimensions with their child records.  Groups nest at most 256 deep.
#include <cmath>
#include <cstring>

#include "old_import.h"

namespace qvwold {

namespace {
// Bitmap data longer than 131072 bytes is read in a different way: its first 65536 bytes are
// passed over.
constexpr uint64_t kBitsSplit = 0x20000;
constexpr uint64_t kBitsSkipped = 0x10000;

bool Finite(double v) { return std::isfinite(v); }
}  // namespace

// The first record that fails ends the whole list, because the position of the next one is then
// unknown.
bool Import::ReadGraphicRecords(int32_t count, int depth) {
  for (int32_t i = 0; i < count; ++i)
    if (!ReadGraphicRecord(depth)) return false;
  return true;
}

bool Import::ReadGraphicRecord(int depth) {
  // The position is taken before the kind word, since the sizes in the record heads count from
  // there.
  const uint64_t start = in_->Tell();
  int16_t kind = 0;
  if (!in_->S16(&kind)) return false;
  bool ok = false;
  switch (kind) {
    case kTable: ok = ReadTableRecord(false); break;
    // A bare vertex list has no head, so its polyline is made without a pending entry.
    case kVertexList: {
      std::vector<Pt> points;
      ok = ReadVertexList(&points) && MakePolyline(points, false, nullptr, 0, nullptr);
      break;
    }
    case kText: ok = ReadText(start); break;
    case kLine: ok = ReadLineRecord(start); break;
    case kEllipse: ok = ReadEllipse(start); break;
    case kArc: ok = ReadArc(start); break;
    case kPolyline:
    case kPolyline2:
    case kSpline:
    case kBezier: ok = ReadPolyline(kind, start); break;
    case kGroup: ok = ReadGroup(start, depth); break;
    case kGraphicList: ok = ReadGraphicList(start, depth); break;
    case kBitmap: ok = ReadBitmap(start); break;
    case kDoubleLine: ok = ReadDoubleLine(start); break;
    case kPointMark: ok = ReadPointMark(start); break;
    case kDimension: ok = ReadDimensionRecord(start); break;
    case kDoublePolyline: ok = ReadDoublePolyline(start); break;
    // An unknown kind is no error as long as it can be skipped.
    default: ok = SkipUnknown(start); break;
  }
  if (ok) Progress();
  return ok;
}

// All fields are read before the length is judged, so even a text that makes nothing leaves the
// stream at the next record.
bool Import::ReadText(uint64_t start) {
  HeadData head;
  StyleData style;
  int16_t n = 0;
  std::string text;
  Pt at;
  uint8_t horizontal = 0, vertical = 0;
  if (!ReadHead(&head, start) || !ReadOptionalStyle(&style) || !in_->S16(&n) || !in_->Text(n, &text) ||
      !ReadPointSub(&at) || !in_->U8(&horizontal) || !in_->U8(&vertical))
    return false;
  // One closing line break is dropped: "AB" followed by the pair has n = 4 and keeps two
  // characters. The test on n also guards the two index expressions.
  if (n > 2 && text[static_cast<size_t>(n) - 2] == '\r' && text[static_cast<size_t>(n) - 1] == '\n')
    text.resize(static_cast<size_t>(n) - 2);
  if (n <= 0) return true;
  return MakeText(head, style, text, at, horizontal, vertical);
}

bool Import::ReadLineRecord(uint64_t start) {
  HeadData head;
  bool pen = false;
  // The optional pen must be read even though the flag is not used, or the next record would start
  // in the wrong place.
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen)) return false;
  return MakeLine(head);
}

bool Import::ReadEllipse(uint64_t start) {
  HeadData head;
  bool pen = false, brush = false;
  double r1 = 0, r2 = 0, unused = 0;
  int16_t word = 0;
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) ||
      !in_->Real(&r1) || !in_->Real(&r2) || !in_->Real(&unused) || !in_->S16(&word))
    return false;
  // The head's box encloses the ellipse: its centre is the box's middle.
  const Pt centre{(head.a.x + head.b.x) / 2, (head.a.y + head.b.y) / 2};
  // An ellipse has no angles in its body, so both are passed as zero; the rotation still comes
  // from the head.
  return MakeArc(head, centre, r1, r2, 0, 0);
}

bool Import::ReadArc(uint64_t start) {
  HeadData head;
  bool pen = false, brush = false;
  double unused = 0, cx = 0, cy = 0, r1 = 0, r2 = 0, s = 0, e = 0;
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr)) return false;
  // Four reals that are not used stand before the centre. Unlike an ellipse, an arc has its centre
  // in the body and does not take it from the head's box.
  for (int i = 0; i < 4; ++i)
    if (!in_->Real(&unused)) return false;
  if (!in_->Real(&cx) || !in_->Real(&cy) || !in_->Real(&r1) || !in_->Real(&r2) || !in_->Real(&s) ||
      !in_->Real(&e) || !in_->Skip(6))
    return false;
  return MakeArc(head, {cx, cy}, r1, r2, s, e);
}

bool Import::ReadPolyline(int16_t kind, uint64_t start) {
  HeadData head;
  bool pen = false, brush = false;
  int16_t word = 0, segments = 0;
  std::vector<Pt> points;
  double unused = 0;
  uint8_t closed = 0;
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) ||
      !in_->S16(&word) || !ReadVertexList(&points) || !in_->Real(&unused) || !in_->U8(&closed))
    return false;
  // Only splines and Bezier curves have the segment count after the closed byte. Reading it for a
  // plain polyline would take the next record's kind word.
  if (kind == kSpline || kind == kBezier) {
    if (!in_->S16(&segments)) return false;
    return MakeCurve(head, std::move(points), closed != 0, segments, kind == kBezier);
  }
  return MakePolyline(points, closed != 0, &head, 0, nullptr);
}

bool Import::ReadGroup(uint64_t start, int depth) {
  // The limit keeps a deeply nested file from exhausting the stack, since groups and lists recurse
  // through ReadGraphicRecord.
  if (depth >= kMaxNesting) return false;
  HeadData head;
  bool pen = false, brush = false;
  StyleData style;
  int16_t count = 0;
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) ||
      !ReadOptionalStyle(&style) || !in_->S16(&count) || count < 0)
    return false;
  int16_t next = 0;
  // A group without an info string whose only child is a group is not made, and its own head is
  // dropped. Peeking leaves the child's kind word in the stream for ReadGraphicRecord. The depth
  // still rises, so a chain of collapsed groups also meets the limit.
  if (head.info.empty() && count == 1 && in_->PeekS16(&next) && next == kGroup) return ReadGraphicRecord(depth + 1);
  GraphicRecord* group = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!group) {
    errors_ |= kErrorOutOfMemory;
    return false;
  }
  GraphicSetLayer(group, 1);
  if (!head.info.empty()) GraphicSetInfoString(group, head.info.c_str());
  // The group is placed while parent_ is still the outer one; only then does it become the parent
  // of the children read next.
  if (!Place(group)) return false;
  AddPending(group, head, false, false);
  GraphicRecord* outer = parent_;
  parent_ = group;
  const bool ok = ReadGraphicRecords(count, depth + 1);
  // The outer parent is restored even after a failure, so that parent_ does not stay on the inner
  // group.
  parent_ = outer;
  return ok;
}

// A list makes no graphic of its own: its children go to the current parent, but it counts as a
// level of nesting.
bool Import::ReadGraphicList(uint64_t start, int depth) {
  if (depth >= kMaxNesting) return false;
  HeadData head;
  StyleData style;
  int16_t count = 0;
  if (!ReadHeadOnly(&head, start) || !ReadOptionalStyle(&style) || !in_->S16(&count) || count < 0) return false;
  return ReadGraphicRecords(count, depth + 1);
}

bool Import::ReadBitmap(uint64_t start) {
  HeadData head;
  bool pen = false, brush = false;
  int32_t l1 = 0, l2 = 0, bits_size = 0, header_size = 0;
  RectData rect;
  uint8_t b = 0;
  int16_t word = 0, other = 0;
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) || !in_->S32(&l1) ||
      !in_->S32(&l2) || !ReadRect(&rect) || !in_->U8(&b) || !in_->S16(&word))
    return false;
  // An embedded set-up record is read only to get past it, and its data is not used. Any other
  // nonzero word ends the import.
  if (word == kSetUp) {
    SetUpData s;
    if (!ReadSetUpBody(&s)) return false;
  } else if (word != 0) {
    return false;
  }
  if (!in_->S16(&other) || !in_->U8(&b) || !in_->S32(&bits_size)) return false;
  // Sizes are bounded by the file before anything is allocated.
  if (bits_size < 0 || static_cast<uint64_t>(bits_size) > in_->Left()) return false;
  const uint64_t bits = static_cast<uint64_t>(bits_size);
  // The file stores the bits before the header, while a packed DIB starts with the header, so the
  // bits wait here until the header is read.
  std::vector<uint8_t> block(bits, 0);
  if (bits > kBitsSplit) {
    // With 200000 bytes, 65536 are skipped and 134464 go to the start of the block; its last 65536
    // bytes stay zero. The stream still advances by the full size, and the block keeps the length
    // that the header calls for.
    if (!in_->Skip(kBitsSkipped) || !in_->Bytes(block.data(), bits - kBitsSkipped)) return false;
  } else if (bits && !in_->Bytes(block.data(), bits)) {
    return false;
  }
  if (!in_->S32(&header_size) || header_size < 0 || static_cast<uint64_t>(header_size) > in_->Left()) return false;
  std::vector<uint8_t> packed(static_cast<size_t>(header_size) + block.size());
  if (header_size && !in_->Bytes(packed.data(), static_cast<size_t>(header_size))) return false;
  // The check avoids a copy from the null pointer that an empty vector may give.
  if (!block.empty()) std::memcpy(packed.data() + header_size, block.data(), block.size());
  // MakeBitmap does not look into the block itself, so the check must come before it. A bitmap
  // that fails it ends the import.
  if (!PackedDibIsSound(packed.data(), packed.size())) return false;
  return MakeBitmap(head, packed);
}

bool Import::ReadGapList(std::vector<Pt>* out) {
  int16_t count = 0;
  int32_t unused = 0;
  if (!in_->S16(&count) || !in_->S32(&unused) || count < 0) return false;
  // The count is weighed against the rest of the file at 18 bytes a point, so 100 points need at
  // least 1800 bytes left. A false count thus fails before the loop.
  if (static_cast<uint64_t>(count) * 18 > in_->Left()) return false;
  for (int16_t i = 0; i < count; ++i) {
    Pt p;
    if (!ReadPointSub(&p)) return false;
    out->push_back(p);
  }
  return in_->Skip(6);
}

bool Import::ReadDoubleLine(uint64_t start) {
  HeadData head;
  bool pen = false;
  DoubleLineData d;
  // This marks the two-point form, the one for which MakeDoubleLine cuts gaps.
  d.segment = true;
  double c[4] = {};
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&d.own_brush, &d.brush)) return false;
  for (double& v : c)
    if (!in_->F64(&v) || !Finite(v)) return false;
  if (!in_->Real(&d.width) || !in_->Real(&d.start_angle) || !in_->Real(&d.end_angle) || !in_->U8(&d.justification))
    return false;
  // The lists come in the order of the walls that MakeDoubleLine expects. A zero word means a wall
  // without gaps, and anything but zero or a vertex list is an error.
  for (auto& gaps : d.gaps) {
    int16_t word = 0;
    if (!in_->S16(&word)) return false;
    if (word == kVertexList) {
      if (!ReadGapList(&gaps)) return false;
    } else if (word != 0) {
      return false;
    }
  }
  d.points = {{c[0], c[1]}, {c[2], c[3]}};
  return MakeDoubleLine(head, d);
}

bool Import::ReadDoublePolyline(uint64_t start) {
  HeadData head;
  bool pen = false, brush = false;
  DoubleLineData d;
  int16_t word = 0;
  double unused = 0;
  uint8_t closed = 0;
  // Two optional brushes stand in this record: the first is only read past, and the second, after
  // the points, is the one that fills the double line.
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) ||
      !in_->S16(&word) || !ReadVertexList(&d.points) || !in_->Real(&unused) ||
      !ReadOptionalBrush(&d.own_brush, &d.brush) || !in_->Real(&d.width) || !in_->Real(&d.start_angle) ||
      !in_->Real(&d.end_angle) || !in_->U8(&d.justification) || !in_->U8(&closed))
    return false;
  d.closed = closed != 0;
  return MakeDoubleLine(head, d);
}

bool Import::ReadPointMark(uint64_t start) {
  HeadData head;
  bool pen = false;
  uint8_t type = 0;
  if (!ReadHead(&head, start) || !ReadOptionalPen(&pen) || !in_->U8(&type)) return false;
  // The mark's position is the first point of the head, so the body holds only the type.
  return MakePointMark(head, type);
}

bool Import::ReadDimensionRecord(uint64_t start) {
  HeadData head;
  int16_t kind = 0;
  if (!ReadHeadOnly(&head, start) || !in_->S16(&kind)) return false;
  // The kind constants are compared as a range, so their order matters. A kind outside it is
  // passed over whole.
  if (kind >= kDimLinearH && kind <= kDimDiameter && !ReadDimensionBody(kind)) return false;
  // A negative size would turn into a huge offset in the cast below. The skip then also passes
  // whatever the body left unread.
  if (head.size < 0) return false;
  return SkipTo(start + static_cast<uint64_t>(head.size));
}

// The n child records that draw a dimension in the file: the k-th one's
// head gives the precision, the others are skipped.
bool Import::ReadDimensionChildren(int16_t n, int k, int32_t* precision) {
  *precision = 2;
  if (n < 0) return false;
  // Children are counted from 1, so a k of 0 matches none and the precision stays 2, as it does
  // when there are fewer than k children.
  for (int i = 1; i <= n; ++i) {
    const uint64_t start = in_->Tell();
    int16_t kind = 0;
    if (!in_->S16(&kind)) return false;
    if (i != k) {
      // SkipUnknown is called with the kind word already read, just as in the main dispatch.
      if (!SkipUnknown(start)) return false;
      continue;
    }
    HeadData head;
    bool pen = false;
    // Reading the child's pen may change pen_, so the old one is put back; otherwise the child's
    // pen would reach later records.
    PenData kept = pen_;
    if (!ReadHeadOnly(&head, start) || !ReadOptionalPen(&pen)) return false;
    pen_ = kept;
    *precision = head.precision;
    if (head.size < 0 || !SkipTo(start + static_cast<uint64_t>(head.size))) return false;
  }
  return true;
}

bool Import::ReadDimensionBody(int16_t kind) {
  DimensionData d;
  d.kind = kind;
  bool pen = false, brush = false;
  int16_t n = 0;
  // The body has a head of its own, without a kind word before it. This inner head, not the
  // record's, goes on to the pending entry.
  if (!ReadHeadOnly(&d.head, in_->Tell()) || !ReadOptionalPen(&pen) || !ReadOptionalBrush(&brush, nullptr) ||
      !ReadOptionalStyle(&d.style) || !in_->S16(&n))
    return false;
  uint8_t b = 0;
  double unused = 0;
  switch (kind) {
    case kDimLinearH:
    case kDimLinearV:
    case kDimAligned:
      // The child that carries the precision depends on the kind: the fifth for linear dimensions,
      // the third for radial and diameter ones, the second for angular ones.
      if (!ReadDimensionChildren(n, 5, &d.precision)) return false;
      for (int i = 0; i < 3; ++i)
        if (!ReadPointSub(&d.p[i])) return false;
      if (!in_->U8(&d.arrow) || !in_->U8(&b) || !in_->U8(&d.text_position) || !in_->U8(&b) ||
          !in_->U8(&d.suppress1) || !in_->U8(&d.suppress2) || !in_->U8(&b))
        return false;
      break;
    case kDimRadial:
    case kDimDiameter:
      if (!ReadDimensionChildren(n, 3, &d.precision)) return false;
      for (int i = 0; i < 3; ++i)
        if (!ReadPointSub(&d.p[i])) return false;
      if (!in_->U8(&d.arrow) || !in_->U8(&b) || !in_->U8(&d.text_position) || !in_->F64(&unused) ||
          !in_->F64(&unused))
        return false;
      break;
    case kDimLeader:
      if (!ReadDimensionChildren(n, 0, &d.precision)) return false;
      // The file gives no text position for a leader; 1 makes MakeDimension use an offset of zero.
      d.text_position = 1;
      if (!ReadPointSub(&d.p[0]) || !ReadPointSub(&d.p[1]) || !in_->U8(&d.arrow)) return false;
      break;
    case kDimAngular:
      if (!ReadDimensionChildren(n, 2, &d.precision)) return false;
      for (int i = 0; i < 5; ++i)
        if (!ReadPointSub(&d.p[i])) return false;
      if (!in_->U8(&d.arrow) || !in_->U8(&b) || !in_->U8(&d.text_position) || !in_->F64(&unused) ||
          !in_->F64(&unused) || !in_->F64(&unused) || !in_->U8(&d.suppress1) || !in_->U8(&d.suppress2))
        return false;
      break;
    default:
      // Other kinds carry nothing more and make no dimension.
      return true;
  }
  // These two fields follow the body of every kind handled above, so each case must read exactly
  // its own bytes. Both are multiplied into sizes, where an infinity or NaN would spread.
  if (!in_->F64(&d.extension_offset) || !in_->F64(&d.arrow_factor) || !Finite(d.extension_offset) ||
      !Finite(d.arrow_factor))
    return false;
  return MakeDimension(d);
}

}  // namespace qvwold
