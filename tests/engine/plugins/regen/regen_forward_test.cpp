// The lookups and forwarders of the registry against the two-kind fixture,
// hand-made server records and the built-in method "Internal".
#include <cstring>
#include <functional>

#include "core/seams.h"
#include "ole/ole.h"
#include "regen_test_util.h"

namespace {

using namespace regentest;

// An application with the two-kind fixture bound, a server kind made by
// hand (automation kinds are not bound yet) and a script kind.
class RegenForwardTest : public ::testing::Test {
 protected:
  // Each test starts with four kinds in the table: TwoA and TwoB from the library, Script from the
  // text file, and the server record filled in below. The log is cleared last, so whatever the
  // setup made the library write does not count as part of a test.
  void SetUp() override {
    // Has to be saved before the test seams go in, or TearDown would put the test's own seams
    // back.
    saved_ = regen::GetGraphicSeams();
    InstallGraphicSeams();
    folder_.Library("RegenTwo", "libRegenTwo.so")
        .Text("script.bas", "get_PropertyCount=I4:1\nget_Name=BSTR:Script\nget_Description=BSTR:s\n"
                            "get_ClassID=BSTR:\n");
    app_.Scan(folder_.path);
    a_ = app_.Id("TwoA");
    b_ = app_.Id("TwoB");
    script_ = app_.Id("Script");
    // 0 is the answer for a name that is not found, so a nonzero id proves that the kind was
    // bound.
    ASSERT_NE(a_, 0);
    ASSERT_NE(b_, 0);
    ASSERT_NE(script_, 0);
    // The last argument asks for extra room in the record, four bytes for each of kServerMembers
    // entries.
    RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_SERVER, "A server kind", regen::kServerMembers * 4);
    ASSERT_NE(r, nullptr);
    r->count = 2;
    // All three vectors have the lower bound 1, which is why the loop below stores element i at
    // index i + 1.
    r->names = SafeArrayCreateVector(VT_BSTR, 1, 2);
    r->ids = SafeArrayCreateVector(VT_I4, 1, 2);
    r->defaults = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    const char* names[] = {"Radius", "Caf\xE9"};
    int32_t ids[] = {1001, 1002};
    // Neither type used here owns memory, so these variants need no clearing after they are
    // stored.
    VARIANT defaults[2];
    V_VT(&defaults[0]) = VT_R8;
    V_R8(&defaults[0]) = 1.5;
    V_VT(&defaults[1]) = VT_I2;
    V_I2(&defaults[1]) = 3;
    for (LONG i = 0; i < 2; ++i) {
      LONG at = i + 1;
      BSTR b = qv::ole::AnsiBstr(names[i]);
      SafeArrayPutElement(r->names, &at, b);
      // SafeArrayPutElement stores a copy of the string, so the local one is freed in each turn.
      SysFreeString(b);
      SafeArrayPutElement(r->ids, &at, &ids[i]);
      SafeArrayPutElement(r->defaults, &at, &defaults[i]);
    }
    // The table keeps data as an integer, so the record's address is cast on the way in.
    server_ = TableEntryNew(app_.table(), "Server.Kind", reinterpret_cast<intptr_t>(r));
    ASSERT_NE(server_, 0);
    ClearTwoLog(two());
  }
  void TearDown() override { regen::SetGraphicSeams(saved_); }
  regen::GraphicSeams saved_;  // the engine's own

  std::string two() { return folder_.path + "libRegenTwo.so"; }
  std::string Log() { return TwoLog(two()); }
  AppRecord* app() { return app_.app(); }

  Folder folder_{"forward"};
  App app_;
  int32_t a_ = 0, b_ = 0, script_ = 0, server_ = 0;
};

