// The record factory: every record's defaults, freeing by type and by the
// entity kind of a head, the head reset, the name search, and the table of
// frozen-layer lists that viewport records refer to by id.
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "dxf_objects.h"
#include "dxf_records.h"

namespace dxf {

// The order is shared with the factory's type numbers and the table in KindOfType: a name's
// 1-based place plus 18 is its body type. MTEXT stands at place 23, so its type is 41. A name
// inserted in the middle shifts every type after it.
const char* const kDxfEntityNames[kDxfEntityNameCount] = {
    "LINE",   "POINT",     "CIRCLE",    "ARC",       "TRACE",   "SOLID",   "TEXT",      "SHAPE",
    "INSERT", "ATTDEF",    "ATTRIB",    "POLYLINE",  "VERTEX",  "3DLINE",  "3DFACE",    "DIMENSION",
    "VIEWPORT", "3DSOLID", "BODY",      "ELLIPSE",   "LEADER",  "MLINE",   "MTEXT",     "OLE2FRAME",
    "RAY",    "REGION",    "SPLINE",    "TOLERANCE", "XLINE"};

// The copy comes from malloc, so the records release it with free. Null means either that there
// was no text or that memory ran out; a caller that must tell them apart checks its own argument,
// as DxfSetText does.
char* DxfCopyText(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Null for `text` frees the field and leaves it null, which counts as success. When memory runs
// out, the field keeps its old text.
bool DxfSetText(char*& field, const char* text) {
  if (field && text) {
    // A text that fits the one held is copied in place.
    size_t n = 0;
    while (field[n] && text[n]) ++n;
    // The loop stopped at the end of the new text, so it is no longer than the held one. With
    // "STANDARD" held and "TXT" given, n is 3 and four bytes are copied. A later "ROMANS" is
    // measured against "TXT", not the larger block, and gets a new copy.
    if (!text[n]) {
      std::memcpy(field, text, n + 1);
      return true;
    }
  }
  char* copy = DxfCopyText(text);
  if (text && !copy) return false;
  std::free(field);
  field = copy;
  return true;
}

namespace {

// No constructor runs, so this suits only plain structs. Zero bytes give null texts and zero
// numbers, which lets the freeing routines run on a record that was only partly filled.
template <typename T>
T* Zeroed() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// Each default is written through the field's byte offset, so the type in kDxfHeaderFields must
// match the member's real type; a wrong one would write the wrong number of bytes.
void SetHeaderDefaults(DxfHeaderRecord* r) {
  auto* base = reinterpret_cast<unsigned char*>(r);
  for (const DxfHeaderField& f : kDxfHeaderFields) {
    void* at = base + f.offset;
    switch (f.type) {
      case kText:
        *static_cast<char**>(at) = DxfCopyText(f.text);
        break;
      case kReal:
        *static_cast<double*>(at) = f.number[0];
        break;
      case kInt16:
        *static_cast<int16_t*>(at) = static_cast<int16_t>(f.number[0]);
        break;
      case kPoint2:
        *static_cast<DxfPoint2*>(at) = {f.number[0], f.number[1]};
        break;
      case kPoint3:
        *static_cast<DxfPoint3*>(at) = {f.number[0], f.number[1], f.number[2]};
        break;
    }
  }
}

// Walks the same table as SetHeaderDefaults, so a text member is freed only if the table lists it
// as kText.
void FreeHeader(DxfHeaderRecord* r) {
  auto* base = reinterpret_cast<unsigned char*>(r);
  for (const DxfHeaderField& f : kDxfHeaderFields)
    if (f.type == kText) std::free(*reinterpret_cast<char**>(base + f.offset));
  std::free(r);
}

// The head's defaults; its layer and line type texts are left to the caller.
void SetHeadValues(DxfEntityHead* h) {
  // Handle and body are overwritten here without being freed, so the caller must have released
  // them or hold them elsewhere.
  h->kind = kKindNone;
  h->handle = nullptr;
  // The box starts inside out, minimum above maximum, so the first point compared against it
  // replaces both corners.
  h->extents_min = {1.7e200, 1.7e200, 1.7e200};
  h->extents_max = {-1.7e200, -1.7e200, -1.7e200};
  h->elevation = 0;
  h->thickness = 0;
  h->colour = 256;
  h->paper_space = 0;
  h->extrusion = {0, 0, 1};
  h->body = nullptr;
}

// For a fresh head only: the old layer and line type pointers are overwritten unfreed. A head
// already in use goes through ResetDxfEntityHead.
void SetHeadDefaults(DxfEntityHead* h) {
  SetHeadValues(h);
  h->layer = DxfCopyText("0");
  h->line_type = DxfCopyText("BYLAYER");
}

void SetTextDefaults(DxfTextRecord* t) {
  t->width_factor = 1;
  t->style = DxfCopyText("STANDARD");
}

// Frees the texts but not the record, which in ATTRIB and ATTDEF bodies is embedded in a larger
// block.
void FreeText(DxfTextRecord* t) {
  std::free(t->text);
  std::free(t->style);
}

// Null has two meanings here: memory ran out, or the type has no body. Callers can tell them apart
// only by the type.
void* NewEntityBody(int32_t type) {
  switch (type) {
    case 19:  // LINE
    case 32:  // 3DLINE
      return Zeroed<DxfLineRecord>();
    case 20:
      return Zeroed<DxfPointRecord>();
    case 21:
      return Zeroed<DxfCircleRecord>();
    case 22:
      return Zeroed<DxfArcRecord>();
    case 23:  // TRACE
    case 24:  // SOLID
      return Zeroed<DxfQuadRecord>();
    case 25: {
      auto* r = Zeroed<DxfTextRecord>();
      if (r) SetTextDefaults(r);
      return r;
    }
    case 26: {
      auto* r = Zeroed<DxfShapeRecord>();
      if (r) r->x_scale = 1;
      return r;
    }
    case 27:
      // The one body made with new, since it is a class rather than a plain struct. FreeBodyByKind
      // must therefore use delete for it and free for the others.
      return new (std::nothrow) DxfInsertRecord;
    case 28: {
      auto* r = Zeroed<DxfAttdefRecord>();
      if (r) SetTextDefaults(&r->attrib.text);
      return r;
    }
    case 29: {
      auto* r = Zeroed<DxfAttribRecord>();
      if (r) SetTextDefaults(&r->text);
      return r;
    }
    case 30:
      return Zeroed<DxfPolylineRecord>();
    case 31:
      return Zeroed<DxfVertexRecord>();
    case 33:
      return Zeroed<Dxf3DFaceRecord>();
    case 34:
      return Zeroed<DxfDimensionRecord>();
    case 35: {
      auto* r = Zeroed<DxfViewportRecord>();
      if (!r) return nullptr;
      // The centre is half the default width and height (14.924528 / 2 = 7.462264, 9 / 2 = 4.5),
      // so the default viewport has its lower left corner at the origin.
      r->centre = {7.462264, 4.5, 0};
      r->width = 14.924528;
      r->height = 9;
      r->status = 1;
      r->id = 1;
      r->data_version = 16;
      r->view_direction = {0, 0, 1};
      r->view_height = 9;
      r->view_centre_x = 7.4622;
      r->view_centre_y = 4.5;
      r->lens_length = 50;
      r->circle_zoom = 100;
      r->fast_zoom = 1;
      r->ucs_icon = 1;
      r->snap_spacing_x = 1;
      r->snap_spacing_y = 1;
      return r;
    }
    case 38: {
      auto* r = Zeroed<DxfEllipseRecord>();
      if (!r) return nullptr;
      r->major_axis = {1, 1, 0};
      r->ratio = 1;
      r->start_parameter = 1;
      r->end_parameter = 6.283185307179586;
      return r;
    }
    case 40: {
      auto* r = Zeroed<DxfMlineRecord>();
      if (!r) return nullptr;
      r->scale = 1;
      // Zero would already name the first vertex, so the zeroed value cannot stand for "none yet".
      r->vertex = -1;
      return r;
    }
    case 41: {
      auto* r = Zeroed<DxfMtextRecord>();
      if (!r) return nullptr;
      r->attachment = 1;
      r->direction = 1;
      return r;
    }
    case 43:
    case 47: {
      auto* r = Zeroed<DxfRayRecord>();
      if (r) r->direction = {1, 0, 0};
      return r;
    }
    default:
      return nullptr;  // 36, 37, 39, 42, 44 to 46: no body
  }
}

// The two counts must match the arrays as allocated. With 3 vertices of 2 elements, this frees 6
// value arrays, 3 element lists, the vertex array and the record. A vertex without an element list
// is skipped.
void FreeMline(DxfMlineRecord* r) {
  std::free(r->style);
  if (r->vertices) {
    for (int32_t v = 0; v < r->vertex_count; ++v) {
      DxfMlineParams* e = r->vertices[v].elements;
      if (!e) continue;
      for (int32_t i = 0; i < r->element_count; ++i) std::free(e[i].values);
      std::free(e);
    }
    std::free(r->vertices);
  }
  std::free(r);
}

// The kind alone decides how the body is released, so it must agree with what the body really is.
// Cases that break leave the block itself to the free at the end; cases that return have already
// released it.
void FreeBodyByKind(int16_t kind, void* body) {
  if (!body) return;
  switch (kind) {
    case kKindText:
      FreeText(static_cast<DxfTextRecord*>(body));
      break;
    case kKindShape:
      std::free(static_cast<DxfShapeRecord*>(body)->name);
      break;
    case kKindAttdef: {
      auto* r = static_cast<DxfAttdefRecord*>(body);
      FreeText(&r->attrib.text);
      std::free(r->attrib.tag);
      std::free(r->prompt);
      break;
    }
    case kKindAttrib: {
      auto* r = static_cast<DxfAttribRecord*>(body);
      FreeText(&r->text);
      std::free(r->tag);
      break;
    }
    case kKindDimension: {
      auto* r = static_cast<DxfDimensionRecord*>(body);
      std::free(r->text);
      std::free(r->block_name);
      std::free(r->style);
      break;
    }
    case kKindViewport:
    case kKindViewport2:
      // The record holds an id, not a pointer, so the list is released through the module's table;
      // id 0 does nothing.
      DxfFreeFrozenLayers(static_cast<DxfViewportRecord*>(body)->frozen_layers);
      break;
    case kKindMline:
      FreeMline(static_cast<DxfMlineRecord*>(body));
      return;
    case kKindMtext: {
      auto* r = static_cast<DxfMtextRecord*>(body);
      std::free(r->style);
      std::free(r->text);
      std::free(r->chunks);
      break;
    }
    case kKindInsert:
      delete static_cast<DxfInsertRecord*>(body);
      return;
    case kKindBlock:
      // Reached only through a head whose kind is kKindBlock, because KindOfType gives that kind
      // for no type.
      FreeDxfRecord(kRecordBlock, body);
      return;
    default:
      break;
  }
  std::free(body);
}

// The kind of the body that a factory type makes.
int16_t KindOfType(int32_t type) {
  // Indexed by type minus 19: MTEXT, type 41, is slot 22. The slots of LEADER, REGION, SPLINE and
  // TOLERANCE hold kKindNone.
  static const int16_t kinds[29] = {kKindLine,   kKindPoint,     kKindCircle,   kKindArc,      kKindTrace,
                                    kKindSolid,  kKindText,      kKindShape,    kKindInsert,   kKindAttdef,
                                    kKindAttrib, kKindPolyline,  kKindVertex,   kKind3DLine,   kKind3DFace,
                                    kKindDimension, kKindViewport, kKind3DSolid, kKindBody,    kKindEllipse,
                                    kKindNone,   kKindMline,     kKindMtext,    kKindOle2Frame, kKindRay,
                                    kKindNone,   kKindNone,      kKindNone,     kKindXline};
  if (type < kRecordFirstEntity || type > kRecordLastEntity) return kKindNone;
  return kinds[type - kRecordFirstEntity];
}

}  // namespace

// A record can come back with a null name or other text, because the copies of the default texts
// are not checked. Release it with FreeDxfRecord and the same type number.
void* NewDxfRecord(int32_t type) {
  switch (type) {
    case kRecordHeader: {
      auto* r = Zeroed<DxfHeaderRecord>();
      if (r) SetHeaderDefaults(r);
      return r;
    }
    case kRecordVport: {
      auto* r = Zeroed<DxfVportRecord>();
      if (!r) return nullptr;
      r->name = DxfCopyText("*ACTIVE");
      r->flags = -1;
      r->upper_right = {1, 1};
      r->snap_spacing = {1, 1};
      r->view_direction = {0, 0, 1};
      r->view_height = 9;
      r->aspect_ratio = 1.658281;
      r->lens_length = 50;
      r->circle_zoom = 100;
      r->fast_zoom = 1;
      r->ucs_icon = 1;
      return r;
    }
    case kRecordLtype: {
      auto* r = Zeroed<DxfLtypeRecord>();
      if (!r) return nullptr;
      r->name = DxfCopyText("CONTINUOUS");
      r->flags = 64;
      r->description = DxfCopyText("Solid Line");
      r->alignment = 65;
      return r;
    }
    case kRecordLayer: {
      auto* r = Zeroed<DxfLayerRecord>();
      if (!r) return nullptr;
      r->name = DxfCopyText("0");
      r->colour = 7;
      r->line_type = DxfCopyText("CONTINUOUS");
      return r;
    }
    case kRecordStyle: {
      auto* r = Zeroed<DxfStyleRecord>();
      if (!r) return nullptr;
      r->name = DxfCopyText("STANDARD");
      r->width_factor = 1;
      r->last_height = 0.2;
      r->font_file = DxfCopyText("txt");
      return r;
    }
    case kRecordView:
      return Zeroed<DxfViewRecord>();
    case kRecordDimStyle:
      return Zeroed<DxfDimStyleRecord>();
    case kRecordUcs:
      return Zeroed<DxfUcsRecord>();
    case kRecordAppId:
      return Zeroed<DxfAppIdRecord>();
    case kRecordMlineStyle: {
      auto* r = Zeroed<DxfMlineStyleRecord>();
      if (!r) return nullptr;
      r->start_angle = 90;
      r->end_angle = 90;
      return r;
    }
    case kRecordBlock:
      return Zeroed<DxfBlockRecord>();
    case kRecordEntityHead: {
      auto* r = Zeroed<DxfEntityHead>();
      if (r) SetHeadDefaults(r);
      return r;
    }
    default:
      if (type >= kRecordFirstEntity && type <= kRecordLastEntity) return NewEntityBody(type);
      return nullptr;
  }
}

// The pointer carries no type of its own, so `type` must be the one the record was made with.
// Cases that break share the final free; those that return have freed the block already or must
// leave it alone.
void FreeDxfRecord(int32_t type, void* record) {
  if (!record) return;
  switch (type) {
    case kRecordHeader:
      FreeHeader(static_cast<DxfHeaderRecord*>(record));
      return;
    case kRecordVport:
      std::free(static_cast<DxfVportRecord*>(record)->name);
      break;
    case kRecordLtype: {
      auto* r = static_cast<DxfLtypeRecord*>(record);
      std::free(r->name);
      std::free(r->description);
      std::free(r->dashes);
      break;
    }
    case kRecordLayer: {
      auto* r = static_cast<DxfLayerRecord*>(record);
      std::free(r->name);
      std::free(r->line_type);
      break;
    }
    case kRecordStyle: {
      auto* r = static_cast<DxfStyleRecord*>(record);
      std::free(r->name);
      std::free(r->handle);
      std::free(r->font_file);
      std::free(r->big_font_file);
      break;
    }
    case kRecordView:
      std::free(static_cast<DxfViewRecord*>(record)->name);
      break;
    case kRecordDimStyle: {
      auto* r = static_cast<DxfDimStyleRecord*>(record);
      for (char* t : {r->name, r->dimpost, r->dimapost, r->dimblk, r->dimblk1, r->dimblk2, r->unused_text})
        std::free(t);
      break;
    }
    case kRecordUcs:
      std::free(static_cast<DxfUcsRecord*>(record)->name);
      break;
    case kRecordAppId:
      std::free(static_cast<DxfAppIdRecord*>(record)->name);
      break;
    case kRecordMlineStyle: {
      // The `next` link is not followed, so whoever frees a chain of styles must read it before
      // freeing each record.
      auto* r = static_cast<DxfMlineStyleRecord*>(record);
      std::free(r->name);
      std::free(r->description);
      if (r->elements)
        for (int32_t i = 0; i < r->element_count; ++i) std::free(r->elements[i].line_type);
      std::free(r->elements);
      break;
    }
    case kRecordBlock: {
      auto* r = static_cast<DxfBlockRecord*>(record);
      std::free(r->path);
      std::free(r->name);
      std::free(r->second_name);
      break;
    }
    case kRecordEntityHead: {
      // The body is not freed with the head. Free it first with kRecordEntityBody, while the head
      // still holds its kind and pointer.
      auto* h = static_cast<DxfEntityHead*>(record);
      std::free(h->handle);
      std::free(h->layer);
      std::free(h->line_type);
      break;
    }
    case kRecordEntityBody: {
      auto* h = static_cast<DxfEntityHead*>(record);
      FreeBodyByKind(h->kind, h->body);
      // Clearing the pointer makes a second call on the same head do nothing.
      h->body = nullptr;
      return;
    }
    default:
      if (type >= kRecordFirstEntity && type <= kRecordLastEntity) {
        FreeBodyByKind(KindOfType(type), record);
        return;
      }
      return;  // not a type of the factory: nothing of ours
  }
  std::free(record);
}

// The body pointer is cleared but not freed, so release or take over the body before the reset.
void ResetDxfEntityHead(DxfEntityHead* head) {
  if (!head) return;
  std::free(head->handle);
  // Texts that already hold their defaults are kept.
  char* layer = head->layer && std::strcmp(head->layer, "0") == 0 ? head->layer : nullptr;
  // Keeping a text that is already the default saves a free and an allocation for each reset.
  // SetHeadValues leaves both texts alone, so the kept pointers stay valid.
  char* line_type = head->line_type && std::strcmp(head->line_type, "BYLAYER") == 0 ? head->line_type : nullptr;
  if (!layer) std::free(head->layer);
  if (!line_type) std::free(head->line_type);
  SetHeadValues(head);
  head->layer = layer ? layer : DxfCopyText("0");
  head->line_type = line_type ? line_type : DxfCopyText("BYLAYER");
}

// Case counts, and the first match wins. "CIRCLE" in kDxfEntityNames gives 3, which DxfEntityType
// turns into 21. Test for 0 before converting, since 0 would become 18, the number for freeing a
// head's body.
int32_t FindDxfName(const char* text, const char* const* table, int32_t count) {
  if (!text || !table) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (table[i] && table[i][0] == text[0] && std::strcmp(text, table[i]) == 0) return i + 1;
  return 0;
}

// --- Frozen-layer lists -------------------------------------------------------

namespace {

struct FrozenLists {
  std::unordered_map<uint32_t, char*> lists;
  // Ids start at 1 because 0 in a viewport record means no list.
  uint32_t next = 1;
};
// Made on first use and never destroyed, so lists can still be freed while the program shuts down.
// The map has no lock; calls must not overlap between threads.
FrozenLists& Frozen() {
  static FrozenLists* lists = new FrozenLists;  // lives as long as the module
  return *lists;
}

}  // namespace

// Null names are stored as an empty list with an id of its own; a result of 0 means memory ran
// out.
uint32_t DxfNewFrozenLayers(const char* names) {
  char* copy = DxfCopyText(names ? names : "");
  if (!copy) return 0;
  FrozenLists& f = Frozen();
  uint32_t id = f.next++;
  // When the 32-bit counter wraps, f.next++ yields 0 and leaves 1, so the second step hands out 1.
  if (id == 0) id = f.next++;
  f.lists[id] = copy;
  return id;
}

// The text still belongs to the table and is valid until its id is freed. Id 0 is never stored, so
// it gives null, as does an unknown id.
const char* DxfFrozenLayers(uint32_t id) {
  auto it = Frozen().lists.find(id);
  return it == Frozen().lists.end() ? nullptr : it->second;
}

// Unknown or already freed ids are ignored. A byte copy of a viewport record shares the id, so
// freeing either copy ends the list for both.
void DxfFreeFrozenLayers(uint32_t id) {
  if (id == 0) return;
  auto it = Frozen().lists.find(id);
  if (it == Frozen().lists.end()) return;
  std::free(it->second);
  Frozen().lists.erase(it);
}

// Counts the lists not yet freed, so a number that stays up after the viewports are gone shows a
// record that was not released.
size_t DxfFrozenLayerListCount() { return Frozen().lists.size(); }

}  // namespace dxf
