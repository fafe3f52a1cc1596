// The property-set section codec: the stored bytes of a small section,
// round trips of every data shape, and the refusal of damaged sections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ole/property_section.h"

namespace {

using qv::ole::PropertySection;
using qv::ole::PropertySectionValue;
using qv::ole::ReadPropertySection;
using qv::ole::WritePropertySection;

// Builds property sections in memory, writes them to bytes, and compares the bytes or reads them
// back. The small helpers append little-endian numbers and text to a buffer, so expected layouts
// can be spelled out field by field. CostSection supplies the valid section that most tests extend
// or damage, and the byte offsets in the damage table depend on its exact layout.
std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
void Put(std::vector<uint8_t>* b, std::vector<uint8_t> more) { b->insert(b->end(), more.begin(), more.end()); }
// The extra byte copies the terminating NUL, which the stored string lengths count as well.
void PutText(std::vector<uint8_t>* b, const char* text) { b->insert(b->end(), text, text + std::strlen(text) + 1); }

// One long value and its name, tied together by the same id. Changing the name or the value shifts
// the offsets used in the damage test.
PropertySection CostSection() {
  PropertySection s;
  s.name = "CustomProperties";
  PropertySectionValue v;
  v.id = 0x40000000;
  v.type = 3;
  v.data = Le32(5);
  s.values.push_back(v);
  s.names.emplace_back(0x40000000, "Cost");
  return s;
}

// Offsets count from the start of the section. Size and count take 8 bytes and the three pairs 24,
// so the first value is at 32. Each value takes 4 bytes of type and 4 of padded data, which puts
// the second at 40 and the dictionary, listed under id 0, at 48.
TEST(PropertySection, WritesTheHeadPairsPaddedValuesAndDictionary) {
  PropertySection s = CostSection();
  // A two-byte value is padded to four.
  PropertySectionValue shortv;
  shortv.id = 0x40000001;
  shortv.type = 2;
  shortv.data = {7, 0};
  s.values.push_back(shortv);
  s.names.emplace_back(0x40000001, "N");
  std::vector<uint8_t> out;
  ASSERT_TRUE(WritePropertySection(s, &out));
  std::vector<uint8_t> want;
  Put(&want, Le32(0));  // size, patched below
  Put(&want, Le32(3));
  Put(&want, Le32(0x40000000));
  Put(&want, Le32(32));
  Put(&want, Le32(0x40000001));
  Put(&want, Le32(40));
  Put(&want, Le32(0));
  Put(&want, Le32(48));
  Put(&want, Le32(3));
  Put(&want, Le32(5));
  Put(&want, Le32(2));
  Put(&want, {7, 0, 0, 0});
  Put(&want, Le32(3));  // the names plus one
  Put(&want, Le32(0));
  // Sixteen letters and the NUL. The section's own name is stored as the entry with id 0, which is
  // why the count is one more than the names.
  Put(&want, Le32(17));
  PutText(&want, "CustomProperties");
  Put(&want, Le32(0x40000000));
  Put(&want, Le32(5));
  PutText(&want, "Cost");
  Put(&want, Le32(0x40000001));
  Put(&want, Le32(2));
  PutText(&want, "N");
  // The size covers the whole section with its own four bytes, so it can be filled in only after
  // everything else: 100 here.
  std::vector<uint8_t> size = Le32(static_cast<uint32_t>(want.size()));
  std::copy(size.begin(), size.end(), want.begin());
  EXPECT_EQ(out, want);

  PropertySection back;
  ASSERT_TRUE(ReadPropertySection(out.data(), out.size(), &back));
  EXPECT_EQ(back.name, "CustomProperties");
  // The dictionary is returned among the values too, as the third one with id 0.
  ASSERT_EQ(back.values.size(), 3u);
  // The two padding bytes are gone again; the length follows from the type.
  EXPECT_EQ(back.values[1].data, (std::vector<uint8_t>{7, 0}));
  EXPECT_EQ(back.values[2].id, 0u);
  ASSERT_EQ(back.names.size(), 2u);
  EXPECT_EQ(back.names[1].second, "N");
}

TEST(PropertySection, VectorsHaveNoElementPadding) {
  PropertySection s;
  s.name = "S";
  PropertySectionValue v;
  v.id = 9;
  v.type = 0x1000 | 8;  // vector of strings
  // The data of a vector begins with its element count, and each string with its length: 2 for "a"
  // and 3 for "bc", NUL included. The second length therefore starts at section offset 38, not at
  // a multiple of four.
  Put(&v.data, Le32(2));
  Put(&v.data, Le32(2));
  PutText(&v.data, "a");
  Put(&v.data, Le32(3));
  PutText(&v.data, "bc");
  s.values.push_back(v);
  std::vector<uint8_t> out;
  ASSERT_TRUE(WritePropertySection(s, &out));
  // Pairs for the vector and the dictionary, then type, count and both
  // elements back to back, padded once at the end.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 24, out.begin() + 24 + 4 + v.data.size()),
            [&] {
              std::vector<uint8_t> w = Le32(0x1008);
              Put(&w, v.data);
              return w;
            }());
  PropertySection back;
  ASSERT_TRUE(ReadPropertySection(out.data(), out.size(), &back));
  EXPECT_EQ(back.values[0].data, v.data);
}

