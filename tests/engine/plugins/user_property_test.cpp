// User property sets on real graphics: the stored block of an added
// property, adding and deleting by name, values from arrays, types that
// are stored but not readable, renumbering across applications, damaged
// blocks left as they were, and the application property map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "plugins/user_property_set.h"
#include "property_fixture.h"

namespace {

using namespace proptest;

// Adds, reads, changes and deletes user properties on graphics of a test application, checking
// both the answers and the stored bytes. The properties of a graphic live in a data child;
// DataChild finds it and Block copies its bytes for comparison. Ids come from the application's
// property map, so the same name keeps its id within one application and may have another id
// elsewhere. SetUp runs the base fixture first and then installs the property seams, which has to
// happen before a test uses properties.
class UserPropertyTest : public PropertyTest {
 protected:
  void SetUp() override {
    PropertyTest::SetUp();
    props::InstallUserPropertySeams();
  }
  static VARIANT Long(int32_t value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
  }
  GraphicRecord* DataChild(GraphicRecord* g) {
    uintptr_t it = 0;
    return GraphicFirst(g, &it, 0, GRAPHIC_NORMAL);
  }
  // Returns a copy, so a block taken before a call can be compared with the one after it even if
  // the engine replaced the data. A missing child or missing data gives an empty vector.
  std::vector<uint8_t> Block(GraphicRecord* g) {
    GraphicRecord* d = DataChild(g);
    if (!d || !d->data) return {};
    auto* p = static_cast<uint8_t*>(d->data);
    return std::vector<uint8_t>(p, p + d->data_length);
  }
};

// Appends the value low byte first, whatever the machine's byte order: 74 becomes 4A 00 00 00.
void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

TEST_F(UserPropertyTest, AddedPropertyIsStoredAsOneSetBlock) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  VARIANT v = Long(5);
  ASSERT_EQ(GraphicAddProperty(line, "Cost", &v), 0x40000000);
  ASSERT_EQ(GraphicCount(line, 0, -1), 1);
  GraphicRecord* data = DataChild(line);
  EXPECT_EQ(data->kind, GRAPHIC_KIND_DATA);
  EXPECT_EQ(data->regen_id, 0xFFFF);

  std::vector<uint8_t> want = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C',
                               0x00, 0x11, 0x48, 0x6A, 0x31, 0xE5, 0xCF, 0x11,
                               0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF};
  // The application's GUID fills bytes 24 to 39 of the block, so the section starts at byte 40.
  const auto* guid = reinterpret_cast<const uint8_t*>(&app_->guid);
  want.insert(want.end(), guid, guid + 16);
  // Counted from this field on: 24 bytes of header and index, 8 for the value and 42 for the names
  // make 74.
  Put32(&want, 74);  // the section's size
  Put32(&want, 2);
  // The index holds pairs of id and offset, with offsets counted from the size field. Size, count
  // and two pairs take 4 + 4 + 2 * 8 = 24 bytes, so the value is at 24, and the names, under id 0,
  // follow at 32.
  Put32(&want, 0x40000000);
  Put32(&want, 24);
  Put32(&want, 0);
  Put32(&want, 32);
  // A value is its type followed by its data, here 4 + 4 bytes.
  Put32(&want, VT_I4);
  Put32(&want, 5);
  // The names start with their count. Each has an id, a length that includes the closing zero, and
  // the text without padding: 17 for the 16 letters of the section's own name under id 0, and 5
  // for Cost.
  Put32(&want, 2);
  Put32(&want, 0);
  Put32(&want, 17);
  for (char c : std::string("CustomProperties")) want.push_back(static_cast<uint8_t>(c));
  want.push_back(0);
  Put32(&want, 0x40000000);
  Put32(&want, 5);
  for (char c : std::string("Cost")) want.push_back(static_cast<uint8_t>(c));
  want.push_back(0);
  EXPECT_EQ(Block(line), want);

  // The same name in another case is refused and nothing changes.
  VARIANT other = Long(6);
  EXPECT_EQ(GraphicAddProperty(line, "COST", &other), 0);
  EXPECT_EQ(Block(line), want);
  // Read back through the property interface.
  EXPECT_EQ(GraphicUserPropertyCount(line), 1);
  EXPECT_EQ(GraphicPropertyType(line, 0x40000000, 0), VT_I4);
  char name[8];
  // The size includes the closing zero, so 3 leaves room for two letters, and the answer is the
  // number of letters copied.
  EXPECT_EQ(GraphicGetUserPropertyName(line, 0x40000000, name, 3), 2);
  EXPECT_STREQ(name, "Co");
  VARIANT got;
  VariantInit(&got);
  ASSERT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, 0x40000000, &got), 1);
  EXPECT_EQ(got.vt, VT_I4);
  EXPECT_EQ(got.lVal, 5);
  // The lookup ignores case, like the refusal of COST above.
  char* names[] = {const_cast<char*>("cost")};
  int32_t id = 0;
  EXPECT_EQ(GraphicGetUserPropertyID(line, names, 1, 0, &id), 1);
  EXPECT_EQ(id, 0x40000000);
  // Writing a new value keeps the id.
  ASSERT_EQ(GraphicSetUserPropertyValue(line, &CLSID_CustomProperties, 0x40000000, &other), 1);
  ASSERT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, 0x40000000, &got), 1);
  EXPECT_EQ(got.lVal, 6);
  // No property has this id, and setting a value does not create one.
  EXPECT_EQ(GraphicSetUserPropertyValue(line, &CLSID_CustomProperties, 0x40000009, &other), 0);
}

