// The type library NORVAXLib as the built library carries it: its identity,
// the interfaces with their member counts and slots, dispatch ids against
// the objects' tables, the rules every interface keeps, and GetIDsOfNames
// ignoring case.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "module.h"
#include "ole/ole.h"
#include "ole/typeinfo.h"

namespace {

// Reads the built type library through ITypeLib and ITypeInfo and compares what it reports with
// tables written out in the tests. The library is loaded once for the suite into lib_, which the
// tests share and only read. Info looks a type up by name and gives back a reference that the
// calling test releases. Members and Constant copy what they need out of the library's
// descriptors, so the tests compare plain values after the descriptors are gone. Some tests check
// chosen rows of a table; others walk the library itself, so that types or members outside the
// tables are held to the same rules.
std::u16string Wide(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }
// A null BSTR becomes an empty string, so a name that was not filled in fails a comparison instead
// of being read through. The BSTR stays the caller's, to free after the copy is made.
std::string Narrow(BSTR b) { return b ? qv::ole::AnsiFromWideBstr(b) : std::string(); }

// A copy of one FUNCDESC that outlives the descriptor. A property that can be read and written
// gives two of these, with the same name and id but a different kind and slot, so a name alone
// does not pick out one entry.
struct Member {
  std::string name;
  MEMBERID id;
  INVOKEKIND kind;
  // An index into the virtual table, not a byte offset. Slots 0 to 6 are IUnknown's three and
  // IDispatch's four, so an interface's own members start at 7 or later.
  int slot;
  WORD flags;
  int params;
};

class TypeLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Wide turns each char into one UTF-16 unit, which keeps ASCII as it is but does not decode
    // UTF-8, so the path has to be ASCII.
    ASSERT_EQ(LoadTypeLib(Wide(NORVAX40_PATH).c_str(), &lib_), S_OK);
  }
  static void TearDownTestSuite() {
    // lib_ is still null when loading failed, and this runs in that case too.
    if (lib_) lib_->Release();
    lib_ = nullptr;
  }

  // Searches the types in order, comparing names with case. The result carries a reference of its
  // own, which the caller releases; null means that no type of that name could be fetched, and the
  // tests assert on that before using it.
  static ITypeInfo* Info(const char* name) {
    for (UINT i = 0; i < lib_->GetTypeInfoCount(); ++i) {
      BSTR n = nullptr;
      lib_->GetDocumentation(static_cast<INT>(i), &n, nullptr, nullptr, nullptr);
      // The comparison works on Narrow's copy and is finished before the BSTR is freed, so both
      // the match and the mismatch path free it once.
      bool same = Narrow(n) == name;
      SysFreeString(n);
      ITypeInfo* info = nullptr;
      if (same && lib_->GetTypeInfo(i, &info) == S_OK) return info;
    }
    return nullptr;
  }

  // The interface's own members, in the order the library lists them.
  static std::vector<Member> Members(ITypeInfo* info) {
    std::vector<Member> out;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // cFuncs counts the interface's own members without those of its base: Layer lists 23 here
    // although its table has 138 slots.
    for (UINT f = 0; f < attr->cFuncs; ++f) {
      FUNCDESC* d = nullptr;
      info->GetFuncDesc(f, &d);
      BSTR name = nullptr;
      UINT got = 0;
      // Room for one name asks for the member's name alone; the parameter names would follow it in
      // a longer array.
      info->GetNames(d->memid, &name, 1, &got);
      // GetNames finds the first member of an id: a put shares its get's.
      out.push_back({Narrow(name), d->memid, d->invkind, d->oVft / static_cast<int>(sizeof(void*)), d->wFuncFlags,
                     d->cParams});
      SysFreeString(name);
      info->ReleaseFuncDesc(d);
    }
    info->ReleaseTypeAttr(attr);
    return out;
  }

  // An enumeration's constant: its name and value.
  static std::pair<std::string, LONG> Constant(ITypeInfo* info, UINT index) {
    VARDESC* v = nullptr;
    // An index past the last constant ends here with an empty name and 0, so a caller that
    // compares the pair sees a mismatch and no null descriptor is read.
    if (info->GetVarDesc(index, &v) != S_OK) return {"", 0};
    // lpvarValue shares a union with the offset of a data member, and holds a value just when the
    // kind is VAR_CONST.
    EXPECT_EQ(v->varkind, VAR_CONST);
    BSTR name = nullptr;
    UINT got = 0;
    info->GetNames(v->memid, &name, 1, &got);
    // The value belongs to the VARDESC, so it is copied before ReleaseVarDesc.
    std::pair<std::string, LONG> out{Narrow(name), v->lpvarValue->lVal};
    SysFreeString(name);
    info->ReleaseVarDesc(v);
    return out;
  }

  // Holds the one reference taken by SetUpTestSuite until TearDownTestSuite gives it back. Tests
  // must not release it, since those that run later use the same pointer.
  static ITypeLib* lib_;
};

