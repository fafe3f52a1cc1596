// The DXF record model: the numbering of record types and entity kinds, the
// records of the header, the table entries, the block head, the entity head
// and the entity bodies, the factory that fills their defaults and the
// routines that free them.  Records are plain heap blocks; their texts are
// separately allocated strings owned by the record (null: absent).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dxf {

struct DxfPoint2 {
  double x, y;
};
struct DxfPoint3 {
  double x, y, z;
};

// Layout numbers of the factory.
enum DxfRecordType : int32_t {
  kRecordHeader = 0,
  kRecordVport = 1,
  kRecordLtype = 2,
  kRecordLayer = 3,
  kRecordStyle = 4,
  kRecordView = 5,
  kRecordDimStyle = 6,
  kRecordUcs = 7,
  kRecordAppId = 8,
  kRecordMlineStyle = 12,
  kRecordBlock = 13,
  kRecordEntityHead = 17,
  kRecordEntityBody = 18,  // free only: a head's body by the head's kind
  kRecordFirstEntity = 19,
  kRecordLastEntity = 47,
};

// The entity kinds kept in a head.
enum DxfEntityKind : int16_t {
  kKindNone = 0,
  kKindPoint = 1,
  kKindLine = 2,
  kKindCircle = 3,
  kKindArc = 4,
  kKindTrace = 5,
  kKindSolid = 6,
  kKindText = 7,
  kKindShape = 8,
  kKindBlock = 9,
  kKindAttdef = 11,
  kKindAttrib = 12,
  kKindPolyline = 13,
  kKindVertex = 14,
  kKind3DLine = 16,
  kKind3DFace = 17,
  kKindDimension = 18,
  kKindInsert = 23,
  kKindViewport = 26,
  kKind3DSolid = 27,
  kKindBody = 28,
  kKindEllipse = 29,
  kKindMline = 31,
  kKindMtext = 32,
  kKindOle2Frame = 33,
  kKindRay = 34,
  kKindXline = 38,
  kKindViewport2 = 39,
};

// The entity names in factory order: LINE is type 19, XLINE type 47.
constexpr int kDxfEntityNameCount = 29;
extern const char* const kDxfEntityNames[kDxfEntityNameCount];

// --- Header -----------------------------------------------------------------

constexpr int kDxfHeaderVariableCount = 177;

