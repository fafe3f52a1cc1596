// The dimension property table, the parameter-block layout and the kinds.
#include "dim.h"

namespace qv::rulegen {
namespace {

// Builds the layout of the dimension parameter block at compile time and answers lookups into it.
// kSeeds gives number, type and initial value in block order; MakeLayout turns that into byte
// offsets and MakeIndex into a map from property number to position, which DimEntryOf follows to
// reach an entry. DimTable serves a separate table of property names, kDimRows, which has its own
// order. A seed whose size changes moves every later offset, and the static_asserts stop the build
// when the end of the block moves.
constexpr int32_t kUI2 = VT_UI2, kUI4 = VT_UI4, kR8 = VT_R8;

// Any type other than UI2 and UI4 counts as eight bytes, so a new value type needs its own case
// here.
constexpr int32_t ValueBytes(int32_t type) { return type == kUI2 ? 2 : type == kUI4 ? 4 : 8; }

struct Seed {
  int32_t number;
  int32_t type;
  double initial;
};

// Block order.
constexpr Seed kSeeds[kDimProperties] = {
    {1, kUI2, 1},     {2, kR8, 0.18},   {19, kUI2, 0},   {3, kUI2, 1},    {4, kUI2, 1},   {5, kUI2, 1},
    {6, kUI4, 0},     {7, kUI4, 0},     {8, kUI4, 0},    {9, kR8, 0.0},   {10, kR8, 0.18}, {11, kR8, 0.0625},
    {12, kR8, 0.09},  {13, kR8, 1.0},   {14, kUI2, 0},   {15, kUI2, 0},   {16, kUI2, 0},  {17, kUI2, 0},
    {18, kUI2, 0},    {20, kUI2, 0},    {21, kR8, 1.0},  {22, kUI2, 1},   {23, kUI2, 0},  {24, kR8, 0.0},
    {25, kR8, 0.0},   {26, kUI2, 1},    {27, kUI2, 1},   {28, kUI2, 0},   {29, kUI2, 0},  {30, kR8, 0.0},
    {31, kR8, 0.18},  {32, kUI2, 1},    {33, kUI2, 0},   {34, kR8, 0.38}, {35, kR8, 1.0}, {36, kR8, 0.0},
    {37, kUI4, 0},    {38, kR8, 1.0},   {39, kUI2, 0},
};

struct Layout {
  DimEntry entries[kDimProperties];
};

// The first entry starts at byte 8, and each takes 12 bytes ahead of its value: number 1 (UI2)
// sits at 8, number 2 (R8) at 8 + 14 = 22, number 19 at 22 + 20 = 42.
constexpr Layout MakeLayout() {
  Layout l{};
  int32_t at = 8;
  for (int32_t i = 0; i < kDimProperties; ++i) {
    l.entries[i] = {kSeeds[i].number, kSeeds[i].type, at, kSeeds[i].initial};
    at += 12 + ValueBytes(kSeeds[i].type);
  }
  return l;
}

constexpr Layout kLayoutBuilt = MakeLayout();
static_assert(kLayoutBuilt.entries[kDimProperties - 1].offset == kLastEntry);
// The last entry is number 39, a UI2 of 12 + 2 bytes, so the block ends 14 bytes after its start,
// at 638 + 14 = 652.
static_assert(kLastEntry + 14 == kBlockSize);
static_assert(kLayoutBuilt.entries[36].offset == 602 && kLayoutBuilt.entries[37].offset == 618);

}  // namespace

const DimEntry kDimLayout[kDimProperties] = {
#define E(i) kLayoutBuilt.entries[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12),
    E(13), E(14), E(15), E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25),
    E(26), E(27), E(28), E(29), E(30), E(31), E(32), E(33), E(34), E(35), E(36), E(37), E(38),
#undef E
};

