// The DXF writer's sections: HEADER with the header variables, TABLES with
// the VPORT, LTYPE, LAYER and STYLE tables, BLOCKS with the named and
// generated blocks, ENTITIES, the entity loop with its writer per entity
// type, and the extended data after each entity.
#include <cmath>
#include <cstring>
#include <new>

#include "dxf_objects.h"
#include "dxf_writer.h"
#include "export_builder.h"

namespace dxf {

namespace {

constexpr double kSmall = 1e-7;
// 180 / pi: multiplies angles held in radians on their way to groups that take degrees.
constexpr double kDegrees = 57.29577951308232;

// Used to leave out groups whose value is the default 0, with a tolerance for rounding.
bool Small(double v) { return std::fabs(v) <= kSmall; }

// Ties a table's name in the file to the record type allocated for its entries and to the selector
// by which the builder is asked for them.
struct Table {
  const char* name;
  int32_t type;
  int32_t selector;
};
constexpr Table kTables[8] = {{"VPORT", kRecordVport, 3}, {"LTYPE", kRecordLtype, 4},    {"LAYER", kRecordLayer, 5},
                              {"STYLE", kRecordStyle, 6}, {"VIEW", kRecordView, 7},      {"DIMSTYLE", kRecordDimStyle, 12},
                              {"UCS", kRecordUcs, 8},     {"APPID", kRecordAppId, 11}};

// Only the first four tables ask the builder. VIEW, DIMSTYLE, UCS and APPID report 0 entries and
// so are left out of the file.
int32_t EntriesOf(CDxfExportBuilder& builder, int32_t index) {
  return index < 4 ? builder.CountTableEntries(kTables[index].selector) : 0;
}

}  // namespace

// --- HEADER --------------------------------------------------------------------

void CDxfWriter::WriteHeaderSection() {
  if (state_) return;
  // With nothrow new a failed allocation gives null, which is turned into a state bit here instead
  // of an exception.
  std::unique_ptr<DxfHeaderValue[]> values(new (std::nothrow) DxfHeaderValue[kDxfHeaderVariableCount]);
  if (!values) {
    state_ |= kNoMemory;
    return;
  }
  builder_->FillHeaderRecord(values.get(), kDxfHeaderVariableCount);
  WriteGroup(0, "SECTION");
  WriteGroup(2, "HEADER");
  for (int32_t i = 0; i < kDxfHeaderVariableCount; ++i) {
    // Counted before the test below, so variables that are left out also advance the progress.
    Step();
    const DxfHeaderVariable& var = kDxfHeaderVariables[i];
    const DxfHeaderValue& v = values[static_cast<size_t>(i)];
    // Only the variables with index 0 to 149 are written, even when a later one is present.
    if (!v.present || i > 149) continue;
    WriteGroup(9, var.name);
    // Type 0 is a text and type 1 an integer cut to 16 bits. The other types are one to three
    // reals, each under its own group code.
    if (var.type == 0) WriteGroup(var.codes[0], v.text.c_str());
    else if (var.type == 1) WriteInt(var.codes[0], static_cast<int16_t>(v.number));
    else
      for (int k = 0; k < var.count && k < 3; ++k) WriteReal(var.codes[k], v.real[k]);
  }
  WriteGroup(0, "ENDSEC");
}

// --- TABLES --------------------------------------------------------------------

int32_t CDxfWriter::CountTableEntries() {
  // Uses the same EntriesOf as WriteTablesSection, so the total agrees with the counts written in
  // group 70.
  int32_t n = 0;
  for (int32_t i = 0; i < 8; ++i) n += EntriesOf(*builder_, i);
  return n;
}

void CDxfWriter::WriteTablesSection() {
  if (state_) return;
  WriteGroup(0, "SECTION");
  WriteGroup(2, "TABLES");
  for (int32_t t = 0; t < 8 && !state_; ++t) {
    const int32_t count = EntriesOf(*builder_, t);
    // A table without entries gets neither a head nor an ENDTAB.
    if (count == 0) continue;
    WriteGroup(0, "TABLE");
    WriteGroup(2, kTables[t].name);
    WriteInt(70, count);
    for (int32_t e = 0; e < count && !state_; ++e) {
      WriteGroup(0, kTables[t].name);
      Step();
      // The builder hands out entries one after another, so this has to be called exactly once for
      // each announced entry.
      WriteTableEntry(t);
    }
    WriteGroup(0, "ENDTAB");
  }
  WriteGroup(0, "ENDSEC");
}

// Writes the groups that follow the entry's group 0, which the caller has already written. The
// record lives only for this call and is freed on both ways out.
void CDxfWriter::WriteTableEntry(int32_t index) {
  const Table& table = kTables[index];
  void* record = NewDxfRecord(table.type);
  // The same state bit covers a failed allocation and a builder that delivers no entry; either way
  // the loops of WriteTablesSection stop.
  if (!record || !builder_->NextTableEntry(table.selector, record)) {
    FreeDxfRecord(table.type, record);
    state_ |= kNoMemory;
    return;
  }
  if (table.type == kRecordVport) {
    const auto* v = static_cast<DxfVportRecord*>(record);
    WriteGroup(2, v->name);
    WriteInt(70, v->flags);
    // The position gives the codes: snap_base at index 3 goes to 13 and 23. The order matches the
    // bases that TakeVport reads.
    const DxfPoint2* pairs[6] = {&v->lower_left, &v->upper_right, &v->view_centre,
                                 &v->snap_base,  &v->snap_spacing, &v->grid_spacing};
    for (int k = 0; k < 6; ++k) {
      WriteReal(10 + k, pairs[k]->x);
      WriteReal(20 + k, pairs[k]->y);
    }
    WriteReal(16, v->view_direction.x);
    WriteReal(26, v->view_direction.y);
    WriteReal(36, v->view_direction.z);
    WritePoint(17, v->view_target, false);
    WriteReal(40, v->view_height);
    WriteReal(41, v->aspect_ratio);
    WriteReal(42, v->lens_length);
    WriteReal(43, v->front_clip);
    WriteReal(44, v->back_clip);
    WriteReal(50, v->snap_rotation);
    WriteReal(51, v->view_twist);
    // Index k goes to group 71 + k, so grid_on at index 5 becomes group 76, as in TakeVport.
    const int16_t modes[8] = {v->view_mode, v->circle_zoom, v->fast_zoom, v->ucs_icon,
                              v->snap_on,   v->grid_on,     v->snap_style, v->snap_isopair};
    for (int k = 0; k < 8; ++k) WriteInt(71 + k, modes[k]);
  } else if (table.type == kRecordLtype) {
    const auto* l = static_cast<DxfLtypeRecord*>(record);
    WriteGroup(2, l->name);
    WriteInt(70, l->flags);
    WriteGroup(3, l->description);
    WriteInt(72, l->alignment);
    WriteInt(73, l->dash_count);
    WriteReal(40, l->pattern_length);
    // Tests the array as well as the count, so a record without dashes writes no group 49.
    for (int k = 0; k < l->dash_count && l->dashes; ++k) WriteReal(49, l->dashes[k]);
  } else if (table.type == kRecordLayer) {
    const auto* l = static_cast<DxfLayerRecord*>(record);
    WriteGroup(2, l->name);
    WriteInt(70, l->flags);
    WriteGroup(6, l->line_type);
    WriteInt(62, l->colour);
  } else if (table.type == kRecordStyle) {
    // The style entry consists of constants; nothing from the fetched record goes into it.
    // WriteText falls back to the same name, STANDARD.
    WriteGroup(2, "STANDARD");
    WriteInt(70, 0);
    WriteGroup(3, "txt");
    WriteGroup(4, "");
    WriteReal(40, 0.0);
    WriteReal(41, 1.0);
    WriteReal(42, 0.2);
    WriteReal(50, 0.0);
    WriteInt(71, 0);
  }
  FreeDxfRecord(table.type, record);
}

// --- BLOCKS and ENTITIES ---------------------------------------------------------

void CDxfWriter::WriteBlocksSection() {
  if (state_) return;
  // The head serves all blocks and is reset between them, while the block record is replaced after
  // each one.
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  auto* block = static_cast<DxfBlockRecord*>(NewDxfRecord(kRecordBlock));
  if (!head || !block) {
    state_ |= kNoMemory;
  } else {
    WriteGroup(0, "SECTION");
    WriteGroup(2, "BLOCKS");
    // With bit 0x01 the section stays empty, because WriteEntityList then writes the contents of
    // insertions in place and no INSERT refers to a block.
    while (!(export_flags_ & 0x01) && !state_ && builder_->FillBlockRecord(head, block)) {
      // Blocks without a name and the model space block are passed over together with their
      // entities.
      if (block->name && std::strcmp(block->name, "$MODEL_SPACE") != 0) {
        WriteGroup(0, "BLOCK");
        WriteCommonGroups(head);
        if (block->flags) WriteInt(70, block->flags);
        WriteGroup(2, block->name);
        if (block->path) WriteGroup(1, block->path);
        WritePoint(10, block->base, false);
        WriteGroup(3, block->name);
        // The entities come from the same builder that has just filled the block record, so they
        // have to be written before the next FillBlockRecord.
        WriteEntityList(*builder_);
        WriteGroup(0, "ENDBLK");
      }
      ResetDxfEntityHead(head);
      FreeDxfRecord(kRecordBlock, block);
      block = static_cast<DxfBlockRecord*>(NewDxfRecord(kRecordBlock));
      if (!block) state_ |= kNoMemory;
    }
    // The loop ends the same way after the last block and after a failure; only the builder's
    // state tells them apart.
    if (builder_->state()) state_ |= kFillFailed;
    WriteGroup(0, "ENDSEC");
  }
  FreeDxfRecord(kRecordEntityHead, head);
  FreeDxfRecord(kRecordBlock, block);
}

void CDxfWriter::WriteEntitiesSection() {
  if (state_) return;
  WriteGroup(0, "SECTION");
  WriteGroup(2, "ENTITIES");
  // If no block was chosen and walk 2 can be selected, its entities are written first. The builder
  // is then set back to walk 0 for the list below.
  if (!builder_->block_chosen() && builder_->SelectWalk(2)) {
    WriteEntityList(*builder_);
    builder_->SelectWalk(0);
  }
  WriteEntityList(*builder_);
  WriteGroup(0, "ENDSEC");
}

// Writes the contents of another graphic in place of an entity, through a second builder one level
// deeper. It calls WriteEntityList, which may come back here, so the depth test is what bounds the
// recursion. Root and matrix must live until the return; callers that own them dispose of them
// afterwards.
void CDxfWriter::WriteNested(CDxfExportBuilder& builder, GraphicRecord* root, const Matrix* matrix) {
  if (builder.depth() + 1 > kMaxInsertDepth) {
    state_ |= kFillFailed;  // insertions nested too deep, or a block inserting itself
    return;
  }
  std::unique_ptr<CDxfExportBuilder> nested(new (std::nothrow) CDxfExportBuilder(
      nullptr, root, builder.drawing(), matrix, 0, builder.depth() + 1));
  if (!nested) {
    state_ |= kNoMemory;
    return;
  }
  // Has to come before the walk, so that the nested entities are filled with the settings of the
  // outer builder.
  nested->CopySettingsFrom(builder);
  WriteEntityList(*nested);
  // The nested builder is gone after this method, so its failure is carried over into the writer's
  // state.
  if (nested->state()) state_ |= kFillFailed;
}

// Walks the shapes of a builder and writes each by its kind. One head record serves the whole
// list, so its body is freed and its fields are reset after every shape; otherwise values of one
// entity could show up in the next.
void CDxfWriter::WriteEntityList(CDxfExportBuilder& builder) {
  if (state_) return;
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  if (!head) {
    state_ |= kNoMemory;
    return;
  }
  for (;;) {
    const int16_t kind = builder.NextShape();
    if (!kind || state_ || builder.state()) break;
    Step();
    GraphicRecord* g = builder.current();
    switch (kind) {
      case kKindPoint: case kKindLine: case kKindArc: case kKindSolid: case kKindPolyline: case kKind3DFace:
      case kKindDimension: case kKindViewport: case kKindViewport2:
        WriteEntity(head, builder, kind);
        break;
      case kKindText:
        // Texts have three ways out, tried in this order: their own pieces, an exploded graphic if
        // the builder has one, and a plain TEXT entity.
        if (GraphicGetTextMode(g) == 3) {
          WriteNested(builder, g, builder.engine_matrix());  // written from its own pieces
        } else if (GraphicRecord* exploded = builder.TakeExploded(g)) {
          WriteNested(builder, exploded, builder.engine_matrix());
          // The exploded graphic was taken over from the builder, so it is disposed of here, after
          // its nested walk is finished.
          GraphicDispose(&exploded);
        } else {
          WriteText(head, builder);
        }
        break;
      case kKindInsert:
        if (export_flags_ & 0x01) {
          Matrix* matrix = nullptr;
          // The matrix is optional: when none comes back, the nested walk uses the builder's own.
          // One that was delivered is disposed of below, also when the contents are missing.
          GraphicRecord* contents = builder.InsertionContents(g, &matrix);
          if (contents) WriteNested(builder, contents, matrix ? matrix : builder.engine_matrix());
          else state_ |= kFillFailed;
          if (matrix) MatrixDispose(&matrix);
        } else {
          WriteEntity(head, builder, kind);
        }
        break;
      default:
        break;
    }
    WriteXData(builder);
    // The type kRecordEntityBody takes the head, not the body. The pointer is cleared next, so
    // that neither the reset nor the next FillBody meets a freed record.
    FreeDxfRecord(kRecordEntityBody, head);
    head->body = nullptr;
    ResetDxfEntityHead(head);
  }
  if (builder.state()) state_ |= kFillFailed;
  FreeDxfRecord(kRecordEntityHead, head);
}

// Writes the groups shared by all entities, directly after their group 0. Values equal to the DXF
// default are mostly left out: line type BYLAYER, colour 256, and zero elevation and thickness.
void CDxfWriter::WriteCommonGroups(const DxfEntityHead* head) {
  WriteGroup(8, head->layer ? head->layer : "0");
  if (head->line_type && std::strcmp(head->line_type, "BYLAYER") != 0) WriteGroup(6, head->line_type);
  if (head->colour != 256) WriteInt(62, head->colour);
  if (!Small(head->elevation)) WriteReal(38, head->elevation);
  if (!Small(head->thickness)) WriteReal(39, head->thickness);
  WriteInt(67, head->paper_space ? 1 : 0);
  const DxfPoint3& e = head->extrusion;
  // (0, 0, 1) is the default extrusion. It is written only when x or y differs from 0 or z from 1
  // by more than the tolerance.
  if (!Small(e.x) || !Small(e.y) || std::fabs(e.z - 1) > 2e-7) WritePoint(210, e, false);
}

// Attaches an empty body of the given type and lets the builder fill it. Body and kind must be set
// first, since FillRecord receives nothing but the head. On failure the body stays attached, and
// WriteEntityList frees it.
bool CDxfWriter::FillBody(DxfEntityHead* head, CDxfExportBuilder& builder, int32_t type, int16_t kind) {
  head->body = NewDxfRecord(type);
  if (!head->body) {
    state_ |= kNoMemory;
    return false;
  }
  head->kind = kind;
  if (!builder.FillRecord(head)) {
    state_ |= kFillFailed;
    return false;
  }
  return true;
}

void CDxfWriter::WriteEntity(DxfEntityHead* head, CDxfExportBuilder& builder, int16_t kind) {
  if (kind == kKindPolyline) {
    WritePolyline(head, builder);
    return;
  }
  // Pairs each kind with the number of its body record. The casts in the switch below rely on
  // these pairs, so both have to change together.
  static const struct {
    int16_t kind;
    int32_t type;
  } kTypes[] = {{kKindPoint, 20}, {kKindLine, 19}, {kKindArc, 22}, {kKindSolid, 24}, {kKind3DFace, 33}, {kKindInsert, 27},
                 {kKindDimension, 34}, {kKindViewport, 35}, {kKindViewport2, 35}};
  int32_t type = 0;
  for (const auto& t : kTypes)
    if (t.kind == kind) type = t.type;
  if (!FillBody(head, builder, type, kind)) return;
  switch (kind) {
    case kKindPoint: {
      const auto* p = static_cast<DxfPointRecord*>(head->body);
      WriteGroup(0, "POINT");
      WriteCommonGroups(head);
      WritePoint(10, p->position, true);
      break;
    }
    case kKindLine: {
      const auto* l = static_cast<DxfLineRecord*>(head->body);
      WriteGroup(0, "LINE");
      WriteCommonGroups(head);
      WritePoint(10, l->start, true);
      WritePoint(11, l->end, true);
      break;
    }
    case kKindArc: {
      const auto* a = static_cast<DxfArcRecord*>(head->body);
      // Equal angles mean a full circle. Angles 0 and 0 give CIRCLE; 0 and 1.5708 give ARC with 0
      // and 90 degrees. The tolerance grows with the end angle.
      const bool arc = std::fabs(a->start_angle - a->end_angle) > std::fabs(a->end_angle) * 1e-7 + 1e-7;
      WriteGroup(0, arc ? "ARC" : "CIRCLE");
      WriteCommonGroups(head);
      WritePoint(10, a->centre, true);
      WriteReal(40, a->radius);
      if (arc) {
        WriteReal(50, a->start_angle * kDegrees);
        WriteReal(51, a->end_angle * kDegrees);
      }
      break;
    }
    case kKindSolid:
    case kKind3DFace: {
      const bool face = kind == kKind3DFace;
      // The two records are different types, but each has four corners, which go to the bases 10
      // to 13.
      const DxfPoint3* corners = face ? static_cast<Dxf3DFaceRecord*>(head->body)->corner
                                      : static_cast<DxfQuadRecord*>(head->body)->corner;
      WriteGroup(0, face ? "3DFACE" : "SOLID");
      WriteCommonGroups(head);
      if (face) WriteInt(70, static_cast<Dxf3DFaceRecord*>(head->body)->invisible_edges);
      for (int k = 0; k < 4; ++k) WritePoint(10 + k, corners[k], true);
      break;
    }
    case kKindInsert: {
      const auto* i = static_cast<DxfInsertRecord*>(head->body);
      WriteGroup(0, "INSERT");
      WriteCommonGroups(head);
      WriteGroup(2, i->block_name);
      WritePoint(10, i->insertion, true);
      const double scales[3] = {i->x_scale, i->y_scale, i->z_scale};
      // The scales go to groups 41, 42 and 43, and a factor of 1 is left out because it is the
      // default.
      for (int k = 0; k < 3; ++k)
        if (std::fabs(scales[k] - 1) > 2e-7) WriteReal(41 + k, scales[k]);
      if (!Small(i->column_spacing)) WriteReal(44, i->column_spacing);
      if (!Small(i->row_spacing)) WriteReal(45, i->row_spacing);
      if (!Small(i->rotation)) WriteReal(50, i->rotation * kDegrees);
      if (i->attributes_follow) WriteInt(66, i->attributes_follow);
      if (i->column_count != 1) WriteInt(70, i->column_count);
      if (i->row_count != 1) WriteInt(71, i->row_count);
      break;
    }
    case kKindViewport:
    case kKindViewport2: {
      const auto* v = static_cast<DxfViewportRecord*>(head->body);
      WriteGroup(0, "VIEWPORT");
      WriteCommonGroups(head);
      WritePoint(10, v->centre, false);
      WriteReal(40, v->width);
      WriteReal(41, v->height);
      WriteInt(68, v->status);
      WriteInt(69, v->id);
      break;
    }
    case kKindDimension: {
      const auto* d = static_cast<DxfDimensionRecord*>(head->body);
      WriteGroup(0, "DIMENSION");
      WriteCommonGroups(head);
      WriteGroup(2, d->block_name ? d->block_name : "");
      if (d->text && *d->text) WriteGroup(1, d->text);
      WritePoint(10, d->definition, true);
      WritePoint(11, d->text_middle, true);
      WriteInt(70, d->type);
      // The low three bits hold the kind of dimension; higher bits are flags and are written with
      // the whole value in group 70. A type of 36 gives 36 & 7 = 4 and takes the branch with group
      // 15 and the leader length.
      switch (d->type & 0x7) {
        case 0:
        case 1:
          WritePoint(13, d->definition2, true);
          WritePoint(14, d->definition3, true);
          // The angle is left out at 0, its default, and is converted from radians.
          if (!Small(d->angle)) WriteReal(50, d->angle * kDegrees);
          break;
        case 3:
        case 4:
          WritePoint(15, d->definition4, true);
          WriteReal(40, d->leader_length);
          break;
        case 5:
          WritePoint(13, d->definition2, true);
          WritePoint(14, d->definition3, true);
          WritePoint(15, d->definition4, true);
          break;
        case 6:
          WritePoint(13, d->definition2, true);
          WritePoint(14, d->definition3, true);
          break;
        default: break;
      }
      break;
    }
    default:
      break;
  }
}

void CDxfWriter::WritePolyline(DxfEntityHead* head, CDxfExportBuilder& builder) {
  if (!FillBody(head, builder, 30, kKindPolyline)) return;
  const auto* p = static_cast<DxfPolylineRecord*>(head->body);
  WriteGroup(0, "POLYLINE");
  WriteCommonGroups(head);
  if (!Small(p->elevation.x) || !Small(p->elevation.y) || !Small(p->elevation.z)) WritePoint(10, p->elevation, false);
  // The widths go out as a pair: if one differs from 0, both are written. The mesh and smoothing
  // counts below are handled the same way.
  if (!Small(p->start_width) || !Small(p->end_width)) {
    WriteReal(40, p->start_width);
    WriteReal(41, p->end_width);
  }
  if (p->vertices_follow) WriteInt(66, p->vertices_follow);
  if (p->flags) WriteInt(70, p->flags);
  if (p->mesh_m || p->mesh_n) {
    WriteInt(71, p->mesh_m);
    WriteInt(72, p->mesh_n);
  }
  if (p->smooth_m || p->smooth_n) {
    WriteInt(73, p->smooth_m);
    WriteInt(74, p->smooth_n);
  }
  if (p->curve_type) WriteInt(75, p->curve_type);
  WriteXData(builder);  // the polyline's extended data comes before its vertices
  // The layer is passed along because the vertices use a head of their own, while the closing
  // SEQEND takes the polyline's layer.
  WriteVertices(builder, head->layer);
}

// Writes the vertices in up to two passes over the builder: first those with a position, then the
// face records of a polyface mesh. The second pass runs only if the first met a vertex with flag
// 128.
void CDxfWriter::WriteVertices(CDxfExportBuilder& builder, const char* polyline_layer) {
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  auto* vertex = static_cast<DxfVertexRecord*>(NewDxfRecord(31));
  if (!head || !vertex) {
    state_ |= kNoMemory;
    FreeDxfRecord(kRecordEntityHead, head);
    FreeDxfRecord(31, vertex);
    return;
  }
  const std::string layer = polyline_layer ? polyline_layer : "0";
  bool any = false, faces = false;
  for (int pass = 0; pass < 2 && !state_; ++pass) {
    if (pass == 1 && !faces) break;
    for (;;) {
      *vertex = DxfVertexRecord{};
      // The head only borrows the vertex record, which is reused for every vertex and freed once
      // at the end. That is why body is set to null before the head is reset or freed.
      head->body = vertex;
      head->kind = pass == 0 ? static_cast<int16_t>(kKindVertex) : kKindFace;
      // False from the builder ends the pass; an error behind it is picked up later from
      // builder.state() in WriteEntityList.
      if (state_ || !builder.FillRecord(head)) break;
      any = true;
      if (vertex->flags & 128) faces = true;
      WriteGroup(0, "VERTEX");
      WriteCommonGroups(head);
      if (pass == 0) {
        WritePoint(10, vertex->position, false);
        if (!Small(vertex->start_width)) WriteReal(40, vertex->start_width);
        if (!Small(vertex->end_width)) WriteReal(41, vertex->end_width);
        if (!Small(vertex->bulge)) WriteReal(42, vertex->bulge);
        if (!Small(vertex->tangent)) WriteReal(50, vertex->tangent);
        if (vertex->flags) WriteInt(70, vertex->flags);
      } else {
        // A face record has no position of its own, so zeros fill the coordinates.
        WriteReal(10, 0.0);
        WriteReal(20, 0.0);
        WriteReal(30, 0.0);
        if (vertex->flags) WriteInt(70, vertex->flags);
        // Groups 71 to 74 hold the vertex numbers of the face. Unused ones are 0 and left out, so
        // a triangle writes only 71 to 73.
        for (int k = 0; k < 4; ++k)
          if (vertex->face[k]) WriteInt(71 + k, vertex->face[k]);
      }
      head->body = nullptr;
      ResetDxfEntityHead(head);
    }
    head->body = nullptr;
  }
  // SEQEND closes a sequence, so it is written only when at least one VERTEX went out.
  if (any) {
    WriteGroup(0, "SEQEND");
    WriteGroup(8, layer.c_str());
  }
  FreeDxfRecord(kRecordEntityHead, head);
  FreeDxfRecord(31, vertex);
}

void CDxfWriter::WriteText(DxfEntityHead* head, CDxfExportBuilder& builder) {
  if (!FillBody(head, builder, 25, kKindText)) return;
  const auto* t = static_cast<DxfTextRecord*>(head->body);
  WriteGroup(0, "TEXT");
  WriteCommonGroups(head);
  WritePoint(10, t->insertion, true);
  WriteGroup(1, t->text ? t->text : "");
  WriteReal(40, t->height);
  if (std::fabs(t->width_factor - 1) > 2e-7) WriteReal(41, t->width_factor);
  if (!Small(t->rotation)) WriteReal(50, t->rotation * kDegrees);
  if (!Small(t->oblique_angle)) WriteReal(51, t->oblique_angle * kDegrees);
  WriteGroup(7, t->style ? t->style : "STANDARD");
  if (t->generation_flags) WriteInt(71, t->generation_flags);
  if (t->horizontal_justification) WriteInt(72, t->horizontal_justification);
  if (t->vertical_justification) WriteInt(73, t->vertical_justification);
  // The alignment point counts only for justified text; with both justifications 0 the insertion
  // point alone places it.
  if (t->horizontal_justification || t->vertical_justification) WritePoint(11, t->alignment, false);
  WriteXData(builder);
}

// Fetches the extended data items one by one and chooses by group code how the value is read and
// written. Codes outside the ranges below are skipped.
void CDxfWriter::WriteXData(CDxfExportBuilder& builder) {
  int32_t code = 0, size = 0;
  while (builder.NextXDataItem(&code, &size, true)) {
    // Declared inside the loop, so each item starts with an empty text and cannot repeat the
    // previous value.
    char text[260] = "";
    if (code == 1001) {
      // The application name is fixed; the item's own value is not fetched.
      WriteGroup(1001, "ACAD");
    } else if ((code >= 1000 && code <= 1005)) {
      builder.GetXDataValue(code, text, 256, true);
      WriteGroup(code, text);
    } else if (code >= 1010 && code <= 1033) {
      double p[3] = {0, 0, 0};
      builder.GetXDataValue(code, p, sizeof p, false);
      // Folds the codes of y and z back to that of x, because the point is written as a whole:
      // 1021 gives 1010 + 11 % 10 = 1011.
      const int32_t base = 1010 + (code - 1010) % 10;
      WritePoint(base, {p[0], p[1], p[2]}, true);
    } else if (code >= 1040 && code <= 1042) {
      builder.GetXDataValue(code, text, sizeof text, true);
      WriteReal(code, DxfParseReal(text));
    } else if (code == 1070 || code == 1071) {
      builder.GetXDataValue(code, text, sizeof text, true);
      const int32_t v = DxfParseInt(text);
      // Group 1070 is a 16-bit integer, so 65535 is written as -1, while 1071 keeps the full 32
      // bits.
      WriteInt(code, code == 1070 ? static_cast<int32_t>(static_cast<int16_t>(v)) : v);
    }
  }
}

}  // namespace dxf
