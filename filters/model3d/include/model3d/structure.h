// The structural model classes: insertions, blocks, groups and layers.
#pragma once

#include "model3d/attributes.h"
#include "model3d/base.h"

class CMatrixHolder;

class CInsert3D : public CCommonGr, public CFillAttr {
  DECLARE_DYNAMIC(CInsert3D)
 public:
  CInsert3D();
  // Takes a copy of the holder's matrix as the placement.
  CInsert3D(const CFillAttr& attributes, LPCSTR block_name, const CMatrixHolder& matrix);
  ~CInsert3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;

  CString m_block_name;
};

class CBlock3D : public CCommonGr, public CFillAttr {
  DECLARE_DYNAMIC(CBlock3D)
 public:
  CBlock3D();
  CBlock3D(const CFillAttr& attributes, LPCSTR block_name, const CVertex3D& base_point);
  ~CBlock3D() override;
  void Assign(const CCommonGr& other) override;
  // Attributes "by block": pen colour -4, line style "BYBLOCK", cap and join -3.
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  // The second argument is the block's own graphic (made by the caller, who
  // creates the members into it); makes it the named block.  Returns null.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* block_graphic, DrawingRecord* drawing) override;
  virtual CFillAttr* GetBlockAttributes();

  CString m_block_name;
  CRect3D m_extents;
  CVertex3D m_base_point;
};

class CGroup3D : public CCommonGr, public CCommonAttr {
  DECLARE_DYNAMIC(CGroup3D)
 public:
  CGroup3D();
  // A group with a copy of the record and no members.
  explicit CGroup3D(const CCommonAttr& attributes);
  ~CGroup3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  // The members become children of a vertex graphic moved by the record's
  // matrix (not moved when the record has none).
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
  void AddMember(CCommonGr* member) { m_members.AddObject(member); }

  CModelPtrArray m_members;
};

// A layer entry: name, colour, visibility and line type of the record.
class CLayer3D : public CCommonGr, public CCommonAttr {
  DECLARE_DYNAMIC(CLayer3D)
 public:
  CLayer3D();
  explicit CLayer3D(const CCommonAttr& attributes);
  ~CLayer3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  CCommonAttr* GetAttributes() override;
  // Makes or updates the layer; returns null.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;
};