TEST_F(UserPropertyTest, DeleteAndAddAgainKeepTheIdAndTheLastDeleteDisposesTheData) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  VARIANT v = Long(1);
  int32_t cost = GraphicAddProperty(line, "Cost", &v);
  int32_t part = GraphicAddProperty(line, "Part", &v);
  ASSERT_NE(cost, 0);
  ASSERT_EQ(part, cost + 1);
  EXPECT_EQ(GraphicDeleteProperty(line, "Nothing"), 0);
  EXPECT_EQ(GraphicDeleteProperty(line, "cost"), 1);
  EXPECT_EQ(GraphicUserPropertyCount(line), 1);
  // Deleting removes the property from the graphic but not the name from the application's map, so
  // the old id comes back.
  EXPECT_EQ(GraphicAddProperty(line, "Cost", &v), cost);
  int32_t ids[2] = {};
  EXPECT_EQ(GraphicUserPropertyMap(line, ids), 2);
  // The map lists properties in stored order, and the one added again went to the end: Part now
  // comes before Cost although its id is higher.
  EXPECT_EQ(ids[0], part);
  EXPECT_EQ(ids[1], cost);
  EXPECT_EQ(GraphicDeleteProperty(line, "Cost"), 1);
  // Part is still stored, so the data child stays until the second delete.
  EXPECT_EQ(GraphicCount(line, 0, -1), 1);
  EXPECT_EQ(GraphicDeleteProperty(line, "Part"), 1);
  EXPECT_EQ(GraphicCount(line, 0, -1), 0);
  EXPECT_EQ(GraphicDeleteProperty(line, "Part"), 0);
}

TEST_F(UserPropertyTest, NamesLongerThanAnEntryAreRefused) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  VARIANT v = Long(1);
  // The limit counts the closing zero: 254 letters make 255 bytes and fit, 255 letters do not. The
  // refusal also leaves no empty data child behind.
  EXPECT_EQ(GraphicAddProperty(line, std::string(255, 'n').c_str(), &v), 0);
  EXPECT_EQ(GraphicCount(line, 0, -1), 0);
  EXPECT_NE(GraphicAddProperty(line, std::string(254, 'n').c_str(), &v), 0);
}

