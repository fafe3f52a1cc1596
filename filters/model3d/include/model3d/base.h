// The root of the model classes, the model vertex and rectangle, and the
// owning pointer array that containers keep their members in.
#pragma once

#include <cstdint>

#include "mfc/collections.h"
#include "mfc/object.h"
#include "modlx40.h"

class CCommonAttr;

// Every model object: copied by NewInstance then Assign; CreateGraphic
// turns it into the engine graphic it stands for.
class CCommonGr : public CObject {
  DECLARE_DYNAMIC(CCommonGr)
 public:
  CCommonGr();
  ~CCommonGr() override;
  // Copies the values of an object of the same class; nothing when given
  // itself (or an object of another class).
  virtual void Assign(const CCommonGr& other) = 0;
  // A new default object of the same class, owned by the caller.
  virtual CCommonGr* NewInstance() const = 0;
  virtual uint8_t GetGraphicKind() const;
  virtual CCommonAttr* GetAttributes();
  // Builds the engine graphic into the drawing and appends it to the parent;
  // null when the class makes none.
  virtual GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing);
};

// A clone: NewInstance of the object, then Assign from it.
CCommonGr* CloneModel(const CCommonGr& object);

class CVertex3D : public CCommonGr {
  DECLARE_DYNAMIC(CVertex3D)
 public:
  CVertex3D();
  CVertex3D(double x, double y, double z, int32_t flag = 0);
  CVertex3D(const CVertex3D& other);
  ~CVertex3D() override;
  CVertex3D& operator=(const CVertex3D& other);
  CVertex3D operator+(const CVertex3D& other) const;
  CVertex3D operator-() const;
  CVertex3D operator-(const CVertex3D& other) const;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  // In a polyline non-zero marks a pen-up break before this vertex; as a
  // single engine vertex non-zero means pen down.
  int32_t flag = 0;
};

class CRect3D : public CCommonGr {
  DECLARE_DYNAMIC(CRect3D)
 public:
  CRect3D();
  ~CRect3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;

  CVertex3D first;
  CVertex3D second;
};

// Owns model objects: deletes every element when destroyed or emptied.
class CModelPtrArray : public CPtrArray {
 public:
  CModelPtrArray();
  ~CModelPtrArray() override;
  CModelPtrArray(const CModelPtrArray&) = delete;
  CModelPtrArray& operator=(const CModelPtrArray&) = delete;
  // Appends; the array owns the object from then on.
  void AddObject(CCommonGr* object);
  CCommonGr* Object(int index) const { return static_cast<CCommonGr*>(GetAt(index)); }
  // Deletes every element and empties the array.
  void DeleteAll();
  // Replaces the content by clones of the other array's elements.
  void CopyFrom(const CModelPtrArray& other);
};