struct DxfHeaderRecord {
  char* acadver;
  double angbase;
  int16_t angdir;
  int16_t attdia;
  int16_t attmode;
  int16_t attreq;
  int16_t aunits;
  int16_t auprec;
  int16_t axismode;
  DxfPoint2 axisunit;
  int16_t blipmode;
  int16_t cecolor;
  char* celtype;
  double chamfera;
  double chamferb;
  char* clayer;
  int16_t coords;
  int16_t dimalt;
  int16_t dimaltd;
  double dimaltf;
  char* dimapost;
  int16_t dimaso;
  double dimasz;
  char* dimblk;
  char* dimblk1;
  char* dimblk2;
  double dimcen;
  int16_t dimclrd;
  int16_t dimclre;
  int16_t dimclrt;
  double dimdle;
  double dimdli;
  double dimexe;
  double dimexo;
  double dimgap;
  double dimlfac;
  int16_t dimlim;
  char* dimpost;
  double dimrnd;
  int16_t dimsah;
  double dimscale;
  int16_t dimse1;
  int16_t dimse2;
  int16_t dimsho;
  int16_t dimsoxd;
  char* dimstyle;
  int16_t dimtad;
  double dimtfac;
  int16_t dimtih;
  int16_t dimtix;
  double dimtm;
  int16_t dimtofl;
  int16_t dimtoh;
  int16_t dimtol;
  double dimtp;
  double dimtsz;
  double dimtvp;
  double dimtxt;
  char* dimtxsty;
  int16_t dimzin;
  int16_t dragmode;
  int16_t dwgcodepage;
  double elevation;
  DxfPoint3 extmax;
  DxfPoint3 extmin;
  int16_t fastzoom;
  double filletrad;
  int16_t fillmode;
  int16_t gridmode;
  DxfPoint2 gridunit;
  int16_t handling;
  char* handseed;
  DxfPoint3 insbase;
  int16_t limcheck;
  DxfPoint2 limmax;
  DxfPoint2 limmin;
  double ltscale;
  int16_t lunits;
  int16_t luprec;
  int16_t maxactvp;
  char* menu;
  int16_t mirrtext;
  int16_t orthomode;
  int16_t osmode;
  int16_t pdmode;
  double pdsize;
  double pelevation;
  DxfPoint3 pextmax;
  DxfPoint3 pextmin;
  int16_t plimcheck;
  DxfPoint2 plimmax;
  DxfPoint2 plimmin;
  int16_t plinegen;
  double plinewid;
  int16_t psltscale;
  char* pucsname;
  DxfPoint3 pucsorg;
  DxfPoint3 pucsxdir;
  DxfPoint3 pucsydir;
  int16_t qtextmode;
  int16_t regenmode;
  int16_t shadedge;
  int16_t shadedif;
  double sketchinc;
  int16_t skpoly;
  double snapang;
  DxfPoint2 snapbase;
  int16_t snapisopair;
  int16_t snapmode;
  int16_t snapstyle;
  DxfPoint2 snapunit;
  int16_t splframe;
  int16_t splinesegs;
  int16_t splinetype;
  int16_t surftab1;
  int16_t surftab2;
  int16_t surftype;
  int16_t surfu;
  int16_t surfv;
  double tdcreate;
  double tdindwg;
  double tdupdate;
  double tdusrtimer;
  double textsize;
  char* textstyle;
  double thickness;
  int16_t tilemode;
  double tracewid;
  char* ucsname;
  DxfPoint3 ucsorg;
  DxfPoint3 ucsxdir;
  DxfPoint3 ucsydir;
  int16_t unitmode;
  int16_t useri1;
  int16_t useri2;
  int16_t useri3;
  int16_t useri4;
  int16_t useri5;
  double userr1;
  double userr2;
  double userr3;
  double userr4;
  double userr5;
  int16_t usrtimer;
  DxfPoint2 viewctr;
  DxfPoint3 viewdir;
  double viewsize;
  int16_t visretain;
  int16_t worldview;
  DxfPoint3 pinsbase;
  int16_t treedepth;
};

// One field of the header record: its variable, type, place and default.
enum DxfValueType : uint8_t { kText, kReal, kInt16, kPoint2, kPoint3 };
struct DxfHeaderField {
  const char* name;
  DxfValueType type;
  size_t offset;
  // The default: text (kText), or up to three numbers.
  const char* text;
  double number[3];
};
constexpr int kDxfHeaderFieldCount = 151;
extern const DxfHeaderField kDxfHeaderFields[kDxfHeaderFieldCount];

// How a header variable is read: `count` values of `type` (0 text, 1
// integer, 2 real) from the first `count` of `codes`; `field` indexes
// kDxfHeaderFields, -1 for the variables that are only marked seen.
struct DxfHeaderVariable {
  const char* name;
  int32_t marker;  // always 1
  uint8_t count;
  uint8_t type;
  int16_t codes[3];
  int16_t field;
};
extern const DxfHeaderVariable kDxfHeaderVariables[kDxfHeaderVariableCount];

// --- Table entries ----------------------------------------------------------

struct DxfVportRecord {
  char* name;
  int16_t flags;
  DxfPoint2 lower_left, upper_right, view_centre, snap_base, snap_spacing, grid_spacing;
  DxfPoint3 view_direction, view_target;
  double view_height, aspect_ratio, lens_length, front_clip, back_clip;
  double snap_rotation;  // degrees
  double view_twist;     // radians
  int16_t status, id, view_mode, circle_zoom, fast_zoom, ucs_icon, snap_on, grid_on, snap_style, snap_isopair;
};

struct DxfLtypeRecord {
  char* name;
  int16_t flags;
  char* description;
  int16_t alignment;
  int16_t dash_count;
  double pattern_length;
  double* dashes;       // dash_count values
  int16_t dashes_read;  // how many of them the file gave
};

struct DxfLayerRecord {
  char* name;
  int16_t flags;
  int16_t colour;
  char* line_type;
};

