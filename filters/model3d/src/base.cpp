// The root model class, model vertices and rectangles, and the owning array.
#include "model3d/base.h"

// Supplies copying of model objects through their base class, and an array that owns what it
// holds. CloneModel makes an empty object with NewInstance and fills it with Assign, and
// CModelPtrArray::CopyFrom clones its elements the same way. Assign ignores a source of another
// class, so a class needs both overrides to be cloned whole.
IMPLEMENT_DYNAMIC(CCommonGr, CObject)
IMPLEMENT_DYNAMIC(CVertex3D, CCommonGr)
IMPLEMENT_DYNAMIC(CRect3D, CCommonGr)

CCommonGr::CCommonGr() = default;
CCommonGr::~CCommonGr() = default;
uint8_t CCommonGr::GetGraphicKind() const { return 0; }
CCommonAttr* CCommonGr::GetAttributes() { return nullptr; }
GraphicRecord* CCommonGr::CreateGraphic(AppRecord*, GraphicRecord*, DrawingRecord*) { return nullptr; }

// The caller owns the copy. If Assign throws, the new object is not deleted here.
CCommonGr* CloneModel(const CCommonGr& object) {
  CCommonGr* copy = object.NewInstance();
  copy->Assign(object);
  return copy;
}

// --- CVertex3D ------------------------------------------------------------------

CVertex3D::CVertex3D() = default;
CVertex3D::CVertex3D(double x_, double y_, double z_, int32_t flag_) : x(x_), y(y_), z(z_), flag(flag_) {}
CVertex3D::CVertex3D(const CVertex3D& other) : CCommonGr(), x(other.x), y(other.y), z(other.z), flag(other.flag) {}
CVertex3D::~CVertex3D() = default;

CVertex3D& CVertex3D::operator=(const CVertex3D& other) {
  x = other.x;
  y = other.y;
  z = other.z;
  flag = other.flag;
  return *this;
}

// Sums, negations and differences carry flag 0, not a flag of their operands: (1, 2, 3) - (1, 0,
// 0) gives (0, 2, 3) with flag 0.
CVertex3D CVertex3D::operator+(const CVertex3D& o) const { return CVertex3D(x + o.x, y + o.y, z + o.z, 0); }
CVertex3D CVertex3D::operator-() const { return CVertex3D(-x, -y, -z, 0); }
CVertex3D CVertex3D::operator-(const CVertex3D& o) const { return *this + (-o); }

void CVertex3D::Assign(const CCommonGr& other) {
  const auto* v = dynamic_cast<const CVertex3D*>(&other);
  if (v && v != this) *this = *v;
}

CCommonGr* CVertex3D::NewInstance() const { return new CVertex3D; }

// --- CRect3D --------------------------------------------------------------------

CRect3D::CRect3D() = default;
CRect3D::~CRect3D() = default;

void CRect3D::Assign(const CCommonGr& other) {
  const auto* r = dynamic_cast<const CRect3D*>(&other);
  if (!r || r == this) return;
  first = r->first;
  second = r->second;
}

CCommonGr* CRect3D::NewInstance() const { return new CRect3D; }

// --- CModelPtrArray -------------------------------------------------------------

CModelPtrArray::CModelPtrArray() = default;
CModelPtrArray::~CModelPtrArray() { DeleteAll(); }

void CModelPtrArray::AddObject(CCommonGr* object) { Add(object); }

// Deletes the objects as well as the slots, so pointers taken from the array earlier are dead
// afterwards.
void CModelPtrArray::DeleteAll() {
  for (int i = 0; i < GetSize(); ++i) {
    delete Object(i);
    SetAt(i, nullptr);
  }
  RemoveAll();
}

void CModelPtrArray::CopyFrom(const CModelPtrArray& other) {
  // Without this test, copying an array to itself would delete the source first. Null slots are
  // skipped below, so the copy can be shorter than the source.
  if (&other == this) return;
  DeleteAll();
  for (int i = 0; i < other.GetSize(); ++i)
    if (const CCommonGr* o = other.Object(i)) AddObject(CloneModel(*o));
}
