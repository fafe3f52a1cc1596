// Collections: insertion-order map walks, stable list positions, the
// pointer array's growth and the value array.
#include "mfc/collections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shapes.h"

namespace {

// Pins down the order, position and bounds rules of the maps, lists and arrays. Keys and Values
// walk a container from its start position and copy what they meet into a vector, so one
// comparison covers both content and order. The pointer containers hold addresses of locals, and
// the tests compare those addresses to tell elements apart.
std::vector<std::string> Keys(const CMapStringToPtr& m) {
  std::vector<std::string> out;
  POSITION p = m.GetStartPosition();
  // GetNextAssoc hands out the current entry and moves p on, to null after the last one; an empty
  // map starts at null and skips the loop.
  while (p) {
    CString k;
    void* v;
    m.GetNextAssoc(p, k, v);
    out.emplace_back(k);
  }
  return out;
}

TEST(Maps, StringToPtrWalksInInsertionOrder) {
  CMapStringToPtr m;
  int a, b, c, d;
  m.SetAt("zeta", &a);
  m.SetAt("alpha", &b);
  m["mid"] = &c;
  m.SetAt("alpha", &d);  // replacing keeps the entry's place
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  void* v = nullptr;
  ASSERT_TRUE(m.Lookup("alpha", v));
  EXPECT_EQ(v, &d);
  EXPECT_FALSE(m.Lookup("ALPHA", v));  // keys compare exactly
  EXPECT_TRUE(m.RemoveKey("zeta"));
  EXPECT_FALSE(m.RemoveKey("zeta"));
  m.SetAt("zeta", &a);  // comes back at the end
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"alpha", "mid", "zeta"}));
  EXPECT_EQ(m.GetCount(), 3);
  m.RemoveAll();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(Maps, RemovingTheEntryJustWalkedKeepsTheWalk) {
  CMapWordToOb m;  // block size 10 by default
  CShape s[5];
  // Keys run from 100 down to 96, so insertion order differs from numeric order and key 99 holds
  // &s[1].
  for (WORD k = 0; k < 5; ++k) m.SetAt(static_cast<WORD>(100 - k), &s[k]);
  std::vector<WORD> seen;
  POSITION p = m.GetStartPosition();
  while (p) {
    WORD k;
    CObject* o;
    m.GetNextAssoc(p, k, o);
    seen.push_back(k);
    // p already names the following entry here, so removing k does not break the walk. 100, 98 and
    // 96 go; 99 and 97 stay.
    if (k % 2 == 0) m.RemoveKey(k);
  }
  EXPECT_EQ(seen, (std::vector<WORD>{100, 99, 98, 97, 96}));
  EXPECT_EQ(m.GetCount(), 2);
  CObject* o = nullptr;
  EXPECT_TRUE(m.Lookup(99, o));
  EXPECT_EQ(o, &s[1]);
}

TEST(Maps, PtrToPtrAndStringToOb) {
  CMapPtrToPtr pp;
  int x, y;
  pp[&x] = &y;
  pp.SetAt(nullptr, &x);
  void* v;
  ASSERT_TRUE(pp.Lookup(&x, v));
  EXPECT_EQ(v, &y);
  ASSERT_TRUE(pp.Lookup(nullptr, v));
  EXPECT_EQ(v, &x);
  POSITION p = pp.GetStartPosition();
  void* k;
  pp.GetNextAssoc(p, k, v);
  EXPECT_EQ(k, &x);
  CMapStringToOb so;
  CShape shape;
  so.SetAt("", &shape);  // the empty key is a key like any other
  CObject* o = nullptr;
  EXPECT_TRUE(so.Lookup("", o));
  EXPECT_EQ(o, &shape);
  EXPECT_TRUE(so.IsKindOf(RUNTIME_CLASS(CObject)));
}

std::vector<int> Values(const CPtrList& l) {
  std::vector<int> out;
  for (POSITION p = l.GetHeadPosition(); p;) out.push_back(*static_cast<int*>(l.GetNext(p)));
  return out;
}