struct DxfStyleRecord {
  char* name;
  char* handle;
  int16_t flags;
  double fixed_height, width_factor;
  double oblique_angle;  // radians
  int16_t generation_flags;
  double last_height;
  char* font_file;
  char* big_font_file;
};

struct DxfViewRecord {
  char* name;
  int16_t flags;
  double view_height, view_width;
  DxfPoint2 centre;
  DxfPoint3 view_direction, target;
  double lens_length, front_clip, back_clip;
  double twist;  // radians
  int16_t view_mode;
};

struct DxfDimStyleRecord {
  char* name;
  int16_t flags;
  char *dimpost, *dimapost, *dimblk, *dimblk1, *dimblk2;
  double dimscale, dimasz, dimexo, dimdli, dimexe, dimrnd, dimdle, dimtp, dimtm;
  double dimtxt, dimcen, dimtsz, dimaltf, dimlfac, dimtvp, dimtfac, dimgap;
  int16_t dimtol, dimlim, dimtih, dimtoh, dimse1, dimse2, dimtad, dimzin;
  int16_t dimalt, dimaltd, dimtofl, dimsah, dimtix, dimsoxd, dimclrd, dimclre, dimclrt;
  char* unused_text;  // never filled by the reader
};

struct DxfUcsRecord {
  char* name;
  int16_t flags;
  DxfPoint3 origin, x_axis, y_axis;
};

struct DxfAppIdRecord {
  char* name;
  int16_t flags;
};

struct DxfMlineStyleElement {
  double offset;
  char* line_type;
  int16_t colour;
};

struct DxfMlineStyleRecord {
  char* name;
  int16_t flags;
  char* description;
  int16_t fill_colour;
  double start_angle, end_angle;  // degrees
  int16_t element_count;
  DxfMlineStyleElement* elements;
  DxfMlineStyleRecord* next;
};

struct DxfBlockRecord {
  char* path;
  char* name;
  char* second_name;
  int16_t flags;
  DxfPoint3 base;
};

// --- Entities ---------------------------------------------------------------

struct DxfEntityHead {
  int16_t kind;
  char* handle;
  char* layer;
  char* line_type;
  DxfPoint3 extents_min, extents_max;
  double elevation, thickness;
  int16_t colour;
  int16_t paper_space;
  DxfPoint3 extrusion;
  void* body;
};

struct DxfLineRecord {
  DxfPoint3 start, end;
};
struct DxfPointRecord {
  DxfPoint3 position;
  double angle;  // radians
};
struct DxfCircleRecord {
  DxfPoint3 centre;
  double radius;
};
struct DxfArcRecord {
  DxfPoint3 centre;
  double radius;
  double start_angle, end_angle;  // radians
};
struct DxfQuadRecord {
  DxfPoint3 corner[4];
};
struct DxfTextRecord {
  DxfPoint3 insertion;
  double height;
  char* text;
  double rotation;  // radians
  double width_factor;
  double oblique_angle;  // radians
  char* style;
  int16_t generation_flags;
  int16_t horizontal_justification;
  int16_t vertical_justification;
  DxfPoint3 alignment;
  int16_t underline;
};
struct DxfShapeRecord {
  DxfPoint3 insertion;
  double size;
  char* name;
  double rotation;  // radians
  double x_scale;
  double oblique_angle;  // radians
};
// The writer's attribute records: a text record's fields, then these.
struct DxfAttribRecord {
  DxfTextRecord text;
  char* tag;
  int16_t flags;
  int16_t field_length;
};
struct DxfAttdefRecord {
  DxfAttribRecord attrib;
  char* prompt;
};
struct DxfPolylineRecord {
  int16_t vertices_follow;
  DxfPoint3 elevation;
  int16_t flags;
  double start_width, end_width;
  int16_t mesh_m, mesh_n, smooth_m, smooth_n, curve_type;
  int16_t widths_seen;  // 1 group 40, 2 group 41
};
struct DxfVertexRecord {
  DxfPoint3 position;
  double start_width, end_width, bulge;
  int16_t flags;
  double tangent;  // degrees
  int16_t face[4];
};
struct Dxf3DFaceRecord {
  DxfPoint3 corner[4];
  int16_t invisible_edges;
};
struct DxfDimensionRecord {
  char* text;
  char* block_name;
  char* style;
  DxfPoint3 definition, text_middle, clone_insertion;
  DxfPoint3 definition2, definition3, definition4, definition5;
  double leader_length;
  double angle;              // radians
  double horizontal_direction;  // degrees
  double oblique_angle;      // radians
  double text_rotation;      // radians
  int16_t type;
};