// Each row holds a call, the answer expected from TwoA and the log text expected from the fixture.
// A wrong argument shows up in the text and a wrong result in the number, so both directions are
// checked. The answers are compared as double so that integers, types and distances fit one table.
TEST_F(RegenForwardTest, EveryForwarderPassesItsArgumentsAndTheAnswerThrough) {
  Graphic graphic;
  // Several forwarders, such as RegenMethodCanNODEED, take no method id and find the kind through
  // the graphic.
  graphic.regen_id = static_cast<uint16_t>(a_);
  GraphicRecord* g = graphic.handle();
  // Made-up addresses: TwoA only prints or returns these pointers and never follows them.
  auto* d = reinterpret_cast<DrawingRecord*>(0x1234);
  auto* m = reinterpret_cast<Matrix*>(0x5678);
  auto* v = reinterpret_cast<VertexRecord*>(0x9ABC);
  std::string G = Hex(g);
  struct Case {
    std::function<double()> call;
    double answer;
    std::string log;
  } cases[] = {
      {[&] { return RegenMethodGetPropertyEx(app(), a_, g, 102, 1, VT_R8, d); }, 11,
       "GetProperty(" + G + ",102,1,5," + Hex(d) + ")"},
      {[&] { return RegenMethodSetProperty(app(), a_, g, 103, VT_BSTR, d); }, 12,
       "SetProperty(" + G + ",103,8," + Hex(d) + ")"},
      {[&] { return RegenMethodGetPropertyType(app(), a_, g, 101, 1); }, VT_BSTR, "PropertyType(" + G + ",101,1)"},
      {[&] {
         // Sixteen bytes hold the whole of "TwoAName" and its end, so the answer is the full
         // length 8.
         char name[16];
         return RegenMethodGetPropertyName(app(), a_, g, 101, name, sizeof name);
       },
       8, "PropertyName(" + G + ",101)"},
      {[&] {
         char n[] = "Height";
         char* names[] = {n};
         int32_t ids[1] = {0};
         // Count and id are packed into one number: one name found and id 102 make 1 * 1000 + 102
         // = 1102.
         return RegenMethodGetIDsOfNames(app(), a_, g, names, 1, 0x400, ids) * 1000 + ids[0];
       },
       1102, "GetIDsOfNames(" + G + ",Height,1,1024)"},
      {[&] {
         int32_t ids[3];
         // Three ids, the last being 103, make 3 * 1000 + 103 = 3103.
         return regen::RegenMethodPropertyMap(app(), a_, g, ids) * 1000 + ids[2];
       },
       3103, "PropertyMap(" + G + ")"},
      {[&] { return RegenMethodSetDefaults(app(), a_, g, d); }, 0, "SetDefaults(" + G + "," + Hex(d) + ")"},
      {[&] {
         // This forwarder returns nothing, so the row's 0 is a filler and the log carries the
         // proof.
         RegenMethodUpdateDefaults(app(), a_, g, d);
         return 0;
       },
       0, "UpdateDefaults(" + G + "," + Hex(d) + ")"},
      {[&] { return RegenMethodGetPropPage(app(), a_, g, d) == d ? 1 : 0; }, 1,
       "GetPropPage(" + G + "," + Hex(d) + ")"},
      {[&] { return RegenMethodGetMetrics(app(), a_, 30, 12); }, 42, "GetMetrics(30,12)"},
      {[&] {
         // The address of this local is not known outside the lambda, so the row leaves its log
         // text empty and the call is repeated after the loop.
         GraphicRecord* hit = nullptr;
         return RegenMethodGetDistance(app(), a_, g, v, m, v, g, &hit, 0.25, 0x108, 1);
       },
       2.5, ""},
      {[&] { return RegenMethodGetNODEEDData(app(), g, 1, 2, 3); }, 6, "GetNODEEDData(" + G + ",1,2,3)"},
      {[&] { return RegenMethodSetNODEEDVertex(app(), g, 6, 7); }, 42, "SetNODEEDVertex(" + G + ",6,7)"},
      {[&] { return RegenMethodGetNODEEDWorkPlaneMatrix(app(), g, m); }, 21,
       "GetNODEEDWorkPlaneMatrix(" + G + "," + Hex(m) + ")"},
      {[&] { return RegenMethodCanNODEED(app(), g); }, 22, "CanNODEED(" + G + ")"},
      {[&] { return RegenMethodRequest(app(), g, 5, 47); }, 42, "Request(" + G + ",5,47)"},
      {[&] {
         RegenMethodOpen(app(), a_);
         RegenMethodClose(app(), a_);
         return 0;
       },
       0, "Open Close"},
      {[&] { return RegenMethodOnNewGraphic(app(), a_, g); }, 1, "OnNewGraphic(" + G + ",0)"},
      {[&] { return regen::RegenMethodOnCopyGraphic(app(), a_, g, g); }, 1,
       "OnCopyGraphic(" + G + "," + G + ")"},
  };
  int row = 0;
  for (const auto& c : cases) {
    // Clearing before each row lets the whole log be compared, which also catches extra calls.
    ClearTwoLog(two());
    EXPECT_DOUBLE_EQ(c.call(), c.answer) << "row " << row;
    if (!c.log.empty()) {
      EXPECT_EQ(Log(), c.log) << "row " << row;
    }
    ++row;
  }
  // The call is made again with a hit pointer whose address the test can print. The flags 0x108
  // are expected as 264.
  ClearTwoLog(two());
  GraphicRecord* hit = nullptr;
  RegenMethodGetDistance(app(), a_, g, v, m, v, g, &hit, 0.25, 0x108, 1);
  EXPECT_EQ(Log(), "GetDistance(" + G + "," + Hex(v) + "," + Hex(m) + "," + Hex(v) + "," + G + "," + Hex(&hit) +
                       ",0.25,264,1)");
}