TEST(PropertySection, RefusesDamagedSections) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(WritePropertySection(CostSection(), &good));
  PropertySection out;
  // Every cut short of the whole.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ReadPropertySection(good.data(), n, &out)) << n;

  // Overwrites four bytes at one offset. In the valid section the pairs start at 8, the value's
  // type is at 24, the dictionary count at 32 and its first entry at 36, with the length at 40.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // The pair count is chosen to overflow: 0x20000000 pairs of 8 bytes make 2 to the power of 32,
  // which is 0 in 32 bits and would pass a careless bounds check.
  const Case cases[] = {
      {"size below the head", 0, 4},
      {"size beyond the bytes", 0, 1000},
      {"count beyond the pairs", 4, 0x20000000},
      {"value offset past the end", 12, 500},
      {"value offset inside the head", 12, 4},
      {"unknown type", 24, 12},
      {"unknown vector type", 24, 0x100C},
      {"type above 16 bits", 24, 0x10003},
      {"dictionary count too large", 32, 0xFFFFFFFF},
      {"dictionary without entries", 32, 0},
      {"first entry not id 0", 36, 7},
      {"entry longer than 255", 40, 256},
      {"entry past the section", 40, 200},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one damage cannot hide another.
    std::vector<uint8_t> bad = good;
    std::vector<uint8_t> v = Le32(c.value);
    std::copy(v.begin(), v.end(), bad.begin() + static_cast<long>(c.at));
    EXPECT_FALSE(ReadPropertySection(bad.data(), bad.size(), &out)) << c.what;
  }
  // A string whose count overruns, and a vector whose count times its size
  // overflows 32 bits.
  for (uint32_t type : {8u, 0x1003u, 0x1005u, 0x1008u}) {
    std::vector<uint8_t> b;
    Put(&b, Le32(28));
    Put(&b, Le32(1));
    Put(&b, Le32(5));
    Put(&b, Le32(16));
    Put(&b, Le32(type));
    // For the vector of longs, 0x80000001 * 4 wraps to 4 in 32 bits, exactly the bytes left after
    // the count. The product has to be checked without wrapping.
    Put(&b, Le32(0x80000001));
    Put(&b, Le32(0));
    EXPECT_FALSE(ReadPropertySection(b.data(), b.size(), &out)) << type;
  }
  // A value whose data does not match its type is not written.
  PropertySection s = CostSection();
  // Leaves three bytes for a type that needs four.
  s.values[0].data.pop_back();
  std::vector<uint8_t> refused;
  EXPECT_FALSE(WritePropertySection(s, &refused));
  s = CostSection();
  // With its NUL the name takes 256 bytes, one more than an entry may have.
  s.names[0].second.assign(255, 'x');
  EXPECT_FALSE(WritePropertySection(s, &refused));
}

// Names are compared without regard to case, so "COST" collides with "Cost" although the ids
// differ. After the round trip the earlier entry remains, with its id.
TEST(PropertySection, DuplicateDictionaryNamesKeepTheFirst) {
  PropertySection s = CostSection();
  s.names.emplace_back(0x40000005, "COST");
  std::vector<uint8_t> out;
  ASSERT_TRUE(WritePropertySection(s, &out));
  PropertySection back;
  ASSERT_TRUE(ReadPropertySection(out.data(), out.size(), &back));
  ASSERT_EQ(back.names.size(), 1u);
  EXPECT_EQ(back.names[0].first, 0x40000000u);
}

}  // namespace
