// The recording context's summaries of records and the reading helper.
#include "recording_context.h"

#include <cstring>

#include "dxf_test_support.h"

namespace dxftest {

// Ten significant digits hide the noise of binary fractions, so 0.1 + 0.2 prints as 0.3, and
// trailing zeros go, so 2.0 prints as 2. Values that differ only past the tenth digit print alike.
// The longest result is an exponent form of under twenty characters, well inside the buffer.
std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}
std::string Pt(const dxf::DxfPoint3& p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }
// The overload follows the field's type, so the number of coordinates in a summary shows whether
// the record holds a flat point or one with a z.
std::string Pt(const dxf::DxfPoint2& p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }

namespace {

// A std::string must not be built from a null pointer, so null becomes a dash. An empty string
// stays empty, which keeps the two apart in a summary; a text that is itself a single dash looks
// the same as null.
std::string T(const char* s) { return s ? s : "-"; }
// The int parameter widens small integer fields first, so a char-sized flag prints as its number
// and not as a character.
std::string I(int v) { return std::to_string(v); }

// Turns the record behind the head into text. The body is an untyped pointer and the kind alone
// picks the cast, so the two must agree; a new kind needs its own case with the matching record
// type. Values are printed as stored, without conversion or reordering.
std::string Body(const dxf::DxfEntityHead* h) {
  using namespace dxf;
  const void* b = h->body;
  // No body gives an empty string, which Summarise leaves out; a body of a kind without a case
  // gives a question mark instead.
  if (!b) return "";
  switch (h->kind) {
    case kKindLine:
    // Both line kinds share one record type and print alike here; the kind number that Summarise
    // puts in front tells them apart. The same holds for the trace and solid pair and for the ray
    // and xline pair.
    case kKind3DLine: {
      auto* r = static_cast<const DxfLineRecord*>(b);
      return Pt(r->start) + Pt(r->end);
    }
    case kKindPoint: {
      auto* r = static_cast<const DxfPointRecord*>(b);
      return Pt(r->position) + " a=" + Num(r->angle);
    }
    case kKindCircle: {
      auto* r = static_cast<const DxfCircleRecord*>(b);
      return Pt(r->centre) + " r=" + Num(r->radius);
    }
    case kKindArc: {
      auto* r = static_cast<const DxfArcRecord*>(b);
      return Pt(r->centre) + " r=" + Num(r->radius) + " " + Num(r->start_angle) + ".." + Num(r->end_angle);
    }
    case kKindTrace:
    case kKindSolid: {
      auto* r = static_cast<const DxfQuadRecord*>(b);
      return Pt(r->corner[0]) + Pt(r->corner[1]) + Pt(r->corner[2]) + Pt(r->corner[3]);
    }
    case kKind3DFace: {
      auto* r = static_cast<const Dxf3DFaceRecord*>(b);
      return Pt(r->corner[0]) + Pt(r->corner[1]) + Pt(r->corner[2]) + Pt(r->corner[3]) + " e=" +
             I(r->invisible_edges);
    }
    case kKindText: {
      auto* r = static_cast<const DxfTextRecord*>(b);
      return Pt(r->insertion) + " h=" + Num(r->height) + " [" + T(r->text) + "] rot=" + Num(r->rotation) +
             " w=" + Num(r->width_factor) + " obl=" + Num(r->oblique_angle) + " " + T(r->style) + " g=" +
             I(r->generation_flags) + " j=" + I(r->horizontal_justification) + "/" + I(r->vertical_justification) +
             " " + Pt(r->alignment) + " u=" + I(r->underline);
    }
    case kKindShape: {
      auto* r = static_cast<const DxfShapeRecord*>(b);
      return Pt(r->insertion) + " s=" + Num(r->size) + " " + T(r->name) + " rot=" + Num(r->rotation) + " x=" +
             Num(r->x_scale) + " obl=" + Num(r->oblique_angle);
    }
    case kKindInsert: {
      auto* r = static_cast<const DxfInsertRecord*>(b);
      std::string s = T(r->block_name) + " " + Pt(r->insertion) + " " + Num(r->x_scale) + "," + Num(r->y_scale) +
                      "," + Num(r->z_scale) + " rot=" + Num(r->rotation) + " grid=" + I(r->column_count) + "x" +
                      I(r->row_count) + " " + Num(r->column_spacing) + "," + Num(r->row_spacing) + " attribs=" +
                      I(static_cast<int>(r->attributes.size()));
      // Only these four tags are written out, in this order whatever the map's own order, while
      // the count before them covers the whole map. Attributes B and X, for instance, give
      // attribs=2 followed by B alone.
      for (const char* tag : {"A", "B", "TAG1", "TAG2"}) {
        auto it = r->attributes.find(tag);
        if (it != r->attributes.end())
          s += " " + it->first + "=" + it->second.text + "@" + it->second.layer + "/" + I(it->second.colour) + "/v" +
               I(it->second.vertical_justification) + "/n" + I(it->second.field_length);
      }
      return s;
    }
    // The vertices are not part of this record: each has a kind of its own below, and only the
    // follow flag mentions them here.
    case kKindPolyline: {
      auto* r = static_cast<const DxfPolylineRecord*>(b);
      return "f=" + I(r->flags) + " w=" + Num(r->start_width) + "," + Num(r->end_width) + " mesh=" + I(r->mesh_m) +
             "," + I(r->mesh_n) + "," + I(r->smooth_m) + "," + I(r->smooth_n) + "," + I(r->curve_type) + " " +
             Pt(r->elevation) + " follow=" + I(r->vertices_follow);
    }
    case kKindVertex: {
      auto* r = static_cast<const DxfVertexRecord*>(b);
      return Pt(r->position) + " w=" + Num(r->start_width) + "," + Num(r->end_width) + " b=" + Num(r->bulge) +
             " f=" + I(r->flags) + " t=" + Num(r->tangent) + " face=" + I(r->face[0]) + "," + I(r->face[1]) + "," +
             I(r->face[2]) + "," + I(r->face[3]);
    }
    // Every point and angle is printed whatever the dimension's type, which comes last, so a value
    // left in a field that the type does not use shows up too.
    case kKindDimension: {
      auto* r = static_cast<const DxfDimensionRecord*>(b);
      return T(r->text) + " " + T(r->block_name) + " " + T(r->style) + " " + Pt(r->definition) + Pt(r->text_middle) +
             Pt(r->clone_insertion) + Pt(r->definition2) + Pt(r->definition3) + Pt(r->definition4) +
             Pt(r->definition5) + " l=" + Num(r->leader_length) + " a=" + Num(r->angle) + " hd=" +
             Num(r->horizontal_direction) + " obl=" + Num(r->oblique_angle) + " tr=" + Num(r->text_rotation) +
             " t=" + I(r->type);
    }
    case kKindViewport: {
      auto* r = static_cast<const DxfViewportRecord*>(b);
      // Copies of the packed record's points.
      const DxfPoint3 centre = r->centre, target = r->view_target, direction = r->view_direction;
      // The two tags are fixed-size character fields that may fill their whole width without a
      // terminator, so strnlen bounds the read at 5 and 6 characters and stops earlier at a null.
      return Pt(centre) + " " + Num(r->width) + "x" + Num(r->height) + " s=" + I(r->status) + " id=" + I(r->id) +
             " [" + std::string(r->application, strnlen(r->application, 5)) + "/" +
             std::string(r->data_tag, strnlen(r->data_tag, 6)) + "] v=" + I(r->data_version) + " " +
             Pt(target) + Pt(direction) + " vh=" + Num(r->view_height) + " lens=" +
             Num(r->lens_length) + " cz=" + I(r->circle_zoom) + " grid=" + Num(r->grid_spacing_x) + "," +
             Num(r->grid_spacing_y) + " hidden=" + I(r->hidden_in_plot);
    }
    case kKindEllipse: {
      auto* r = static_cast<const DxfEllipseRecord*>(b);
      return Pt(r->centre) + Pt(r->major_axis) + " " + Num(r->ratio) + " " + Num(r->start_parameter) + ".." +
             Num(r->end_parameter);
    }
    case kKindMline: {
      auto* r = static_cast<const DxfMlineRecord*>(b);
      std::string s = T(r->style) + " s=" + Num(r->scale) + " j=" + I(r->justification) + " f=" + I(r->flags) +
                      " " + Pt(r->start) + " v=" + I(r->vertex_count) + " e=" + I(r->element_count);
      // The null checks let a record that has counts but no arrays print its counts and nothing
      // more.
      for (int v = 0; v < r->vertex_count && r->vertices; ++v) {
        const DxfMlineVertex& x = r->vertices[v];
        s += " " + Pt(x.position) + Pt(x.direction) + Pt(x.miter);
        for (int e = 0; e < r->element_count && x.elements; ++e) {
          s += "[";
          // The comma goes before each value but the first, so values 0 and 0.5 give [0,0.5] and
          // an element without values gives [].
          for (int k = 0; k < x.elements[e].count; ++k) s += (k ? "," : "") + Num(x.elements[e].values[k]);
          s += "]";
        }
      }
      return s;
    }
    case kKindMtext: {
      auto* r = static_cast<const DxfMtextRecord*>(b);
      std::string text = T(r->text);
      // Keeps the summary on one line and makes the break visible: a, CR LF, b becomes a<CRLF>b.
      // Each search starts over from the front, and it ends because the replacement holds neither
      // character. A lone CR or LF stays as it is.
      for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "<CRLF>");
      return Pt(r->insertion) + " " + T(r->style) + " h=" + Num(r->height) + " w=" + Num(r->reference_width) +
             " att=" + I(r->attachment) + " dir=" + I(r->direction) + " " + Pt(r->x_axis) + Pt(r->second_direction) +
             " [" + text + "]";
    }
    case kKindRay:
    case kKindXline: {
      auto* r = static_cast<const DxfRayRecord*>(b);
      return Pt(r->base) + Pt(r->direction);
    }
    case kKindBlock: {
      auto* r = static_cast<const DxfBlockRecord*>(b);
      return T(r->name) + " " + T(r->second_name) + " " + T(r->path) + " f=" + I(r->flags) + " " + Pt(r->base);
    }
    default:
      return "?";
  }
}

}  // namespace