// Rows are forwarders and columns are sorts of method; each pairing has its own neutral answer.
// Neutral is not the same everywhere: GetDistance and Request answer -1, SetDefaults answers 1 for
// a known method without the entry, and the rest mostly answer 0.
TEST_F(RegenForwardTest, EveryForwarderAnswersNeutrallyWithoutAnEntry) {
  // Columns: an unknown id, the built-in method 0, a library kind that
  // lacks the entry (TwoB), a server kind, a script kind.  The server
  // kind's own calls are left out: its stand-in has no server object and
  // the graphic is no engine record.
  qv::engine::EngineSeamsGuard guard;
  regen::SetServerSeams(regen::ServerSeams{});
  // Fits in 16 bits, so the cast into the graphic's regen_id below keeps it whole.
  constexpr int32_t kUnknown = 0x7777;
  struct Case {
    const char* name;
    std::function<double(int32_t, GraphicRecord*)> call;
    double unknown, internal, missing, server, script;
  } cases[] = {
      {"GetPropertyEx", [&](int32_t id, GraphicRecord* g) { return RegenMethodGetPropertyEx(app(), id, g, 1, 0, VT_I4, nullptr); }, 0, 0, 0, 0, 0},
      {"SetProperty", [&](int32_t id, GraphicRecord* g) { return RegenMethodSetProperty(app(), id, g, 1, VT_I4, nullptr); }, 0, 0, 0, 0, 0},
      {"GetIDsOfNames", [&](int32_t id, GraphicRecord* g) {
         char n[] = "Nothing";
         char* names[] = {n};
         int32_t ids[1] = {7};
         return RegenMethodGetIDsOfNames(app(), id, g, names, 1, 0x400, ids); }, 0, 0, 0, 0, 0},
      {"GetPropertyName", [&](int32_t id, GraphicRecord* g) {
         // TwoB does have this entry and ignores the id. "TwoBName" has 8 characters, so a buffer
         // of 8 takes 7 and the end, hence the 7 in the missing column.
         char buf[8];
         return RegenMethodGetPropertyName(app(), id, g, 4711, buf, sizeof buf); }, 0, 0, 7, 0, 0},
      {"GetPropertyType", [&](int32_t id, GraphicRecord* g) { return RegenMethodGetPropertyType(app(), id, g, 4711, 0); }, 0, 0, VT_I4, 0, 0},
      {"PropertyMap", [&](int32_t id, GraphicRecord* g) {
         // Only the server column writes here: its two declared ids are copied and counted.
         int32_t ids[8];
         return regen::RegenMethodPropertyMap(app(), id, g, ids); }, 0, 0, 0, 2, 0},
      {"SetDefaults", [&](int32_t id, GraphicRecord* g) { return RegenMethodSetDefaults(app(), id, g, nullptr); }, 0, 1, 1, 1, 1},
      {"GetPropPage", [&](int32_t id, GraphicRecord* g) { return RegenMethodGetPropPage(app(), id, g, g) ? 1 : 0; }, 0, 0, 0, 0, 0},
      {"GetMetrics", [&](int32_t id, GraphicRecord*) { return RegenMethodGetMetrics(app(), id, 1, 2); }, 0, 0, 0, 0, 0},
      {"GetDistance", [&](int32_t id, GraphicRecord* g) { return RegenMethodGetDistance(app(), id, g, nullptr, nullptr, nullptr, nullptr, nullptr, 1.0, 0, 0); }, -1, -1, -1, -1, -1},
      {"EditProperties", [&](int32_t id, GraphicRecord* g) { return RegenMethodEditProperties(app(), id, g); }, 0, 1, 0, 0, 0},
      {"OnNewGraphic", [&](int32_t id, GraphicRecord* g) { return RegenMethodOnNewGraphic(app(), id, g); }, 0, 1, 1, 1, 0},
      {"OnCopyGraphic", [&](int32_t id, GraphicRecord* g) { return regen::RegenMethodOnCopyGraphic(app(), id, g, g); }, 0, 1, 1, 1, 0},
      {"GetNODEEDData", [&](int32_t, GraphicRecord* g) { return RegenMethodGetNODEEDData(app(), g, 1, 2, 3); }, 0, 0, 0, 0, 0},
      {"SetNODEEDVertex", [&](int32_t, GraphicRecord* g) { return RegenMethodSetNODEEDVertex(app(), g, 1, 2); }, 0, 0, 0, 0, 0},
      {"GetNODEEDWorkPlaneMatrix", [&](int32_t, GraphicRecord* g) { return RegenMethodGetNODEEDWorkPlaneMatrix(app(), g, nullptr); }, 0, 0, 0, 0, 0},
      {"CanNODEED", [&](int32_t, GraphicRecord* g) { return RegenMethodCanNODEED(app(), g); }, 0, 0, 0, 0, 0},
      {"Request", [&](int32_t, GraphicRecord* g) { return RegenMethodRequest(app(), g, 1, 2); }, -1, -1, -1, -1, -1},
      {"GetType", [&](int32_t id, GraphicRecord*) { return RegenMethodGetType(app(), id); }, 0xFFFF, 0xFFFF, 0, 1, 2},
      {"GetBaseID", [&](int32_t id, GraphicRecord*) { return RegenMethodGetBaseID(app(), id) ? 1 : 0; }, 0, 0, 1, 0, 1},
      {"PropertyCount", [&](int32_t id, GraphicRecord*) { return RegenMethodPropertyCount(app(), id, nullptr); }, 0, 0, 5, 2, 1},
      {"GetModule", [&](int32_t id, GraphicRecord*) { return regen::RegenMethodGetModule(app(), id) ? 1 : 0; }, 0, 0, 1, 0, 0},
      {"GetEntryTable", [&](int32_t id, GraphicRecord*) { return regen::RegenMethodGetEntryTable(app(), id) ? 1 : 0; }, 0, 0, 1, 0, 0},
      {"NewGraphic", [&](int32_t id, GraphicRecord* g) { return RegenMethodNewGraphic(app(), id, 11, g, 0) ? 1 : 0; }, 0, 0, 0, 0, 0},
  };
  struct Column {
    const char* name;
    int32_t id;
    // A pointer to member picks the expected field of a row, so one loop serves all five columns.
    double Case::*want;
  } columns[] = {{"unknown", kUnknown, &Case::unknown},
                 {"internal", 0, &Case::internal},
                 {"missing entry", b_, &Case::missing},
                 {"server", server_, &Case::server},
                 {"script", script_, &Case::script}};
  for (const auto& col : columns) {
    // The graphic carries the column's id too, because the rows that ignore their id argument look
    // the method up through it.
    Graphic graphic;
    graphic.regen_id = static_cast<uint16_t>(col.id);
    for (const auto& c : cases)
      EXPECT_DOUBLE_EQ(c.call(col.id, graphic.handle()), c.*col.want) << c.name << ", " << col.name;
    // The calls without an answer run nothing and do not fail.
    RegenMethodOpen(app(), col.id);
    RegenMethodClose(app(), col.id);
    RegenMethodRegen(app(), col.id, graphic.handle());
    RegenMethodUpdateDefaults(app(), col.id, graphic.handle(), nullptr);
  }
  // Without an application (or its table) every method is unknown.
  EXPECT_EQ(RegenMethodCount(nullptr), 0);
  // a_ is a valid id, so this answer comes from the missing application alone.
  EXPECT_EQ(RegenMethodGetType(nullptr, a_), 0xFFFF);
  EXPECT_EQ(RegenMethodFromName(nullptr, "TwoA"), 0);
  EXPECT_DOUBLE_EQ(RegenMethodGetDistance(nullptr, a_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0),
                   -1.0);
  EXPECT_EQ(RegenMethodRequest(app(), nullptr, 1, 2), -1);  // no graphic: no method
  EXPECT_EQ(Log(), "");  // TwoA was never reached
}