TEST_F(UserPropertyTest, AServerKindsSetIsNamedByItsDescriptionCutTo254) {
  const GUID kind = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(props::ServerSectionName(std::string(300, 'd').c_str()), std::string(254, 'd'));
  EXPECT_EQ(props::ServerSectionName("Beam"), "Beam");
  // A server kind brings its own small ids instead of taking them from the application's map.
  std::vector<props::ServerPropertyDefault> declared = {{1, "Width", Long(20)}, {2, "Depth", Long(40)}};
  ASSERT_TRUE(props::AddServerPropertySet(g, kind, std::string(300, 'd').c_str(), declared));
  // The block reads back: its section name is the cut description.
  props::PropertySet set;
  ASSERT_TRUE(props::UserPropertySetRead(app_, DataChild(g), &set, false));
  EXPECT_EQ(set.section.name, std::string(254, 'd'));
  EXPECT_TRUE(set.class_id == kind);
  VARIANT out;
  VariantInit(&out);
  // The set is addressed by the kind's GUID, where the other tests pass CLSID_CustomProperties.
  ASSERT_EQ(GraphicGetUserPropertyValue(g, &kind, 2, &out), 1);
  EXPECT_EQ(out.lVal, 40);
  // A declared name too long for the dictionary: no set at all.
  GraphicRecord* other = Add(GRAPHIC_KIND_VERTEX);
  // One bad name among three refuses the whole set, so Width and Depth are not stored either.
  declared.push_back({3, std::string(255, 'n'), Long(1)});
  EXPECT_FALSE(props::AddServerPropertySet(other, kind, "Beam", declared));
  EXPECT_EQ(GraphicCount(other, 0, -1), 0);
}

TEST_F(UserPropertyTest, ArraysGivePlainValuesAndVectors) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  // Builds an array of n longs counting up from 10; the caller clears it.
  auto array = [](int n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(n));
    for (LONG i = 0; i < n; ++i) {
      LONG value = 10 + i;
      SafeArrayPutElement(v.parray, &i, &value);
    }
    return v;
  };
  VARIANT one = array(1), two = array(2);
  int32_t a = GraphicAddProperty(line, "One", &one);
  int32_t b = GraphicAddProperty(line, "Two", &two);
  // An array of one element is stored as a plain value, a longer one as a vector, which has 0x1000
  // added to the element type.
  EXPECT_EQ(GraphicGetUserPropertyType(line, a), VT_I4);
  EXPECT_EQ(GraphicGetUserPropertyType(line, b), 0x1000 | VT_I4);
  VARIANT got;
  VariantInit(&got);
  ASSERT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, a, &got), 1);
  EXPECT_EQ(got.lVal, 10);
  ASSERT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, b, &got), 1);
  // The vector type is only the stored form; reading gives an array again.
  ASSERT_EQ(got.vt, VT_ARRAY | VT_I4);
  // Index 1 holds 10 + 1 = 11.
  LONG index = 1, value = 0;
  SafeArrayGetElement(got.parray, &index, &value);
  EXPECT_EQ(value, 11);
  // The array read back belongs to the caller and is released before got is used again.
  VariantClear(&got);
  // A vector is written again from an array of its element type.
  VARIANT three = array(3);
  EXPECT_NE(GraphicSetProperty(line, b, VT_VARIANT, &three), 0);
  ASSERT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, b, &got), 1);
  ASSERT_EQ(got.vt, VT_ARRAY | VT_I4);
  // The new array may differ in length: the vector had two elements and now has three.
  EXPECT_EQ(got.parray->rgsabound[0].cElements, 3u);
  VariantClear(&got);
  VariantClear(&three);
  VariantClear(&one);
  VariantClear(&two);

  // An array of variants of one type is a vector of that type; mixed types
  // and empty arrays are refused.
  VARIANT mixed;
  VariantInit(&mixed);
  mixed.vt = VT_ARRAY | VT_VARIANT;
  mixed.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT e = Long(3);
  LONG i0 = 0, i1 = 1;
  // The array copies the element, so e can be used for the second one and changed later.
  SafeArrayPutElement(mixed.parray, &i0, &e);
  SafeArrayPutElement(mixed.parray, &i1, &e);
  int32_t c = GraphicAddProperty(line, "Same", &mixed);
  EXPECT_EQ(GraphicGetUserPropertyType(line, c), 0x1000 | VT_I4);
  // Only the second element gets the new type; the first stays VT_I4, which makes the array mixed.
  e.vt = VT_I2;
  SafeArrayPutElement(mixed.parray, &i1, &e);
  EXPECT_EQ(GraphicAddProperty(line, "Mixed", &mixed), 0);
  VariantClear(&mixed);
  VARIANT empty;
  VariantInit(&empty);
  empty.vt = VT_ARRAY | VT_I4;
  empty.parray = SafeArrayCreateVector(VT_I4, 0, 0);
  EXPECT_EQ(GraphicAddProperty(line, "Empty", &empty), 0);
  VariantClear(&empty);
}

