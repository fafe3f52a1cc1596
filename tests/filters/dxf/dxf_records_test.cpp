// The record model: the factory's refusals and defaults (the header's from
// one table of every field), freeing by kind, the head reset, the name
// search and the name hash table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modlx40.h"

#include "dxf_hash.h"
#include "dxf_objects.h"
#include "dxf_records.h"

namespace {

using namespace dxf;

// Makes records through NewDxfRecord, reads their starting values, gives them owned data and
// releases them through FreeDxfRecord with the type that made them. The header test walks a table
// of expected values and finds each member by the offset in the field descriptions. The body test
// hangs several bodies in turn on one entity head, whose kind tells the release what the body is.
// The remaining tests look up names, by linear list and by hash table, and compare the quick
// number conversions with the engine's parser or with fixed results.
struct HeaderDefault {
  // The variable's name with its dollar sign, the key by which the test finds both the variable
  // and its field.
  const char* name;
  // Read for text fields only, where null means that the record must hold a null pointer and not
  // an empty string.
  const char* text;
  // Read from the front as far as the field's type needs: one number for a real or an integer, two
  // for a 2D point, three for a 3D point. Text fields ignore it.
  double number[3];
};
// The order of the rows doesn't matter, since each is matched by name. The limits' upper corner,
// for example, is {12, 9, 0}, of which a 2D field compares only 12 and 9.
const HeaderDefault kHeaderDefaults[] = {
    {"$ACADVER", "AC1009", {0, 0, 0}},
    {"$ANGBASE", nullptr, {0, 0, 0}},
    {"$ANGDIR", nullptr, {0, 0, 0}},
    {"$ATTDIA", nullptr, {0, 0, 0}},
    {"$ATTMODE", nullptr, {1, 0, 0}},
    {"$ATTREQ", nullptr, {1, 0, 0}},
    {"$AUNITS", nullptr, {0, 0, 0}},
    {"$AUPREC", nullptr, {0, 0, 0}},
    {"$AXISMODE", nullptr, {0, 0, 0}},
    {"$AXISUNIT", nullptr, {0, 0, 0}},
    {"$BLIPMODE", nullptr, {1, 0, 0}},
    {"$CECOLOR", nullptr, {256, 0, 0}},
    {"$CELTYPE", "BYLAYER", {0, 0, 0}},
    {"$CHAMFERA", nullptr, {0, 0, 0}},
    {"$CHAMFERB", nullptr, {0, 0, 0}},
    {"$CLAYER", "0", {0, 0, 0}},
    {"$COORDS", nullptr, {1, 0, 0}},
    {"$DIMALT", nullptr, {0, 0, 0}},
    {"$DIMALTD", nullptr, {2, 0, 0}},
    {"$DIMALTF", nullptr, {25.4, 0, 0}},
    {"$DIMAPOST", nullptr, {0, 0, 0}},
    {"$DIMASO", nullptr, {1, 0, 0}},
    {"$DIMASZ", nullptr, {0.18, 0, 0}},
    {"$DIMBLK", nullptr, {0, 0, 0}},
    {"$DIMBLK1", nullptr, {0, 0, 0}},
    {"$DIMBLK2", nullptr, {0, 0, 0}},
    {"$DIMCEN", nullptr, {0.09, 0, 0}},
    {"$DIMCLRD", nullptr, {0, 0, 0}},
    {"$DIMCLRE", nullptr, {0, 0, 0}},
    {"$DIMCLRT", nullptr, {0, 0, 0}},
    {"$DIMDLE", nullptr, {0, 0, 0}},
    {"$DIMDLI", nullptr, {0.38, 0, 0}},
    {"$DIMEXE", nullptr, {0.18, 0, 0}},
    {"$DIMEXO", nullptr, {0.0625, 0, 0}},
    {"$DIMGAP", nullptr, {0.09, 0, 0}},
    {"$DIMLFAC", nullptr, {1, 0, 0}},
    {"$DIMLIM", nullptr, {0, 0, 0}},
    {"$DIMPOST", nullptr, {0, 0, 0}},
    {"$DIMRND", nullptr, {0, 0, 0}},
    {"$DIMSAH", nullptr, {0, 0, 0}},
    {"$DIMSCALE", nullptr, {1, 0, 0}},
    {"$DIMSE1", nullptr, {0, 0, 0}},
    {"$DIMSE2", nullptr, {0, 0, 0}},
    {"$DIMSHO", nullptr, {1, 0, 0}},
    {"$DIMSOXD", nullptr, {0, 0, 0}},
    {"$DIMSTYLE", "*UNNAMED", {0, 0, 0}},
    {"$DIMTAD", nullptr, {0, 0, 0}},
    {"$DIMTFAC", nullptr, {1, 0, 0}},
    {"$DIMTIH", nullptr, {1, 0, 0}},
    {"$DIMTIX", nullptr, {0, 0, 0}},
    {"$DIMTM", nullptr, {0, 0, 0}},
    {"$DIMTOFL", nullptr, {0, 0, 0}},
    {"$DIMTOH", nullptr, {1, 0, 0}},
    {"$DIMTOL", nullptr, {0, 0, 0}},
    {"$DIMTP", nullptr, {0, 0, 0}},
    {"$DIMTSZ", nullptr, {0, 0, 0}},
    {"$DIMTVP", nullptr, {0, 0, 0}},
    {"$DIMTXT", nullptr, {0.18, 0, 0}},
    {"$DIMTXSTY", nullptr, {0, 0, 0}},
    {"$DIMZIN", nullptr, {0, 0, 0}},
    {"$DRAGMODE", nullptr, {2, 0, 0}},
    {"$DWGCODEPAGE", nullptr, {0, 0, 0}},
    {"$ELEVATION", nullptr, {0, 0, 0}},
    {"$EXTMAX", nullptr, {-1e20, -1e20, -1e20}},
    {"$EXTMIN", nullptr, {1e20, 1e20, 1e20}},
    {"$FASTZOOM", nullptr, {0, 0, 0}},
    {"$FILLETRAD", nullptr, {0, 0, 0}},
    {"$FILLMODE", nullptr, {1, 0, 0}},
    {"$GRIDMODE", nullptr, {0, 0, 0}},
    {"$GRIDUNIT", nullptr, {0, 0, 0}},
    {"$HANDLING", nullptr, {0, 0, 0}},
    {"$HANDSEED", nullptr, {0, 0, 0}},
    {"$INSBASE", nullptr, {0, 0, 0}},
    {"$LIMCHECK", nullptr, {0, 0, 0}},
    {"$LIMMAX", nullptr, {12, 9, 0}},
    {"$LIMMIN", nullptr, {0, 0, 0}},
    {"$LTSCALE", nullptr, {1, 0, 0}},
    {"$LUNITS", nullptr, {2, 0, 0}},
    {"$LUPREC", nullptr, {4, 0, 0}},
    {"$MAXACTVP", nullptr, {16, 0, 0}},
    {"$MENU", "acad", {0, 0, 0}},
    {"$MIRRTEXT", nullptr, {1, 0, 0}},
    {"$ORTHOMODE", nullptr, {0, 0, 0}},
    {"$OSMODE", nullptr, {0, 0, 0}},
    {"$PDMODE", nullptr, {0, 0, 0}},
    {"$PDSIZE", nullptr, {0, 0, 0}},
    {"$PELEVATION", nullptr, {0, 0, 0}},
    {"$PEXTMAX", nullptr, {-1e20, -1e20, -1e20}},
    {"$PEXTMIN", nullptr, {1e20, 1e20, 1e20}},
    {"$PLIMCHECK", nullptr, {0, 0, 0}},
    {"$PLIMMAX", nullptr, {12, 9, 0}},
    {"$PLIMMIN", nullptr, {0, 0, 0}},
    {"$PLINEGEN", nullptr, {0, 0, 0}},
    {"$PLINEWID", nullptr, {0, 0, 0}},
    {"$PSLTSCALE", nullptr, {1, 0, 0}},
    {"$PUCSNAME", nullptr, {0, 0, 0}},
    {"$PUCSORG", nullptr, {0, 0, 0}},
    {"$PUCSXDIR", nullptr, {1, 0, 0}},
    {"$PUCSYDIR", nullptr, {0, 1, 0}},
    {"$QTEXTMODE", nullptr, {0, 0, 0}},
    {"$REGENMODE", nullptr, {1, 0, 0}},
    {"$SHADEDGE", nullptr, {1, 0, 0}},
    {"$SHADEDIF", nullptr, {70, 0, 0}},
    {"$SKETCHINC", nullptr, {0.1, 0, 0}},
    {"$SKPOLY", nullptr, {0, 0, 0}},
    {"$SNAPANG", nullptr, {0, 0, 0}},
    {"$SNAPBASE", nullptr, {0, 0, 0}},
    {"$SNAPISOPAIR", nullptr, {0, 0, 0}},
    {"$SNAPMODE", nullptr, {0, 0, 0}},
    {"$SNAPSTYLE", nullptr, {0, 0, 0}},
    {"$SNAPUNIT", nullptr, {0, 0, 0}},
    {"$SPLFRAME", nullptr, {0, 0, 0}},
    {"$SPLINESEGS", nullptr, {8, 0, 0}},
    {"$SPLINETYPE", nullptr, {6, 0, 0}},
    {"$SURFTAB1", nullptr, {6, 0, 0}},
    {"$SURFTAB2", nullptr, {6, 0, 0}},
    {"$SURFTYPE", nullptr, {6, 0, 0}},
    {"$SURFU", nullptr, {6, 0, 0}},
    {"$SURFV", nullptr, {6, 0, 0}},
    {"$TDCREATE", nullptr, {2449710.495988541, 0, 0}},
    {"$TDINDWG", nullptr, {0, 0, 0}},
    {"$TDUPDATE", nullptr, {2449710.495988541, 0, 0}},
    {"$TDUSRTIMER", nullptr, {0, 0, 0}},
    {"$TEXTSIZE", nullptr, {0.2, 0, 0}},
    {"$TEXTSTYLE", "STANDARD", {0, 0, 0}},
    {"$THICKNESS", nullptr, {0, 0, 0}},
    {"$TILEMODE", nullptr, {1, 0, 0}},
    {"$TRACEWID", nullptr, {0.05, 0, 0}},
    {"$UCSNAME", nullptr, {0, 0, 0}},
    {"$UCSORG", nullptr, {0, 0, 0}},
    {"$UCSXDIR", nullptr, {1, 0, 0}},
    {"$UCSYDIR", nullptr, {0, 1, 0}},
    {"$UNITMODE", nullptr, {0, 0, 0}},
    {"$USERI1", nullptr, {0, 0, 0}},
    {"$USERI2", nullptr, {0, 0, 0}},
    {"$USERI3", nullptr, {0, 0, 0}},
    {"$USERI4", nullptr, {0, 0, 0}},
    {"$USERI5", nullptr, {0, 0, 0}},
    {"$USERR1", nullptr, {0, 0, 0}},
    {"$USERR2", nullptr, {0, 0, 0}},
    {"$USERR3", nullptr, {0, 0, 0}},
    {"$USERR4", nullptr, {0, 0, 0}},
    {"$USERR5", nullptr, {0, 0, 0}},
    {"$USRTIMER", nullptr, {1, 0, 0}},
    {"$VIEWCTR", nullptr, {0, 0, 0}},
    {"$VIEWDIR", nullptr, {0, 0, 0}},
    {"$VIEWSIZE", nullptr, {0, 0, 0}},
    {"$VISRETAIN", nullptr, {0, 0, 0}},
    {"$WORLDVIEW", nullptr, {1, 0, 0}},
    {"$PINSBASE", nullptr, {0, 0, 0}},
    {"$TREEDEPTH", nullptr, {0, 0, 0}},
};

// Goes from name to variable, from variable to field description and from there to the bytes in
// the record, so a wrong link in either table shows up as well as a wrong default.
TEST(DxfRecords, EveryHeaderFieldStartsAtItsDefault) {
  auto* h = static_cast<DxfHeaderRecord*>(NewDxfRecord(kRecordHeader));
  ASSERT_NE(h, nullptr);
  // A field added to the descriptions without a row here stops the test before a value is
  // compared.
  ASSERT_EQ(std::size(kHeaderDefaults), static_cast<size_t>(kDxfHeaderFieldCount));
  int fields = 0;
  for (const HeaderDefault& d : kHeaderDefaults) {
    // Stays -1 when no variable has the name, and the assertion after the search then ends the
    // test before it could be used as an index.
    int32_t number = -1;
    for (int32_t i = 0; i < kDxfHeaderVariableCount; ++i)
      if (std::strcmp(kDxfHeaderVariables[i].name, d.name) == 0) number = i;
    ASSERT_GE(number, 0) << d.name;
    // A variable without a field has a negative number here, which must not reach the index into
    // the field descriptions.
    ASSERT_GE(kDxfHeaderVariables[number].field, 0) << d.name;
    const DxfHeaderField& f = kDxfHeaderFields[kDxfHeaderVariables[number].field];
    EXPECT_STREQ(f.name, d.name);
    // Offsets count bytes from the start of the record, so the pointer is made a byte pointer
    // before the offset is added.
    const auto* at = reinterpret_cast<const unsigned char*>(h) + f.offset;
    switch (f.type) {
      case kText: {
        // The record holds a pointer to the text and not the characters, so the bytes at the
        // offset are read as a char pointer.
        const char* t = *reinterpret_cast<char* const*>(at);
        if (d.text) EXPECT_STREQ(t, d.text) << d.name;
        else EXPECT_EQ(t, nullptr) << d.name;
        break;
      }
      // Reals are compared with googletest's tolerance of 4 units in the last place, while
      // integers and point coordinates must match exactly.
      case kReal: EXPECT_DOUBLE_EQ(*reinterpret_cast<const double*>(at), d.number[0]) << d.name; break;
      case kInt16: EXPECT_EQ(*reinterpret_cast<const int16_t*>(at), d.number[0]) << d.name; break;
      case kPoint2: {
        const auto* p = reinterpret_cast<const DxfPoint2*>(at);
        EXPECT_EQ(p->x, d.number[0]) << d.name;
        EXPECT_EQ(p->y, d.number[1]) << d.name;
        break;
      }
      case kPoint3: {
        const auto* p = reinterpret_cast<const DxfPoint3*>(at);
        EXPECT_EQ(p->x, d.number[0]) << d.name;
        EXPECT_EQ(p->y, d.number[1]) << d.name;
        EXPECT_EQ(p->z, d.number[2]) << d.name;
        break;
      }
    }
    ++fields;
  }
  // The literal pins the count apart from kDxfHeaderFieldCount, so adding a field means changing
  // the constant, a row of the table and this number together.
  EXPECT_EQ(fields, 151);
  // An empty drawing's extents are inverted.
  EXPECT_EQ(h->extmin.x, 1e20);
  EXPECT_EQ(h->extmax.z, -1e20);
  int without_field = 0;
  // Counts the variables that are known by name but have no place in the record: each comparison
  // adds 1 when the field number is negative.
  for (const DxfHeaderVariable& v : kDxfHeaderVariables) without_field += v.field < 0;
  EXPECT_EQ(without_field, 26);
  FreeDxfRecord(kRecordHeader, h);
}

// Runs past both ends of the type numbers, from -2 to 50. What must be made is 0 to 8, 12, 13, 17,
// 19 to 35, 38, 40, 41, 43 and 47.
TEST(DxfRecords, FactoryRefusesTheTypesItDoesNotMake) {
  for (int32_t type = -2; type <= 50; ++type) {
    const bool refused = type < 0 || (type >= 9 && type <= 11) || (type >= 14 && type <= 16) || type == 18 ||
                         type == 36 || type == 37 || type == 39 || type == 42 || (type >= 44 && type <= 46) ||
                         type > 47;
    void* r = NewDxfRecord(type);
    EXPECT_EQ(r == nullptr, refused) << type;
    // Also called with null for each refused type, so the release has to accept a null record
    // together with a type number it doesn't know.
    FreeDxfRecord(type, r);
  }
}

// The factory returns untyped memory, so each cast here must agree with the type number passed,
// and the same number must go back to FreeDxfRecord.
TEST(DxfRecords, TableAndEntityDefaults) {
  auto* vp = static_cast<DxfVportRecord*>(NewDxfRecord(kRecordVport));
  EXPECT_STREQ(vp->name, "*ACTIVE");
  EXPECT_EQ(vp->flags, -1);
  EXPECT_EQ(vp->aspect_ratio, 1.658281);
  EXPECT_EQ(vp->circle_zoom, 100);
  FreeDxfRecord(kRecordVport, vp);
  auto* lt = static_cast<DxfLtypeRecord*>(NewDxfRecord(kRecordLtype));
  EXPECT_STREQ(lt->name, "CONTINUOUS");
  EXPECT_STREQ(lt->description, "Solid Line");
  EXPECT_EQ(lt->alignment, 'A');
  EXPECT_EQ(lt->flags, 64);
  FreeDxfRecord(kRecordLtype, lt);
  // The head is made without a body; the viewport and ellipse bodies below are separate records
  // and are freed separately, because they are never attached to it.
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  EXPECT_STREQ(head->layer, "0");
  EXPECT_STREQ(head->line_type, "BYLAYER");
  EXPECT_EQ(head->colour, 256);
  EXPECT_EQ(head->extents_min.x, 1.7e200);
  EXPECT_EQ(head->extrusion.z, 1);
  auto* vbody = static_cast<DxfViewportRecord*>(NewDxfRecord(35));
  // Values of the packed record are copied before they are compared.
  const double view_height = vbody->view_height, lens_length = vbody->lens_length, centre_x = vbody->centre.x;
  EXPECT_EQ(view_height, 9);
  EXPECT_EQ(lens_length, 50);
  EXPECT_EQ(centre_x, 7.462264);
  // The OR is zero only when both reserved values are zero. It also yields a temporary, so no
  // reference into the packed record is passed to the macro.
  EXPECT_EQ(vbody->reserved[0] | vbody->reserved[1], 0);
  // An odd size is possible only without padding: the record contains a pointer, and normal
  // alignment would round the size up to a multiple of the pointer's alignment.
  EXPECT_EQ(sizeof(DxfViewportRecord), 241u);
  FreeDxfRecord(35, vbody);
  auto* e = static_cast<DxfEllipseRecord*>(NewDxfRecord(38));
  // This is 2 pi, so a new ellipse ends after a full turn.
  EXPECT_EQ(e->end_parameter, 6.283185307179586);
  FreeDxfRecord(38, e);
  FreeDxfRecord(kRecordEntityHead, head);
}

// Body release takes the head, not the body, and goes by the head's kind, so kind and body are set
// together before each call. Apart from the viewport's list, nothing is asserted about the memory:
// a leak or a double free shows only as a crash or under a memory checker.
TEST(DxfRecords, FreeingByKindFreesWhatTheBodyOwns) {
  auto* head = static_cast<DxfEntityHead*>(NewDxfRecord(kRecordEntityHead));
  ASSERT_NE(head, nullptr);
  DxfSetText(head->handle, "1F");
  // A viewport whose reference names a frozen-layer list.
  const size_t lists = DxfFrozenLayerListCount();
  auto* vp = static_cast<DxfViewportRecord*>(NewDxfRecord(35));
  // The count of lists is shared by all records, so it is compared with the value taken before and
  // not with a fixed number.
  vp->frozen_layers = DxfNewFrozenLayers("HIDDEN");
  EXPECT_EQ(DxfFrozenLayerListCount(), lists + 1);
  head->kind = kKindViewport;
  head->body = vp;
  FreeDxfRecord(kRecordEntityBody, head);
  // The pointer must be cleared, because the same head is given another body next and is itself
  // freed at the end.
  EXPECT_EQ(head->body, nullptr);
  EXPECT_EQ(DxfFrozenLayerListCount(), lists);
  EXPECT_STREQ(head->handle, "1F");  // the head keeps its texts
  // An INSERT through its destructor, with its attribute map.
  auto* insert = static_cast<DxfInsertRecord*>(NewDxfRecord(27));
  // The map allocates its own nodes, which freeing the record's memory alone would leave behind.
  insert->attributes["A"].text = "value";
  DxfSetText(insert->block_name, "DOOR");
  head->kind = kKindInsert;
  head->body = insert;
  FreeDxfRecord(kRecordEntityBody, head);
  // An MLINE with its vertices' parameter lists, an MTEXT with its chunks.
  auto* ml = static_cast<DxfMlineRecord*>(NewDxfRecord(40));
  // The two counts are the bounds of the nested arrays, so they must agree with the allocations
  // that follow.
  ml->vertex_count = 2;
  ml->element_count = 1;
  ml->vertices = static_cast<DxfMlineVertex*>(std::calloc(2, sizeof(DxfMlineVertex)));
  // Only the second vertex gets a parameter list. The first keeps the null pointer from calloc, so
  // the release meets both a vertex with a list and one without.
  ml->vertices[1].elements = static_cast<DxfMlineParams*>(std::calloc(1, sizeof(DxfMlineParams)));
  ml->vertices[1].elements[0].values = static_cast<double*>(std::calloc(3, sizeof(double)));
  head->kind = kKindMline;
  head->body = ml;
  FreeDxfRecord(kRecordEntityBody, head);
  auto* mt = static_cast<DxfMtextRecord*>(NewDxfRecord(41));
  mt->chunks = DxfCopyText("chunk");
  head->kind = kKindMtext;
  head->body = mt;
  FreeDxfRecord(kRecordEntityBody, head);
  // Done once the last body is released. The reset drops the handle that outlived the four bodies
  // and brings back the default layer and kind 0, leaving the head itself to be freed.
  ResetDxfEntityHead(head);
  EXPECT_EQ(head->handle, nullptr);
  EXPECT_STREQ(head->layer, "0");
  EXPECT_EQ(head->kind, 0);
  FreeDxfRecord(kRecordEntityHead, head);
  FreeDxfRecord(kRecordHeader, nullptr);
}

// Position 0 is kept for a name that isn't found, so callers can test the result as a condition
// but must subtract 1 before indexing the list.
TEST(DxfRecords, FindNameIsExactAndOneBased) {
  EXPECT_EQ(FindDxfName("LINE", kDxfEntityNames, kDxfEntityNameCount), 1);
  EXPECT_EQ(FindDxfName("XLINE", kDxfEntityNames, kDxfEntityNameCount), 29);
  // The one-based position is what DxfEntityType takes: XLINE is found at 29, which maps to record
  // type 47, the highest the factory makes.
  EXPECT_EQ(DxfEntityType(29), 47);
  EXPECT_EQ(FindDxfName("line", kDxfEntityNames, kDxfEntityNameCount), 0);
  EXPECT_EQ(FindDxfName(nullptr, kDxfEntityNames, kDxfEntityNameCount), 0);
}

// The table's equality callback: value is an index into the array passed as user, and the result
// is 1 for equal names, the reverse of strcmp's zero. Each value inserted must therefore be a
// valid index of the key's own name in that array.
int32_t CompareNames(const char* key, int32_t value, void* user) {
  return std::strcmp(key, static_cast<const char* const*>(user)[value]) == 0;
}

TEST(DxfNameHash, TheHeaderNamesAreAllFound) {
  const char* names[kDxfHeaderVariableCount];
  for (int i = 0; i < kDxfHeaderVariableCount; ++i) names[i] = kDxfHeaderVariables[i].name;
  // The table is given the names array as the callback's user pointer, so the array has to be
  // filled first and stay alive as long as the table is used.
  DxfNameHashTable t(211, &CompareNames, names);
  for (int i = 0; i < kDxfHeaderVariableCount; ++i) ASSERT_GE(t.Insert(names[i], i), 0) << names[i];
  for (int i = 0; i < kDxfHeaderVariableCount; ++i) EXPECT_EQ(t.Lookup(names[i]), i) << names[i];
  // A miss must be -1 and not 0, because 0 is the value stored for $ACADVER.
  EXPECT_EQ(t.Lookup("$NOSUCHVAR"), -1);
  EXPECT_EQ(t.Insert("$ACADVER", 99), t.Insert("$ACADVER", 0));  // present: its slot, unchanged
  // Had the second insertion replaced the value, 99 would be found here, or the callback would
  // compare the key with names[99] and miss it.
  EXPECT_EQ(t.Lookup("$ACADVER"), 0);
}

// Twelve names meet ten slots: the loop tries eleven and stores ten, and the twelfth is refused
// after it.
TEST(DxfNameHash, AFullTableRefusesAndEndsItsSearch) {
  const char* names[] = {"A0", "B1", "C2", "D3", "E4", "F5", "G6", "H7", "I8", "J9", "K10", "L11"};
  DxfNameHashTable t(10, &CompareNames, names);
  int stored = 0;
  for (int i = 0; i < 11; ++i) stored += t.Insert(names[i], i) >= 0;
  EXPECT_EQ(stored, 10);
  EXPECT_EQ(t.count(), 10);
  EXPECT_EQ(t.Insert(names[11], 11), -1);
  EXPECT_EQ(t.Lookup("absent"), -1);  // every slot taken: the probe stops
  // The refused insertions must not have pushed out an earlier name, so the first ten still give
  // their own indices.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.Lookup(names[i]), i);
  // The first character is the low byte and the second the next one: 'A' is 0x41 and 'B' is 0x42,
  // which gives 0x4241. A single character leaves the upper byte zero.
  EXPECT_EQ(DxfNameHashTable::Hash("AB"), 0x4241);
  EXPECT_EQ(DxfNameHashTable::Hash("A"), 0x41);
}

}  // namespace