// A table entry whose name and description both spell the built-in word is added, so that a lookup
// which went to the table first would find it and fail the test.
TEST_F(RegenForwardTest, InternalIsTheBuiltInMethodZero) {
  // The description has exactly the built-in spelling, yet looking up "Internal" by description
  // must still give 0.
  RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_LIBRARY, "Internal", 0);
  int32_t upper = TableEntryNew(app_.table(), "INTERNAL", reinterpret_cast<intptr_t>(r));
  ASSERT_NE(upper, 0);
  // The exact word is method 0 without a look at the table; any other
  // letter case is looked up like other names, ignoring case.
  EXPECT_EQ(RegenMethodFromName(app(), "Internal"), 0);
  EXPECT_EQ(RegenMethodFromName(app(), "internal"), upper);
  EXPECT_EQ(RegenMethodFromName(app(), "INTERNAL"), upper);
  EXPECT_EQ(RegenMethodFromDescription(app(), "Internal"), 0);
  EXPECT_EQ(RegenMethodFromDescription(app(), "INTERNAL"), upper);
  char buf[16];
  EXPECT_EQ(RegenMethodName(app(), 0, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "Internal");
  EXPECT_EQ(RegenMethodDescription(app(), 0, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "Internal");
  // The filler shows how much is written: RegenMethodGetDesc answers 0 for method 0 and sets all
  // 16 bytes to zero.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(RegenMethodGetDesc(app(), 0, buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '\0'));
  // 16-bit ids in 32-bit arguments.
  EXPECT_EQ(RegenMethodName(app(), 0x10000, buf, sizeof buf), 8);
  // Adding 0x10000 leaves the low 16 bits alone, so both calls reach TwoA.
  EXPECT_EQ(RegenMethodGetBaseID(app(), a_ + 0x10000), RegenMethodGetBaseID(app(), a_));
}

TEST_F(RegenForwardTest, LookupsByNameAndDescription) {
  // TwoA, TwoB, Script and Server.Kind; the built-in method is not counted.
  EXPECT_EQ(RegenMethodCount(app()), 4);
  EXPECT_EQ(RegenMethodFromName(app(), "twob"), b_);
  EXPECT_EQ(RegenMethodFromName(app(), "TwoC"), 0);
  EXPECT_EQ(RegenMethodFromName(app(), nullptr), 0);
  EXPECT_EQ(RegenMethodFromDescription(app(), "SECOND KIND OF TWO"), b_);
  EXPECT_EQ(RegenMethodFromDescription(app(), "A SERVER KIND"), server_);
  // The whole description has to match; a leading part is not enough.
  EXPECT_EQ(RegenMethodFromDescription(app(), "Second kind"), 0);
  EXPECT_EQ(RegenMethodFromDescription(app(), nullptr), 0);
  // Code page 1252 letters fold too.
  RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_LIBRARY, "Caf\xE9 \x9A", 0);
  int32_t cafe = TableEntryNew(app_.table(), "Cafe", reinterpret_cast<intptr_t>(r));
  // In that code page 0xC9 and 0x8A are the capitals of 0xE9 and 0x9A, so this differs from the
  // stored text only in letter case.
  EXPECT_EQ(RegenMethodFromDescription(app(), "CAF\xC9 \x8A"), cafe);
}