ITypeLib* TypeLibrary::lib_ = nullptr;

TEST_F(TypeLibrary, Identity) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
  EXPECT_TRUE(attr->guid == norvax::LIBID_NORVAXLib);
  EXPECT_EQ(attr->wMajorVerNum, 4);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 1033u);
  lib_->ReleaseTLibAttr(attr);
  BSTR name = nullptr, help = nullptr;
  // Index -1 asks about the library itself; 0 and up, as in the second call below, ask about its
  // types.
  ASSERT_EQ(lib_->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
  EXPECT_EQ(Narrow(name), "NORVAXLib");
  EXPECT_EQ(Narrow(help), "Quovalen 4.0 Type Library");
  SysFreeString(name);
  SysFreeString(help);
  // Types have no help text of their own.
  ASSERT_EQ(lib_->GetDocumentation(0, &name, &help, nullptr, nullptr), S_OK);
  // With no help string there is nothing to free, so just the name is freed after this second
  // call.
  EXPECT_EQ(help, nullptr);
  SysFreeString(name);
}

// Interface id, member count and the virtual table's length of every
// interface the library describes.
TEST_F(TypeLibrary, InterfacesCountsAndSlots) {
  struct Case {
    const char* name;
    unsigned iid;  // 0x6A4811xx / 0x6A4813xx
    // A get and a put count as two members. The slots are those of the whole table, base included:
    // IApplication has 7 + 105 = 112. Layer, GraphicSet and Selection stand on the 115 slots of
    // Graphics (7 + 108), which gives 115 + 23 = 138, 115 + 4 = 119 and 115 + 2 = 117. A member
    // added to Graphics therefore changes these three rows as well as its own.
    int members, slots;
  } cases[] = {
      {"IApplication", 0x6A481101, 105, 112},
      {"LineStyle", 0x6A481117, 13, 20},   {"LineStyles", 0x6A481118, 8, 15},
      {"NamedColor", 0x6A48111D, 22, 29},  {"NamedColors", 0x6A48111E, 8, 15},
      {"Style", 0x6A48113A, 12, 19},       {"Styles", 0x6A48113B, 6, 13},
      {"Tool", 0x6A48112C, 20, 27},        {"KeyBindings", 0x6A481127, 10, 17},
      {"Windows", 0x6A481125, 6, 13},      {"IVertex", 0x6A48110C, 24, 31},
      {"Vertices", 0x6A48110D, 11, 18},    {"Property", 0x6A48110E, 14, 21},
      {"Properties", 0x6A48110F, 10, 17},   {"RegenMethod", 0x6A481113, 18, 25},
      {"RegenMethods", 0x6A481114, 8, 15}, {"Filters", 0x6A48111C, 8, 15},
      {"Layers", 0x6A481116, 8, 15},       {"Views", 0x6A481111, 8, 15},
      {"PageSetup", 0x6A481133, 32, 39},   {"View", 0x6A481110, 56, 63},
      {"PickResult", 0x6A481123, 7, 14},   {"PickEntry", 0x6A481122, 13, 20},
      {"IDrawing", 0x6A481107, 56, 63},    {"Drawings", 0x6A481108, 9, 16},
      // Brush styles.
      {"BrushStyle", 0x6A481119, 17, 24},  {"BrushStyles", 0x6A48111A, 6, 13},
      // Graphic objects, the Graphics collection and bounding boxes.
      {"IGraphic", 0x6A481109, 75, 82},    {"Graphics", 0x6A48110A, 108, 115},
      {"BoundingBox", 0x6A48111F, 6, 13},
      // Layers: a Layer extends Graphics.
      {"Layer", 0x6A481115, 23, 138},
      {"ApplicationOptions", 0x6A481102, 20, 27}, {"CommandBars", 0x6A48112B, 12, 19},
      {"CommandBar", 0x6A48112A, 35, 42},         {"CommandBarControls", 0x6A481140, 6, 13},
      {"CommandBarControl", 0x6A48113F, 43, 50},
      // Graphic sets and the Selection.
      {"GraphicSets", 0x6A481135, 7, 14},  {"GraphicSet", 0x6A481134, 4, 119},
      {"Selection", 0x6A48110B, 2, 117},
      {"ICamera", 0x6A481112, 29, 36},
      {"Filter", 0x6A48111B, 22, 29},
      // The matrix and grid objects: no members yet.
      {"IMatrix", 0x6A481120, 0, 7},      {"IGrid", 0x6A481121, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITypeInfo* info = Info(c.name);
    ASSERT_NE(info, nullptr);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The interface ids differ in their first field alone, so the table holds that field and the
    // rest is filled in here.
    const IID want = {c.iid, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
    EXPECT_TRUE(attr->guid == want);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_EQ(attr->cFuncs, c.members);
    // cbSizeVft is in bytes: 20 slots are 160 bytes with 8-byte pointers.
    EXPECT_EQ(attr->cbSizeVft, c.slots * sizeof(void*));
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
}

// Members against the objects' own tables: slot and dispatch id.
TEST_F(TypeLibrary, DispatchIdsAndSlotsOfNamedMembers) {
  // A put shares its get's id but takes a slot of its own, so ids fall behind slots: LineStyle's
  // Duplicate is at slot 19, twelve after the first own slot 7, and so is its id 0x6002000C, while
  // NamedColor's Duplicate is 21 slots on with 0x60020015. In the rows for Layer, GraphicSet and
  // Selection, slots start at 115, after the table of Graphics, and ids at 0x60030000.
  struct Case {
    const char* type;
    const char* member;
    INVOKEKIND kind;
    int slot;
    MEMBERID id;
  } cases[] = {
      {"LineStyle", "Description", INVOKE_PROPERTYPUT, 9, 0x60020001},
      {"LineStyle", "Duplicate", INVOKE_FUNC, 19, 0x6002000C},
      {"NamedColor", "Color", INVOKE_PROPERTYGET, 12, 0},
      {"NamedColor", "Color", INVOKE_PROPERTYPUT, 13, 0},
      {"NamedColor", "Green", INVOKE_PROPERTYPUT, 15, 0x60020007},
      {"NamedColor", "Duplicate", INVOKE_FUNC, 28, 0x60020015},
      {"Styles", "Item", INVOKE_PROPERTYGET, 9, 0},
      {"Styles", "_NewEnum", INVOKE_PROPERTYGET, 11, -4},
      {"Styles", "Add", INVOKE_FUNC, 12, 0x60020005},
      {"Style", "Duplicate", INVOKE_FUNC, 18, 0x6002000B},
      {"Tool", "Enabled", INVOKE_PROPERTYPUT, 15, 0x60020007},
      {"Tool", "TooltipText", INVOKE_PROPERTYPUT, 24, 0x60020010},
      {"Tool", "Delete", INVOKE_FUNC, 26, 0x60020013},
      {"KeyBindings", "Save", INVOKE_FUNC, 16, 0x60020009},
      {"Windows", "Arrange", INVOKE_FUNC, 12, 0x60020005},
      {"IVertex", "Z", INVOKE_PROPERTYPUT, 27, 0x60020013},
      {"IVertex", "_Handle", INVOKE_PROPERTYGET, 28, 0x60020015},
      {"Vertices", "_FindIndex", INVOKE_FUNC, 17, 0x6002000A},
      {"Property", "Value", INVOKE_PROPERTYPUT, 18, 0x6002000A},
      {"Properties", "Enumerate", INVOKE_FUNC, 14, 0x60020007},
      {"RegenMethod", "RunWizard", INVOKE_FUNC, 24, 0x60020011},
      {"PageSetup", "GetPrinterSizes", INVOKE_FUNC, 38, 0x6002001F},
      {"Views", "_FindIndex", INVOKE_FUNC, 14, 0x60020007},
      {"View", "ViewWidth", INVOKE_PROPERTYPUT, 44, 0x60020024},
      {"View", "_VirtualIntersection", INVOKE_FUNC, 62, 0x60020037},
      {"PickResult", "_NewEnum", INVOKE_PROPERTYGET, 13, -4},
      {"PickEntry", "RayPoint", INVOKE_PROPERTYGET, 19, 0x6002000C},
      {"ICamera", "Up", INVOKE_PROPERTYPUT, 27, 0x60020013},
      {"ICamera", "Zoom", INVOKE_FUNC, 35, 0x6002001C},
      {"RegenMethods", "_ObjectFromID", INVOKE_FUNC, 14, 0x60020007},
      {"Filter", "FilterString", INVOKE_PROPERTYGET, 12, 0x60020005},
      {"Filter", "SaveSetupDialog", INVOKE_FUNC, 28, 0x60020015},
      {"IApplication", "_GDispatch", INVOKE_FUNC, 107, 0x60020064},
      {"IApplication", "_VDispatch", INVOKE_FUNC, 109, 0x60020066},
      {"IApplication", "DisconnectEvents", INVOKE_FUNC, 111, 0x60020068},
      {"IDrawing", "Saved", INVOKE_PROPERTYPUT, 31, 0x60020017},
      {"IDrawing", "_Handle", INVOKE_PROPERTYGET, 39, 0x60020020},
      {"IDrawing", "SaveCopyAs", INVOKE_FUNC, 53, 0x6002002E},
      {"IDrawing", "RelativeOrigin", INVOKE_PROPERTYPUT, 62, 0x60020036},
      {"Drawings", "Item", INVOKE_PROPERTYGET, 9, 0},
      {"Drawings", "_NewEnum", INVOKE_PROPERTYGET, 11, -4},
      {"Drawings", "_FindIndex", INVOKE_FUNC, 15, 0x60020008},
      // Brush styles.
      {"BrushStyle", "Type", INVOKE_PROPERTYGET, 21, 0x6002000E},
      {"BrushStyle", "Delete", INVOKE_FUNC, 23, 0x60020010},
      {"BrushStyles", "Add", INVOKE_FUNC, 12, 0x60020005},
      {"Layer", "BrushStyle", INVOKE_PROPERTYGET, 115, 0x60030000},
      {"Layer", "Color", INVOKE_PROPERTYPUT, 118, 0x60030002},
      {"Layer", "Index", INVOKE_PROPERTYGET, 123, 0x60030008},
      {"Layer", "ZOrder", INVOKE_PROPERTYGET, 133, 0x60030012},
      {"Layer", "_TableEntryID", INVOKE_PROPERTYGET, 135, 0x60030014},
      {"Layer", "Duplicate", INVOKE_FUNC, 137, 0x60030016},
      // Graphic objects, the Graphics collection and bounding boxes.
      {"IGraphic", "Properties", INVOKE_PROPERTYGET, 33, 0x6002001A},
      {"IGraphic", "Vertices", INVOKE_PROPERTYGET, 43, 0x60020024},
      {"IGraphic", "_Handle", INVOKE_PROPERTYGET, 47, 0x60020028},
      {"IGraphic", "GetDistance", INVOKE_FUNC, 81, 0x6002004A},
      {"Graphics", "Item", INVOKE_PROPERTYGET, 10, 0},
      {"Graphics", "_NewEnum", INVOKE_PROPERTYGET, 12, -4},
      {"Graphics", "AddLineSingle", INVOKE_FUNC, 40, 0x60020021},
      {"Graphics", "AddCurveBezier", INVOKE_FUNC, 54, 0x6002002F},
      {"Graphics", "AddCircleCenterAndPoint", INVOKE_FUNC, 65, 0x6002003A},
      {"Graphics", "AddArcCenterAndPoint", INVOKE_FUNC, 74, 0x60020043},
      {"Graphics", "QuerySet", INVOKE_FUNC, 114, 0x6002006B},
      {"Vertices", "Add", INVOKE_FUNC, 12, 0x60020005},
      {"Vertices", "AddClose", INVOKE_FUNC, 13, 0x60020006},
      {"BoundingBox", "Set", INVOKE_FUNC, 12, 0x60020005},
      {"ApplicationOptions", "CoordinateStyle", INVOKE_PROPERTYPUT, 10, 0x60020002},
      {"CommandBars", "Save", INVOKE_FUNC, 18, 0x6002000B},
      {"CommandBar", "_Info", INVOKE_PROPERTYGET, 38, 0x6002001F},
      {"CommandBar", "Reset", INVOKE_FUNC, 41, 0x60020022},
      {"CommandBarControls", "Add", INVOKE_FUNC, 12, 0x60020005},
      {"CommandBarControl", "TooltipText", INVOKE_PROPERTYPUT, 36, 0x6002001C},
      {"CommandBarControl", "SetFocus", INVOKE_FUNC, 49, 0x6002002A},
      // Graphic sets and the Selection.
      {"GraphicSets", "Item", INVOKE_PROPERTYGET, 10, 0},
      {"GraphicSets", "Add", INVOKE_FUNC, 13, 0x60020006},
      {"GraphicSet", "Index", INVOKE_PROPERTYGET, 115, 0x60030000},
      {"GraphicSet", "Duplicate", INVOKE_FUNC, 118, 0x60030003},
      {"Selection", "PrintOut", INVOKE_FUNC, 115, 0x60030000},
      {"Selection", "SaveAs", INVOKE_FUNC, 116, 0x60030001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.member);
    ITypeInfo* info = Info(c.type);
    ASSERT_NE(info, nullptr);
    bool found = false;
    for (const Member& m : Members(info)) {
      // The kind is needed beside the name because a get and its put share one: NamedColor's Color
      // is at slot 12 to read and 13 to write, both with id 0. The loop does not stop at a match,
      // so a second entry of the same name and kind would be checked too.
      if (m.name != c.member || m.kind != c.kind) continue;
      found = true;
      EXPECT_EQ(m.slot, c.slot);
      EXPECT_EQ(m.id, c.id);
    }
    // Without this a misspelt or removed member would pass, as the loop would then compare
    // nothing.
    EXPECT_TRUE(found);
    info->Release();
  }
}

// Rules every interface keeps: slots follow on from IDispatch's seven, a
// put has its get's id, no id is used twice by one kind, and members
// whose names start with '_' are hidden.
TEST_F(TypeLibrary, EveryInterfaceKeepsTheRules) {
  int interfaces = 0;
  for (UINT i = 0; i < lib_->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    lib_->GetTypeInfoType(i, &kind);
    // Enumerations and classes are passed over. The dual interfaces are reported as TKIND_DISPATCH
    // too, so the flag read below is what sets them apart from the event interface.
    if (kind != TKIND_DISPATCH) continue;
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib_->GetTypeInfo(i, &info), S_OK);
    TYPEATTR* dual = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&dual), S_OK);
    const bool is_dual = (dual->wTypeFlags & TYPEFLAG_FDUAL) != 0;
    info->ReleaseTypeAttr(dual);
    if (!is_dual) {  // the event interface, tested on its own
      info->Release();
      continue;
    }
    ++interfaces;
    std::map<std::string, MEMBERID> gets;
    // Counts the uses of each id and kind together, afresh for each interface. The get and put of
    // Color may both have id 0, but a second get with id 0 would bring its count to 2 and fail.
    std::map<std::pair<MEMBERID, int>, int> used;
    // Own members follow on from the base's slots (IDispatch's seven, or
    // those of the interface it extends).
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The first own slot is the table's length less the own members: 20 - 13 = 7 for LineStyle,
    // 138 - 23 = 115 for Layer, and 7 - 0 = 7 for IMatrix, which has no members to loop over.
    int slot = static_cast<int>(attr->cbSizeVft / sizeof(void*)) - attr->cFuncs;
    EXPECT_GE(slot, 7);
    info->ReleaseTypeAttr(attr);
    for (const Member& m : Members(info)) {
      SCOPED_TRACE(m.name);
      // The expected slot moves on by one whatever was found, so one misplaced member fails alone,
      // while a gap in the table makes the members after it fail as well. This relies on Members
      // keeping the library's order.
      EXPECT_EQ(m.slot, slot++);
      if (m.kind == INVOKE_PROPERTYGET) gets[m.name] = m.id;
      // The comparison needs the get to be listed before its put. A put with no get before it is
      // left out, and count() tests for that without adding an entry to the map, as operator[]
      // would.
      if (m.kind == INVOKE_PROPERTYPUT && gets.count(m.name)) {
        EXPECT_EQ(m.id, gets[m.name]);
      }
      EXPECT_EQ(++used[std::make_pair(m.id, static_cast<int>(m.kind))], 1);
      EXPECT_EQ((m.flags & FUNCFLAG_FHIDDEN) != 0, m.name[0] == '_');
      if (m.name == "Item") {
        EXPECT_EQ(m.id, 0);
      }
      if (m.name == "_NewEnum") {
        EXPECT_EQ(m.id, -4);
      }
    }
    info->Release();
  }
  // As many as InterfacesCountsAndSlots has rows. A dual interface added to the library fails here
  // until the number is raised, and needs its row there too, because that table does not notice a
  // type it does not name.
  EXPECT_EQ(interfaces, 43);
}

