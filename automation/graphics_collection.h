// The Graphics collection over the children of one graphic (every Graphic
// object owns one; the Drawing object's is its root graphic's) and the
// graphic enumerator, with the pieces other owners of the Graphics
// interface share: the creation core of Add (CreateGraphicForAdd), the
// option decoding of AddText, the command context and the wrapping of a
// command's new graphic.  Items, enumeration, Add and the editing members
// live in graphics_collection.cpp; the creation members and the members
// answering E_NOTIMPL in graphics_creation.cpp.
#pragma once

#include <cstdint>

#include "application.h"
#include "cmdlib/cmdlib40.h"
#include "interfaces.h"
#include "ole/enum_variant.h"

struct DrawingRecord;
struct GraphicRecord;

namespace norvax {

class CGraphicObject;
class DrawingObject;

// {6A48110A-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IGraphics = {0x6A48110A, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The Graphics dual interface: its 108 members in type-library order
// (slots 7 to 114).  Layer, GraphicSet and Selection derive from it too.
struct IGraphics : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT get_Drawing(IDispatch** out) = 0;  // 9
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;  // 10
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 11
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 12
  virtual HRESULT Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT before, VARIANT after, IDispatch** out) = 0;  // 13
  virtual HRESULT AddGraphic(IDispatch* graphic, VARIANT before, VARIANT after) = 0;  // 14
  virtual HRESULT ApplyStyle(VARIANT style) = 0;  // 15
  virtual HRESULT CalcBoundingBox(VARIANT transform, IDispatch** out) = 0;  // 16
  virtual HRESULT CheckSpelling(VARIANT custom_dictionary, VARIANT ignore_uppercase) = 0;  // 17
  virtual HRESULT Clear(VARIANT cosmetic_only) = 0;  // 18
  virtual HRESULT ClearConstruction() = 0;  // 19
  virtual HRESULT Copy() = 0;  // 20
  virtual HRESULT AddHatch(VARIANT brush_style, IDispatch** out) = 0;  // 21
  virtual HRESULT CreateStyle(BSTR name, IDispatch** out) = 0;  // 22
  virtual HRESULT Cut() = 0;  // 23
  virtual HRESULT Draw(VARIANT view) = 0;  // 24
  virtual HRESULT AddObject(BSTR class_name, VARIANT file_name, IDispatch** out) = 0;  // 25
  virtual HRESULT Remove(VARIANT index, IDispatch** out) = 0;  // 26
  virtual HRESULT Select() = 0;  // 27
  virtual HRESULT Unselect() = 0;  // 28
  virtual HRESULT AddConstructionAngularLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 29
  virtual HRESULT AddConstructionHorizontalLine(double x0, double y0, double z0, IDispatch** out) = 0;  // 30
  virtual HRESULT AddConstructionVerticalLine(double x0, double y0, double z0, IDispatch** out) = 0;  // 31
  virtual HRESULT AddConstructionCenterAndPointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 32
  virtual HRESULT AddConstructionDoublePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 33
  virtual HRESULT AddConstructionTriplePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 34
  virtual HRESULT AddDot(double x0, double y0, double z0, IDispatch** out) = 0;  // 35
  virtual HRESULT AddStar(double x0, double y0, double z0, IDispatch** out) = 0;  // 36
  virtual HRESULT AddSquare(double x0, double y0, double z0, IDispatch** out) = 0;  // 37
  virtual HRESULT AddCross(double x0, double y0, double z0, IDispatch** out) = 0;  // 38
  virtual HRESULT AddCircle(double x0, double y0, double z0, IDispatch** out) = 0;  // 39
  virtual HRESULT AddLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 40
  virtual HRESULT AddLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) = 0;  // 41
  virtual HRESULT AddLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 42
  virtual HRESULT AddLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) = 0;  // 43
  virtual HRESULT AddLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 44
  virtual HRESULT AddLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) = 0;  // 45
  virtual HRESULT AddLineMultiline(double x0, double y0, double z0, IDispatch** out) = 0;  // 46
  virtual HRESULT AddLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) = 0;  // 47
  virtual HRESULT AddLineTanArcPoint(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 48
  virtual HRESULT AddLineTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 49
  virtual HRESULT AddLineTanFromArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 50
  virtual HRESULT AddLineTan2Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch** out) = 0;  // 51
  virtual HRESULT AddDoubleLineMultiline(double x0, double y0, double z0, IDispatch** out) = 0;  // 52
  virtual HRESULT AddDoubleLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) = 0;  // 53
  virtual HRESULT AddCurveBezier(double x0, double y0, double z0, IDispatch** out) = 0;  // 54
  virtual HRESULT AddCurveSpline(double x0, double y0, double z0, IDispatch** out) = 0;  // 55
  virtual HRESULT AddDimensionLeader(double x0, double y0, double z0, double x1, double y1, double z1, VARIANT text, IDispatch** out) = 0;  // 56
  virtual HRESULT AddDimensionBaseline(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) = 0;  // 57
  virtual HRESULT AddDimensionContinuous(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) = 0;  // 58
  virtual HRESULT AddDoubleLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 59
  virtual HRESULT AddDoubleLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) = 0;  // 60
  virtual HRESULT AddDoubleLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 61
  virtual HRESULT AddDoubleLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) = 0;  // 62
  virtual HRESULT AddDoubleLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 63
  virtual HRESULT AddDoubleLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) = 0;  // 64
  virtual HRESULT AddCircleCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 65
  virtual HRESULT AddCircleDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 66
  virtual HRESULT AddCircleTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 67
  virtual HRESULT AddCircleTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 68
  virtual HRESULT AddCircleTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) = 0;  // 69
  virtual HRESULT AddCircleTan3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) = 0;  // 70
  virtual HRESULT AddEllipse(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 71
  virtual HRESULT AddEllipseRotatedEllipse(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 72
  virtual HRESULT AddEllipseFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, IDispatch** out) = 0;  // 73
  virtual HRESULT AddArcCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) = 0;  // 74
  virtual HRESULT AddArcDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) = 0;  // 75
  virtual HRESULT AddArcTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 76
  virtual HRESULT AddArcTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 77
  virtual HRESULT AddArcTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) = 0;  // 78
  virtual HRESULT AddArcTanTo3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) = 0;  // 79
  virtual HRESULT AddArcElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) = 0;  // 80
  virtual HRESULT AddArcRotatedElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double start_angle, double end_angle, IDispatch** out) = 0;  // 81
  virtual HRESULT AddArcEllipticalFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, double start_angle, double end_angle, IDispatch** out) = 0;  // 82
  virtual HRESULT AddDimensionHorizontal(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 83
  virtual HRESULT AddDimensionVertical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 84
  virtual HRESULT AddDimensionParallel(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 85
  virtual HRESULT AddDimensionRotated(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double angle, IDispatch** out) = 0;  // 86
  virtual HRESULT AddDimensionDatum(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 87
  virtual HRESULT AddDimensionAngular(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) = 0;  // 88
  virtual HRESULT AddDimensionRadius(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 89
  virtual HRESULT AddDimensionDiameter(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) = 0;  // 90
  virtual HRESULT AddText(BSTR text, double x0, double y0, double z0, double height, VARIANT angle, VARIANT width, VARIANT offset, VARIANT justification, IDispatch** out) = 0;  // 91
  virtual HRESULT CreateBlock(BSTR name, VARIANT x, VARIANT y, VARIANT z, IDispatch** out) = 0;  // 92
  virtual HRESULT AddBlockInsertion(BSTR name, double x0, double y0, double z0, VARIANT xscale, VARIANT yscale, VARIANT angle, IDispatch** out) = 0;  // 93
  virtual HRESULT AddGroup(IDispatch** out) = 0;  // 94
  virtual HRESULT Explode(IDispatch** out) = 0;  // 95
  virtual HRESULT LinearCopyAbsolute(double x, double y, double z, LONG copies, IDispatch** out) = 0;  // 96
  virtual HRESULT LinearCopyRelative(double dx, double dy, double dz, LONG copies, IDispatch** out) = 0;  // 97
  virtual HRESULT LinearCopyAngle(double angle, double distance, LONG copies, IDispatch** out) = 0;  // 98
  virtual HRESULT RadialCopyAbsolute(double xcenter, double ycenter, double zcenter, double x, double y, double z, LONG copies, IDispatch** out) = 0;  // 99
  virtual HRESULT RadialCopyAngle(double xcenter, double ycenter, double zcenter, double angle, LONG copies, IDispatch** out) = 0;  // 100
  virtual HRESULT ArrayCopyAbsolute(double x, double y, double z, LONG rows, LONG columns, IDispatch** out) = 0;  // 101
  virtual HRESULT ArrayCopyRelative(double dx, double dy, double dz, LONG rows, LONG columns, IDispatch** out) = 0;  // 102
  virtual HRESULT MirrorCopyLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) = 0;  // 103
  virtual HRESULT MirrorCopyAngle(double x0, double y0, double z0, double angle, IDispatch** out) = 0;  // 104
  virtual HRESULT Scale(double xcenter, double ycenter, double zcenter, double xscale, VARIANT yscale, VARIANT zscale, IDispatch** out) = 0;  // 105
  virtual HRESULT RotateAxis(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) = 0;  // 106
  virtual HRESULT RotateAbsolute(double xcenter, double ycenter, double zcenter, double angle, IDispatch** out) = 0;  // 107
  virtual HRESULT MoveAbsolute(double x, double y, double z, IDispatch** out) = 0;  // 108
  virtual HRESULT MoveRelative(double dx, double dy, double dz, IDispatch** out) = 0;  // 109
  virtual HRESULT Transform(IDispatch* matrix) = 0;  // 110
  virtual HRESULT Align(LONG alignment, VARIANT reference) = 0;  // 111
  virtual HRESULT AlignAlongLine(double x0, double y0, double z0, double x1, double y1, double z1, LONG alignment) = 0;  // 112
  virtual HRESULT _FindIndex(LONG graphic, LONG* out) = 0;  // 113
  virtual HRESULT QuerySet(BSTR query, IDispatch** out) = 0;  // 114

 protected:
  ~IGraphics() = default;
};

// ---- Shared pieces -----------------------------------------------------

// AddText's optional arguments decoded: Angle (default 0.0: empty or null
// 0.0, 16- and 32-bit integers, singles and doubles), Justification
// (default 0: empty or null 0, 16- and 32-bit integers only).  Any other
// type reports DISP_E_TYPEMISMATCH (source `clsid`); a failed copy or
// change answers its own code.
HRESULT DecodeAddTextOptions(const VARIANT& angle, const VARIANT& justification, double* angle_out,
                             int16_t* justification_out, REFCLSID clsid);

// The creation core of every owner's Add: a free engine graphic made by
// RegenMethodNewGraphic.  GraphicType: an integer (its low byte the kind;
// default 11), a string is accepted and ignored; RegenMethod: an integer id,
// a method name or an object answering RegenMethod (its _TableEntryID);
// Inherit: a VT_BOOL; Style: looked up by the Style seam below.  With
// Inherit false and a Drawing object the template is the drawing's default
// graphic for the kind (or the Style's graphic); else `inherit_template`.
// DISP_E_TYPEMISMATCH (reported, XGraphic) for wrong types, a Style
// look-up's failure unchanged, E_FAIL (reported) when nothing is made.
HRESULT CreateGraphicForAdd(ApplicationObject* app, DrawingObject* drawing, const VARIANT& graphic_type,
                            const VARIANT& regen_method, const VARIANT& inherit, const VARIANT& style,
                            GraphicRecord* inherit_template, GraphicRecord** out);

// The template graphic of a drawing for Add: for a missing Style the
// drawing's default graphic for the kind and regen method, else the given
// Style's default graphic (a graphic of the drawing's trees, not the
// caller's).  The styles part installs it; until then a given Style
// answers E_NOTIMPL and a missing one the drawing's default graphic from
// the engine's defaults trees (or none).  Returns the seam it replaces.
using StyleTemplateSeam = HRESULT (*)(DrawingObject* drawing, int32_t kind, int32_t regen_method,
                                      const VARIANT& style, GraphicRecord** out);
StyleTemplateSeam SetStyleTemplateSeam(StyleTemplateSeam seam);

// The drawing commands the creation members call, one slot each, so that
// tests can record the calls beside the real commands.
struct DrawingCommands {
  decltype(&DwgConstructionAngularLine) construction_angular_line;
  decltype(&DwgConstructionHorizontalLine) construction_horizontal_line;
  decltype(&DwgConstructionVerticalLine) construction_vertical_line;
  decltype(&DwgConstructionCenterAndPoint) construction_center_and_point;
  decltype(&DwgConstructionDoublePoint) construction_double_point;
  decltype(&DwgConstructionTriplePoint) construction_triple_point;
  decltype(&DwgDot) dot;
  decltype(&DwgStar) star;
  decltype(&DwgSquare) square;
  decltype(&DwgCross) cross;
  decltype(&DwgCircle) circle_marker;
  decltype(&DwgLineSingle) line_single;
  decltype(&DwgLinePolygon) line_polygon;
  decltype(&DwgLineRectangle) line_rectangle;
  decltype(&DwgLineRotatedRectangle) line_rotated_rectangle;
  decltype(&DwgLinePerpendicular) line_perpendicular;
  decltype(&DwgLineParallel) line_parallel;
  decltype(&DwgLineMultiline) line_multiline;
  decltype(&DwgLineIrregularPolygon) line_irregular_polygon;
  decltype(&DwgCurveBezier) curve_bezier;
  decltype(&DwgCurveSpline) curve_spline;
  decltype(&DwgCircleCenterAndPoint) circle_center_and_point;
  decltype(&DwgCircleDoublePoint) circle_double_point;
  decltype(&DwgCircleTriplePoint) circle_triple_point;
  decltype(&DwgEllipseDoublePoint) ellipse_double_point;
  decltype(&DwgEllipseRotated) ellipse_rotated;
  decltype(&DwgEllipseFixedRatio) ellipse_fixed_ratio;
  decltype(&DwgArcCenterAndPoint) arc_center_and_point;
  decltype(&DwgArcDoublePoint) arc_double_point;
  decltype(&DwgArcTriplePoint) arc_triple_point;
  decltype(&DwgArcElliptical) arc_elliptical;
  decltype(&DwgArcRotatedElliptical) arc_rotated_elliptical;
  decltype(&DwgArcEllipticalFixedRatio) arc_elliptical_fixed_ratio;
  decltype(&DwgText) text;
  decltype(&DwgGraphicClose) graphic_close;
};
// The command API's own functions.
const DrawingCommands& RealDrawingCommands();
// The table in use (tests swap in recording functions and put the old
// table back); returns the table it replaces.
const DrawingCommands& CurrentDrawingCommands();
DrawingCommands SetDrawingCommands(const DrawingCommands& commands);

// Frees the owned text copy of a command's error record.
void ReleaseCommandErrorText(ApiErrorRecord* record);
// The Graphic object of a command's new graphic as IGraphic into *out;
// when none can be made the graphic is first taken out of the undo ring
// (UndoForgetGraphic) and disposed, and the failure returned.
HRESULT WrapNewGraphic(GraphicRecord* graphic, ApplicationObject* app, IDispatch** out);

// Runs a creation command with the context: the command gets the context,
// the new-graphic variable and an error record; its failure comes back
// unchanged and without error information, its graphic as IGraphic.
template <class Command>
HRESULT RunCreationCommand(const DwgContext& context, ApplicationObject* app, IDispatch** out, Command command) {
  ApiErrorRecord record{};
  GraphicRecord* graphic = nullptr;
  HRESULT hr = command(&context, &graphic, &record);
  ReleaseCommandErrorText(&record);
  if (FAILED(hr)) return hr;
  return WrapNewGraphic(graphic, app, out);
}

// ---- The enumerator ----------------------------------------------------

class CGraphicsCollection;

// IEnumVARIANT over a parent graphic's normal direct children (selected
// ones only, or those on one layer, when asked), handing out Graphic
// objects.  It holds its owner Graphic object and the collection that made
// it; Clone asks that collection's maker (so a Layer's or a Selection's
// clone keeps its filter) and copies the position.  A child handed out
// that has since gone (or left the parent) ends the walk instead of being
// read again.
class CGraphicEnumerator final : public qv::ole::ComObject, public IEnumVARIANT {
 public:
  // Makes an enumerator for `maker` (the collection whose _NewEnum makes
  // its clones: any IUnknown answering get__NewEnum through `make`).
  using Maker = HRESULT (*)(IUnknown* collection, IEnumVARIANT** out);
  CGraphicEnumerator(IUnknown* outer, CGraphicObject* owner, IUnknown* collection, Maker maker, bool selected_only,
                     uint16_t layer);
  QV_OLE_UNKNOWN_MEMBERS

  // A new enumerator with one reference into *out.
  static HRESULT Create(CGraphicObject* owner, IUnknown* collection, Maker maker, bool selected_only, uint16_t layer,
                        IEnumVARIANT** out);
  // Positions this enumerator where `other` stands.
  void CopyPosition(const CGraphicEnumerator& other);
  static CGraphicEnumerator* FromInterface(IEnumVARIANT* e);

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** copy) override;

 protected:
  ~CGraphicEnumerator() override;
  void* FindInterface(REFIID iid) override;

 private:
  // The next matching child after the position (null at the end).
  GraphicRecord* Step(GraphicRecord* parent);
  // Keeps `object` (counted) as the one of the last child handed out; null
  // lets the kept one go.
  void KeepLast(CGraphicObject* object);
  // Marks the place by the child's handle-table value instead (a child
  // skipped, or one no object could be made for).
  void ForgetLast(GraphicRecord* child);
  bool Matches(GraphicRecord* child) const;

  CGraphicObject* owner_;  // counted
  IUnknown* collection_;   // counted
  Maker maker_;
  bool selected_only_;
  uint16_t layer_;
  // The last child handed out: by its Graphic object (counted; Next) or by
  // its handle-table value (Skip); neither before the first.
  CGraphicObject* last_object_ = nullptr;
  uint32_t last_ = 0;
  bool started_ = false;
  bool ended_ = false;
  // Where the last step stopped: the walk goes on from `at_iterator_` while
  // the owner holds the same parent (`at_binding_`) and no child has been
  // linked in or out since (`at_changes_`); otherwise it finds its place
  // again by `last_`.
  bool at_valid_ = false;
  GraphicRecord* at_parent_ = nullptr;
  uint64_t at_binding_ = 0;
  uint32_t at_changes_ = 0;
  uintptr_t at_iterator_ = 0;
};

// ---- The collection ----------------------------------------------------

class CGraphicsCollection final : public qv::ole::ComObject, public IGraphics, public ISupportErrorInfo {
 public:
  CGraphicsCollection(IUnknown* outer, CGraphicObject* owner, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IGraphics, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IGraphics)

  static TypeInfoHolder& TypeInfo();
  // The _NewEnum maker of a collection (for the enumerator's clones).
  static HRESULT MakeEnumerator(IUnknown* collection, IEnumVARIANT** out);

  CGraphicObject* Owner() const { return owner_; }
  // The owner Graphic object is going.
  void ForgetOwner() { owner_ = nullptr; }
  // The owner graphic, or E_UNEXPECTED reported.
  HRESULT OwnerGraphic(GraphicRecord** out);
  // The command context of the creation members: parent = the owner
  // graphic, drawing = its drawing, layer 0; E_UNEXPECTED unreported.
  HRESULT BuildCommandContext(DwgContext* context);
  HRESULT Report(UINT message, HRESULT result);

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Drawing(IDispatch** out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT before, VARIANT after, IDispatch** out) override;
  HRESULT AddGraphic(IDispatch* graphic, VARIANT before, VARIANT after) override;
  HRESULT ApplyStyle(VARIANT style) override;
  HRESULT CalcBoundingBox(VARIANT transform, IDispatch** out) override;
  HRESULT CheckSpelling(VARIANT custom_dictionary, VARIANT ignore_uppercase) override;
  HRESULT Clear(VARIANT cosmetic_only) override;
  HRESULT ClearConstruction() override;
  HRESULT Copy() override;
  HRESULT AddHatch(VARIANT brush_style, IDispatch** out) override;
  HRESULT CreateStyle(BSTR name, IDispatch** out) override;
  HRESULT Cut() override;
  HRESULT Draw(VARIANT view) override;
  HRESULT AddObject(BSTR class_name, VARIANT file_name, IDispatch** out) override;
  HRESULT Remove(VARIANT index, IDispatch** out) override;
  HRESULT Select() override;
  HRESULT Unselect() override;
  HRESULT AddConstructionAngularLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddConstructionHorizontalLine(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddConstructionVerticalLine(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddConstructionCenterAndPointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddConstructionDoublePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddConstructionTriplePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddDot(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddStar(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddSquare(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCross(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCircle(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) override;
  HRESULT AddLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;
  HRESULT AddLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineMultiline(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineTanArcPoint(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineTanFromArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddLineTan2Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch** out) override;
  HRESULT AddDoubleLineMultiline(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddDoubleLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCurveBezier(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCurveSpline(double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddDimensionLeader(double x0, double y0, double z0, double x1, double y1, double z1, VARIANT text, IDispatch** out) override;
  HRESULT AddDimensionBaseline(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddDimensionContinuous(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddDoubleLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddDoubleLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) override;
  HRESULT AddDoubleLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddDoubleLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;
  HRESULT AddDoubleLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddDoubleLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCircleCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddCircleDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddCircleTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddCircleTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCircleTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddCircleTan3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) override;
  HRESULT AddEllipse(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddEllipseRotatedEllipse(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddEllipseFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, IDispatch** out) override;
  HRESULT AddArcCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override;
  HRESULT AddArcDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override;
  HRESULT AddArcTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddArcTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddArcTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddArcTanTo3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) override;
  HRESULT AddArcElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override;
  HRESULT AddArcRotatedElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double start_angle, double end_angle, IDispatch** out) override;
  HRESULT AddArcEllipticalFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, double start_angle, double end_angle, IDispatch** out) override;
  HRESULT AddDimensionHorizontal(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddDimensionVertical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddDimensionParallel(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddDimensionRotated(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double angle, IDispatch** out) override;
  HRESULT AddDimensionDatum(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT AddDimensionAngular(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;
  HRESULT AddDimensionRadius(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddDimensionDiameter(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;
  HRESULT AddText(BSTR text, double x0, double y0, double z0, double height, VARIANT angle, VARIANT width, VARIANT offset, VARIANT justification, IDispatch** out) override;
  HRESULT CreateBlock(BSTR name, VARIANT x, VARIANT y, VARIANT z, IDispatch** out) override;
  HRESULT AddBlockInsertion(BSTR name, double x0, double y0, double z0, VARIANT xscale, VARIANT yscale, VARIANT angle, IDispatch** out) override;
  HRESULT AddGroup(IDispatch** out) override;
  HRESULT Explode(IDispatch** out) override;
  HRESULT LinearCopyAbsolute(double x, double y, double z, LONG copies, IDispatch** out) override;
  HRESULT LinearCopyRelative(double dx, double dy, double dz, LONG copies, IDispatch** out) override;
  HRESULT LinearCopyAngle(double angle, double distance, LONG copies, IDispatch** out) override;
  HRESULT RadialCopyAbsolute(double xcenter, double ycenter, double zcenter, double x, double y, double z, LONG copies, IDispatch** out) override;
  HRESULT RadialCopyAngle(double xcenter, double ycenter, double zcenter, double angle, LONG copies, IDispatch** out) override;
  HRESULT ArrayCopyAbsolute(double x, double y, double z, LONG rows, LONG columns, IDispatch** out) override;
  HRESULT ArrayCopyRelative(double dx, double dy, double dz, LONG rows, LONG columns, IDispatch** out) override;
  HRESULT MirrorCopyLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;
  HRESULT MirrorCopyAngle(double x0, double y0, double z0, double angle, IDispatch** out) override;
  HRESULT Scale(double xcenter, double ycenter, double zcenter, double xscale, VARIANT yscale, VARIANT zscale, IDispatch** out) override;
  HRESULT RotateAxis(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;
  HRESULT RotateAbsolute(double xcenter, double ycenter, double zcenter, double angle, IDispatch** out) override;
  HRESULT MoveAbsolute(double x, double y, double z, IDispatch** out) override;
  HRESULT MoveRelative(double dx, double dy, double dz, IDispatch** out) override;
  HRESULT Transform(IDispatch* matrix) override;
  HRESULT Align(LONG alignment, VARIANT reference) override;
  HRESULT AlignAlongLine(double x0, double y0, double z0, double x1, double y1, double z1, LONG alignment) override;
  HRESULT _FindIndex(LONG graphic, LONG* out) override;
  HRESULT QuerySet(BSTR query, IDispatch** out) override;

 protected:
  ~CGraphicsCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  // Item(i) resumes from the last position while the child list is the
  // same (its change counter unchanged).
  GraphicRecord* ChildAt(GraphicRecord* parent, int32_t index);

  CGraphicObject* owner_;  // not counted: the owner holds the collection
  AppLink app_;
  uint32_t cache_parent_ = 0;
  uint32_t cache_changes_ = 0;
  int32_t cache_index_ = -1;
  uint32_t cache_child_ = 0;  // handle-table value
};

}  // namespace norvax