// The size includes the ending zero: size 3 yields "Tw" and the answer 2, and size 1 yields only
// the zero. A null buffer asks for the full length, 4 for "TwoB" and 18 for "Second kind of two".
// A real buffer of size 0 is left alone and answers 0.
TEST_F(RegenForwardTest, NameAndDescriptionGettersTruncateAndWriteNothingWithoutRoom) {
  struct Case {
    int32_t size;
    bool null_buffer;
    int32_t name_result, desc_result, getdesc_result;
    std::string name_text, desc_text, getdesc_text;  // the buffer afterwards (8 bytes)
  } cases[] = {
      {0, false, 0, 0, 0, "########", "########", "########"},
      {0, true, 4, 18, 18, "", "", ""},
      {1, false, 0, 0, 0, std::string("\0#######", 8), std::string("\0#######", 8), std::string("\0#######", 8)},
      {3, false, 2, 2, 2, std::string("Tw\0#####", 8), std::string("Se\0#####", 8), std::string("Se\0#####", 8)},
      {8, false, 4, 7, 7, std::string("TwoB\0###", 8), std::string("Second\x20\0", 8),
       std::string("Second\x20\0", 8)},
  };
  for (const auto& c : cases) {
    char buf[8];
    char* out = c.null_buffer ? nullptr : buf;
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(RegenMethodName(app(), b_, out, c.size), c.name_result) << c.size;
    if (out) {
      EXPECT_EQ(std::string(buf, 8), c.name_text) << c.size;
    }
    // The filler is renewed before each getter, so bytes left by the previous one cannot pass as
    // this one's output.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(RegenMethodDescription(app(), b_, out, c.size), c.desc_result) << c.size;
    if (out) {
      EXPECT_EQ(std::string(buf, 8), c.desc_text) << c.size;
    }
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(RegenMethodGetDesc(app(), b_, out, c.size), c.getdesc_result) << c.size;
    if (out) {
      EXPECT_EQ(std::string(buf, 8), c.getdesc_text) << c.size;
    }
  }
  // Seven marks and an end make a proper string, so the last check can show that an unknown id
  // leaves the buffer as it was.
  char buf[8] = "#######";
  EXPECT_EQ(RegenMethodName(app(), 0x7777, buf, sizeof buf), 0);
  EXPECT_EQ(RegenMethodDescription(app(), 0x7777, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "#######");
}

// No graphic is passed here: names, ids and types are answered from the arrays that SetUp put in
// the record.
TEST_F(RegenForwardTest, ServerKindsAnswerFromTheirDeclaredProperties) {
  // The capital accented letter must still match "Caf\xE9", while "Width" is not declared at all.
  char caf[] = "CAF\xC9", radius[] = "radius", none[] = "Width";
  char* names[] = {caf, none, radius};
  int32_t ids[3] = {0, 0, 0};
  EXPECT_EQ(RegenMethodGetIDsOfNames(app(), server_, nullptr, names, 3, 0x400, ids), 2);
  // Ids stand in the order of the names asked for, with -1 for the unknown one; the count of 2
  // covers only those found.
  EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{1002, -1, 1001}));
  char buf[4];
  // Four bytes hold three letters and the end, so "Radius" is cut to "Rad".
  EXPECT_EQ(RegenMethodGetPropertyName(app(), server_, nullptr, 1001, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "Rad");
  EXPECT_EQ(RegenMethodGetPropertyName(app(), server_, nullptr, 1003, buf, sizeof buf), 0);
  // The type is that of the property's default: 1.5 was stored as VT_R8 and 3 as VT_I2. The last
  // argument makes no difference for 1002, and an undeclared id gives VT_EMPTY.
  EXPECT_EQ(RegenMethodGetPropertyType(app(), server_, nullptr, 1001, 0), VT_R8);
  EXPECT_EQ(RegenMethodGetPropertyType(app(), server_, nullptr, 1002, 1), VT_I2);
  EXPECT_EQ(RegenMethodGetPropertyType(app(), server_, nullptr, 7, 0), VT_EMPTY);
  int32_t map[2] = {};
  EXPECT_EQ(regen::RegenMethodPropertyMap(app(), server_, nullptr, map), 2);
  EXPECT_EQ(std::vector<int32_t>(map, map + 2), (std::vector<int32_t>{1001, 1002}));
  // Server records keep their DISPID table behind the description.
  RegenMethodRecord* r = regen::RegenMethodGetRecord(app(), server_);
  ASSERT_NE(regen::ServerDispids(r), nullptr);
  // The table holds four-byte values, so it must start on a multiple of four however long the
  // description before it is.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(regen::ServerDispids(r)) % 4, 0u);
  EXPECT_EQ(regen::ServerDispids(regen::RegenMethodGetRecord(app(), a_)), nullptr);
}

