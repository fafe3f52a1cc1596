// The corner tools' test fixture and this program's stub tool table.
#include "xtra_fixture.h"

#include <cstdio>
#include <new>

#include "mfc/cstring.h"

#include "frame.h"

namespace xtratest {

void HostTest::SetUp() {
  // The static makes the registration run once per process, however many tests follow, and it has
  // to precede Load so that the stub table can be found by name. The comma expression yields true
  // whatever the call returns.
  static bool registered = (qv::toolhost::ToolHost::RegisterBuiltin("XTRASTUB"), true);
  (void)registered;
  host = std::make_unique<qv::toolhost::ToolHost>();
  plugin = host->Load(plugin_name_);
  // A fatal failure here makes the test framework skip the test body, so tests can use the plug-in
  // without checking it again.
  ASSERT_NE(plugin.handle, nullptr) << plugin_name_;
}

void HostTest::TearDown() {
  // Puts the allocation hook back to 0 first, so a value set by one test reaches neither the
  // host's destruction nor the next test.
  MODLXTestFailAllocation(0);
  host.reset();
}

GraphicRecord* HostTest::Poly(Points pts, bool closed) {
  // A closed polyline stores its first point twice: four corners give five vertices, which is what
  // tests count and index. At least one point is needed here, since front() of an empty list is
  // undefined.
  if (closed) pts.push_back(pts.front());
  GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // One scratch record carries every point in turn and is disposed after the loop.
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const auto& p : pts) {
    VertexSet(v, p.first, p.second, 0);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  if (closed) GraphicSetClosed(g, 1);
  GraphicAdd(host->root, g);
  GraphicSetTreeIDs(g, host->drawing);
  return g;
}

GraphicRecord* HostTest::DLine(Points pts, double width, int32_t alignment, int16_t brush, bool closed) {
  const int32_t method = DLineKind();
  // Leaves before anything is built when the kind is missing, so the drawing gains no plain
  // polyline in place of the double line.
  if (!method) return nullptr;
  GraphicRecord* g = Poly(std::move(pts), closed);
  GraphicSetRegenMethod(g, method);
  const int32_t base = RegenMethodGetBaseID(host->app, method);
  // The property is handed over by address as VT_UI2, so the variable behind it has to be exactly
  // 16 bits wide; passing the int32_t itself would mismatch the type tag.
  uint16_t align = static_cast<uint16_t>(alignment);
  RegenMethodSetProperty(host->app, method, g, base + 1, VT_R8, &width);
  RegenMethodSetProperty(host->app, method, g, base + 2, VT_UI2, &align);
  if (brush) GraphicSetBrushStyle(g, brush);
  // Regenerates last, after width, alignment and brush are set, so that the generated parts
  // reflect them.
  GraphicRegen(g);
  // Reads the result left by the calls above, so that it is not taken for one of the tool under
  // test.
  MODLXResult(1);
  return g;
}

GraphicRecord* HostTest::Circle(double cx, double cy, double r, double start, double end) {
  GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  ArcSetXYRSE(g, cx, cy, 0, r, start, end);
  GraphicAdd(host->root, g);
  GraphicSetTreeIDs(g, host->drawing);
  return g;
}

void HostTest::Begin(int32_t index) {
  // On failure this returns from Begin only, and the calling test runs on.
  ASSERT_NE(host->Start(plugin, index, nullptr, plugin.first_id), nullptr);
  host->UpdateWindow();
  // Drops boxes and beeps from starting and painting, so a test counts just those of its own
  // steps.
  Clear();
}

std::vector<std::pair<std::string, UINT>> HostTest::Boxes() {
  std::vector<std::pair<std::string, UINT>> out;
  for (const auto& b : qv::win::RecordedMessageBoxes()) out.emplace_back(b.text, b.type);
  return out;
}

// Pumps pending messages, then walks the changed fields until the id 0, storing each text and
// typing it back into the tool as the host does. A field the tool did not report keeps the text
// the host already had.
std::string HostTest::Field(int32_t id) {
  host->Pump();
  CString t;
  auto first = plugin.Get<int32_t (*)(void*, CString*)>("EDDgetfirstchangedcontents");
  auto next = plugin.Get<int32_t (*)(void*, CString*)>("EDDgetnextchangedcontents");
  for (int32_t k = first(host->dragger, &t); k; k = next(host->dragger, &t)) {
    host->fields[k] = static_cast<const char*>(t);
    host->Type(k, t);  // the host's echo
  }
  return host->fields[id];
}

// Tests compare field texts with this instead of a literal, because the drawing's settings decide
// how a length is written.
std::string HostTest::Len(double v) {
  char b[256] = "";
  DrawingStdNumericToText(host->drawing, v, b, 256, 0);
  return b;
}

std::vector<UINT> HostTest::Beeps() { return qv::win::RecordedBeeps(); }

// The list is a snapshot. A commit can replace graphics, so fetch it again after an edit instead
// of keeping old pointers.
std::vector<GraphicRecord*> HostTest::Graphics() {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1))
    out.push_back(g);
  return out;
}

