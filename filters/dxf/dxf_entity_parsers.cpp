// The entity parsers: the groups of each simple kind, TEXT with its control
// codes, VIEWPORT filled from its extended data, MLINE with its checked
// vertex and element counts, MTEXT assembled from its chunks, and the ACIS
// solids handed to the loader.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dxf_objects.h"
#include "dxf_reader.h"
#include "dxf_text.h"

namespace dxf {

namespace {

// The limit for the collected chunks and for the plain text made from them. The chunk buffer is
// one byte larger for the terminator.
constexpr size_t kMtextCap = 32766;

// A DXF point spreads over three codes ten apart: base 11 takes 11 as x, 21 as y and 31 as z.
// Another code answers false and leaves the point untouched.
bool Point(int32_t code, int32_t base, const char* v, DxfPoint3& p) {
  if (code == base) p.x = DxfParseReal(v);
  else if (code == base + 10) p.y = DxfParseReal(v);
  else if (code == base + 20) p.z = DxfParseReal(v);
  else return false;
  return true;
}

// 1 taken, 0 not a group of the kind, -1 out of memory.
int TakeBodyGroup(int32_t type, void* body, int32_t c, const char* v) {
  // The cases are body types as DxfEntityType gives them. Types 40 and 41 are missing because
  // ReadSimple sends MLINE and MTEXT to parsers of their own.
  switch (type) {
    case 19:  // LINE
    case 32:  // 3DLINE
    {
      auto* r = static_cast<DxfLineRecord*>(body);
      // The bool becomes the 1 or 0 of the result; -1 comes from the cases that store a text.
      return Point(c, 10, v, r->start) || Point(c, 11, v, r->end);
    }
    case 20: {
      auto* r = static_cast<DxfPointRecord*>(body);
      // Angles in these records are scaled by kDegree as they are read, so later code must not
      // convert them again.
      if (c == 50) return r->angle = DxfParseReal(v) * kDegree, 1;
      return Point(c, 10, v, r->position);
    }
    case 21: {
      auto* r = static_cast<DxfCircleRecord*>(body);
      if (c == 40) return r->radius = DxfParseReal(v), 1;
      return Point(c, 10, v, r->centre);
    }
    case 22: {
      auto* r = static_cast<DxfArcRecord*>(body);
      if (c == 40) return r->radius = DxfParseReal(v), 1;
      if (c == 50) return r->start_angle = DxfParseReal(v) * kDegree, 1;
      if (c == 51) return r->end_angle = DxfParseReal(v) * kDegree, 1;
      return Point(c, 10, v, r->centre);
    }
    case 23:
    case 24: {
      auto* r = static_cast<DxfQuadRecord*>(body);
      // Corner k has the codes 10 + k, 20 + k and 30 + k, so a code fits one corner at most: 23 is
      // the y of corner 3.
      for (int k = 0; k < 4; ++k)
        if (Point(c, 10 + k, v, r->corner[k])) return 1;
      return 0;
    }
    case 25: {
      auto* r = static_cast<DxfTextRecord*>(body);
      switch (c) {
        case 40: r->height = DxfParseReal(v); return 1;
        case 1: {
          // Text without "%%" or '^' holds no control code and is stored directly, which spares
          // the common case a string copy.
          if (!std::strstr(v, "%%") && !std::strchr(v, '^')) return DxfSetText(r->text, v) ? 1 : -1;
          bool underline = false;
          const std::string text = DxfReplaceTextCodes(v, &underline);
          // The underline code is taken out of the text, so the record's flag is what keeps it.
          if (underline) r->underline = 1;
          return DxfSetText(r->text, text.c_str()) ? 1 : -1;
        }
        case 50: r->rotation = DxfParseReal(v) * kDegree; return 1;
        case 41: r->width_factor = DxfParseReal(v); return 1;
        case 51: r->oblique_angle = DxfParseReal(v) * kDegree; return 1;
        // An empty style name is stored as "STANDARD".
        case 7: return DxfSetText(r->style, *v ? v : "STANDARD") ? 1 : -1;
        case 71: r->generation_flags = DxfParseInt16(v); return 1;
        case 72: r->horizontal_justification = DxfParseInt16(v); return 1;
        case 73: r->vertical_justification = DxfParseInt16(v); return 1;
        default: return Point(c, 10, v, r->insertion) || Point(c, 11, v, r->alignment);
      }
    }
    case 26: {
      auto* r = static_cast<DxfShapeRecord*>(body);
      switch (c) {
        case 40: r->size = DxfParseReal(v); return 1;
        case 2: return DxfSetText(r->name, v) ? 1 : -1;
        case 50: r->rotation = DxfParseReal(v) * kDegree; return 1;
        case 41: r->x_scale = DxfParseReal(v); return 1;
        case 51: r->oblique_angle = DxfParseReal(v) * kDegree; return 1;
        default: return Point(c, 10, v, r->insertion);
      }
    }
    case 27: {
      auto* r = static_cast<DxfInsertRecord*>(body);
      switch (c) {
        // ReadInsert looks at this after the last group of the INSERT to decide whether ATTRIBs
        // and a SEQEND must follow.
        case 66: r->attributes_follow = DxfParseInt16(v); return 1;
        case 2: return DxfSetText(r->block_name, v) ? 1 : -1;
        case 41: r->x_scale = DxfParseReal(v); return 1;
        case 42: r->y_scale = DxfParseReal(v); return 1;
        case 43: r->z_scale = DxfParseReal(v); return 1;
        case 50: r->rotation = DxfParseReal(v) * kDegree; return 1;
        case 70: r->column_count = DxfParseInt16(v); return 1;
        case 71: r->row_count = DxfParseInt16(v); return 1;
        case 44: r->column_spacing = DxfParseReal(v); return 1;
        case 45: r->row_spacing = DxfParseReal(v); return 1;
        default: return Point(c, 10, v, r->insertion);
      }
    }
    case 30: {
      auto* r = static_cast<DxfPolylineRecord*>(body);
      switch (c) {
        // Stored for the record; ReadPolyline goes by the VERTEX that really follows.
        case 66: r->vertices_follow = DxfParseInt16(v); return 1;
        case 70: r->flags = DxfParseInt16(v); return 1;
        // A width of 0 is a valid value, so a bit records that the group was there. ReadPolyline
        // uses the bits to fill in a missing end width.
        case 40: r->start_width = DxfParseReal(v); r->widths_seen |= 1; return 1;
        case 41: r->end_width = DxfParseReal(v); r->widths_seen |= 2; return 1;
        case 71: r->mesh_m = DxfParseInt16(v); return 1;
        case 72: r->mesh_n = DxfParseInt16(v); return 1;
        case 73: r->smooth_m = DxfParseInt16(v); return 1;
        case 74: r->smooth_n = DxfParseInt16(v); return 1;
        case 75: r->curve_type = DxfParseInt16(v); return 1;
        default: return Point(c, 10, v, r->elevation);
      }
    }
    case 31: {
      auto* r = static_cast<DxfVertexRecord*>(body);
      switch (c) {
        case 40: r->start_width = DxfParseReal(v); return 1;
        case 41: r->end_width = DxfParseReal(v); return 1;
        case 42: r->bulge = DxfParseReal(v); return 1;
        case 70: r->flags = DxfParseInt16(v); return 1;
        case 50: r->tangent = DxfParseReal(v); return 1;
        // Codes 71 to 74 map to face[0] to face[3].
        case 71: case 72: case 73: case 74: r->face[c - 71] = DxfParseInt16(v); return 1;
        default: return Point(c, 10, v, r->position);
      }
    }
    case 33: {
      auto* r = static_cast<Dxf3DFaceRecord*>(body);
      if (c == 70) return r->invisible_edges = DxfParseInt16(v), 1;
      for (int k = 0; k < 4; ++k)
        if (Point(c, 10 + k, v, r->corner[k])) return 1;
      return 0;
    }
    case 34: {
      auto* r = static_cast<DxfDimensionRecord*>(body);
      switch (c) {
        case 1: return DxfSetText(r->text, v) ? 1 : -1;
        case 2: return DxfSetText(r->block_name, v) ? 1 : -1;
        case 3: return DxfSetText(r->style, v) ? 1 : -1;
        case 40: r->leader_length = DxfParseReal(v); return 1;
        case 50: r->angle = DxfParseReal(v) * kDegree; return 1;
        case 51: r->horizontal_direction = DxfParseReal(v); return 1;
        case 52: r->oblique_angle = DxfParseReal(v) * kDegree; return 1;
        case 53: r->text_rotation = DxfParseReal(v) * kDegree; return 1;
        case 70: r->type = DxfParseInt16(v); return 1;
        // Known but not kept. Answering 1 keeps them away from DropOrFail.
        case 43: case 54: return 1;
        default:
          // Seven points with the bases 10 to 16 use the codes 10 to 16, 20 to 26 and 30 to 36,
          // which do not meet the codes handled above.
          return Point(c, 10, v, r->definition) || Point(c, 11, v, r->text_middle) ||
                 Point(c, 12, v, r->clone_insertion) || Point(c, 13, v, r->definition2) ||
                 Point(c, 14, v, r->definition3) || Point(c, 15, v, r->definition4) ||
                 Point(c, 16, v, r->definition5);
      }
    }
    case 35: {
      auto* r = static_cast<DxfViewportRecord*>(body);
      // The groups give the frame on the sheet; the view shown in it comes from the extended data,
      // in FillViewportFromExtData.
      switch (c) {
        case 10: r->centre.x = DxfParseReal(v); return 1;
        case 20: r->centre.y = DxfParseReal(v); return 1;
        case 30: r->centre.z = DxfParseReal(v); return 1;
        case 40: r->width = DxfParseReal(v); return 1;
        case 41: r->height = DxfParseReal(v); return 1;
        case 68: r->status = DxfParseInt16(v); return 1;
        case 69: r->id = DxfParseInt16(v); return 1;
        default: return 0;
      }
    }
    case 38: {
      auto* r = static_cast<DxfEllipseRecord*>(body);
      switch (c) {
        case 40: r->ratio = DxfParseReal(v); return 1;
        // DXF gives the ellipse parameters in radians, hence no kDegree here.
        case 41: r->start_parameter = DxfParseReal(v); return 1;
        case 42: r->end_parameter = DxfParseReal(v); return 1;
        default: return Point(c, 10, v, r->centre) || Point(c, 11, v, r->major_axis);
      }
    }
    case 43:
    case 47: {
      auto* r = static_cast<DxfRayRecord*>(body);
      return Point(c, 10, v, r->base) || Point(c, 11, v, r->direction);
    }
    default:
      return 0;
  }
}

// Takes a body type, not a place, and gives the kind for the head. ReleaseBody uses the same
// mapping to check that head and body still belong together.
int16_t KindOfPlace(int32_t type) {
  switch (type) {
    case 19: return kKindLine;
    case 20: return kKindPoint;
    case 21: return kKindCircle;
    case 22: return kKindArc;
    case 23: return kKindTrace;
    case 24: return kKindSolid;
    case 25: return kKindText;
    case 26: return kKindShape;
    case 27: return kKindInsert;
    case 30: return kKindPolyline;
    case 31: return kKindVertex;
    case 32: return kKind3DLine;
    case 33: return kKind3DFace;
    case 34: return kKindDimension;
    case 35: return kKindViewport;
    case 38: return kKindEllipse;
    case 40: return kKindMline;
    case 41: return kKindMtext;
    case 43: return kKindRay;
    case 47: return kKindXline;
    default: return kKindNone;
  }
}

}  // namespace

namespace {

// The body types that own nothing: plain records of numbers.
bool IsPlainBody(int32_t type) {
  // A record that holds a text or an allocated array must stay off this list: NewBody resets a
  // reused body with memcpy, which would lose or share its pointers.
  switch (type) {
    case 19: case 20: case 21: case 22: case 23: case 24: case 31: case 32: case 33: case 38: case 43: case 47:
      return true;
    default:
      return false;
  }
}

// Must cover the same types as IsPlainBody. The default stands for the rays 43 and 47, so a new
// plain type needs its own case here.
size_t PlainBodySize(int32_t type) {
  switch (type) {
    case 19: case 32: return sizeof(DxfLineRecord);
    case 20: return sizeof(DxfPointRecord);
    case 21: return sizeof(DxfCircleRecord);
    case 22: return sizeof(DxfArcRecord);
    case 23: case 24: return sizeof(DxfQuadRecord);
    case 31: return sizeof(DxfVertexRecord);
    case 33: return sizeof(Dxf3DFaceRecord);
    case 38: return sizeof(DxfEllipseRecord);
    default: return sizeof(DxfRayRecord);
  }
}

}  // namespace

// Reuses the last released body of a plain type. The first LINE allocates; the second also makes
// the template in fresh_body_ and resets the spare from it; from the third on, a body that came
// back costs no allocation.
void* DxfReader::NewBody(int32_t type) {
  if (!IsPlainBody(type)) return NewDxfRecord(type);
  void*& spare = spare_body_[type];
  if (!spare) return NewDxfRecord(type);
  void*& fresh = fresh_body_[type];
  if (!fresh) fresh = NewDxfRecord(type);
  // Without a template the spare cannot be reset, so it stays where it is and a new record is
  // tried.
  if (!fresh) return NewDxfRecord(type);
  void* body = spare;
  // The slot is emptied before the body goes out, so that one body does not end up with two heads.
  spare = nullptr;
  std::memcpy(body, fresh, PlainBodySize(type));
  return body;
}

void DxfReader::ReleaseBody(DxfEntityHead* head) {
  const int32_t type = body_type_;
  // Cleared at once, so a later release without a new ReadSimple finds type 0 and frees the body
  // normally.
  body_type_ = 0;
  // There is one spare per type. A body is kept if it is still on the head, is plain, matches the
  // head's kind and finds the slot empty; otherwise it is freed below.
  if (head->body && IsPlainBody(type) && KindOfPlace(type) == head->kind && !spare_body_[type]) {
    spare_body_[type] = head->body;
    head->body = nullptr;
    return;
  }
  FreeDxfRecord(kRecordEntityBody, head);
}

// True means that the next group 0 was reached, and its name is then in value_. A failure or the
// end of the input answers false.
bool DxfReader::ReadSimple(DxfEntityHead* head, int32_t type) {
  void* body = NewBody(type);
  body_type_ = type;
  if (!body) {
    flags_ |= kFlagMemory;
    return false;
  }
  // The body is hung on the head before the first group is read, so a failure below leaves it to
  // the head's owner to free.
  head->kind = KindOfPlace(type);
  head->body = body;
  while (ReadDxfGroup()) {
    if (code_ == 0) return true;
    // Shared codes win over those of the kind, so 5, 6, 8, 38, 39, 62 or 210 do not reach the
    // parsers below.
    if (ReadDxfCommonGroup(head)) {
      if (flags_) return false;
      continue;
    }
    int taken;
    // These two parsers set flags_ themselves, so their answer says just whether the code was
    // theirs.
    if (type == 40) taken = TakeMlineGroup(static_cast<DxfMlineRecord*>(body)) ? 1 : 0;
    else if (type == 41) taken = TakeMtextGroup(static_cast<DxfMtextRecord*>(body)) ? 1 : 0;
    else taken = TakeBodyGroup(type, body, code_, value_);
    if (taken < 0) flags_ |= kFlagMemory;
    else if (taken == 0) DropOrFail();
    if (flags_) return false;
  }
  return false;
}

bool DxfReader::ReadText(DxfEntityHead* head) { return ReadSimple(head, 25); }

bool DxfReader::ReadViewport(DxfEntityHead* head) {
  if (!ReadSimple(head, 35)) return false;
  // The extended data is complete once the next object has been reached, and must be used before
  // the entity loop clears ext_data_begun_.
  if (!flags_) FillViewportFromExtData(static_cast<DxfViewportRecord*>(head->body));
  return !flags_;
}

void DxfReader::FillViewportFromExtData(DxfViewportRecord* r) {
  // The record is packed: its members are written through their offsets.
  using V = DxfViewportRecord;
  // In the extended data the order decides, not the code: the first 1040 is the view twist, the
  // second the view height, the third the centre's x. Reordering the table changes the meaning.
  static const size_t kReals[14] = {offsetof(V, view_twist),     offsetof(V, view_height),
                                    offsetof(V, view_centre_x),  offsetof(V, view_centre_y),
                                    offsetof(V, lens_length),    offsetof(V, front_clip),
                                    offsetof(V, back_clip),      offsetof(V, snap_angle),
                                    offsetof(V, snap_base_x),    offsetof(V, snap_base_y),
                                    offsetof(V, snap_spacing_x), offsetof(V, snap_spacing_y),
                                    offsetof(V, grid_spacing_x), offsetof(V, grid_spacing_y)};
  // The same for group 1070: the first is the data version, the fifth the UCS icon.
  static const size_t kInts[10] = {offsetof(V, data_version), offsetof(V, view_mode),  offsetof(V, circle_zoom),
                                   offsetof(V, fast_zoom),    offsetof(V, ucs_icon),   offsetof(V, snap),
                                   offsetof(V, grid),         offsetof(V, snap_style), offsetof(V, snap_isopair),
                                   offsetof(V, hidden_in_plot)};
  static const size_t kPoints[2] = {offsetof(V, view_target), offsetof(V, view_direction)};
  auto* bytes = reinterpret_cast<unsigned char*>(r);
  // Copies byte by byte, because a packed member may lie at an address that is not aligned for a
  // double.
  auto put_real = [&](size_t at, double v) { std::memcpy(bytes + at, &v, sizeof v); };
  // Without extended data of its own the view port keeps what its groups have set.
  if (!ext_data_begun_) return;
  int points = 0, real_count = 0, int_count = 0;
  size_t point = 0;  // offset of the point being filled, 0 for none
  const int32_t n = context_->ExtDataCount();
  for (int32_t i = 0; i < n && !flags_; ++i) {
    const DxfExtItem* item = context_->ExtDataItem(i);
    if (!item) break;
    switch (item->code) {
      case 1001: std::memcpy(r->application, "ACAD", 5); break;
      case 1000: std::memcpy(r->data_tag, "MVIEW", 6); break;
      case 1010:
        // The first 1010 is the target and the second the direction. From the third on, point is 0
        // and the y and z that follow are dropped too, so neither member may sit at offset 0.
        point = points < 2 ? kPoints[points] : 0;
        ++points;
        if (point) put_real(point, item->real);
        break;
      case 1020: if (point) put_real(point + sizeof(double), item->real); break;
      case 1030: if (point) put_real(point + 2 * sizeof(double), item->real); break;
      // The counter runs on past the table, and values beyond the fourteenth are ignored.
      case 1040: if (real_count < 14) put_real(kReals[real_count], item->real); ++real_count; break;
      case 1070:
        if (int_count < 10) {
          const int16_t v = static_cast<int16_t>(item->integer);
          std::memcpy(bytes + kInts[int_count], &v, sizeof v);
        }
        ++int_count;
        break;
      // Braces and layer names carry no value for the record, and they do not move the counters.
      case 1002: case 1003: break;
      default: DropOrFail(); break;
    }
  }
}

// True means that the code belongs to an MLINE, even when its value was refused. The refusal is in
// flags_, which ReadSimple checks next.
bool DxfReader::TakeMlineGroup(DxfMlineRecord* r) {
  const char* v = value_;
  switch (code_) {
    case 2: if (!DxfSetText(r->style, v)) flags_ |= kFlagMemory; return true;
    case 40: r->scale = DxfParseReal(v); return true;
    case 70: r->justification = DxfParseInt16(v); return true;
    case 71: r->flags = DxfParseInt16(v); return true;
    case 10: r->start.x = DxfParseReal(v); return true;
    case 20: r->start.y = DxfParseReal(v); return true;
    case 30: r->start.z = DxfParseReal(v); return true;
    case 75: return true;
    default: break;
  }
  // Answers true when there is nothing to do: no elements, or an array already there. calloc
  // leaves counts at 0 and value pointers null until the groups 74 arrive.
  auto alloc_elements = [&](DxfMlineVertex& vx) {
    if (r->element_count <= 0 || vx.elements) return true;
    vx.elements = static_cast<DxfMlineParams*>(std::calloc(static_cast<size_t>(r->element_count), sizeof(DxfMlineParams)));
    return vx.elements != nullptr;
  };
  if (code_ == 72 || code_ == 73) {
    const int bit = code_ == 72 ? 1 : 2;
    const int32_t n = DxfParseInt(v);
    // Each count may come once. A second one would replace arrays that are already allocated.
    if (r->counts_seen & bit) {
      flags_ |= kFlagFormat;
      return true;
    }
    r->counts_seen = static_cast<int16_t>(r->counts_seen | bit);
    // Nine pairs per vertex, one group 74 per element and vertex.
    const int64_t vertices = code_ == 72 ? n : r->vertex_count;
    const int64_t elements = code_ == 73 ? n : r->element_count;
    // The counts are checked before memory is taken for them, so that a huge count in a short file
    // fails early. After 72 = 3, a 73 = 2 asks for 3 * 2 = 6 groups 74. The range test comes first
    // and bounds the product.
    if (n < 0 || n > INT16_MAX || !CanFill(vertices, 9) || !CanFill(vertices * (elements > 0 ? elements : 0), 1)) {
      flags_ |= kFlagFormat;
      return true;
    }
    if (code_ == 72) {
      r->vertex_count = static_cast<int16_t>(n);
      if (n > 0) {
        r->vertices = static_cast<DxfMlineVertex*>(std::calloc(static_cast<size_t>(n), sizeof(DxfMlineVertex)));
        if (!r->vertices) {
          // Count and array must agree, since the loops over the vertices go by the count.
          r->vertex_count = 0;
          flags_ |= kFlagMemory;
          return true;
        }
      }
    } else {
      r->element_count = static_cast<int16_t>(n);
    }
    // The counts may come in either order; the element arrays are made by the one that arrives
    // second.
    if (r->vertices && r->element_count > 0)
      for (int32_t i = 0; i < r->vertex_count; ++i)
        if (!alloc_elements(r->vertices[i])) {
          flags_ |= kFlagMemory;
          return true;
        }
    return true;
  }
  if (code_ == 11) {
    // Group 11 opens the next vertex, and the index is raised before use. With a count of 2 and
    // the index at 1, 1 + 1 >= 2 and a third group 11 sets the format flag.
    if (r->vertex + 1 >= r->vertex_count || !r->vertices) {
      flags_ |= kFlagFormat;
      return true;
    }
    ++r->vertex;
    r->vertices[r->vertex].position.x = DxfParseReal(v);
    return true;
  }
  // The position in this list selects the member in the switch below and the counter in
  // coordinate_seen, so the three must stay in step.
  static const int32_t kFollowers[8] = {21, 31, 12, 22, 32, 13, 23, 33};
  for (int k = 0; k < 8; ++k) {
    if (code_ != kFollowers[k]) continue;
    // Each counter must equal the vertex index. At vertex 2 a code must have come twice before; a
    // repeat finds 3 and a code missing from vertex 1 finds 1, and both are format errors. The
    // order within a vertex is free.
    if (r->vertex < 0 || r->vertex >= r->vertex_count || r->coordinate_seen[k] != r->vertex) {
      flags_ |= kFlagFormat;
      return true;
    }
    ++r->coordinate_seen[k];
    DxfMlineVertex& vx = r->vertices[r->vertex];
    const double d = DxfParseReal(v);
    switch (k) {
      case 0: vx.position.y = d; break;
      case 1: vx.position.z = d; break;
      case 2: vx.direction.x = d; break;
      case 3: vx.direction.y = d; break;
      case 4: vx.direction.z = d; break;
      case 5: vx.miter.x = d; break;
      case 6: vx.miter.y = d; break;
      case 7: vx.miter.z = d; break;
    }
    return true;
  }
  if (code_ == 74) {
    // An index of 0 or more was already held below vertex_count by group 11, so the lower bound is
    // enough here.
    if (r->vertex < 0 || !r->vertices) {
      flags_ |= kFlagFormat;
      return true;
    }
    DxfMlineVertex& vx = r->vertices[r->vertex];
    const int32_t n = DxfParseInt(v);
    // A group 74 opens the next element of the current vertex, so it needs a group 73 before it
    // and may come element_count times per vertex.
    if (!vx.elements || vx.elements_read >= r->element_count || n < 0 || n > INT16_MAX || !CanFill(n, 1)) {
      flags_ |= kFlagFormat;
      return true;
    }
    DxfMlineParams& e = vx.elements[vx.elements_read++];
    e.count = static_cast<int16_t>(n);
    if (n > 0) {
      e.values = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
      if (!e.values) {
        // Set back so that groups 41 are refused instead of written through a null pointer.
        e.count = 0;
        flags_ |= kFlagMemory;
      }
    }
    return true;
  }
  if (code_ == 41) {
    DxfMlineParams* e = nullptr;
    if (r->vertex >= 0 && r->vertices) {
      DxfMlineVertex& vx = r->vertices[r->vertex];
      // Values belong to the element that the last group 74 opened. A new vertex starts without
      // one, so a 41 before its first 74 is refused.
      if (vx.elements && vx.elements_read > 0) e = &vx.elements[vx.elements_read - 1];
    }
    // After 74 = 2 two groups 41 fit and a third is a format error. Values that do not come stay 0
    // from calloc.
    if (!e || e->read >= e->count) {
      flags_ |= kFlagFormat;
      return true;
    }
    e->values[e->read++] = DxfParseReal(v);
    return true;
  }
  return false;
}

bool DxfReader::ReadMline(DxfEntityHead* head) { return ReadSimple(head, 40); }

bool DxfReader::TakeMtextGroup(DxfMtextRecord* r) {
  const char* v = value_;
  switch (code_) {
    case 7: if (!DxfSetText(r->style, v)) flags_ |= kFlagMemory; return true;
    case 40: r->height = DxfParseReal(v); return true;
    case 41: r->reference_width = DxfParseReal(v); return true;
    case 71: r->attachment = DxfParseInt16(v); return true;
    case 72: r->direction = DxfParseInt16(v); return true;
    case 1:
    case 3: {
      // Groups 3 carry the leading chunks and group 1 the last. Text after the group 1 is a format
      // error.
      if (r->finished) {
        flags_ |= kFlagFormat;
        return true;
      }
      if (!r->chunks) {
        // Allocated once at full size, so the chunks are appended without moving the buffer.
        r->chunks = static_cast<char*>(std::malloc(kMtextCap + 1));
        if (!r->chunks) {
          flags_ |= kFlagMemory;
          return true;
        }
      }
      const size_t n = std::strlen(v);
      const size_t room = kMtextCap - static_cast<size_t>(r->chunk_length);
      // Text beyond the limit is cut without an error. With 32750 bytes held, a chunk of 250 finds
      // room for 16; the terminator then goes to index 32766, the last byte of the buffer.
      const size_t take = n < room ? n : room;
      std::memcpy(r->chunks + r->chunk_length, v, take);
      r->chunk_length += static_cast<int32_t>(take);
      r->chunks[r->chunk_length] = 0;
      if (code_ == 1) {
        r->finished = 1;
        // Converted in one go at the end, because a formatting code may be split between two
        // chunks.
        const std::string plain = DxfMtextPlain(std::string(r->chunks, static_cast<size_t>(r->chunk_length)), kMtextCap);
        if (!DxfSetText(r->text, plain.c_str())) flags_ |= kFlagMemory;
      }
      return true;
    }
    default:
      return Point(code_, 10, v, r->insertion) || Point(code_, 11, v, r->x_axis) ||
             Point(code_, 12, v, r->second_direction);
  }
}

bool DxfReader::ReadMtext(DxfEntityHead* head) { return ReadSimple(head, 41); }

// The solid goes from the loader straight into the drawing. The head gets a kind but no body, and
// true hands it over in that form.
bool DxfReader::ReadAcisEntity(DxfEntityHead* head, int16_t kind) {
  head->kind = kind;
  head->body = nullptr;
  // Where the lines after the last pair begin: the first group 1 is read
  // again from there by the loader.
  int64_t resume = TellDxfFile(file_);
  const DxfAcisLoader loader = GetDxfAcisLoader();
  while (ReadDxfGroup()) {
    if (code_ == 0) return true;
    if (code_ == 1) {
      // Without a loader, or when the file position is unknown, the solid's text is passed over
      // and the head is still handed on.
      if (loader && resume >= 0) {
        const int64_t after = TellDxfFile(file_);
        // The loader has to see the group 1 pair itself, so the file goes back to the place before
        // it.
        if (after >= resume && SeekDxfFile(file_, resume, 0) == 0) {
          loader(file_, context_->CurrentTarget(), context_->Drawing(), context_->App());
          // The loader may stop anywhere, so the file is set back to a known place from which the
          // skip finds the next object.
          if (SeekDxfFile(file_, resume, 0) != 0) flags_ |= kFlagReadFailed;
          // The group 1 pair is read once more by the skip below.
          bytes_read_ -= after - resume;
          lines_read_ -= 2;
        }
      }
      SkipDxfGroupsUntil(0, nullptr, 0);
      return !flags_;
    }
    // Group 70 is accepted without being kept.
    if (!ReadDxfCommonGroup(head) && code_ != 70) DropOrFail();
    if (flags_) return false;
    // Moved on after each group, so that it stands just before the pair read next. This relies on
    // the file position lying directly behind the last pair.
    resume = TellDxfFile(file_);
  }
  return false;
}

}  // namespace dxf