// Number 39 comes before 37 and 38 here but after them in the block, so a row index must not be
// used as an index into kDimLayout.
const qv::regen::RegenPropertyRow kDimRows[kDimProperties] = {
    {1, kUI2, "$DIMASO"},   {2, kR8, "$DIMASZ"},    {19, kUI2, "$DIMSTYLE"},    {3, kUI2, "$DIMBLK"},
    {4, kUI2, "$DIMBLK1"},  {5, kUI2, "$DIMBLK2"},  {6, kUI4, "$DIMCLRD"},      {7, kUI4, "$DIMCLRE"},
    {8, kUI4, "$DIMCLRT"},  {9, kR8, "$DIMDLE"},    {10, kR8, "$DIMEXE"},       {11, kR8, "$DIMEXO"},
    {12, kR8, "$DIMGAP"},   {13, kR8, "$DIMSCALE"}, {14, kUI2, "$DIMSD1"},      {15, kUI2, "$DIMSD2"},
    {16, kUI2, "$DIMSE1"},  {17, kUI2, "$DIMSE2"},  {18, kUI2, "$DIMSOXD"},     {20, kUI2, "$DIMTAD"},
    {21, kR8, "$DIMTFAC"},  {22, kUI2, "$DIMTIH"},  {23, kUI2, "$DIMTIX"},      {24, kR8, "$DIMTM"},
    {25, kR8, "$DIMTP"},    {26, kUI2, "$DIMTOFL"}, {27, kUI2, "$DIMTOH"},      {28, kUI2, "$DIMTOL"},
    {29, kUI2, "$DIMTSZ"},  {30, kR8, "$DIMTVP"},   {31, kR8, "$DIMTXT"},       {32, kUI2, "$DIMZIN"},
    {33, kUI2, "$$ArrowInside"}, {34, kR8, "$DIMDLI"}, {35, kR8, "$DIMLFAC"},   {36, kR8, "$DIMRND"},
    {39, kUI2, "$DIMAUN"},  {37, kUI4, "PenColor"}, {38, kR8, "ExplodeScale"},
};

const qv::regen::RegenKindName kDimKindNames[kDimKinds] = {
    {"QVW25DimLin", 100}, {"QVW25DimAng", 101}, {"QVW25DimDia", 102},
    {"QVW25DimRad", 103}, {"QVW25DimDat", 104}, {"QVW25DimLead", 105},
};

// All six kinds share the same rows and differ in name alone. A kind outside the range gets the
// table of kind 0, so the returned reference is valid for any argument.
const qv::regen::KindTable& DimTable(int32_t kind) {
  static const qv::regen::KindTable tables[kDimKinds] = {
      {kDimKindNames[0].name, kDimRows, kDimProperties}, {kDimKindNames[1].name, kDimRows, kDimProperties},
      {kDimKindNames[2].name, kDimRows, kDimProperties}, {kDimKindNames[3].name, kDimRows, kDimProperties},
      {kDimKindNames[4].name, kDimRows, kDimProperties}, {kDimKindNames[5].name, kDimRows, kDimProperties},
  };
  return tables[kind >= 0 && kind < kDimKinds ? kind : 0];
}

namespace {
// The position in the layout of each property number (-1: none).
struct EntryIndex {
  int8_t at[kDimProperties + 1];
};
constexpr EntryIndex MakeIndex() {
  EntryIndex x{};
  for (int32_t n = 0; n <= kDimProperties; ++n) x.at[n] = -1;
  // Number 19 stands third in the block, so 3 to 18 map to themselves and 20 to 39 map to one
  // less. A number above 39 would index past the array and fail to compile.
  for (int32_t i = 0; i < kDimProperties; ++i) x.at[kSeeds[i].number] = static_cast<int8_t>(i);
  return x;
}
constexpr EntryIndex kIndex = MakeIndex();
}  // namespace

const DimEntry* DimEntryOf(int32_t number) {
  if (number < 1 || number > kDimProperties || kIndex.at[number] < 0) return nullptr;
  return &kDimLayout[kIndex.at[number]];
}

}  // namespace qv::rulegen