TEST(Lists, PositionsSurviveRemovalsAndInsertions) {
  int v[6] = {0, 1, 2, 3, 4, 5};
  CPtrList l;
  POSITION p1 = l.AddTail(&v[1]);
  POSITION p2 = l.AddTail(&v[2]);
  POSITION p3 = l.AddTail(&v[3]);
  l.AddHead(&v[0]);
  l.RemoveAt(p2);
  EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 3}));
  // p1 and p3 still name their elements.
  EXPECT_EQ(l.GetAt(p1), &v[1]);
  EXPECT_EQ(l.GetAt(p3), &v[3]);
  l.InsertAfter(p1, &v[2]);
  // From 0, 1, 3 the list became 0, 1, 2, 3; this makes it 0, 4, 1, 2, 3, and the next call puts 5
  // after p3.
  l.InsertBefore(p1, &v[4]);
  l.InsertAfter(p3, &v[5]);
  EXPECT_EQ(Values(l), (std::vector<int>{0, 4, 1, 2, 3, 5}));
  EXPECT_EQ(l.GetCount(), 6);
  EXPECT_EQ(l.Find(&v[3]), p3);
  // The search begins after p1, and v[0] lies before it.
  EXPECT_EQ(l.Find(&v[0], p1), nullptr);
  EXPECT_EQ(l.FindIndex(2), p1);
  EXPECT_EQ(l.FindIndex(6), nullptr);
  POSITION back = l.GetTailPosition();
  EXPECT_EQ(l.GetPrev(back), &v[5]);
  // GetPrev returned the tail's element and stepped back to the one before it.
  EXPECT_EQ(back, p3);
  EXPECT_EQ(l.RemoveHead(), &v[0]);
  EXPECT_EQ(l.RemoveTail(), &v[5]);
  EXPECT_EQ(l.GetHead(), &v[4]);
  EXPECT_EQ(l.GetTail(), &v[3]);
  l.SetAt(p1, &v[0]);
  EXPECT_EQ(Values(l), (std::vector<int>{4, 0, 2, 3}));
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

TEST(Lists, EmptyListAccessRaisesNotSupported) {
  CObList l;
  // The exceptions are thrown as pointers, so the expected type is a pointer too.
  EXPECT_THROW(l.RemoveHead(), CNotSupportedException*);
  CShape s;
  POSITION p = l.AddTail(&s);
  l.GetNext(p);
  EXPECT_EQ(p, nullptr);
  // The first GetNext walked past the only element and left p null; stepping from null raises.
  EXPECT_THROW(l.GetNext(p), CNotSupportedException*);
}

TEST(PtrArray, SetAtGrowFillsWithNulls) {
  CPtrArray a;
  int x, y;
  a.SetAtGrow(3, &x);
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a.GetUpperBound(), 3);
  EXPECT_EQ(a[0], nullptr);
  EXPECT_EQ(a[3], &x);
  EXPECT_EQ(a.Add(&y), 4);
  a.SetAtGrow(a.GetSize(), &x);  // appending, as the model arrays do
  EXPECT_EQ(a.GetSize(), 6);
  // Before this the array is null, null, null, x, y, x. Two copies of &y go in at 1, so the old
  // a[1], a null, moves to index 3.
  a.InsertAt(1, &y, 2);
  EXPECT_EQ(a.GetSize(), 8);
  EXPECT_EQ(a[1], &y);
  EXPECT_EQ(a[3], nullptr);
  a.RemoveAt(1, 2);
  EXPECT_EQ(a[3], &x);
  for (int i = 0; i < 5000; ++i) a.Add(&x);
  // 6 elements plus 5000 added; the last valid index is 5005, so 5006 is the first that raises.
  EXPECT_EQ(a.GetSize(), 5006);
  CPtrArray b;
  b.Copy(a);
  EXPECT_EQ(b.GetSize(), 5006);
  EXPECT_THROW(a.GetAt(5006), CNotSupportedException*);
  EXPECT_THROW(a.SetAtGrow(-1, &x), CNotSupportedException*);
  a.SetSize(2);
  a.FreeExtra();
  EXPECT_EQ(a.GetSize(), 2);
  a.RemoveAll();
  EXPECT_EQ(a.GetSize(), 0);
}

struct Quad {
  // A plain aggregate with no constructor, so zeros in grown elements must come from the array.
  double x[4];
};

TEST(Array, ValuesGrowAndMove) {
  CArray<Quad, const Quad&> quads;
  Quad q{{1, 2, 3, 4}};
  EXPECT_EQ(quads.Add(q), 0);
  quads.SetAtGrow(3, q);
  EXPECT_EQ(quads.GetSize(), 4);
  EXPECT_EQ(quads[1].x[0], 0.0);  // grown elements are value-initialised
  quads.InsertAt(0, Quad{{9, 9, 9, 9}});
  EXPECT_EQ(quads[0].x[0], 9.0);
  quads.RemoveAt(0);
  // Removing the front element shifts the rest back, so index 3 holds q again.
  EXPECT_EQ(quads.GetAt(3).x[3], 4.0);
  EXPECT_THROW(quads.ElementAt(4), CNotSupportedException*);
  // Index 3 is the last of four elements, so a count of 2 reaches past the end and raises.
  EXPECT_THROW(quads.RemoveAt(3, 2), CNotSupportedException*);
  CArray<int, int> ints;
  ints.SetSize(3);
  ints[2] = 7;
  CArray<int, int> copy;
  copy.Copy(ints);
  EXPECT_EQ(copy[2], 7);
  // Append returns the index of the first element it added, which is the old size.
  EXPECT_EQ(copy.Append(ints), 3);
  EXPECT_EQ(copy.GetSize(), 6);
}

}  // namespace