std::vector<std::pair<double, double>> HostTest::VerticesOf(GraphicRecord* g) {
  std::vector<std::pair<double, double>> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.emplace_back(VertexGetX(v), VertexGetY(v));
  return out;
}

// Writes the drawing as text so that two states compare as strings. Coordinates are rounded to six
// decimals, so smaller differences vanish, and ids and pen flags are not written, so a change in
// those alone goes unnoticed.
std::string HostTest::Canon() {
  std::string out;
  char line[256];
  for (GraphicRecord* g : Graphics()) {
    std::snprintf(line, sizeof line, "graphic kind %d regen %d closed %d brush %d\n", GraphicGetKind(g),
                  GraphicGetRegenMethod(g), GraphicGetClosed(g), GraphicGetBrushStyle(g));
    out += line;
    for (const auto& v : VerticesOf(g)) {
      std::snprintf(line, sizeof line, "  %.6f %.6f\n", v.first, v.second);
      out += line;
    }
    // Goes one level down only; children of children are not listed.
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1)) {
      char info[16] = "";
      GraphicGetInfoString(c, info, sizeof info, nullptr);
      out += std::string("  child \"") + info + "\"";
      for (const auto& v : VerticesOf(c)) {
        std::snprintf(line, sizeof line, " %.6f %.6f", v.first, v.second);
        out += line;
      }
      out += "\n";
    }
  }
  return out;
}
// Call it right after the operation, as the current state is taken as the result. One undo must
// restore everything, which also proves the edit took a single record. The drawing ends up redone,
// so later checks see the result.
void HostTest::ExpectUndoRedo(const std::string& before, const char* title) {
  const std::string after = Canon();
  char prompt[64] = "";
  UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, title);
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_EQ(Canon(), before);
  ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
  EXPECT_EQ(Canon(), after);
}
std::vector<GraphicRecord*> HostTest::OfKind(int32_t kind) {
  std::vector<GraphicRecord*> out;
  for (GraphicRecord* g : Graphics())
    if (GraphicGetKind(g) == kind) out.push_back(g);
  return out;
}

bool HostTest::CutAt(GraphicRecord* dline, int32_t index, Points* cut) {
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  // The null checks come first, so the cut line is not asked for without both records. When there
  // is none, *cut keeps its old value.
  const bool has = a && b && DoubleLineGetCutLine(dline, GraphicVertexAt(dline, index), a, b) != 0;
  if (has && cut) *cut = {{VertexGetX(a), VertexGetY(a)}, {VertexGetX(b), VertexGetY(b)}};
  VertexDispose(&a);
  VertexDispose(&b);
  return has;
}

}  // namespace xtratest

// The frame's plug-in side for this program: the stub table.
namespace qv::tools {
namespace {
// The first two entries are equal; the index alone decides which dragger PluginCreateDragger
// builds for them. The third names a kind and gets no dragger.
constexpr ToolTableEntry kStubTools[3] = {{1, 29464, 2, 1, 0, 1, 3, nullptr},
                                         {1, 29464, 2, 1, 0, 1, 3, nullptr},
                                         {1, 29470, 2, 1, 0, 1, 1, "QVW99NoSuchKind"}};
}  // namespace
const ToolTableEntry* const kPluginTools = kStubTools;
// Has to match the length of kStubTools, as nothing derives it from the array.
const int32_t kPluginToolCount = 3;
// Null means either an index without a dragger or a failed allocation, since the nothrow form
// returns null instead of throwing.
CDragger* PluginCreateDragger(int32_t index) {
  if (index == 0) return new (std::nothrow) CRecordingCorner();
  if (index == 1) return new (std::nothrow) CFilletDragger();
  return nullptr;
}
int32_t PluginIsSelector(int32_t) { return 0; }
GraphicRecord* PluginFindLocalTree(DrawingRecord*, int32_t) { return nullptr; }
}  // namespace qv::tools
