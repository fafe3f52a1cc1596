// The Layer object: one layer of a drawing's "_Layers_" table, and at the
// same time a Graphics collection of the graphics on that layer (the
// direct children of the drawing's root graphic whose layer is this one).
// Its table of operations: IDispatch's seven, the 108 Graphics members
// (slots 7 to 114), then the Layer's 23 own members (slots 115 to 137).
// Application, Drawing, Parent and _NewEnum of Graphics are defined in
// layer.cpp with the own members; the other Graphics members in
// layer_graphics.cpp.
#pragma once

#include <cstdint>

#include "enumtbl.h"
#include "graphics_collection.h"
#include "interfaces.h"

// These records must stay outside the namespace. Declared inside norvax they would be new types,
// unrelated to the ones the engine functions take.
struct DrawingRecord;
struct GraphicRecord;

namespace norvax {

// A forward declaration is enough here, since this header only passes pointers to the class;
// layer.cpp includes drawing.h for its members.
class DrawingObject;

// {6A481115-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_ILayer = {0x6A481115, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// The order of the declarations is the binary contract: a client calls by slot, not by name. Slot
// 117 lies 117 x 4 = 468 bytes into the table of a 32-bit process, so a member inserted, moved or
// removed would send existing clients to the wrong function.
struct ILayer : IGraphics {
  // LayerObject answers E_NOTIMPL for both BrushStyle accessors, but the getter reports a null out
  // pointer first.
  virtual HRESULT get_BrushStyle(IDispatch** out) = 0;  // 115
  virtual HRESULT put_BrushStyle(VARIANT value) = 0;  // 116
  // The colour goes to and from the engine as a plain LONG; no range is checked on the way.
  virtual HRESULT get_Color(LONG* out) = 0;  // 117
  virtual HRESULT put_Color(LONG value) = 0;  // 118
  // Stored in the engine the other way round, as read-only: 255 here means 0 there.
  virtual HRESULT get_Editable(NORV_BOOL* out) = 0;  // 119
  virtual HRESULT put_Editable(NORV_BOOL value) = 0;  // 120
  virtual HRESULT get_Frozen(NORV_BOOL* out) = 0;  // 121
  // Any non-zero value freezes the layer, and the getter then reads back 255 whatever non-zero
  // value was given.
  virtual HRESULT put_Frozen(NORV_BOOL value) = 0;  // 122
  // Index, Name, _TableEntryID and Delete go to helpers of the TableEntryObject base, so a change
  // to those helpers changes these members too.
  virtual HRESULT get_Index(LONG* out) = 0;  // 123
  virtual HRESULT get_LineStyle(IDispatch** out) = 0;  // 124
  virtual HRESULT put_LineStyle(VARIANT value) = 0;  // 125
  virtual HRESULT get_Name(BSTR* out) = 0;  // 126
  virtual HRESULT put_Name(BSTR value) = 0;  // 127
  // The object getters LineStyle, Properties and Style clear the out pointer before they answer
  // E_NOTIMPL, so a caller that ignores the result finds null.
  virtual HRESULT get_Properties(IDispatch** out) = 0;  // 128
  virtual HRESULT get_Style(IDispatch** out) = 0;  // 129
  virtual HRESULT put_Style(VARIANT value) = 0;  // 130
  virtual HRESULT get_Visible(NORV_BOOL* out) = 0;  // 131
  virtual HRESULT put_Visible(NORV_BOOL value) = 0;  // 132
  // The layer's drawing order, 0 to 65535.
  virtual HRESULT get_ZOrder(LONG* out) = 0;  // 133
  // The value is cut to 16 bits without an error: 70000 is stored as 70000 - 65536 = 4464.
  virtual HRESULT put_ZOrder(LONG value) = 0;  // 134
  // More than a plain getter: the Graphics members read the layer's id through it, and its failure
  // on a stale layer is what stops them before they touch the drawing.
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 135
  virtual HRESULT Delete() = 0;  // 136
  // LayerObject ignores the name, clears the out pointer when there is one and answers E_NOTIMPL.
  virtual HRESULT Duplicate(BSTR name, IDispatch** out) = 0;  // 137

 protected:
  // Protected and not virtual, so nobody can delete a layer through this interface; its life ends
  // through Release.
  ~ILayer() = default;
};

// One object serves as table entry and as Graphics collection. It reaches the drawing through its
// collection on each call instead of keeping a pointer, so a drawing that has gone shows up as
// null. The setters and getters pass LayerId() to the engine, while the Graphics members use that
// id to pick children of the root.
class LayerObject final : public TableEntryObject<ILayer> {
 public:
  // LayersCollection passes itself when it makes an entry object. The link must be there for error
  // reports too, since Report goes through Collection().
  explicit LayerObject(TableCollectionLink* collection);

