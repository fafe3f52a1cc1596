// A real application and drawing with the dimension plug-in bound, and
// helpers over a dimension's properties and parameter block.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/ole.h"
#include "win/win.h"

namespace dimtest {

// Tests of the dimension kinds start from the state built here: an application, a drawing with its
// root graphic and defaults table, and the method number and property base of each kind. A
// property is addressed as the kind's base plus its number in the layout table, so the getters,
// the setters and the block builder share one numbering. LayoutBlock writes a parameter block from
// that table, AddBlock hangs it on a graphic, and the little-endian readers take stored bytes
// apart again. SetUp has to succeed first, because the helpers use the handles it stores.
inline const char* const kKinds[6] = {"QVW25DimLin", "QVW25DimAng", "QVW25DimDia",
                                      "QVW25DimRad", "QVW25DimDat", "QVW25DimLead"};

// One row of the block layout as the format states it.
struct LayoutRow {
  int32_t offset, number, type;
  double initial;
  const char* name;
};
// Block order, with the entries' offsets as the format gives them.
inline const LayoutRow kLayout[39] = {
    {8, 1, 18, 1, "$DIMASO"},       {22, 2, 5, 0.18, "$DIMASZ"},     {42, 19, 18, 0, "$DIMSTYLE"},
    {56, 3, 18, 1, "$DIMBLK"},      {70, 4, 18, 1, "$DIMBLK1"},      {84, 5, 18, 1, "$DIMBLK2"},
    {98, 6, 19, 0, "$DIMCLRD"},     {114, 7, 19, 0, "$DIMCLRE"},     {130, 8, 19, 0, "$DIMCLRT"},
    {146, 9, 5, 0.0, "$DIMDLE"},    {166, 10, 5, 0.18, "$DIMEXE"},   {186, 11, 5, 0.0625, "$DIMEXO"},
    {206, 12, 5, 0.09, "$DIMGAP"},  {226, 13, 5, 1.0, "$DIMSCALE"},  {246, 14, 18, 0, "$DIMSD1"},
    {260, 15, 18, 0, "$DIMSD2"},    {274, 16, 18, 0, "$DIMSE1"},     {288, 17, 18, 0, "$DIMSE2"},
    {302, 18, 18, 0, "$DIMSOXD"},   {316, 20, 18, 0, "$DIMTAD"},     {330, 21, 5, 1.0, "$DIMTFAC"},
    {350, 22, 18, 1, "$DIMTIH"},    {364, 23, 18, 0, "$DIMTIX"},     {378, 24, 5, 0.0, "$DIMTM"},
    {398, 25, 5, 0.0, "$DIMTP"},    {418, 26, 18, 1, "$DIMTOFL"},    {432, 27, 18, 1, "$DIMTOH"},
    {446, 28, 18, 0, "$DIMTOL"},    {460, 29, 18, 0, "$DIMTSZ"},     {474, 30, 5, 0.0, "$DIMTVP"},
    {494, 31, 5, 0.18, "$DIMTXT"},  {514, 32, 18, 1, "$DIMZIN"},     {528, 33, 18, 0, "$$ArrowInside"},
    {542, 34, 5, 0.38, "$DIMDLI"},  {562, 35, 5, 1.0, "$DIMLFAC"},   {582, 36, 5, 0.0, "$DIMRND"},
    {602, 37, 19, 0, "PenColor"},   {618, 38, 5, 1.0, "ExplodeScale"}, {638, 39, 18, 0, "$DIMAUN"},
};
// An unknown number yields the first row and no error, so callers should pass 1 to 39.
inline const LayoutRow& RowOf(int32_t number) {
  for (const LayoutRow& r : kLayout)
    if (r.number == number) return r;
  return kLayout[0];
}

// The 35 variables in the order of the defaults, with their property numbers.
struct VarPair {
  uint16_t variable;
  int32_t number;
};
// Numbers 19, 33, 37 and 38 have no variable, which leaves 35 of the 39 rows. The order is not
// that of the block: 34 follows 9.
inline const VarPair kPairs[35] = {
    {20695, 1},  {20675, 2},  {20694, 3},  {20708, 4},  {20709, 5},  {20711, 6},  {20712, 7},
    {20713, 8},  {20679, 9},  {20677, 34}, {20680, 10}, {20676, 11}, {20731, 12}, {20674, 13},
    {20715, 14}, {20716, 15}, {20690, 16}, {20691, 17}, {20706, 18}, {20692, 20}, {20714, 21},
    {20688, 22}, {20705, 23}, {20682, 24}, {20681, 25}, {20703, 26}, {20689, 27}, {20686, 28},
    {20685, 29}, {20704, 30}, {20683, 31}, {20693, 32}, {20702, 35}, {20678, 36}, {20717, 39},
};

// Little-endian bytes.
inline void PutI32(std::vector<uint8_t>& b, int32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU16(std::vector<uint8_t>& b, int32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The bits go through an integer before they are shifted, so the low byte comes first whatever the
// byte order of the host.
inline void PutF64(std::vector<uint8_t>& b, int32_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
// Runs from the highest byte down, so the bytes 01 02 00 00 give 0x201. The result is unsigned
// despite the name; a negative value needs a cast.
inline uint32_t GetI32(const uint8_t* b, int32_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}
inline uint16_t GetU16(const uint8_t* b, int32_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline double GetF64(const uint8_t* b, int32_t at) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[at + i];
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// A block of the layout with the values of `values` (by property number;
// NaN keeps the initial value).
inline std::vector<uint8_t> LayoutBlock(const std::vector<std::pair<int32_t, double>>& values = {}) {
  // An 8-byte header is followed by entries of 14, 16 or 20 bytes for the types 18, 19 and 5. The
  // last entry starts at 638 and takes 14, hence 652.
  std::vector<uint8_t> b(652, 0);
  PutI32(b, 0, 652);
  PutI32(b, 4, 39);
  for (const LayoutRow& r : kLayout) {
    double v = r.initial;
    // The search does not stop at a match, so the last pair for a repeated number wins. A number
    // without a row has no effect.
    for (const auto& p : values)
      if (p.first == r.number) v = p.second;
    PutI32(b, r.offset, static_cast<uint32_t>(r.number));
    // The second field holds the position of the entry's own type field: the entry at 22 stores
    // 30.
    PutI32(b, r.offset + 4, static_cast<uint32_t>(r.offset + 8));
    PutI32(b, r.offset + 8, static_cast<uint32_t>(r.type));
    // Each type fills its own width of 2, 4 or 8 bytes. For the two integer types the value must
    // fit the unsigned type, as converting a double outside its range is undefined.
    if (r.type == 18) PutU16(b, r.offset + 12, static_cast<uint16_t>(v));
    if (r.type == 19) PutI32(b, r.offset + 12, static_cast<uint32_t>(v));
    if (r.type == 5) PutF64(b, r.offset + 12, v);
  }
  return b;
}

class DimTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DimTest", 0, nullptr, nullptr);
    // A fatal assertion here skips the test body, but TearDown still runs and then meets the
    // handles that are still null.
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    ASSERT_NE(vars, nullptr);
    for (int k = 0; k < 6; ++k) {
      method[k] = RegenMethodFromName(app, kKinds[k]);
      ASSERT_NE(method[k], 0) << kKinds[k];
      base[k] = RegenMethodGetBaseID(app, method[k]);
    }
    // GetModuleHandle finds a module that is already in the process and loads none, so a non-null
    // result also shows that the plug-in is loaded by now.
    plugin = GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libRULEGEN40.so").c_str());
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    MODLXTestFailAllocation(0);
    // Reverse order of creation: the drawing goes before the application it was made with.
    DrawingDispose(&drawing);
    AppDispose(&app);
  }

  // A dimension of the kind in the drawing (no vertices).
  GraphicRecord* NewDim(int kind = 0, bool in_drawing = true) {
    // `kind` indexes kKinds, so 0 to 5. A failed creation is returned as null and not added to the
    // root.
    GraphicRecord* g = GraphicNewEx(app, method[kind], GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (g && in_drawing) GraphicAdd(root, g);
    return g;
  }
  // The graphic's data children (kind 14), in order.
  std::vector<GraphicRecord*> DataChildren(GraphicRecord* g) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) out.push_back(c);
    return out;
  }
  // Gives the graphic a data child holding the bytes.
  GraphicRecord* AddBlock(GraphicRecord* g, const std::vector<uint8_t>& bytes) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    // Empty bytes give a data child with null data and length 0, which BytesOf reads back as an
    // empty vector.
    void* data = bytes.empty() ? nullptr : MODLXNewEx(static_cast<int32_t>(bytes.size()));
    if (data) std::memcpy(data, bytes.data(), bytes.size());
    // The call hands back a block that the caller has to dispose of; the new data now belongs to
    // the graphic.
    MODLXDisposeEx(GraphicSetKindData(c, data, static_cast<int32_t>(bytes.size())));
    GraphicAdd(g, c);
    return c;
  }
  std::vector<uint8_t> BytesOf(GraphicRecord* child) {
    auto* p = static_cast<const uint8_t*>(GraphicGetKindData(child));
    return p ? std::vector<uint8_t>(p, p + GraphicGetKindDataLength(child)) : std::vector<uint8_t>();
  }

  int32_t Id(int32_t number, int kind = 0) const { return base[kind] + number; }
  double Real(GraphicRecord* g, int32_t number, int kind = 0) {
    // A get that writes nothing leaves this odd value, so a failed read shows up in the
    // comparison. Uint does the same with its own pattern.
    double v = -12345;
    GraphicGetPropertyEx(g, Id(number, kind), 0, VT_R8, &v);
    return v;
  }
  uint32_t Uint(GraphicRecord* g, int32_t number, int kind = 0) {
    uint32_t v = 0xABABABAB;
    GraphicGetPropertyEx(g, Id(number, kind), 0, VT_UI4, &v);
    return v;
  }
  int32_t SetReal(GraphicRecord* g, int32_t number, double v, int kind = 0) {
    return GraphicSetProperty(g, Id(number, kind), VT_R8, &v) ;
  }
  int32_t SetUint(GraphicRecord* g, int32_t number, uint32_t v, int kind = 0) {
    return GraphicSetProperty(g, Id(number, kind), VT_UI4, &v);
  }
  template <typename F>
  F Export(const std::string& name) {
    // F must be a function pointer type matching the export; an unknown name gives null.
    return reinterpret_cast<F>(GetProcAddress(plugin, name.c_str()));
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  TableRecord* vars = nullptr;
  // Both arrays run parallel to kKinds; Id adds a property number to the base.
  int32_t method[6] = {};
  int32_t base[6] = {};
  HMODULE plugin = nullptr;
};

}  // namespace dimtest