TEST_F(UserPropertyTest, StringsAndTypesStoredButNotReadable) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  VARIANT s;
  VariantInit(&s);
  s.vt = VT_BSTR;
  s.bstrVal = qv::ole::AnsiBstr("Steel");
  int32_t text = GraphicAddProperty(line, "Material", &s);
  // The property has its own copy of the text, so the string can go before the value is read back.
  VariantClear(&s);
  VARIANT got;
  VariantInit(&got);
  ASSERT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, text, &got), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(got.bstrVal), "Steel");
  VariantClear(&got);

  VARIANT wide;
  VariantInit(&wide);
  wide.vt = 31;
  const char16_t letters[] = u"ab";
  // Points at the test's own letters, so this VARIANT is not cleared afterwards.
  wide.byref = const_cast<char16_t*>(letters);
  int32_t w = GraphicAddProperty(line, "Wide", &wide);
  ASSERT_NE(w, 0);
  EXPECT_EQ(GraphicGetUserPropertyType(line, w), 31);
  // The type can be asked for, but reading the value answers 0.
  EXPECT_EQ(GraphicGetUserPropertyValue(line, &CLSID_CustomProperties, w, &got), 0);
  // Unknown types and 16-byte class ids are not stored.
  VARIANT unknown;
  VariantInit(&unknown);
  unknown.vt = 72;
  EXPECT_EQ(GraphicAddProperty(line, "Clsid", &unknown), 0);
  unknown.vt = VT_DISPATCH;
  EXPECT_EQ(GraphicAddProperty(line, "Object", &unknown), 0);
  // Material and Wide are there; the two refused properties left nothing.
  EXPECT_EQ(GraphicUserPropertyCount(line), 2);
}

TEST_F(UserPropertyTest, DamagedBlocksAnswerZeroAndStayAsTheyWere) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  VARIANT v = Long(5);
  ASSERT_NE(GraphicAddProperty(line, "Cost", &v), 0);
  GraphicRecord* data = DataChild(line);
  auto* bytes = static_cast<uint8_t*>(data->data);
  // Changes the stored block in place: the section starts at byte 40 and the first value lies 24
  // bytes into it, so this is the low byte of its type.
  bytes[40 + 24] = 12;  // the value's type: a VARIANT, never stored
  // Taken after the damage, because the damaged bytes are what the calls below must leave alone.
  std::vector<uint8_t> before = Block(line);
  EXPECT_EQ(GraphicUserPropertyCount(line), 0);
  EXPECT_EQ(GraphicAddProperty(line, "Part", &v), 0);
  EXPECT_EQ(GraphicDeleteProperty(line, "Cost"), 0);
  EXPECT_EQ(GraphicSetUserPropertyValue(line, &CLSID_CustomProperties, 0x40000000, &v), 0);
  EXPECT_EQ(Block(line), before);
  // The failed add made no second data child, and the failed delete did not dispose the first.
  EXPECT_EQ(GraphicCount(line, 0, -1), 1);
}