// The kind, layer, line type, colour and seen value are always present; the rest appears only when
// it differs from its default. Kind 3 on layer WALLS with a null line type, colour 7 and seen 12
// begins "k3 WALLS/-/7 seen=12".
std::string Summarise(const dxf::DxfEntityHead* h, int32_t seen) {
  std::string s = "k" + I(h->kind) + " " + T(h->layer) + "/" + T(h->line_type) + "/" + I(h->colour) + " seen=" +
                  I(seen);
  if (h->handle) s += " #" + std::string(h->handle);
  // Either value being nonzero prints both, so an elevation of 5 alone gives el=5 th=0.
  if (h->thickness != 0 || h->elevation != 0) s += " el=" + Num(h->elevation) + " th=" + Num(h->thickness);
  if (h->paper_space) s += " ps";
  // The default extrusion is the z axis (0,0,1); any other direction is printed.
  if (h->extrusion.x != 0 || h->extrusion.y != 0 || h->extrusion.z != 1) s += " ex=" + Pt(h->extrusion);
  const std::string b = Body(h);
  if (!b.empty()) s += " " + b;
  return s;
}

// Logs the call once and adds one line per entry to tables, in table order and then entry order.
// The header is not looked at.
void RecordingContext::ApplyDxfTables(dxf::DxfHeaderRecord*, dxf::DxfTableArrays* t) {
  using namespace dxf;
  log.push_back("tables");
  // The index counts from 0 but the printed number and the cases count from 1, so table[2] holds
  // layers and its lines start with t3.
  for (int i = 0; i < kDxfTableCount; ++i) {
    const DxfTableArray& a = t->table[i];
    for (int32_t k = 0; k < a.count; ++k) {
      const void* e = a.entries[k];
      std::string s = "t" + I(i + 1) + " ";
      // Entries are untyped, so the table's number alone decides the cast and must match the
      // record type stored there.
      switch (i + 1) {
        case 1: {
          auto* r = static_cast<const DxfVportRecord*>(e);
          s += T(r->name) + " c=" + Pt(r->view_centre) + " h=" + Num(r->view_height) + " snap=" + Pt(r->snap_spacing) +
               " grid=" + Pt(r->grid_spacing) + " on=" + I(r->snap_on) + "," + I(r->grid_on) + " rot=" +
               Num(r->snap_rotation) + " tw=" + Num(r->view_twist);
          break;
        }
        case 2: {
          auto* r = static_cast<const DxfLtypeRecord*>(e);
          s += T(r->name) + " [" + T(r->description) + "] n=" + I(r->dash_count) + " len=" + Num(r->pattern_length);
          for (int d = 0; d < r->dash_count; ++d) s += " " + Num(r->dashes[d]);
          break;
        }
        case 3: {
          auto* r = static_cast<const DxfLayerRecord*>(e);
          s += T(r->name) + " f=" + I(r->flags) + " c=" + I(r->colour) + " " + T(r->line_type);
          break;
        }
        case 4: {
          auto* r = static_cast<const DxfStyleRecord*>(e);
          s += T(r->name) + " " + T(r->font_file) + " " + T(r->big_font_file) + " w=" + Num(r->width_factor) +
               " obl=" + Num(r->oblique_angle) + " last=" + Num(r->last_height);
          break;
        }
        case 5: {
          auto* r = static_cast<const DxfViewRecord*>(e);
          s += T(r->name) + " " + Num(r->view_height) + "x" + Num(r->view_width) + " " + Pt(r->centre) + " tw=" +
               Num(r->twist);
          break;
        }
        case 6: {
          auto* r = static_cast<const DxfDimStyleRecord*>(e);
          s += T(r->name) + " blk=" + T(r->dimblk) + " asz=" + Num(r->dimasz) + " txt=" + Num(r->dimtxt) +
               " tad=" + I(r->dimtad) + " clrt=" + I(r->dimclrt);
          break;
        }
        case 7: {
          auto* r = static_cast<const DxfUcsRecord*>(e);
          s += T(r->name) + " " + Pt(r->origin) + Pt(r->x_axis) + Pt(r->y_axis);
          break;
        }
        case 8: {
          auto* r = static_cast<const DxfAppIdRecord*>(e);
          s += T(r->name) + " f=" + I(r->flags);
          break;
        }
        // A table number without a case still gets a line for each entry, holding just its prefix.
        default:
          break;
      }
      tables.push_back(s);
    }
  }
}

