// The BLOCKS and ENTITIES sections: blocks with their entities, the entity
// loop with its dispatch by name, the groups every entity shares, and the
// entities that span several objects (INSERT with ATTRIB and SEQEND,
// POLYLINE with VERTEX and SEQEND, ATTDEF).
#include <cstring>

#include "dxf_objects.h"
#include "dxf_reader.h"

namespace dxf {

namespace {

// Places in the entity names.
enum : int32_t {
  // These are places in kDxfEntityNames, not body types: TEXT is place 7 here but body type 25 in
  // the parsers. DxfEntityType turns the one into the other.
  kPlaceText = 7,
  kPlaceInsert = 9,
  kPlaceAttdef = 10,
  kPlaceAttrib = 11,
  kPlacePolyline = 12,
  kPlaceVertex = 13,
  kPlaceViewport = 17,
  kPlace3DSolid = 18,
  kPlaceBody = 19,
  kPlaceLeader = 21,
  kPlaceMline = 22,
  kPlaceMtext = 23,
  kPlaceOle2Frame = 24,
  kPlaceRegion = 26,
  kPlaceSpline = 27,
  kPlaceTolerance = 28,
};

// Frees a head with its body however the reading ends.
struct HeadHolder {
  DxfEntityHead* head;
  ~HeadHolder() {
    // The body is freed first because it is reached through the head. A head whose body was
    // already given away comes here with a null body.
    if (!head) return;
    FreeDxfRecord(kRecordEntityBody, head);
    FreeDxfRecord(kRecordEntityHead, head);
  }
};

}  // namespace

// ReadDxfBlock sets the state back to kStateBlocks once it has passed an ENDBLK, and this loop
// then reads the next BLOCK or ENDSEC itself.
void DxfReader::ReadDxfBlocksSection() {
  while (!Failed() && state_ != kStateBetween && ReadDxfGroup()) {
    if (code_ == 0 && IsValue("ENDSEC")) {
      state_ = kStateBetween;
    } else if (code_ == 0 && IsValue("BLOCK")) {
      state_ = kStateBlock;
      ReadDxfBlock();
    } else {
      SkipOrFail();
    }
  }
}

void DxfReader::ReadDxfBlock() {
  EnsureTablesApplied();
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  auto* block = static_cast<DxfBlockRecord*>(NewDxfRecord(kRecordBlock));
  if (!head || !block) {
    flags_ |= kFlagMemory;
    FreeDxfRecord(kRecordEntityHead, head);
    FreeDxfRecord(kRecordBlock, block);
    return;
  }
  // From here the head owns the block record, so the holder below frees both on whichever way the
  // method is left.
  head->kind = kKindBlock;
  head->body = block;
  const HeadHolder holder{head};
  common_seen_ = 0;
  bool at_object = false;
  while (!Failed() && ReadDxfGroup()) {
    if (code_ == 0) {
      at_object = true;
      break;
    }
    // The shared groups are tried first, so a layer or colour of the block goes to the head and
    // the switch sees just the remaining codes.
    if (ReadDxfCommonGroup(head)) continue;
    bool memory_ok = true;
    switch (code_) {
      // An empty value leaves the text as the new record had it.
      case 1: if (*value_) memory_ok = DxfSetText(block->path, value_); break;
      case 2: if (*value_) memory_ok = DxfSetText(block->name, value_); break;
      case 3: if (*value_) memory_ok = DxfSetText(block->second_name, value_); break;
      case 10: block->base.x = DxfParseReal(value_); break;
      case 20: block->base.y = DxfParseReal(value_); break;
      case 30: block->base.z = DxfParseReal(value_); break;
      case 70: block->flags = DxfParseInt16(value_); break;
      default: DropOrFail(); break;
    }
    if (!memory_ok) flags_ |= kFlagMemory;
  }
  if (at_object && !Failed()) {
    if (IsValue("ENDBLK")) {
      // An empty block makes nothing.
      SkipDxfGroupsUntil(0, nullptr, 1);
      state_ = kStateBlocks;
    } else if (context_->AddDxfEntity(head, common_seen_)) {
      common_seen_ = 0;
      ext_data_begun_ = 0;
      ReadDxfEntities(true);
    } else if (context_->Failure()) {
      flags_ |= kFlagMemory;
    } else {
      // Refused: the block's entities are dropped.
      SkipDxfGroupsUntil(0, "ENDBLK", 0);
      SkipDxfGroupsUntil(0, nullptr, 1);
      state_ = kStateBlocks;
    }
  }
  common_seen_ = 0;
  ext_data_begun_ = 0;
}

void DxfReader::ReadDxfEntitiesSection() {
  EnsureTablesApplied();
  if (!Failed()) context_->BeginEntitiesSection();
  while (!Failed() && state_ != kStateBetween && ReadDxfGroup()) {
    if (code_ == 0 && IsValue("ENDSEC")) {
      state_ = kStateBetween;
    } else if (code_ == 0) {
      // The group just read is the first entity's name and is handled by the run itself. The run
      // sets kStateBetween at ENDSEC, which ends this loop too.
      state_ = kStateEntityRun;
      ReadDxfEntities(false);
    } else {
      SkipOrFail();
    }
  }
}

// Expects the name of the first entity in value_. Each reader called from here stops at the next
// group 0, so that name drives the next round. One head serves the whole run.
void DxfReader::ReadDxfEntities(bool in_block) {
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  if (!head) {
    flags_ |= kFlagMemory;
    return;
  }
  const HeadHolder holder{head};
  while (!Failed() && state_ != kStateBlocks && state_ != kStateBetween) {
    const int32_t place = FindDxfName(value_, kDxfEntityNames, kDxfEntityNameCount);
    // Place 0 is an unknown name. It ends the read as a format error unless unknown objects are to
    // be ignored, in which case ReadEntity skips its groups.
    if (place == 0 && !Ignoring()) {
      flags_ |= kFlagFormat;
      break;
    }
    common_seen_ = 0;
    ext_data_begun_ = 0;
    const bool hand_over = ReadEntity(head, place);
    ++entity_count_;
    if (!flags_ && hand_over) HandOver(head);
    common_seen_ = 0;
    ext_data_begun_ = 0;
    // The body has to be released before the reset, because ReleaseBody still compares the head's
    // kind with the body type.
    ReleaseBody(head);
    ResetDxfEntityHead(head);
    if (Failed()) break;
    if (in_block && IsValue("ENDBLK")) {
      SkipDxfGroupsUntil(0, nullptr, 1);
      state_ = kStateBlocks;
    } else if (!in_block && IsValue("ENDSEC")) {
      state_ = kStateBetween;
    }
  }
}

void DxfReader::HandOver(DxfEntityHead* head) {
  if (!context_->AddDxfEntity(head, common_seen_)) flags_ |= kFlagRefused;
}

// Answers 1 when the group was taken and 0 when it belongs to the kind. Running out of memory also
// answers 1, so callers must look at flags_ afterwards.
int32_t DxfReader::ReadDxfCommonGroup(DxfEntityHead* head) {
  bool ok = true;
  switch (code_) {
    case 5: ok = DxfSetText(head->handle, value_); break;
    // The bits tell a layer, line type or colour given in the file from one left at its default,
    // and travel to the context with the head.
    case 8: ok = DxfSetText(head->layer, value_); common_seen_ |= kSeenLayer; break;
    case 6: ok = DxfSetText(head->line_type, value_); common_seen_ |= kSeenLineType; break;
    case 62: head->colour = DxfParseInt16(value_); common_seen_ |= kSeenColour; break;
    case 38: head->elevation = DxfParseReal(value_); break;
    case 39: head->thickness = DxfParseReal(value_); break;
    case 67: head->paper_space = DxfParseInt16(value_); break;
    case 210: head->extrusion.x = DxfParseReal(value_); break;
    case 220: head->extrusion.y = DxfParseReal(value_); break;
    case 230: head->extrusion.z = DxfParseReal(value_); break;
    // Accepted and dropped here, so that these codes do not reach DropOrFail as unknown groups.
    case 48: case 60: case 90: case 100: case 340: break;
    default:
      if (!IsDxfExtDataCode(code_)) return 0;
      // The context's list is begun at the entity's first extended group. The entity loops clear
      // ext_data_begun_ so that the next entity begins a new one.
      if (!ext_data_begun_) {
        if (!context_->BeginExtData()) {
          flags_ |= kFlagMemory;
          return 1;
        }
        ext_data_begun_ = 1;
      }
      context_->AddExtData(code_, value_);
      break;
  }
  if (!ok) flags_ |= kFlagMemory;
  return 1;
}

bool DxfReader::ReadEntity(DxfEntityHead* head, int32_t place) {
  // The result says whether the caller hands the head to the context. A skipped kind answers false
  // but is still counted.
  switch (place) {
    case 0:
    case kPlaceAttrib:
    case kPlaceLeader:
    case kPlaceOle2Frame:
    case kPlaceRegion:
    case kPlaceSpline:
    case kPlaceTolerance:
      // Skipped kinds (and unknown names under the option): their groups up
      // to the next object.
      SkipDxfGroupsUntil(0, nullptr, 0);
      return false;
    case kPlaceText: return ReadText(head);
    case kPlaceInsert: return ReadInsert(head);
    case kPlaceAttdef: return ReadAttdef(head);
    case kPlacePolyline: return ReadPolyline(head);
    case kPlaceVertex: return ReadSimple(head, DxfEntityType(kPlaceVertex));
    case kPlaceViewport: return ReadViewport(head);
    case kPlace3DSolid: return ReadAcisEntity(head, kKind3DSolid);
    case kPlaceBody: return ReadAcisEntity(head, kKindBody);
    case kPlaceMline: return ReadMline(head);
    case kPlaceMtext: return ReadMtext(head);
    default: return ReadSimple(head, DxfEntityType(place));
  }
}

// Returns nothing, so the caller tells success from failure by flags_. On success the next
// object's name is left in value_.
void DxfReader::FeedObject(DxfEntityObject& object) {
  while (ReadDxfGroup()) {
    if (code_ == 0) return;
    if (!object.ParseGroup(code_, value_)) DropOrFail();
    if (flags_) return;
  }
}

bool DxfReader::ReadInsert(DxfEntityHead* head) {
  if (!ReadSimple(head, DxfEntityType(kPlaceInsert))) return false;
  auto* insert = static_cast<DxfInsertRecord*>(head->body);
  // Either sign is enough: group 66 = 1 or an ATTRIB that really follows. With 66 = 1 and no
  // ATTRIB, a SEQEND must still come or the format flag is set.
  if (insert->attributes_follow != 1 && !IsValue("ATTRIB")) return true;
  while (!Failed() && IsValue("ATTRIB")) {
    DxfAttribObject attrib;
    // The attribute starts out with the insert's layer and colour, before its own groups are read.
    attrib.data.layer = head->layer ? head->layer : "0";
    attrib.data.colour = head->colour;
    FeedObject(attrib);
    ++entity_count_;
    if (flags_) return false;
    // Keyed by tag: a second ATTRIB with the same tag replaces the first.
    insert->attributes[attrib.data.tag] = attrib.data;
  }
  if (Failed()) return false;
  if (!IsValue("SEQEND")) {
    flags_ |= kFlagFormat;
    return false;
  }
  SkipDxfGroupsUntil(0, nullptr, 0);
  return !flags_;
}

bool DxfReader::ReadAttdef(DxfEntityHead* head) {
  head->kind = kKindAttdef;
  head->body = nullptr;
  DxfAttdefObject attdef;
  FeedObject(attdef);
  if (flags_) return false;
  // The definition goes to the context beforehand; the loop then hands over the head, which has a
  // kind but no body.
  context_->AddAttdef(attdef);
  return true;
}

bool DxfReader::ReadPolyline(DxfEntityHead* head) {
  if (!ReadSimple(head, DxfEntityType(kPlacePolyline))) return false;
  auto* polyline = static_cast<DxfPolylineRecord*>(head->body);
  bool convert = true;
  // Asked once the polyline's own groups are known and before its vertices. Vertices of a polyline
  // that is not converted are still read, to reach the SEQEND, but not added.
  if (context_->ExaminePolyline() == kPolylineNotConverted) {
    convert = false;
    context_->DisposePendingExtData();
  }
  auto* vertex_head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  if (!vertex_head) {
    flags_ |= kFlagMemory;
    context_->EndPolyline();
    return false;
  }
  const HeadHolder holder{vertex_head};
  bool had_vertices = false;
  // Each vertex resets common_seen_, while the polyline's head is handed over after its vertices.
  // Its bits are therefore kept here and put back below.
  const int16_t polyline_seen = common_seen_;
  if (IsValue("VERTEX")) {
    // A start width without an end width counts for both ends: 40 = 0.5 alone gives widths_seen 1
    // and an end width of 0.5, while 3 keeps both values.
    if ((polyline->widths_seen & 1) && !(polyline->widths_seen & 2)) polyline->end_width = polyline->start_width;
    if (convert) {
      // Bit 16 marks a polygon mesh and bit 64 a polyface mesh. Bit 16 is tested first, so flags
      // 17 and 80 both give 3.
      const int16_t kind = (polyline->flags & 16) ? 3 : (polyline->flags & 64) ? 18 : 11;
      if (!context_->BeginVertexGraphic(kind)) flags_ |= kFlagMemory;
    }
    while (!Failed() && IsValue("VERTEX")) {
      had_vertices = true;
      common_seen_ = 0;
      ext_data_begun_ = 0;
      const bool read = ReadSimple(vertex_head, DxfEntityType(kPlaceVertex));
      if (read && !flags_ && convert && !context_->AddDxfEntity(vertex_head, common_seen_)) flags_ |= kFlagRefused;
      ++entity_count_;
      ext_data_begun_ = 0;
      // This leaves body_type_ at 0, so the entity loop later frees the polyline's body instead of
      // keeping it as a spare.
      ReleaseBody(vertex_head);
      ResetDxfEntityHead(vertex_head);
      if (!read) break;
    }
  }
  common_seen_ = polyline_seen;
  if (!Failed()) {
    if (!IsValue("SEQEND")) flags_ |= kFlagFormat;
    else SkipDxfGroupsUntil(0, nullptr, 0);
  }
  // Reached on failure as well, so that an examined polyline is ended in the context whatever
  // happened to its vertices.
  context_->EndPolyline();
  return !flags_ && (convert || had_vertices);
}

}  // namespace dxf
