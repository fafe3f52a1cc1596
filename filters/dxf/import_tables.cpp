// The TABLES and HEADER sections carried into the drawing: line styles,
// layers, the container's pen, the active view's grid and window, the
// header variables the drawing keeps, and the fit of view, limits and
// paper to what was imported.  A value that is not finite is not used.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "import_context.h"

namespace dxf {

namespace {

// A coordinate that is not finite leaves the variable as it was and still counts as success. False
// means only that no vertex could be made, so callers can turn it straight into
// kContextOutOfMemory. The vertex is this function's own and is disposed of once the variable is
// set.
bool SetPoint(TableRecord* vars, const char* name, double x, double y, double z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return true;
  VertexRecord* v = VertexNewEx(x, y, z);
  if (!v) return false;
  TableSetVertexVarEx(vars, name, v);
  VertexDispose(&v);
  return true;
}

void SetReal(TableRecord* vars, const char* name, double value) {
  if (std::isfinite(value)) TableSetNumericVarEx(vars, name, value);
}

// The header variables the drawing keeps, by their kind of value.
const char* const kReals[] = {"$ANGBASE", "$DIMASZ",   "$DIMDLE",   "$DIMDLI",   "$DIMEXE",     "$DIMEXO",
                              "$DIMGAP",  "$DIMLFAC",  "$DIMRND",   "$DIMSCALE", "$DIMTFAC",    "$DIMTM",
                              "$DIMTP",   "$DIMTVP",   "$DIMTXT",   "$ELEVATION", "$FILLETRAD", "$LTSCALE",
                              "$PDSIZE",  "$PLINEWID", "$SKETCHINC", "$TDINDWG", "$TDUPDATE",   "$TDUSRTIMER",
                              "$TEXTSIZE", "$TRACEWID"};
// Being listed here does not mean that the value is stored under the same name: $GRIDMODE goes to
// $GRIDS, and $QTEXTMODE also changes $REGENMODE. $DIMALTF is absent because its field is a real,
// so it has a branch of its own in ApplyDxfHeader.
const char* const kInts[] = {
    "$ANGDIR",   "$ATTDIA",    "$ATTMODE",   "$ATTREQ",   "$AUNITS",    "$AUPREC",   "$AXISMODE",  "$DIMALT",
    "$DIMALTD",  "$DIMASO",    "$DIMLIM",    "$DIMSAH",   "$DIMSE1",    "$DIMSE2",   "$DIMSHO",    "$DIMSOXD",
    "$DIMTAD",   "$DIMTIH",    "$DIMTIX",    "$DIMTOFL",  "$DIMTOH",    "$DIMTOL",   "$DIMZIN",    "$DRAGMODE",
    "$FILLMODE", "$GRIDMODE",  "$LUNITS",    "$LUPREC",   "$MIRRTEXT",  "$ORTHOMODE", "$OSMODE",   "$PDMODE",
    "$PLIMCHECK", "$QTEXTMODE", "$SHADEDGE", "$SHADEDIF", "$SPLFRAME",  "$SPLINESEGS", "$SPLINETYPE", "$SURFTAB1",
    "$SURFTAB2", "$TILEMODE",  "$UNITMODE",  "$WORLDVIEW", "$PSLTSCALE", "$TREEDEPTH"};
const char* const kPoints[] = {"$EXTMIN",  "$EXTMAX",  "$INSBASE", "$PEXTMIN", "$PEXTMAX", "$PUCSXDIR",
                               "$PUCSYDIR", "$UCSORG", "$UCSXDIR", "$UCSYDIR", "$PINSBASE"};
// These are kept apart from kInts because their numbers pass through PenColourOf before they are
// stored.
const char* const kColours[] = {"$CECOLOR", "$DIMCLRD", "$DIMCLRE", "$DIMCLRT"};

template <size_t N>
bool In(const char* const (&list)[N], const char* name) {
  for (const char* n : list)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

}  // namespace

// The limits are copied by value, so FitViewAndPaper does not need the header. Without a header,
// limits kept earlier stay in force.
void DxfImportContext::KeepLimits() {
  if (!header_) return;
  have_limits_ = true;
  limmin_ = header_->limmin;
  limmax_ = header_->limmax;
}

// The order matters: line styles come before the layers, which look up their line type by name,
// and the layers come before the container's pen, which looks up layer "0". A null header is
// allowed and gives the default pen. When the tables or the drawing are missing, or a failure is
// already recorded, only the header and its limits are taken over.
void DxfImportContext::ApplyDxfTables(DxfHeaderRecord* header, DxfTableArrays* tables) {
  header_ = header;
  KeepLimits();
  if (!tables || !drawing_ || failure_) return;
  // These two point into the caller's arrays and copy nothing. FindStyle reads the styles through
  // this pointer when texts are converted, so the arrays must live until then.
  styles_table_ = &tables->table[3];
  dimstyles_table_ = &tables->table[5];
  last_layer_id_ = 0;  // the tables change what names give
  last_line_type_id_ = 0;
  const DxfTableArray& ltypes = tables->table[1];
  bool continuous_seen = false;
  for (int32_t i = 0; line_styles_ && ltypes.entries && i < ltypes.count; ++i) {
    const auto* l = static_cast<const DxfLtypeRecord*>(ltypes.entries[i]);
    if (!l || !l->name || !*l->name) continue;
    // Only the first record of this name counts, in whatever case it is written; later ones are
    // passed over even when overwriting is on.
    if (SameNoCaseText(l->name, "CONTINUOUS")) {
      if (continuous_seen) continue;
      continuous_seen = true;
    }
    // A style the drawing already has wins over the file's unless the overwrite option is set.
    if (LineStyleGetID(line_styles_, l->name) && !(options_ & kOptionOverwriteLineStyles)) continue;
    double dashes[8] = {};
    int32_t n = 0;
    // The count is bounded by what was read, by what the record declares and by the eight places
    // of the array: 10 read of 12 declared gives 8. A dash that is not finite becomes 0 and keeps
    // its place, so dashes and gaps do not change roles.
    for (int32_t k = 0; l->dashes && k < l->dashes_read && k < l->dash_count && n < 8; ++k)
      dashes[n++] = std::isfinite(l->dashes[k]) ? l->dashes[k] : 0;
    if (!LineStyleNew(line_styles_, l->name, static_cast<uint16_t>(l->flags), 1, n, n ? dashes : nullptr)) {
      failure_ |= kContextOutOfMemory;
      return;
    }
  }
  const DxfTableArray& layers = tables->table[2];
  int16_t style = MODLX_LINESTYLE_BYLAYER;
  bool zero_seen = false;
  for (int32_t i = 0; layers.entries && i < layers.count; ++i) {
    const auto* l = static_cast<const DxfLayerRecord*>(layers.entries[i]);
    if (!l || !l->name || !*l->name) continue;
    if (l->line_type && *l->line_type) style = line_styles_ ? LineStyleGetID(line_styles_, l->line_type) : 0;
    if (std::strcmp(l->name, "0") == 0) {
      if (zero_seen) continue;
      zero_seen = true;
    }
    if (LayerGetID(drawing_, l->name) && !(options_ & kOptionOverwriteLayers)) continue;
    const int32_t colour = static_cast<int32_t>(MapDxfColor(colours_, l->colour));
    // The sign of a DXF layer colour tells whether the layer is on, so -5 is colour 5 switched
    // off. In the layer flags, bit 1 means frozen and bit 4 means locked.
    if (!LayerNew(drawing_, l->name, l->colour >= 0, (l->flags & 1) != 0, (l->flags & 4) != 0, colour,
                  static_cast<uint16_t>(style), 0)) {
      failure_ |= kContextOutOfMemory;
      return;
    }
  }
  // The pen counts as a system variable here and stays as it is without that option. If no layer
  // "0" is found, the container keeps its layer while colour and style are still set.
  if ((options_ & kOptionOverwriteSysVars) && container_) {
    if (const uint16_t zero = LayerGetID(drawing_, "0")) GraphicSetLayer(container_, static_cast<int16_t>(zero));
    GraphicSetPenColor(container_, header ? PenColourOf(header->cecolor) : -3);
    GraphicSetPenStyle(container_, header ? LineStyleOf(header->celtype) : MODLX_LINESTYLE_BYLAYER);
  }
  const DxfTableArray& vports = tables->table[0];
  // The search ends at the first *ACTIVE record, because vport_ is then set.
  for (int32_t i = 0; vports.entries && i < vports.count && !vport_; ++i) {
    auto* v = static_cast<DxfVportRecord*>(vports.entries[i]);
    if (v && SameNoCaseText(v->name, "*ACTIVE")) {
      // A copy is taken so that the scaling below leaves the table's record unchanged. Its name is
      // cleared, so the copy holds no pointer to a string that belongs to the record.
      active_vport_ = *v;
      active_vport_.name = nullptr;
      vport_ = &active_vport_;
    }
  }
  if (!vport_ || vport_->flags == -1 || !variables_) return;
  DxfVportRecord& v = *vport_;
  const bool finite = std::isfinite(v.grid_spacing.x) && std::isfinite(v.grid_spacing.y) &&
                      std::isfinite(v.view_centre.x) && std::isfinite(v.view_centre.y) &&
                      std::isfinite(v.view_height) && std::isfinite(v.aspect_ratio);
  // One bad value drops the grid and the window together, and FitViewAndPaper then still sets the
  // window from the graphics.
  if (!finite) return;
  view_defined_ = true;
  // Lengths and positions take the unit factor. The aspect ratio and the snap rotation are not
  // lengths and stay as read.
  v.grid_spacing = {v.grid_spacing.x * unit_, v.grid_spacing.y * unit_};
  v.view_centre = {v.view_centre.x * unit_, v.view_centre.y * unit_};
  v.view_height *= unit_;
  v.view_target = {v.view_target.x * unit_, v.view_target.y * unit_, v.view_target.z * unit_};
  TableSetIntVarEx(variables_, "$GRIDS", v.grid_on);
  bool ok = true;
  if (v.snap_style != 1) {
    TableSetIntVarEx(variables_, "$GRIDTYPE", 0);
    ok = SetPoint(variables_, "$GRIDORTHOSTEP", v.grid_spacing.x, v.grid_spacing.y, 0);
    SetReal(variables_, "$GRIDORTHOBASEANG", v.snap_rotation);
  } else {
    TableSetIntVarEx(variables_, "$GRIDTYPE", 1);
    // The isometric step comes from the y spacing alone and is doubled in both directions: a y
    // spacing of 5 gives 10 by 10.
    ok = SetPoint(variables_, "$GRIDISOSTEP", 2 * v.grid_spacing.y, 2 * v.grid_spacing.y, 0);
    SetReal(variables_, "$GRIDISOBASEANG", v.snap_rotation);
  }
  if (!ok) failure_ |= kContextOutOfMemory;
  // The record gives the window's height and its width-to-height ratio. A height of 10 and a ratio
  // of 1.5 around 0,0 give x from -7.5 to 7.5 and y from -5 to 5.
  const double half_w = v.aspect_ratio * v.view_height / 2, half_h = v.view_height / 2;
  SetReal(variables_, "$VPXMIN", v.view_centre.x - half_w);
  SetReal(variables_, "$VPXMAX", v.view_centre.x + half_w);
  SetReal(variables_, "$VPYMIN", v.view_centre.y - half_h);
  SetReal(variables_, "$VPYMAX", v.view_centre.y + half_h);
}

// The seen array runs parallel to kDxfHeaderVariables, one flag for each variable. A variable
// leads to a field, whose offset and type tell where and how to read the value in the header
// record. The limits are kept even when the system variables may not be overwritten.
void DxfImportContext::ApplyDxfHeader(DxfHeaderRecord* header, const uint8_t* seen) {
  header_ = header;
  KeepLimits();
  if (!variables_ || !header || !seen || !(options_ & kOptionOverwriteSysVars)) return;
  const char* base = reinterpret_cast<const char*>(header);
  for (int i = 0; i < kDxfHeaderVariableCount; ++i) {
    const DxfHeaderVariable& var = kDxfHeaderVariables[i];
    // The field index is checked before it is used on kDxfHeaderFields; a variable without a field
    // has nothing to copy.
    if (!seen[i] || var.field < 0 || var.field >= kDxfHeaderFieldCount) continue;
    const DxfHeaderField& f = kDxfHeaderFields[var.field];
    const char* name = f.name;
    const char* at = base + f.offset;
    if (f.type == kText && std::strcmp(name, "$ACADVER") == 0) {
      // A text field holds a pointer, so the offset leads to a char pointer and not to the
      // characters.
      const char* text = *reinterpret_cast<char* const*>(at);
      if (text) TableSetStringVarEx(variables_, name, text);
    } else if (f.type == kReal && In(kReals, name)) {
      SetReal(variables_, name, *reinterpret_cast<const double*>(at));
    } else if (f.type == kReal && std::strcmp(name, "$DIMALTF") == 0) {
      const double d = *reinterpret_cast<const double*>(at);
      // The value is stored as a whole number, so 25.4 becomes 25. The range is tested first
      // because converting a double that does not fit an int32_t is undefined.
      if (std::isfinite(d) && std::fabs(d) < 2147483647.0) TableSetIntVarEx(variables_, name, static_cast<int32_t>(d));
    } else if (f.type == kInt16 && In(kColours, name)) {
      TableSetIntVarEx(variables_, name, PenColourOf(*reinterpret_cast<const int16_t*>(at)));
    } else if (f.type == kInt16 && In(kInts, name)) {
      const int16_t value = *reinterpret_cast<const int16_t*>(at);
      if (std::strcmp(name, "$GRIDMODE") == 0) {
        TableSetIntVarEx(variables_, "$GRIDS", value);
      } else {
        TableSetIntVarEx(variables_, name, value);
      }
      if (std::strcmp(name, "$QTEXTMODE") == 0) {
        int32_t regen = 0;
        TableGetIntVarEx(variables_, "$REGENMODE", &regen);
        // Only the lowest bit of $REGENMODE follows $QTEXTMODE: 6 becomes 7 when it is on, and 7
        // becomes 6 when it is off. The application is told the new value as well.
        regen = value ? (regen | 1) : (regen & ~1);
        TableSetIntVarEx(variables_, "$REGENMODE", regen);
        if (app_) RegenMethodSetDetail(app_, 0, regen);
      }
    } else if (f.type == kPoint3 && In(kPoints, name)) {
      const auto* p = reinterpret_cast<const DxfPoint3*>(at);
      if (!SetPoint(variables_, name, p->x, p->y, p->z)) failure_ |= kContextOutOfMemory;
    } else if (f.type == kPoint2 && std::strcmp(name, "$AXISUNIT") == 0) {
      const auto* p = reinterpret_cast<const DxfPoint2*>(at);
      if (!SetPoint(variables_, name, p->x, p->y, 0)) failure_ |= kContextOutOfMemory;
    }
  }
}

// Only a container that was empty before the import: the view window (when
// no active view set it), the limits and the paper fit the graphics.
void DxfImportContext::FitViewAndPaper() {
  if (!variables_ || root_had_graphics_ || !container_ || !drawing_) return;
  Extents* e = ExtentsNewEx();
  if (!e) return;
  ExtentsRegenSelectorEx(e, DrawingGetRootGraphic(drawing_), 1, 1);
  double x1 = ExtentsGetX1(e), y1 = ExtentsGetY1(e), x2 = ExtentsGetX2(e), y2 = ExtentsGetY2(e);
  ExtentsDispose(&e);
  // Extents whose ends are reversed enclose nothing. A single point has equal ends and passes,
  // which is why the scale can be 0 further down.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) || x2 < x1 || y2 < y1)
    return;
  // The file's limits, when they enclose the graphics, are the box.
  if (have_limits_) {
    // The limits must hold the graphics on all four sides. Limits of 0,0 to 12,9 replace graphics
    // of 1,1 to 10,8, but not graphics that reach x = 13.
    const DxfPoint2 lo = limmin_, hi = limmax_;
    if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y) && lo.x <= x1 &&
        lo.y <= y1 && hi.x >= x2 && hi.y >= y2) {
      x1 = lo.x;
      y1 = lo.y;
      x2 = hi.x;
      y2 = hi.y;
    }
  }
  if (!view_defined_) {
    TableSetNumericVarEx(variables_, "$VPXMIN", x1);
    TableSetNumericVarEx(variables_, "$VPXMAX", x2);
    TableSetNumericVarEx(variables_, "$VPYMIN", y1);
    TableSetNumericVarEx(variables_, "$VPYMAX", y2);
  }
  const double w = x2 - x1, h = y2 - y1;
  const bool portrait = h >= w;
  // The paper is 8.5 by 11 inches in tenths of a millimetre: 8.5 * 254 = 2159 and 11 * 254 = 2794.
  const int32_t pw = portrait ? 2159 : 2794, ph = portrait ? 2794 : 2159;
  // Drawing units per inch of paper; the larger ratio is taken so that both directions fit. A box
  // of 22 by 8.5 is landscape and gives max(2, 1) = 2.
  double s = portrait ? std::fmax(w / 8.5, h / 11) : std::fmax(w / 11, h / 8.5);
  // A box that is a single point gives 0, which would break the division in 1 / s.
  if (s == 0) s = 1;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // Dividing by 508, twice 254, turns the paper size into half its extent in drawing units. With s
  // = 2 the landscape half width is 2794 * 2 / 508 = 11, so the limits span 22 around the centre.
  SetPoint(variables_, "$LIMMIN", cx - pw * s / 508, cy - ph * s / 508, 0);
  SetPoint(variables_, "$LIMMAX", cx + pw * s / 508, cy + ph * s / 508, 0);
  char scale[128] = {};
  if (DrawingMakeScaleString(drawing_, 1 / s, scale, sizeof scale) > 0) DrawingSetScaleString(drawing_, scale);
  DrawingSetPaperSize(drawing_, pw, ph);
}

}  // namespace dxf