// IAppEvents: reached through Invoke alone, one member per bit of the
// event mask in the mask's order, ids 1 to 28, no parameters.
TEST_F(TypeLibrary, EventInterfaceFollowsTheEventMask) {
  ITypeInfo* events = Info("IAppEvents");
  ASSERT_NE(events, nullptr);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
  const IID want = {0x6A481301, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
  EXPECT_TRUE(attr->guid == want);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->wTypeFlags & TYPEFLAG_FDUAL, 0);
  // Seven slots are IDispatch's alone: the 28 events take none, unlike the members of a dual
  // interface.
  EXPECT_EQ(attr->cbSizeVft, 7 * sizeof(void*));
  events->ReleaseTypeAttr(attr);
  ITypeInfo* mask = Info("NorvEventMask");
  ASSERT_NE(mask, nullptr);
  const std::vector<Member> members = Members(events);
  // This has to stop the test on a mismatch, since front() and back() below need a list that is
  // not empty.
  ASSERT_EQ(members.size(), 28u);
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(members[i].id, static_cast<MEMBERID>(i + 1));
    EXPECT_EQ(members[i].kind, INVOKE_FUNC);
    EXPECT_EQ(members[i].params, 0);
    // The event at index i has id i + 1 and the mask bit 1 << i, so the constants must be listed
    // in the events' order. BeforeExit, at index 0, has id 1 and norvEventBeforeExit = 1; Drop, at
    // index 27, has id 28 and norvEventDrop = 0x8000000. A mask with too few constants gives
    // Constant's empty pair and fails.
    EXPECT_EQ(Constant(mask, static_cast<UINT>(i)), std::make_pair("norvEvent" + members[i].name, LONG{1} << i));
  }
  EXPECT_EQ(members.front().name, "BeforeExit");
  EXPECT_EQ(members.back().name, "Drop");
  mask->Release();
  events->Release();
}

