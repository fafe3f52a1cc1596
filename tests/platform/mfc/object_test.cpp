// Run-time classes: IsKindOf, exact compares and dynamic creation across
// the class library, two helper libraries and this program.
#include "mfc/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "mfc/collections.h"
#include "mfc/exceptions.h"
#include "shapes.h"

namespace {

// A class of this program derived from the second library's class.
class CRing : public CCircle {
  DECLARE_DYNCREATE(CRing)
};
IMPLEMENT_DYNCREATE(CRing, CCircle)

TEST(RuntimeClass, IsKindOfAcrossLibraries) {
  std::unique_ptr<CObject> circle(NewShapeInDerivedLibrary(0));
  std::unique_ptr<CObject> square(NewShapeInDerivedLibrary(1));
  CRing ring;
  struct Case {
    const CObject* object;
    CRuntimeClass* cls;
    bool kind;
  } cases[] = {
      {circle.get(), RUNTIME_CLASS(CObject), true},   {circle.get(), RUNTIME_CLASS(CShape), true},
      {circle.get(), RUNTIME_CLASS(CCircle), true},   {circle.get(), RUNTIME_CLASS(CSquare), false},
      {square.get(), RUNTIME_CLASS(CShape), true},    {square.get(), RUNTIME_CLASS(CCircle), false},
      {&ring, RUNTIME_CLASS(CShape), true},           {&ring, RUNTIME_CLASS(CCircle), true},
      {&ring, RUNTIME_CLASS(CRing), true},            {circle.get(), RUNTIME_CLASS(CRing), false},
      {circle.get(), RUNTIME_CLASS(CCmdTarget), false}, {circle.get(), nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.object->IsKindOf(c.cls) != 0, c.kind)
        << c.object->GetRuntimeClass()->m_lpszClassName << " of " << (c.cls ? c.cls->m_lpszClassName : "null");
}

TEST(RuntimeClass, ExactCompareAcrossLibraries) {
  std::unique_ptr<CObject> circle(NewShapeInDerivedLibrary(0));
  EXPECT_TRUE(circle->GetRuntimeClass() == RUNTIME_CLASS(CCircle));
  EXPECT_FALSE(circle->GetRuntimeClass() == RUNTIME_CLASS(CShape));
  EXPECT_FALSE(IsExactlyShape(circle.get()));
  CShape shape;  // made here, compared in the second library
  EXPECT_TRUE(IsExactlyShape(&shape));
  CRing ring;
  EXPECT_FALSE(IsExactlyShape(&ring));
  // The base record seen from this program is the one the first library's
  // derived classes point at.
  EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_pBaseClass, RUNTIME_CLASS(CShape));
  EXPECT_EQ(RUNTIME_CLASS(CShape)->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST(RuntimeClass, NamesAndCreation) {
  EXPECT_STREQ(RUNTIME_CLASS(CShape)->m_lpszClassName, "CShape");
  EXPECT_STREQ(RUNTIME_CLASS(CRing)->m_lpszClassName, "CRing");
  EXPECT_STREQ(RUNTIME_CLASS(CFileException)->m_lpszClassName, "CFileException");
  EXPECT_STREQ(RUNTIME_CLASS(CMapWordToOb)->m_lpszClassName, "CMapWordToOb");
  EXPECT_EQ(RUNTIME_CLASS(CRing)->m_nObjectSize, static_cast<int>(sizeof(CRing)));
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->GetRuntimeClass() == RUNTIME_CLASS(CCircle));
  std::unique_ptr<CObject> ring(RUNTIME_CLASS(CRing)->CreateObject());
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->IsKindOf(RUNTIME_CLASS(CShape)));
  // Classes without dynamic creation give null.
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
  EXPECT_FALSE(made->IsSerializable());
}

}  // namespace