// The mark is renewed once when the graphic is in a drawing, has the flag and belongs to a known
// kind, even if that kind has no Regen entry, as with TwoB. Method 0 and unknown ids renew
// nothing, and outside a drawing TwoA is not called either.
TEST_F(RegenForwardTest, RegenRunsForGraphicsInADrawingAndRenewsTheAlwaysVisibleMark) {
  struct Case {
    int32_t method;
    bool in_drawing;
    uint32_t flags;
    std::string log;
    int32_t marks;
  } cases[] = {
      {a_, true, 0, "Regen(G)", 0},          {a_, false, 0, "", 0},
      {a_, true, regen::kAlwaysVisibleFlag, "Regen(G)", 1}, {a_, false, regen::kAlwaysVisibleFlag, "", 0},
      {b_, true, regen::kAlwaysVisibleFlag, "", 1},   {script_, true, regen::kAlwaysVisibleFlag, "", 1},
      {server_, true, regen::kAlwaysVisibleFlag, "", 1}, {0, true, regen::kAlwaysVisibleFlag, "", 0},
      {0x7777, true, regen::kAlwaysVisibleFlag, "", 0},
  };
  for (const auto& c : cases) {
    Graphic graphic;
    graphic.in_drawing = c.in_drawing;
    graphic.flags = c.flags;
    ClearTwoLog(two());
    RegenMethodRegen(app(), c.method, graphic.handle());
    std::string want = c.log;
    // The G in the table is a placeholder, since each row makes its own graphic and its address is
    // known only here.
    if (!want.empty()) want = "Regen(" + Hex(graphic.handle()) + ")";
    EXPECT_EQ(Log(), want) << c.method;
    EXPECT_EQ(graphic.visible_marks, c.marks) << c.method;
    EXPECT_EQ(graphic.dirty_calls, 0) << c.method;  // a library kind clears the flag itself
  }
}

