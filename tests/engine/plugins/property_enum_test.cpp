// Property enumeration and holders of common properties: arrays resized
// to the count, differing values emptied and shared ones kept, and the
// type mode over a drawing's graphics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/user_property_set.h"
#include "property_fixture.h"

namespace {

using namespace proptest;

class PropertyEnumTest : public PropertyTest {
 protected:
  void SetUp() override {
    PropertyTest::SetUp();
    props::InstallUserPropertySeams();
  }
  // Stores the value under the given type without going through the engine's property setter.
  // Types other than VT_R8 go through ulVal, and a double holds each 32-bit number exactly.
  static void SetStyle(GraphicRecord* g, int32_t id, VARTYPE type, double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    if (type == VT_R8) v.dblVal = value;
    else v.ulVal = static_cast<ULONG>(value);
    FakeStyleSet(g, id, &v);
  }
  static VARIANT Held(GraphicRecord* holder, int32_t id) {
    VARIANT v;
    VariantInit(&v);
    // No property has this type, so a VT_EMPTY seen by a test was written by the call and is not
    // left over from VariantInit.
    v.vt = 0xFFFF;
    EXPECT_EQ(GraphicGetUserPropertyValue(holder, &CLSID_CustomProperties, id, &v), 1) << id;
    return v;
  }
};

TEST_F(PropertyEnumTest, CallerArraysAreResizedToTheCount) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  SetStyle(g, PROPERTY_PEN_WIDTH, VT_R8, 0.5);
  // One array too short, one too long and one missing: all three must come back with 30 elements.
  SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 3);
  SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 50);
  SAFEARRAY* values = nullptr;
  ASSERT_EQ(GraphicEnumerateProperties(g, &ids, &names, &values), 30);
  LONG ub = 0;
  for (SAFEARRAY* a : {ids, names, values}) {
    ASSERT_NE(a, nullptr);
    SafeArrayGetUBound(a, 1, &ub);
    // The lower bound is 0, so 30 elements end at index 29.
    EXPECT_EQ(ub, 29);
  }
  // Built-in ids start at 1, so index 1 holds id 2, PenWidth.
  LONG at = 1, id = 0;
  SafeArrayGetElement(ids, &at, &id);
  EXPECT_EQ(id, PROPERTY_PEN_WIDTH);
  BSTR name = nullptr;
  SafeArrayGetElement(names, &at, &name);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(name), "PenWidth");
  // SafeArrayGetElement hands out a copy of the string, which the caller frees apart from the
  // array.
  SysFreeString(name);
  VARIANT v;
  VariantInit(&v);
  SafeArrayGetElement(values, &at, &v);
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 0.5);
  VariantClear(&v);
  for (SAFEARRAY* a : {ids, names, values}) SafeArrayDestroy(a);
  EXPECT_EQ(GraphicEnumerateProperties(nullptr, &ids, &names, &values), 0);
}

// The two graphics are children of the group, and the holder merges them: colours 1 and 2 differ
// and leave VT_EMPTY, while the widths count as shared.
TEST_F(PropertyEnumTest, AHolderOfTwoGraphicsEmptiesDifferingValues) {
  GraphicRecord* group = Add(GRAPHIC_KIND_VERTEX);
  GraphicRecord* a = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicRecord* b = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicAdd(group, a);
  GraphicAdd(group, b);
  SetStyle(a, PROPERTY_PEN_COLOR, VT_UI4, 1);
  SetStyle(b, PROPERTY_PEN_COLOR, VT_UI4, 2);
  SetStyle(a, PROPERTY_PEN_WIDTH, VT_R8, 0.25);
  // The widths differ by 1e-10 only. The holder must treat them as equal and keep exactly 0.25,
  // the first graphic's value.
  SetStyle(b, PROPERTY_PEN_WIDTH, VT_R8, 0.25 + 1e-10);
  GraphicRecord* holder = GraphicGetPropertySet(group, GRAPHIC_NORMAL, 1);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(qv::engine::HasFlag(holder, GRAPHIC_PROPERTY_HOLDER));
  EXPECT_EQ(GraphicPropertyCount(holder), 30);
  VARIANT color = Held(holder, PROPERTY_PEN_COLOR);
  EXPECT_EQ(color.vt, VT_EMPTY);
  VARIANT width = Held(holder, PROPERTY_PEN_WIDTH);
  EXPECT_EQ(width.vt, VT_R8);
  EXPECT_EQ(width.dblVal, 0.25);
  char name[16];
  // The result is the length without the terminator: PenWidth has 8 characters.
  EXPECT_EQ(GraphicPropertyName(holder, PROPERTY_PEN_WIDTH, name, sizeof name), 8);
  GraphicDispose(&holder);
  // The graphic alone gives its own values.
  holder = GraphicGetPropertySet(a, 0, 0);
  ASSERT_NE(holder, nullptr);
  // With a single graphic there is nothing to differ from, so the colour 1 that was emptied above
  // is now kept.
  EXPECT_EQ(Held(holder, PROPERTY_PEN_COLOR).ulVal, 1u);
  GraphicDispose(&holder);
}