namespace {

// The readers' quick conversion of reals gives the engine parser's value,
// bit for bit, on plain and odd texts alike.
TEST(DxfNumbers, RealsAreTheEngineParsersValues) {
  // The fixed texts aim at the edges: missing digits, unfinished exponents, trailing letters,
  // overflow and underflow. 9007199254740993 is 2^53 + 1, which a double can't hold, and 1e22 is
  // the largest power of ten that it holds exactly, with 1e23 just past it.
  std::vector<std::string> texts = {"0", "-0", "0.0", "1", "-1.5", "+2.25", "  3.125", "\t4", ".5", "5.", "-.5",
                                    "1e3", "1E-3", "2.5e+10", "1e", "1e+", "7abc", "", "-", ".", "+-1", "abc",
                                    "123456789012345", "1234567890123456789", "0.1", "0.3", "9007199254740993",
                                    "1e22", "1e23", "1e-22", "1e-23", "1e308", "1e309", "-1e400", "1e-400",
                                    "0.000000000000000000000000001", "3.14159265358979323846", "1.0e0005",
                                    "98.345322", "-1.7976931348623157e308", "4.9e-324", "00000012.500"};
  // A fixed seed gives the same 20000 texts on each run, so a failure can be repeated.
  uint64_t seed = 12345;
  // A linear congruential step; the unsigned product wraps at 64 bits by definition, and the new
  // seed is also the value returned.
  auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    if (next() % 3 == 0) t += '-';
    // Up to 11 digits before the point and 13 after it, so as many as 24, more than a double can
    // keep. Both can be 0, which leaves an empty text, a lone sign or a bare exponent.
    const int whole = static_cast<int>(next() % 12), frac = static_cast<int>(next() % 14);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + next() % 10);
    if (frac) t += '.';
    for (int k = 0; k < frac; ++k) t += static_cast<char>('0' + next() % 10);
    // About one text in five gets an exponent, from -30 to 29.
    if (next() % 5 == 0) t += "e" + std::to_string(static_cast<int>(next() % 60) - 30);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    const double quick = DxfParseReal(t.c_str());
    const double engine = StringToDouble('.', t.c_str(), nullptr);
    // The bytes are compared because == would take -0 and 0 as equal, and "-0" is among the texts.
    EXPECT_EQ(std::memcmp(&quick, &engine, sizeof quick), 0) << "'" << t << "' " << quick << " " << engine;
  }
  // Leading blanks are skipped and the number ends at the first character that isn't a digit.
  EXPECT_EQ(DxfParseInt("  -12x"), -12);
  EXPECT_EQ(DxfParseInt("2147483647"), 2147483647);
  EXPECT_EQ(DxfParseInt("-2147483648"), INT32_MIN);
  // One past the largest int32 gives 0, neither wrapped to a negative number nor held at the
  // limit. The 20-digit text after it exceeds 64 bits as well and gives the same.
  EXPECT_EQ(DxfParseInt("2147483648"), 0);
  EXPECT_EQ(DxfParseInt("99999999999999999999"), 0);
  // A text without a leading number also gives 0, so the result alone doesn't tell it from a real
  // zero or from an overflow.
  EXPECT_EQ(DxfParseInt("x1"), 0);
}

}  // namespace