TEST_F(UserPropertyTest, ABlockOfAnotherApplicationIsRenumberedByName) {
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  VARIANT v = Long(5);
  ASSERT_EQ(GraphicAddProperty(line, "Cost", &v), 0x40000000);
  // Another application that knows a name already, so that Cost gets a
  // different id there.
  AppRecord* other = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Other", 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  DrawingRecord* drawing = AppDrawingNewEx(other, 0, nullptr, nullptr);
  GraphicRecord* root = GraphicNewEx(other, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(drawing, root);
  // Takes the first id of the other application, so that Cost has to become 0x40000001 there.
  ASSERT_EQ(AppPropertyMapAdd(other, "Before"), 0x40000000);
  GraphicRecord* copy = GraphicNewEx(other, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicAdd(root, copy);
  GraphicRecord* data = GraphicNewEx(other, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  std::vector<uint8_t> block = Block(line);
  // The graphic takes over this memory as its data, so it comes from the engine's allocator and is
  // not freed here.
  data->data = MODLXNewEx(static_cast<int32_t>(block.size()));
  std::memcpy(data->data, block.data(), block.size());
  data->data_length = static_cast<int32_t>(block.size());
  GraphicAdd(copy, data);

  int32_t ids[1] = {};
  // The first property call on the copy finds the foreign GUID and renumbers the block, so the
  // checks on the bytes have to come after it.
  ASSERT_EQ(GraphicUserPropertyMap(copy, ids), 1);
  EXPECT_EQ(ids[0], 0x40000001);
  EXPECT_EQ(AppPropertyMapFind(other, "Cost"), 0x40000001);
  std::vector<uint8_t> rewritten = Block(copy);
  // The GUID read below ends at byte 24 + 16 = 40.
  ASSERT_GE(rewritten.size(), 40u);
  // The rewritten block names its new application, so later reads take its ids as they are.
  EXPECT_EQ(AppHasGUID(other, rewritten.data() + 24), 1);
  EXPECT_EQ(AppHasGUID(app_, rewritten.data() + 24), 0);
  char name[16];
  EXPECT_EQ(GraphicGetUserPropertyName(copy, 0x40000001, name, sizeof name), 4);
  // The original keeps its own numbering.
  EXPECT_EQ(GraphicGetUserPropertyType(line, 0x40000000), VT_I4);

  // The root is detached before it is disposed, so the drawing does not keep a pointer to it; the
  // application goes last.
  DrawingSetGraphic(drawing, nullptr);
  GraphicDumpAll(&root);
  DrawingDispose(&drawing);
  AppDispose(&other);
}

TEST_F(UserPropertyTest, PropertyMapHandsOutIdsInItsRange) {
  // Finding a name does not add it.
  EXPECT_EQ(AppPropertyMapFind(app_, "Cost"), 0);
  EXPECT_EQ(AppPropertyMapAdd(app_, "Cost"), 0x40000000);
  EXPECT_EQ(AppPropertyMapFind(app_, "Cost"), 0x40000000);
  // Jumps to the last id of the range. It is still handed out, after which the counter stands at
  // 0x80000000, and the next add answers 0 without recording the name.
  app_->next_property_id = 0x7FFFFFFF;
  EXPECT_EQ(AppPropertyMapAdd(app_, "Last"), 0x7FFFFFFF);
  EXPECT_EQ(app_->next_property_id, 0x80000000u);
  EXPECT_EQ(AppPropertyMapAdd(app_, "Beyond"), 0);
  EXPECT_EQ(AppPropertyMapFind(app_, "Beyond"), 0);
  GUID g{};
  EXPECT_EQ(AppGetGUID(app_, &g), 1);
  EXPECT_EQ(AppHasGUID(app_, &g), 1);
  // A null application or a null output answers 0.
  EXPECT_EQ(AppGetGUID(nullptr, &g), 0);
  EXPECT_EQ(AppGetGUID(app_, nullptr), 0);
}

}  // namespace