TEST_F(RegenForwardTest, NewAndCopiedGraphicsAreOfferedToTheKind) {
  Graphic graphic;
  ClearTwoLog(two());
  EXPECT_EQ(RegenMethodOnNewGraphic(app(), a_, graphic.handle()), 1);  // the kind answers 7
  // The kind learns of a copy through its second argument, which is 1 when this flag is set and 0
  // otherwise.
  graphic.flags = regen::kCopyingFlag;
  EXPECT_EQ(RegenMethodOnNewGraphic(app(), a_, graphic.handle()), 0);  // it refuses copies
  EXPECT_EQ(Log(), "OnNewGraphic(" + Hex(graphic.handle()) + ",0) OnNewGraphic(" + Hex(graphic.handle()) + ",1)");
  EXPECT_EQ(regen::RegenMethodOnCopyGraphic(app(), a_, graphic.handle(), nullptr), 0);
  EXPECT_EQ(regen::RegenMethodOnCopyGraphic(app(), a_, graphic.handle(), graphic.handle()), 1);
  // RegenMethodNewGraphic makes the graphic through GraphicNewEx.
  regen::GraphicSeams seams;
  // Packs the arguments into the returned address, so nothing is allocated and the pointer must
  // not be followed.
  seams.new_graphic = [](AppRecord*, int32_t method, int32_t kind, GraphicRecord* tmpl, int32_t with) {
    return reinterpret_cast<GraphicRecord*>(static_cast<intptr_t>(method * 10000 + kind * 10 + with) +
                                            reinterpret_cast<intptr_t>(tmpl));
  };
  regen::SetGraphicSeams(seams);
  // 3 * 10000 + 11 * 10 + 1 = 30111, so the last argument 99 must arrive as 1. The null template
  // adds nothing.
  EXPECT_EQ(reinterpret_cast<intptr_t>(RegenMethodNewGraphic(app(), 3, 11, nullptr, 99)), 30111);
}