// Takes over the list: the context keeps the new one until a later call frees it, so the caller
// must not free it. The lines go to log and not to tables, which shows where the styles arrived
// relative to the tables call.
void RecordingContext::KeepMlineStyles(dxf::DxfMlineStyleRecord* first) {
  for (const dxf::DxfMlineStyleRecord* r = first; r; r = r->next) {
    std::string s = "style " + T(r->name) + " fill=" + I(r->fill_colour) + " " + Num(r->start_angle) + "," +
                    Num(r->end_angle) + " n=" + I(r->element_count);
    for (int i = 0; i < r->element_count; ++i)
      s += " " + Num(r->elements[i].offset) + "/" + T(r->elements[i].line_type) + "/" + I(r->elements[i].colour);
    log.push_back(s);
  }
  // The list held so far is freed before the pointer is replaced, or it would leak. The new list
  // must therefore not share records with the old one.
  dxf::FreeDxfMlineStyles(styles);
  styles = first;
}

// Runs a whole read of the text through a real file in a fresh folder, with c receiving the
// reader's calls, and returns the reader's result.
int32_t ReadText(RecordingContext& c, const std::string& text, const std::function<void(dxf::DxfReader&)>& inspect) {
  const std::string dir = qvtest::NewTempDir("dxfread");
  const std::string path = WriteFile(dir, "in.dxf", text);
  dxf::DxfReader reader(&c);
  reader.Open(path.c_str(), "Importing");
  const int32_t result = reader.RunDxfReader();
  // Inspection comes after the run and before Close, while the reader is still open. An empty
  // function is skipped, since calling one would throw.
  if (inspect) inspect(reader);
  reader.Close();
  c.Finish();
  return result;
}

}  // namespace dxftest