// The viewport body as the conversion and the writer share it: packed, 241
// bytes.  Its last member is a 4-byte reference to a frozen-layer list in
// the module's list table (0: none), never a pointer.
#pragma pack(push, 1)
struct DxfViewportRecord {
  DxfPoint3 centre;
  double width, height;
  int16_t status, id;
  char application[5];
  char data_tag[6];
  int16_t data_version;
  DxfPoint3 view_target, view_direction;
  double view_twist, view_height, view_centre_x, view_centre_y, lens_length, front_clip, back_clip;
  int16_t view_mode, circle_zoom, fast_zoom, ucs_icon, snap, grid, snap_style, snap_isopair;
  double snap_angle, snap_base_x, snap_base_y, snap_spacing_x, snap_spacing_y, grid_spacing_x, grid_spacing_y;
  int16_t hidden_in_plot;
  uint8_t reserved[2];
  uint32_t frozen_layers;
};
#pragma pack(pop)
static_assert(sizeof(DxfViewportRecord) == 241, "the viewport record keeps its 241 bytes");
static_assert(offsetof(DxfViewportRecord, frozen_layers) == 237, "2 reserved bytes before the reference");

struct DxfEllipseRecord {
  DxfPoint3 centre, major_axis;
  double ratio, start_parameter, end_parameter;
};
struct DxfMlineParams {
  int16_t count;
  int16_t read;  // how many 41 groups filled
  double* values;
};
struct DxfMlineVertex {
  DxfPoint3 position, direction, miter;
  DxfMlineParams* elements;  // element_count lists
  int16_t elements_read;
};
struct DxfMlineRecord {
  char* style;
  double scale;
  int16_t justification, flags, vertex_count, element_count;
  DxfPoint3 start;
  DxfMlineVertex* vertices;
  // Reader bookkeeping: groups seen (1 the 72, 2 the 73), the current
  // vertex (-1 before the first 11) and the per-vertex coordinate counters.
  int16_t counts_seen;
  int32_t vertex;
  int32_t coordinate_seen[8];
};
struct DxfMtextRecord {
  DxfPoint3 insertion;
  char* style;
  double height, reference_width;
  int16_t attachment, direction;
  DxfPoint3 x_axis, second_direction;
  char* text;
  // Reader bookkeeping: the chunks gathered so far and whether group 1 came.
  char* chunks;
  int32_t chunk_length;
  int16_t finished;
};
struct DxfRayRecord {
  DxfPoint3 base, direction;
};

class DxfInsertRecord;

// --- Factory ----------------------------------------------------------------

// A new record with its defaults, null for a type the factory does not make
// (9 to 11, 14 to 16, 18, 36, 37, 39, 42, 44 to 46, above 47) or when
// memory runs out.
void* NewDxfRecord(int32_t type);
// Frees a record of the type with all it owns (null accepted).  Type 18
// takes an entity head and frees only its body, by the head's kind.
void FreeDxfRecord(int32_t type, void* record);
// Frees the head's texts and gives it the factory's defaults again.
void ResetDxfEntityHead(DxfEntityHead* head);
// The 1-based place of `text` in `table` (exact), 0 when absent.
int32_t FindDxfName(const char* text, const char* const* table, int32_t count);
// The type of the body of an entity name's 1-based place.
inline int32_t DxfEntityType(int32_t place) { return kRecordEntityHead + 1 + place; }

// A fresh copy of a text (null for null or when memory runs out).
char* DxfCopyText(const char* text);
// Replaces an owned text with a copy of `text`; false when memory ran out.
bool DxfSetText(char*& field, const char* text);

// Frozen-layer lists that a viewport record refers to by a 4-byte id.
uint32_t DxfNewFrozenLayers(const char* names);
const char* DxfFrozenLayers(uint32_t id);
void DxfFreeFrozenLayers(uint32_t id);
size_t DxfFrozenLayerListCount();

}  // namespace dxf