// The enumerations the members take and answer, with their values.
TEST_F(TypeLibrary, EnumerationValues) {
  // Chosen constants, not whole enumerations: one that has no row here is not checked by this
  // test. The value is signed because some are negative, such as norvColorByLayer at -3.
  struct Case {
    const char* type;
    const char* name;
    LONG value;
  } cases[] = {
      {"WrapperConstants", "WRAPPER_DWG_ROOT_GRAPHIC", 3},  {"WrapperConstants", "WRAPPER_GRF_WASTED", 16},
      {"WrapperConstants", "WRAPPER_VPT_PARENT", 32},       {"NorvColor", "norvColorByLayer", -3},
      {"NorvColor", "norvColorByPen", -5},                  {"NorvEventMask", "norvEventDrop", 0x8000000},
      {"NorvSnapMode", "norvSnapOff", 1},                   {"NorvSnapMode", "norvSnapEntity", 0x100},
      {"NorvCoordinateStyle", "norvPolarRelative", 0x4000}, {"NorvDomain", "norvDomainGraphic", 3},
      {"NorvDrawingType", "norvDrawing", 1},                {"NorvGraphicType", "norvGraphicText", 6},
      {"NorvGraphicType", "norvGraphicOLE", 15},            {"NorvBrushType", "norvBrushWinBitmap", 1},
      {"NorvBrushType", "norvBrushVectorHatch", 2},         {"NorvDirection", "norvDirOpposite", 7},
      {"NorvDirection", "norvDirXNeg", 4},                  {"NorvOrientation", "norvLandscape", 1},
      {"NorvRegenMethodType", "norvScript", 2},             {"NorvBarType", "norvBarTypeMenuBar", 1},
      {"NorvBarPosition", "norvBarMenuBar", 6},             {"NorvControlType", "norvControlPopup", 106},
      {"NorvOLEMenuGroup", "norvOLEMenuGroupNone", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.name);
    ITypeInfo* info = Info(c.type);
    ASSERT_NE(info, nullptr);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_ENUM);
    bool found = false;
    for (UINT k = 0; k < attr->cVars; ++k) {
      // Constants are looked up by name, so their order in the enumeration does not matter here,
      // unlike in the event mask's test.
      const auto [name, value] = Constant(info, k);
      if (name != c.name) continue;
      found = true;
      EXPECT_EQ(value, c.value);
    }
    EXPECT_TRUE(found);
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
}