  NORVAX_DISPATCH_MEMBERS(ILayer, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ILayer)

  static TypeInfoHolder& TypeInfo();

  // What the layer reaches through its collection (no references added;
  // null when the Drawing object, its drawing or its application is gone).
  DrawingObject* Owner();
  // Goes by way of Owner(), so null means either that the owner is gone or that it has no engine
  // drawing.
  DrawingRecord* EngineDrawing();
  // Callers must test for null: _NewEnum fails without an application, while selecting only skips
  // the notification.
  ApplicationObject* App();
  // The layer's 16-bit entry id (0: the object is stale).
  uint16_t LayerId() const { return EntryId(); }
  // Makes sure the drawing has its root graphic and the root's Graphic
  // object; E_FAIL when there is none.
  HRESULT RootGraphic(GraphicRecord** graphic, CGraphicObject** object);
  // Reports with the layer's error source (XDrawing).
  HRESULT Report(UINT message, HRESULT result) { return Collection()->Report(message, result); }
  // The caller gets error information along with E_NOTIMPL. Out values are not touched here, so a
  // member that has one must clear it first.
  HRESULT NotImplemented() { return Report(kMsgNotImplemented, E_NOTIMPL); }

  // Graphics
  HRESULT get_Application(IDispatch** out) override;  // 7
  // Counts the layer's graphics whatever their flags, while Item and _FindIndex use a narrower
  // filter. Count can therefore be larger than the number of positions Item accepts.
  HRESULT get_Count(LONG* out) override;  // 8
  // Answers E_NOTIMPL. It is not tied to the private Drawing() below, which fetches the engine's
  // record.
  HRESULT get_Drawing(IDispatch** out) override;  // 9
  // Takes a position or a name. Either way the search covers only the root's direct children on
  // this layer, so a graphic nested deeper is not found.
  HRESULT get_Item(VARIANT index, IDispatch** out) override;  // 10
  HRESULT get_Parent(IDispatch** out) override;  // 11
  // Hands out a new enumerator on each call, limited to this layer's id.
  HRESULT get__NewEnum(IUnknown** out) override;  // 12
  // Makes a graphic under the root and puts it on this layer. The before and after arguments are
  // accepted but have no effect.
  HRESULT Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT before, VARIANT after, IDispatch** out) override;  // 13
  // Only changes the graphic's layer. It does not join the root's children, so a graphic nested
  // elsewhere still stays out of Count and Item.
  HRESULT AddGraphic(IDispatch* graphic, VARIANT before, VARIANT after) override;  // 14
  HRESULT ApplyStyle(VARIANT style) override;  // 15
  HRESULT CalcBoundingBox(VARIANT transform, IDispatch** out) override;  // 16
  HRESULT CheckSpelling(VARIANT custom_dictionary, VARIANT ignore_uppercase) override;  // 17
  // Disposes graphics, unlike Remove, which only takes one off the root and gives it back.
  HRESULT Clear(VARIANT cosmetic_only) override;  // 18
  HRESULT ClearConstruction() override;  // 19
  HRESULT Copy() override;  // 20
  HRESULT AddHatch(VARIANT brush_style, IDispatch** out) override;  // 21
  HRESULT CreateStyle(BSTR name, IDispatch** out) override;  // 22
  HRESULT Cut() override;  // 23
  HRESULT Draw(VARIANT view) override;  // 24
  HRESULT AddObject(BSTR class_name, VARIANT file_name, IDispatch** out) override;  // 25
  // Finds the graphic through get_Item, so it takes the same kinds of index and fails with the
  // same errors.
  HRESULT Remove(VARIANT index, IDispatch** out) override;  // 26
  // Marks are added to the present selection; graphics on other layers keep theirs, and the same
  // holds when Unselect clears them.
  HRESULT Select() override;  // 27
  HRESULT Unselect() override;  // 28
  // The six construction members, slots 29 to 34, clear the out pointer and answer E_FAIL, not
  // E_NOTIMPL as the unsupported members do.
  HRESULT AddConstructionAngularLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 29
  HRESULT AddConstructionHorizontalLine(double x0, double y0, double z0, IDispatch** out) override;  // 30
  HRESULT AddConstructionVerticalLine(double x0, double y0, double z0, IDispatch** out) override;  // 31
  HRESULT AddConstructionCenterAndPointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 32
  HRESULT AddConstructionDoublePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 33
  HRESULT AddConstructionTriplePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 34
  // From here to AddText, the members that work are thin wrappers: each names one drawing command,
  // and a shared helper supplies the layer, the root and the drawing.
  HRESULT AddDot(double x0, double y0, double z0, IDispatch** out) override;  // 35
  HRESULT AddStar(double x0, double y0, double z0, IDispatch** out) override;  // 36
  HRESULT AddSquare(double x0, double y0, double z0, IDispatch** out) override;  // 37
  HRESULT AddCross(double x0, double y0, double z0, IDispatch** out) override;  // 38
  HRESULT AddCircle(double x0, double y0, double z0, IDispatch** out) override;  // 39
  HRESULT AddLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 40
  HRESULT AddLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) override;  // 41
  HRESULT AddLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 42
  HRESULT AddLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;  // 43
  // The reference object is checked before the command is set up. The second point belongs to the
  // interface but does not reach the command.
  HRESULT AddLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 44
  HRESULT AddLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) override;  // 45
  HRESULT AddLineMultiline(double x0, double y0, double z0, IDispatch** out) override;  // 46
  HRESULT AddLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) override;  // 47
  HRESULT AddLineTanArcPoint(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 48
  HRESULT AddLineTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 49
  HRESULT AddLineTanFromArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 50
  HRESULT AddLineTan2Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch** out) override;  // 51
  HRESULT AddDoubleLineMultiline(double x0, double y0, double z0, IDispatch** out) override;  // 52
  HRESULT AddDoubleLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) override;  // 53
  HRESULT AddCurveBezier(double x0, double y0, double z0, IDispatch** out) override;  // 54
  HRESULT AddCurveSpline(double x0, double y0, double z0, IDispatch** out) override;  // 55
  HRESULT AddDimensionLeader(double x0, double y0, double z0, double x1, double y1, double z1, VARIANT text, IDispatch** out) override;  // 56
  HRESULT AddDimensionBaseline(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) override;  // 57
  HRESULT AddDimensionContinuous(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) override;  // 58
  HRESULT AddDoubleLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 59
  HRESULT AddDoubleLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) override;  // 60
  HRESULT AddDoubleLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 61
  HRESULT AddDoubleLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;  // 62
  HRESULT AddDoubleLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 63
  HRESULT AddDoubleLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) override;  // 64
  HRESULT AddCircleCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 65
  HRESULT AddCircleDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 66
  HRESULT AddCircleTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 67
  HRESULT AddCircleTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 68
  HRESULT AddCircleTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) override;  // 69
  HRESULT AddCircleTan3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) override;  // 70
  HRESULT AddEllipse(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 71
  HRESULT AddEllipseRotatedEllipse(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 72
  HRESULT AddEllipseFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, IDispatch** out) override;  // 73
  // The angles of the arc members go to the command as they come, with no conversion or range
  // check here.
  HRESULT AddArcCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override;  // 74
  HRESULT AddArcDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override;  // 75
  HRESULT AddArcTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 76
  HRESULT AddArcTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 77
  HRESULT AddArcTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) override;  // 78
  HRESULT AddArcTanTo3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) override;  // 79
  HRESULT AddArcElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override;  // 80
  HRESULT AddArcRotatedElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double start_angle, double end_angle, IDispatch** out) override;  // 81
  HRESULT AddArcEllipticalFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, double start_angle, double end_angle, IDispatch** out) override;  // 82
  HRESULT AddDimensionHorizontal(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 83
  HRESULT AddDimensionVertical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 84
  HRESULT AddDimensionParallel(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 85
  HRESULT AddDimensionRotated(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double angle, IDispatch** out) override;  // 86
  HRESULT AddDimensionDatum(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 87
  HRESULT AddDimensionAngular(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override;  // 88
  HRESULT AddDimensionRadius(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 89
  HRESULT AddDimensionDiameter(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override;  // 90
  // The text, point and height go straight to the command, angle and justification are decoded
  // first, and width and offset are ignored.
  HRESULT AddText(BSTR text, double x0, double y0, double z0, double height, VARIANT angle, VARIANT width, VARIANT offset, VARIANT justification, IDispatch** out) override;  // 91
  HRESULT CreateBlock(BSTR name, VARIANT x, VARIANT y, VARIANT z, IDispatch** out) override;  // 92
  HRESULT AddBlockInsertion(BSTR name, double x0, double y0, double z0, VARIANT xscale, VARIANT yscale, VARIANT angle, IDispatch** out) override;  // 93
  HRESULT AddGroup(IDispatch** out) override;  // 94
  HRESULT Explode(IDispatch** out) override;  // 95
  HRESULT LinearCopyAbsolute(double x, double y, double z, LONG copies, IDispatch** out) override;  // 96
  HRESULT LinearCopyRelative(double dx, double dy, double dz, LONG copies, IDispatch** out) override;  // 97
  HRESULT LinearCopyAngle(double angle, double distance, LONG copies, IDispatch** out) override;  // 98
  HRESULT RadialCopyAbsolute(double xcenter, double ycenter, double zcenter, double x, double y, double z, LONG copies, IDispatch** out) override;  // 99
  HRESULT RadialCopyAngle(double xcenter, double ycenter, double zcenter, double angle, LONG copies, IDispatch** out) override;  // 100
  HRESULT ArrayCopyAbsolute(double x, double y, double z, LONG rows, LONG columns, IDispatch** out) override;  // 101
  HRESULT ArrayCopyRelative(double dx, double dy, double dz, LONG rows, LONG columns, IDispatch** out) override;  // 102
  HRESULT MirrorCopyLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override;  // 103
  HRESULT MirrorCopyAngle(double x0, double y0, double z0, double angle, IDispatch** out) override;  // 104
  HRESULT Scale(double xcenter, double ycenter, double zcenter, double xscale, VARIANT yscale, VARIANT zscale, IDispatch** out) override;  // 105
  HRESULT RotateAxis(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override;  // 106
  HRESULT RotateAbsolute(double xcenter, double ycenter, double zcenter, double angle, IDispatch** out) override;  // 107
  HRESULT MoveAbsolute(double x, double y, double z, IDispatch** out) override;  // 108
  HRESULT MoveRelative(double dx, double dy, double dz, IDispatch** out) override;  // 109
  HRESULT Transform(IDispatch* matrix) override;  // 110
  HRESULT Align(LONG alignment, VARIANT reference) override;  // 111
  HRESULT AlignAlongLine(double x0, double y0, double z0, double x1, double y1, double z1, LONG alignment) override;  // 112
  // The reverse of Item: takes a graphic's handle and gives its position on this layer under the
  // filter Item uses, so the answer can be passed to Item.
  HRESULT _FindIndex(LONG graphic, LONG* out) override;  // 113
  // Only graphics of this layer are offered to the query, so a match on another layer never enters
  // the set.
  HRESULT QuerySet(BSTR query, IDispatch** out) override;  // 114

  // The layer's own members.
  HRESULT get_BrushStyle(IDispatch** out) override;
  // The three style setters, for brush, line and style, ignore their argument and answer
  // E_NOTIMPL.
  HRESULT put_BrushStyle(VARIANT value) override;
  HRESULT get_Color(LONG* out) override;
  // Fails with E_UNEXPECTED when the drawing is gone, as do the other setters that reach the
  // engine; nothing is stored then.
  HRESULT put_Color(LONG value) override;
  HRESULT get_Editable(NORV_BOOL* out) override;
  HRESULT put_Editable(NORV_BOOL value) override;
  HRESULT get_Frozen(NORV_BOOL* out) override;
  HRESULT put_Frozen(NORV_BOOL value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_LineStyle(IDispatch** out) override;
  HRESULT put_LineStyle(VARIANT value) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR value) override;
  HRESULT get_Properties(IDispatch** out) override;
  HRESULT get_Style(IDispatch** out) override;
  HRESULT put_Style(VARIANT value) override;
  HRESULT get_Visible(NORV_BOOL* out) override;
  HRESULT put_Visible(NORV_BOOL value) override;
  HRESULT get_ZOrder(LONG* out) override;
  HRESULT put_ZOrder(LONG value) override;
  HRESULT get__TableEntryID(LONG* out) override;
  HRESULT Delete() override;
  HRESULT Duplicate(BSTR name, IDispatch** out) override;

 protected:
  // Protected, so a layer cannot be placed on the stack or deleted from outside; it must be made
  // with new and released by count.
  ~LayerObject() override;
  // Adds IGraphics to the interfaces a table item answers. Without it a client could not ask a
  // layer for its Graphics side.
  void* FindInterface(REFIID iid) override;

 private:
  // The engine drawing for a getter or setter (E_UNEXPECTED reported when
  // there is none).
  HRESULT Drawing(DrawingRecord** out);
};

// A new enumerator over the graphics on the layer (what Layer._NewEnum
// and its clones hand out), one reference into *out.
HRESULT NewLayerEnumerator(LayerObject* layer, IEnumVARIANT** out);

}  // namespace norvax