TEST_F(PropertyEnumTest, TypeModeMarksAPropertyOfTwoTypes) {
  GraphicRecord* a = Add(GRAPHIC_KIND_VERTEX);
  GraphicRecord* b = Add(GRAPHIC_KIND_VERTEX);
  VARIANT n;
  VariantInit(&n);
  n.vt = VT_I4;
  n.lVal = 3;
  // The id belongs to the name and not to the graphic or type: adding Cost to the second graphic
  // as a string must return this same id.
  int32_t cost = GraphicAddProperty(a, "Cost", &n);
  VARIANT s;
  VariantInit(&s);
  s.vt = VT_BSTR;
  s.bstrVal = qv::ole::AnsiBstr("three");
  ASSERT_EQ(GraphicAddProperty(b, "Cost", &s), cost);
  VariantClear(&s);
  GraphicRecord* holder = DrawingGetPropertyTypes(drawing_);
  ASSERT_NE(holder, nullptr);
  VARIANT v = Held(holder, cost);
  // The mismatch is told by the variant itself: type VT_ERROR with DISP_E_TYPEMISMATCH as its
  // value, so it can't be confused with a property that is merely empty.
  EXPECT_EQ(v.vt, VT_ERROR);
  EXPECT_EQ(v.lVal, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Held(holder, PROPERTY_PEN_WIDTH).vt, VT_R8);
  GraphicDispose(&holder);
}

}  // namespace

namespace {

using namespace proptest;

// Kept outside the fixture because CountingSetDefaults is a plain C callback that gets no pointer
// to the test.
std::vector<GraphicRecord*>& DefaultsCalls() {
  static std::vector<GraphicRecord*> calls;
  return calls;
}
extern "C" int32_t CountingSetDefaults(GraphicRecord* g, DrawingRecord*) {
  DefaultsCalls().push_back(g);
  return 1;
}

class DefaultsTreeTest : public PropertyTest {
 protected:
  void SetUp() override {
    PropertyTest::SetUp();
    // The list is static and outlives a test; pointers left from an earlier one would spoil the
    // checks on who was called.
    DefaultsCalls().clear();
    TableRecord* styles = DrawingGetPropertyStyles(drawing_);
    ASSERT_NE(styles, nullptr);
    // The style entry Walls holds only the name of its tree, WallTree. The tree itself doesn't
    // exist until DrawingGetDefaultsTree is asked for it.
    char* tree = MODLXStrDup("WallTree", 0, nullptr, 0);
    ASSERT_NE(TableEntryNew(styles, "Walls", reinterpret_cast<intptr_t>(tree)), 0);
  }
  // A second kind, after the twelve-property one, that counts SetDefaults.
  int32_t AddCounting() {
    RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_LIBRARY, "Counting", 0);
    if (!r) return 0;
    // The address goes through void* because the entry table is untyped; the function must keep
    // the signature the slot is called with.
    r->entries[REGEN_SLOT_SETDEFAULTS] = reinterpret_cast<void*>(&CountingSetDefaults);
    return TableEntryNew(regen::MethodsTable(app_), "Counting", reinterpret_cast<intptr_t>(r));
  }
};

TEST_F(DefaultsTreeTest, TheTreeIsBuiltOnceAndReused) {
  EXPECT_EQ(DrawingGetDefaultsTree(drawing_, "Nothing", GRAPHIC_KIND_VERTEX, 0), nullptr);
  GraphicRecord* tree = DrawingGetDefaultsTree(drawing_, "Walls", GRAPHIC_KIND_VERTEX, 0);
  ASSERT_NE(tree, nullptr);
  // The data is the style's name with its terminator: five characters and a zero make 6.
  ASSERT_EQ(tree->data_length, 6);
  EXPECT_STREQ(static_cast<const char*>(tree->data), "Walls");
  TableRecord* trees = DrawingGetPropertyTrees(drawing_);
  uint16_t id = BlocksFindBlock(trees, "WallTree");
  ASSERT_NE(id, 0);
  EXPECT_EQ(BlockGetGraphic(trees, id), tree);
  uint16_t count = TableCount(trees);
  EXPECT_EQ(DrawingGetDefaultsTree(drawing_, "Walls", GRAPHIC_KIND_VERTEX, 0), tree);
  // An unchanged count shows that the second request added no further entry, besides returning the
  // same pointer.
  EXPECT_EQ(TableCount(trees), count);
}

TEST_F(DefaultsTreeTest, AllMethodsGiveOneTemplatePerMethodInTableOrder) {
  int32_t counting = AddCounting();
  ASSERT_NE(counting, 0);
  // 0xFFFF asks for templates of every method in the table, where the tests above pass 0.
  GraphicRecord* tree = DrawingGetDefaultsTree(drawing_, "Walls", GRAPHIC_KIND_VERTEX, 0xFFFF);
  ASSERT_NE(tree, nullptr);
  std::vector<int32_t> methods;
  uintptr_t it = 0;
  // Children with regen_id 0 belong to no method and are skipped, so only the method templates are
  // compared, in the order they hang in the tree.
  for (GraphicRecord* c = GraphicFirst(tree, &it, 0, -1); c; c = GraphicNext(tree, &it, 0, -1))
    if (c->regen_id != 0) methods.push_back(c->regen_id);
  EXPECT_EQ(methods, (std::vector<int32_t>{twelve_, counting}));
  // SetDefaults reached the counting kind's template (again when the
  // drawing's variables are applied), and no other graphic.
  ASSERT_FALSE(DefaultsCalls().empty());
  for (GraphicRecord* g : DefaultsCalls()) {
    EXPECT_EQ(g->regen_id, counting);
    // The callback may run more than once, so the test compares pointers instead of counting
    // calls: each one must be the same template.
    EXPECT_EQ(g, DefaultsCalls()[0]);
  }
}

}  // namespace

namespace {

using namespace proptest;

// The twelve-property kind is enough to make the call return 0, and a null graphic gives 0 as
// well.
TEST_F(PropertyTest, EditingPropertiesSucceedsOnlyWithoutARegenMethod) {
  EXPECT_EQ(GraphicEditProperties(Add(GRAPHIC_KIND_VERTEX)), 1);
  EXPECT_EQ(GraphicEditProperties(Add(GRAPHIC_KIND_VERTEX, twelve_)), 0);
  EXPECT_EQ(GraphicEditProperties(nullptr), 0);
}

}  // namespace