// Both sets of classes: each class's default interface, and the
// application classes' event source.
TEST_F(TypeLibrary, ClassesAndTheirInterfaces) {
  // The rows whose names start with X repeat the interface and event values of the plain names, so
  // a change to one set has to be made in the other as well.
  struct Case {
    const char* coclass;
    const char* interface;  // null: none
    bool events;
  } cases[] = {
      {"Global", nullptr, false},       {"Application", "IApplication", true}, {"Drawing", "IDrawing", false},
      {"Graphic", "IGraphic", false},   {"Vertex", "IVertex", false},          {"Matrix", "IMatrix", false},
      {"Camera", "ICamera", false},     {"Grid", "IGrid", false},              {"BrushPattern", nullptr, false},
      {"XGlobal", nullptr, false},      {"XApplication", "IApplication", true}, {"XDrawing", "IDrawing", false},
      {"XGraphic", "IGraphic", false},  {"XVertex", "IVertex", false},          {"XMatrix", "IMatrix", false},
      {"XCamera", "ICamera", false},    {"XGrid", "IGrid", false},              {"XBrushPattern", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coclass);
    ITypeInfo* info = Info(c.coclass);
    ASSERT_NE(info, nullptr);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    // Application has two entries, its interface and its event source; Drawing has one; Global has
    // none, and the loop below then does not run.
    EXPECT_EQ(attr->cImplTypes, (c.interface ? 1 : 0) + (c.events ? 1 : 0));
    for (UINT k = 0; k < attr->cImplTypes; ++k) {
      HREFTYPE ref = 0;
      INT flags = 0;
      ITypeInfo* impl = nullptr;
      // An entry is reached in two steps: its index gives a handle, and GetRefTypeInfo turns the
      // handle into a type description with a reference of its own, released at the end of each
      // round.
      ASSERT_EQ(info->GetRefTypeOfImplType(k, &ref), S_OK);
      ASSERT_EQ(info->GetImplTypeFlags(k, &flags), S_OK);
      ASSERT_EQ(info->GetRefTypeInfo(ref, &impl), S_OK);
      BSTR name = nullptr;
      // MEMBERID_NIL asks for the name of the type itself instead of one of its members.
      impl->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
      const bool source = (flags & IMPLTYPEFLAG_FSOURCE) != 0;
      // The source flag, not the position, decides which name is expected, so the two entries of
      // Application may come in either order. Both must be marked default, one as the interface
      // the class offers and one as the interface it calls out through.
      EXPECT_EQ(Narrow(name), source ? "IAppEvents" : c.interface);
      EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
      SysFreeString(name);
      impl->Release();
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
}

// Names are found whatever their case, parameter names too; unknown ones
// answer DISP_E_UNKNOWNNAME.
TEST_F(TypeLibrary, GetIDsOfNamesIgnoresCase) {
  struct Case {
    const char* type;
    std::vector<const char*> names;
    HRESULT hr;
    // The first name is a member and the others are its parameters, whose ids are their positions
    // counted from 0: for Add, DASHES is 1 and description is 2. When one name is unknown the
    // others are still expected to be answered, so Add keeps its id beside DISPID_UNKNOWN for
    // Colour.
    std::vector<MEMBERID> ids;
  } cases[] = {
      {"NamedColor", {"color"}, S_OK, {0}},
      {"NamedColor", {"SATURATION"}, S_OK, {0x60020011}},
      {"LineStyles", {"aDD", "DASHES", "description"}, S_OK, {0x60020005, 1, 2}},
      {"LineStyles", {"_newenum"}, S_OK, {-4}},
      {"Tool", {"tooltiptext"}, S_OK, {0x60020010}},
      {"IApplication", {"_gdispatch"}, S_OK, {0x60020064}},
      {"Styles", {"Remove"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
      {"LineStyles", {"Add", "Colour"}, DISP_E_UNKNOWNNAME, {0x60020005, DISPID_UNKNOWN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.names[0]);
    ITypeInfo* info = Info(c.type);
    ASSERT_NE(info, nullptr);
    std::vector<std::u16string> wide;
    for (const char* n : c.names) wide.push_back(Wide(n));
    std::vector<LPOLESTR> names;
    // The pointers are taken in a second loop, once wide has stopped growing. Growth moves the
    // strings, and a short string keeps its characters inside itself, so a pointer taken earlier
    // could be left dangling.
    for (auto& w : wide) names.push_back(w.data());
    // The filler is not an id that any row expects, so an entry the call leaves unwritten shows up
    // in the comparison, on the failing rows too.
    std::vector<MEMBERID> ids(names.size(), 12345);
    EXPECT_EQ(info->GetIDsOfNames(names.data(), static_cast<UINT>(names.size()), ids.data()), c.hr);
    EXPECT_EQ(ids, c.ids);
    info->Release();
  }
}

}  // namespace
