// The geometric model classes: points, bitmaps, polylines with their curve
// and double-line kinds, and arcs.
#pragma once

#include "model3d/attributes.h"
#include "model3d/base.h"
#include "win/memory.h"

// A point with the common attributes; becomes a vertex graphic of one vertex.
class CPoint3D : public CCommonGr, public CCommonAttr {
  DECLARE_DYNAMIC(CPoint3D)
 public:
  CPoint3D();
  CPoint3D(const CCommonAttr& attributes, const CVertex3D& point);
  ~CPoint3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;

  double x = 0.0, y = 0.0, z = 0.0;
  int32_t flag = 0;
};

// A rectangle carrying a packed device-independent bitmap (a global memory
// block the object owns); becomes an OLE graphic.
class CBitmap3D : public CRect3D {
  DECLARE_DYNAMIC(CBitmap3D)
 public:
  CBitmap3D();
  CBitmap3D(HGLOBAL bitmap, const CVertex3D& first_corner, const CVertex3D& second_corner);
  ~CBitmap3D() override;
  CBitmap3D(const CBitmap3D&) = delete;
  CBitmap3D& operator=(const CBitmap3D&) = delete;
  // Bitmaps are not copied: the target keeps its corners and bitmap.
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  // Adds the OLE graphic to the parent, then places the bitmap; raises
  // -32759 (the graphic disposed) when it cannot be placed.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
  HGLOBAL Bitmap() const { return m_bitmap; }

 private:
  HGLOBAL m_bitmap = nullptr;
  void* m_bits = nullptr;
};

class CPolyLine3D : public CCommonGr, public CFillAttr {
  DECLARE_DYNAMIC(CPolyLine3D)
 public:
  CPolyLine3D();
  CPolyLine3D(const CFillAttr& attributes, int32_t closed);
  // A deep copy: the closed flag, clones of the vertices and the fill record.
  CPolyLine3D(const CPolyLine3D& other);
  ~CPolyLine3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  // Null (nothing made) for a polyline without vertices.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
  // A new graphic with the vertices, closing rule and attributes, in no tree yet.
  GraphicRecord* MakeGraphic(DrawingRecord* drawing);
  // 1 when the ring of vertices turns one way only (3 vertices or fewer: 1).
  int32_t IsConvex() const;
  void AddVertex(CVertex3D* vertex) { m_vertices.AddObject(vertex); }
  int VertexCount() const { return m_vertices.GetSize(); }
  CVertex3D* Vertex(int index) const { return static_cast<CVertex3D*>(m_vertices.Object(index)); }

  CModelPtrArray m_vertices;
  int32_t m_closed = 0;

 protected:
  // Appends every model vertex (pen down unless its flag word is set)
  // through the scratch vertex; returns the number of pen-up breaks.
  int AddVerticesTo(GraphicRecord* graphic, VertexRecord* scratch) const;
};

// A spline or Bezier curve: a polyline graphic of the curve kind.
class CCurve3D : public CPolyLine3D {
  DECLARE_DYNAMIC(CCurve3D)
 public:
  CCurve3D();
  CCurve3D(const CFillAttr& attributes, int32_t closed, int16_t spline_type);
  ~CCurve3D() override;
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;

  int16_t m_spline_type = 0;
};

// A double line: a vertex graphic of the double-line kind.
class CDoublePolyLine3D : public CPolyLine3D {
  DECLARE_DYNAMIC(CDoublePolyLine3D)
 public:
  CDoublePolyLine3D();
  ~CDoublePolyLine3D() override;
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;

  double m_width = 0.0;
  int32_t m_alignment = 0;
  int32_t m_start_cap = 0;
  int32_t m_end_cap = 0;
};

// Circles, ellipses and their arcs; a filled partial arc becomes a pie polygon.
class CArc3D : public CCommonGr, public CFillAttr {
  DECLARE_DYNAMIC(CArc3D)
 public:
  enum ArcType : int32_t { kNotSet = 0, kCircle = 1, kEllipse = 2, kCircularArc = 3, kEllipticalArc = 4,
                           kRotatedEllipticalArc = 5 };
  CArc3D();
  CArc3D(const CFillAttr& attributes, const CVertex3D& centre, const CVertex3D& start_point,
         const CVertex3D& end_point, double start_angle, double end_angle, double rotation, double major_radius,
         double minor_radius, int32_t full_turn);
  // An arc with a copy of the record and no geometry yet.
  explicit CArc3D(const CFillAttr& attributes);
  ~CArc3D() override;
  void SetCircle(CVertex3D centre, double radius);
  void SetArc(CVertex3D centre, double radius, double start_angle, double end_angle);
  void SetEllipticalArc(CVertex3D centre, double major_radius, double minor_radius, double start_angle,
                        double end_angle, double rotation);
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  // Raises -32760 (nothing added) when the engine refuses the arc.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
  // Appends the arc's points (one per 6 degrees, at most one full turn) to
  // the polyline; nothing for non-finite values.
  void AddArcPoints(CPolyLine3D& polyline, int32_t counterclockwise) const;

  CVertex3D m_centre, m_start_point, m_end_point;
  double m_start_angle = 0.0, m_end_angle = 0.0, m_rotation = 0.0;
  double m_major_radius = 0.0, m_minor_radius = 0.0;
  int32_t m_full_turn = 0;
  int32_t m_filled = 0;
  int32_t m_arc_type = kNotSet;
};