TEST_F(RegenForwardTest, ShutdownClosesEveryKindAndFreesItsModule) {
  // Without this extra reference the library could be unloaded by AppStop, and its log would go
  // with it.
  HMODULE keep = LoadLibraryPath(two().c_str());  // keeps the log readable
  regen::AppStop(app(), app_.table());
  // One entry only, because TwoB exports no Close.
  EXPECT_EQ(Log(), "Close");
  // The entries stay in the table but their data becomes 0, so a_ then answers like an unknown
  // method.
  EXPECT_EQ(TableCount(app_.table()), 4);
  EXPECT_EQ(TableEntryGetData(app_.table(), static_cast<uint16_t>(a_)), 0);
  EXPECT_EQ(RegenMethodGetType(app(), a_), 0xFFFF);
  FreeLibrary(keep);
  // The test has just given up its own reference, so an unloaded library proves that both kinds
  // released theirs.
  EXPECT_FALSE(IsLoaded(two()));
}

// TwoA and TwoB come from one library but hold separate references, so freeing one record's module
// must leave the other usable.
TEST_F(RegenForwardTest, FreeModuleReleasesTheHandleAndTheArrays) {
  RegenMethodRecord* r = regen::RegenMethodGetRecord(app(), a_);
  ASSERT_NE(r->names, nullptr);  // from PropertyInfo
  // The value that TwoA's PropertyInfo wrote, which shows that the record was filled from that
  // call.
  EXPECT_EQ(r->class_id.Data1, 0x2A2A2A2Au);
  ASSERT_NE(r->handle, nullptr);
  RegenMethodTableFreeModule(r);
  EXPECT_EQ(r->handle, nullptr);
  EXPECT_EQ(r->names, nullptr);
  EXPECT_EQ(r->ids, nullptr);
  // The first call set the handle and arrays to null, so repeating it must not release them twice.
  RegenMethodTableFreeModule(r);  // nothing left to release
  RegenMethodTableFreeModule(nullptr);
  EXPECT_TRUE(IsLoaded(two()));  // TwoB's own reference
}

TEST(RegenLockTest, LockCountsUpAndUnlockCountsDownOrSets) {
  // This test does not use the fixture class, so the destructor takes the place of TearDown and
  // runs even if the test leaves early.
  struct Restore {
    regen::GraphicSeams saved = regen::GetGraphicSeams();
    ~Restore() { regen::SetGraphicSeams(saved); }
  } restore;
  InstallGraphicSeams();
  struct Case {
    // Any negative value takes off exactly one, so 3 with -7 gives 2, and the count does not fall
    // below 0. Zero or a positive value becomes the new count, so 3 with 0 gives 0 and 0 with 5
    // gives 5.
    int32_t start, value, after;
  } unlocks[] = {{0, -1, 0}, {3, -1, 2}, {3, -7, 2}, {3, 0, 0}, {0, 5, 5}, {9, 1, 1}};
  for (const auto& c : unlocks) {
    Graphic g;
    g.lock = c.start;
    GraphicRegenUnlock(g.handle(), c.value);
    EXPECT_EQ(g.lock, c.after) << c.start << " " << c.value;
  }
  Graphic g;
  // The answer is the count before the call: 0, then 1, which leaves the lock at 2.
  EXPECT_EQ(GraphicRegenLock(g.handle()), 0);
  EXPECT_EQ(GraphicRegenLock(g.handle()), 1);
  EXPECT_EQ(g.lock, 2);
  EXPECT_EQ(GraphicRegenLock(nullptr), 0);
  GraphicRegenUnlock(nullptr, 3);
  // The count is reached through the seams, so with empty ones the answer is 0 although g.lock
  // still holds 2.
  regen::SetGraphicSeams({});
  EXPECT_EQ(GraphicRegenLock(g.handle()), 0);  // no count to keep
}

}  // namespace
