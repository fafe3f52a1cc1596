// The native drawing file's frame: header bytes and version flags, the
// settings and next graphic id a file installs, the section order of a
// save, unknown and missing sections, plain tables, the modified flag,
// progress and aborts, lost writes, and cut streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "native_file.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Forwards to a StreamArchive and notes the section codes written.
class RecordingArchive final : public qvw::NativeArchive {
 public:
  explicit RecordingArchive(IStream* s) : a_(s) {}
  // Codes are appended by WriteSectionCode and ReadSectionCode alike, so an archive used for both
  // directions would mix the two orders. Save copies the list out before the archive goes away.
  std::vector<int> sections;

  void WriteItemType(uint8_t c) override { a_.WriteItemType(c); }
  // Noted before forwarding, so the list shows what the writer asked for even when the stream
  // refuses the byte.
  void WriteSectionCode(uint8_t c) override {
    sections.push_back(c);
    a_.WriteSectionCode(c);
  }
  void WriteItemTag(int32_t x, uint8_t t) override { a_.WriteItemTag(x, t); }
  void WriteByte(uint8_t v) override { a_.WriteByte(v); }
  void WriteFloat(float v) override { a_.WriteFloat(v); }
  void WriteDouble(double v) override { a_.WriteDouble(v); }
  void WriteShort(int16_t v) override { a_.WriteShort(v); }
  int32_t WriteLong(int32_t v) override { return a_.WriteLong(v); }
  void WriteString(const char* t) override { a_.WriteString(t); }
  void WriteStringZ(const char* t) override { a_.WriteStringZ(t); }
  void WriteBlock(const void* d, uint32_t n) override { a_.WriteBlock(d, n); }
  uint8_t ReadItemType() override { return a_.ReadItemType(); }
  // The code is known only after the read, so here it is noted second. Whatever the inner archive
  // answers at the stream's end is noted too.
  uint8_t ReadSectionCode() override {
    uint8_t c = a_.ReadSectionCode();
    sections.push_back(c);
    return c;
  }
  uint8_t ReadItemTag(int32_t x) override { return a_.ReadItemTag(x); }
  uint8_t ReadByte() override { return a_.ReadByte(); }
  float ReadFloat() override { return a_.ReadFloat(); }
  double ReadDouble() override { return a_.ReadDouble(); }
  int16_t ReadShort() override { return a_.ReadShort(); }
  int32_t ReadLong() override { return a_.ReadLong(); }
  int32_t ReadString(char* b, int32_t n) override { return a_.ReadString(b, n); }
  int32_t ReadStringZ(char* b, int32_t n) override { return a_.ReadStringZ(b, n); }
  void ReadBlock(void* d, uint32_t n) override { a_.ReadBlock(d, n); }
  int32_t Tell() override { return a_.Tell(); }
  void Seek(uint32_t p) override { a_.Seek(p); }
  void Flush() override { a_.Flush(); }
  int32_t IsGood() override { return a_.IsGood(); }
  int32_t AtEnd() override { return a_.AtEnd(); }
  void WriteLongString(const char* t) override { a_.WriteLongString(t); }
  int32_t ReadLongString(char* b, int32_t n) override { return a_.ReadLongString(b, n); }

 private:
  // Does the real encoding. The bytes in the stream are therefore those of a plain StreamArchive,
  // and noting the codes changes nothing in the file.
  qvw::StreamArchive a_;
};

// Host callbacks that record what they were told.
struct ProgressLog {
  // The announced total and the text shown, one pair for each call of Begin.
  std::vector<std::pair<int, std::string>> begins;
  std::vector<int> steps;
  // Positions start at 0 or 1, so the default -1 matches none and Step lets the work run to its
  // end.
  int stop_at = -1;  // the step position answered with 0
};
// The host callbacks carry no user pointer, so Begin and Step reach the running test's log through
// this global. It is set only between SetUp and TearDown.
ProgressLog* g_log = nullptr;
void Begin(int32_t total, const char* text) { g_log->begins.emplace_back(total, text); }
// The position is logged before it is compared, so after a stop the last entry of steps is the
// position that was refused.
int16_t Step(int32_t position, const char*) {
  g_log->steps.push_back(position);
  return position == g_log->stop_at ? 0 : 1;
}

// Gives each test an application with its own INI file, one drawing and a progress log. Save and
// Load build their contexts from these members, so a test changes what they do by setting
// sections_, log_ or drawing_ beforehand.
class NativeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("qvw") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    // Must point at the log before the callbacks are installed, because Begin and Step use it
    // without a null check. Tests reset the log by assigning to log_, which keeps this address
    // valid.
    g_log = &log_;
    HostCallbacks cb{};
    cb.progress_begin = &Begin;
    cb.progress_step = &Step;
    AppSetHostCallbacks(app_, &cb);
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    // From here on no progress callback may run, since Begin and Step would go through a null
    // pointer. The drawing is then disposed of before the application that created it.
    g_log = nullptr;
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }

  // Everything not set here keeps the context's defaults. The sections pointer refers to the
  // fixture's own table, so a hook put into sections_ before Save or Load takes effect.
  qvw::NativeFileContext Context(qvw::NativeArchive* a, uint32_t settings = 7) {
    qvw::NativeFileContext c;
    c.archive = a;
    c.app = app_;
    c.drawing = drawing_;
    c.settings = settings;
    c.sections = &sections_;
    return c;
  }

  // A whole file written with the given settings.
  Bytes Save(uint32_t settings, std::vector<int>* order = nullptr, int32_t* result = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    int32_t r;
    {
      // The inner block ends the archive's life before the bytes are taken and the stream is
      // released, so the archive never outlives its stream.
      RecordingArchive a(s);
      qvw::NativeFileContext c = Context(&a, settings);
      r = qvw::WriteNativeFile(c, 1);
      if (order) *order = a.sections;
    }
    if (result) *result = r;
    // Copied out before Release, after which the stream must not be touched.
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }

  // Reads the bytes into whatever drawing_ points to at the moment, so repeated loads add to the
  // same drawing. The copy given through out still holds the address of the archive that ended
  // with the block; use only its plain values, such as settings.
  int32_t Load(const Bytes& b, qvw::NativeFileContext* out = nullptr, uint32_t settings = 7) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, settings);
      r = qvw::ReadNativeFile(c);
      if (out) *out = c;
    }
    s->Release();
    return r;
  }

  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  qvw::NativeSections sections_{};
  ProgressLog log_;
};

// Copies the host's own byte order, so the result is little-endian only on a little-endian
// machine: 3 gives 03 00 00 00.
Bytes Le32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A header body with the given version, settings and next id.
Bytes Header(uint16_t version, uint16_t settings = 7, int32_t next_id = 1) {
  // An item count of 3, then three items of tag, type code and value: type 6 is followed by two
  // bytes, type 7 by four. Version 656 is 0x290 and goes in as 90 02. The body is 4 + 4 + 4 + 6 =
  // 18 bytes long; the section code 2 is not part of it, so callers put it in front.
  return Cat({Le32(3), {1, 6, static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8)},
              {2, 6, static_cast<uint8_t>(settings), static_cast<uint8_t>(settings >> 8)}, {3, 7}, Le32(next_id)});
}
// The end section: code 255 and a four-byte zero.
const Bytes kEnd = Cat({{255}, Le32(0)});

TEST_F(NativeFileTest, HeaderBodyBytes) {
  // Four different bytes, so a wrong byte order in the written id would show.
  DrawingSetNextGraphicID(drawing_, 0x01020304);
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  {
    qvw::StreamArchive a(s);
    // All bits set shows which ones the mask drops: 0xFFFF & 0xFF1F leaves 0xFF1F, so bits 5 to 7
    // do not reach the file. The 3.0 bit 0x100 is set as well, yet the symbol-form bits decide the
    // version.
    qvw::NativeFileContext c = Context(&a, 0xFFFF);
    qvw::WriteHeader(c);
  }
  // Version 656 (a symbol-form word), the settings masked with 0xFF1F.
  Bytes expect = Cat({Le32(3), {1, 6, 0x90, 0x02}, {2, 6, 0x1F, 0xFF}, {3, 7}, Le32(0x01020304)});
  EXPECT_EQ(s->Bytes(), expect);
  s->Release();
  // A 3.0 file carries 640.
  Bytes b = Save(0x107);
  ASSERT_GE(b.size(), 9u);
  // The leading 2 is the section code, which WriteNativeFile puts before the body; 640 is 0x280,
  // stored as 80 02.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 9), Cat({{2}, Le32(3), {1, 6, 0x80, 0x02}}));
}

TEST_F(NativeFileTest, HeaderVersionFlags) {
  struct Case {
    uint16_t version;
    int32_t result;
    uint32_t flags;
    bool warns;
  };
  // 656 is accepted but 641 and 657 are refused, so a number above 640 is not enough. Older
  // versions gather flags: 8 at 640 and 630, 15 at 624, then 11 at 616 and below, where the bit 4
  // is gone again. The warning starts between 616 and 608.
  const Case cases[] = {{657, -8194, 0, false}, {656, 0, 0, false}, {641, -8194, 0, false},
                        {640, 0, 8, false},     {630, 0, 8, false}, {624, 0, 15, false},
                        {616, 0, 11, false},    {608, 0, 11, true}, {600, 0, 11, true}};
  for (const Case& c : cases) {
    for (int check = 0; check < 2; ++check) {
      // The boxes are counted exactly below, so those of the round before must go.
      qv::win::ClearRecorded();
      // Two version items in one header: the warning still comes once.
      Bytes body = Header(c.version);
      // Bytes 4 to 7 of the body are the version item, right after the count; it is taken twice
      // under a count of 2.
      Bytes twice = Cat({Le32(2), Bytes(body.begin() + 4, body.begin() + 8), Bytes(body.begin() + 4, body.begin() + 8)});
      qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(twice.data(), twice.size());
      qvw::StreamArchive a(s);
      qvw::NativeFileContext ctx = Context(&a);
      ctx.suppress_warning = check;
      EXPECT_EQ(qvw::ReadHeader(ctx), c.result) << c.version;
      EXPECT_EQ(ctx.header_flags, c.flags) << c.version;
      // The nesting must be back at 0 for refused versions as well as for accepted ones.
      EXPECT_EQ(ctx.nesting, 0);
      const auto& boxes = qv::win::RecordedMessageBoxes();
      EXPECT_EQ(boxes.size(), c.warns && !check ? 1u : 0u) << c.version << " check " << check;
      if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].text,
                  "This drawing was created by a version of Quovalen prior to build 016. Please save it as DXF "
                  "and reload to avoid incompatibilities.");
        // The mask 0xF0 takes the icon out of the message box type and leaves the buttons and
        // other bits unchecked.
        EXPECT_EQ(boxes[0].type & 0xF0u, MB_ICONWARNING);
        char name[128] = {};
        AppGetAppName(AppGetCurrentApp(), name, sizeof name);
        EXPECT_EQ(boxes[0].caption, name);
      }
      s->Release();
    }
  }
  // Through the whole reader too: the warning once, and the read goes on.
  qv::win::ClearRecorded();
  EXPECT_EQ(Load(Cat({{2}, Header(600), kEnd})), 0);
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
}

TEST_F(NativeFileTest, FileSettingsKeepTheReadersBitsFiveToSeven) {
  qvw::NativeFileContext c;
  // Bits 5 to 7 (0xE0) come from the reader, the rest from the file: 0x107 with the reader's 0xE7
  // gives 0x107 | 0xE0 = 0x1E7. In the second load the file has no bits set, so of the reader's
  // 0xFFFF just 0xE0 is left.
  ASSERT_EQ(Load(Cat({{2}, Header(656, 0x107), kEnd}), &c, 0xE7), 0);
  EXPECT_EQ(c.settings, 0x1E7u);
  ASSERT_EQ(Load(Cat({{2}, Header(656, 0x0000), kEnd}), &c, 0xFFFF), 0);
  EXPECT_EQ(c.settings, 0xE0u);
}

TEST_F(NativeFileTest, NextGraphicIdIsRaisedNeverLowered) {
  // The file's 500 replaces 20 but leaves 800 alone. Lowering the value could hand out ids that
  // graphics in the drawing already have.
  DrawingSetNextGraphicID(drawing_, 20);
  ASSERT_EQ(Load(Cat({{2}, Header(656, 7, 500), kEnd})), 0);
  EXPECT_EQ(DrawingGetNextGraphicID(drawing_), 500);
  DrawingSetNextGraphicID(drawing_, 800);
  ASSERT_EQ(Load(Cat({{2}, Header(656, 7, 500), kEnd})), 0);
  EXPECT_EQ(DrawingGetNextGraphicID(drawing_), 800);
  // Without a drawing (the check) the value is not read.
  Bytes h = Header(656, 7, 500);
  // The last four bytes, the id's value, are cut off. A reader that tried to fetch them would run
  // past the end, so the result 0 shows that it did not.
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(h.data(), h.size() - 4);
  qvw::StreamArchive a(s);
  qvw::NativeFileContext c = Context(&a);
  c.drawing = nullptr;
  EXPECT_EQ(qvw::ReadHeader(c), 0);
  s->Release();
}

TEST_F(NativeFileTest, SectionOrderOfASaveAndOfSymbolForm) {
  std::vector<int> order;
  int32_t r = -1;
  Save(7, &order, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 5, 17, 4, 11, 16, 9, 12, 13, 15, 8, 10, 255}));
  // Either bit alone selects symbol form; 0x4117 has both together with the 3.0 bit 0x100.
  // Compared with the normal order, sections 16, 12 and 13 are left out.
  for (uint32_t symbol : {0x10u, 0x4000u, 0x4117u}) {
    Save(symbol, &order, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 5, 17, 4, 11, 9, 15, 8, 10, 255})) << symbol;
  }
}

TEST_F(NativeFileTest, SymbolFormCarriesFifteenVariables) {
  Bytes b = Save(0x10);
  // The header section takes 1 + 4 + 3 * 4 + 4 bytes; the variables follow.
  const size_t at = 1 + 4 + 4 + 4 + 6;
  // The header ends at offset 19. Then come a section code, a four-byte count, and the first
  // entry's tag, type and length bytes before its seven characters, which makes 5 + 3 + 7.
  ASSERT_GT(b.size(), at + 5 + 3 + 7);
  EXPECT_EQ(b[at], 1);
  EXPECT_EQ(Bytes(b.begin() + at + 1, b.begin() + at + 5), Le32(15));
  EXPECT_EQ(std::string(b.begin() + at + 5, b.begin() + at + 5 + 3 + 7), std::string("\x01\x01\x07$ANGDIR", 10));
  std::string text(b.begin(), b.end());
  EXPECT_NE(text.find("$GDSPACE"), std::string::npos);
  EXPECT_EQ(text.find("$LIMMAX"), std::string::npos) << "only the fifteen";
  Bytes normal = Save(7);
  EXPECT_NE(std::string(normal.begin(), normal.end()).find("$LIMMAX"), std::string::npos);
}

TEST_F(NativeFileTest, SavedFilesReadBack) {
  Bytes b = Save(7);
  EXPECT_EQ(Load(b), 0);
  Bytes symbol = Save(0x4010);
  EXPECT_EQ(Load(symbol), 0);
}

TEST_F(NativeFileTest, WrongFirstSectionAndUnknownSections) {
  // A file must open with section 2. Any other code gives the same answer as a header that cannot
  // be read, while an unknown code later on gives -4100.
  EXPECT_EQ(Load(Cat({{1}, Header(656), kEnd})), -8194);
  EXPECT_EQ(Load(Cat({{2}, Header(656), {3}, kEnd})), -4100);
  EXPECT_EQ(Load(Cat({{2}, Header(656), {1}, Le32(0), {200}})), -4100);
  EXPECT_EQ(Load(Cat({{2}, {7}})), -8194) << "a header cut short";
  // A stream that ends after a complete section has lost the rest of the
  // drawing: the end code there is the stream's end, not a stored byte.
  EXPECT_EQ(Load(Cat({{2}, Header(656), {1}, Le32(0)})), -4101);
  EXPECT_EQ(Load(Cat({{2}, Header(656), {1}, Le32(0), kEnd})), 0);
}

TEST_F(NativeFileTest, PlainTableNamesTravelWithUnderscores) {
  TableRecord* macros = DrawingGetTable(drawing_, "_TemplateMacros_");
  ASSERT_NE(macros, nullptr);
  // The entry's data is a bare pointer carried as an integer, so the text has to live in a block
  // of its own from MODLXNewEx and not on the test's stack.
  auto text = [](const char* t) {
    auto* p = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(std::strlen(t) + 1)));
    std::strcpy(p, t);
    return reinterpret_cast<intptr_t>(p);
  };
  ASSERT_NE(TableEntryNew(macros, "my macro", text("Sub Main")), 0);
  ASSERT_NE(TableEntryNew(macros, "under_score", text("x")), 0);
  Bytes b = Save(7);
  std::string s(b.begin(), b.end());
  // Two items of tag, type 1, length and text: 3 + 8 + 3 + 8 = 22 bytes. Underscores replace
  // spaces in the name only; the value keeps its space.
  EXPECT_NE(s.find(std::string("\x01\x01\x08my_macro\x02\x01\x08Sub Main", 22)), std::string::npos);

  // Read into a drawing of its own: spaces come back, also for "_".
  DrawingRecord* other = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // Load works on drawing_, so the new drawing takes its place. It is swapped back before the end
  // so that TearDown disposes of the fixture's own.
  std::swap(drawing_, other);
  ASSERT_EQ(Load(b), 0);
  TableRecord* read = DrawingGetTable(drawing_, "_TemplateMacros_");
  uintptr_t it = 0;
  uint16_t id = TableEntryGetIDFirst(read, &it, "my macro");
  ASSERT_NE(id, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(TableEntryGetData(read, id)), "Sub Main");
  it = 0;
  // The change of names is not reversible: an underscore that was in the name from the start also
  // comes back as a space.
  EXPECT_NE(TableEntryGetIDFirst(read, &it, "under score"), 0);
  // Reading again replaces the value of an existing entry.
  MODLXDisposeEx(reinterpret_cast<void*>(TableEntryGetData(read, id)));
  TableEntrySetData(read, id, text("changed"));
  ASSERT_EQ(Load(b), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(TableEntryGetData(read, id)), "Sub Main");
  std::swap(drawing_, other);
  DrawingDispose(&other);
}

TEST_F(NativeFileTest, ApplicationIdsFillOnlyAnEmptyTable) {
  // Builds a section 8 from name and value pairs: the count, then for each pair the name under tag
  // 1 and the value under tag 2. Lengths are single bytes, so texts must stay below 256
  // characters.
  auto section = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
    Bytes b = Cat({{8}, Le32(static_cast<int32_t>(entries.size()))});
    for (auto& [name, value] : entries) {
      b.insert(b.end(), {1, 1, static_cast<uint8_t>(std::strlen(name))});
      b.insert(b.end(), name, name + std::strlen(name));
      b.insert(b.end(), {2, 1, static_cast<uint8_t>(std::strlen(value))});
      b.insert(b.end(), value, value + std::strlen(value));
    }
    return b;
  };
  TableRecord* ids = DrawingGetTable(drawing_, "_AppIDs_");
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(TableCount(ids), 0);
  ASSERT_EQ(Load(Cat({{2}, Header(656), section({{"ACAD", "1"}, {"QV", "2"}}), kEnd})), 0);
  EXPECT_EQ(TableCount(ids), 2);
  // The table already holds two entries, so nothing is taken over: OTHER is not added and QV keeps
  // "2" instead of "9". The load still succeeds, so the reader has moved past the entries to the
  // end section.
  ASSERT_EQ(Load(Cat({{2}, Header(656), section({{"OTHER", "3"}, {"QV", "9"}}), kEnd})), 0);
  EXPECT_EQ(TableCount(ids), 2);
  uintptr_t it = 0;
  EXPECT_EQ(TableEntryGetIDFirst(ids, &it, "OTHER"), 0);
  it = 0;
  EXPECT_STREQ(reinterpret_cast<const char*>(TableEntryGetData(ids, TableEntryGetIDFirst(ids, &it, "QV"))), "2");
  // A garbled entry gives the section's code.
  Bytes bad = section({{"X", "1"}});
  // Offset 0 is the section code, 1 to 4 the count, 5 the name's tag and 6 its type. The table is
  // full by now, so this also shows that entries are checked when they are not stored.
  bad[6] = 7;  // the name's type code
  EXPECT_EQ(Load(Cat({{2}, Header(656), bad, kEnd})), -8200);
}

// The graphics reader of the test reads its count and marks the drawing
// modified, as reading graphics does.
int32_t MarkingGraphicsReader(qvw::NativeFileContext& c) {
  // The four count bytes must be consumed, or the frame would take them for the next section code.
  c.archive->ReadLong();
  DrawingSetModified(c.drawing, 1);
  return 0;
}

TEST_F(NativeFileTest, ReadingGraphicsKeepsTheModifiedFlag) {
  sections_.read_graphics = &MarkingGraphicsReader;
  Bytes file = Cat({{2}, Header(656), {10}, Le32(0), kEnd});
  DrawingSetModified(drawing_, 0);
  ASSERT_EQ(Load(file), 0);
  EXPECT_EQ(DrawingGetModified(drawing_), 0);
  // Any nonzero value will do to mark the drawing; afterwards the flag reads 1, so what is kept is
  // that it was set, not the number.
  DrawingSetModified(drawing_, 5);
  ASSERT_EQ(Load(file), 0);
  EXPECT_EQ(DrawingGetModified(drawing_), 1);
}

// Stands in for the graphics writer. It writes just the count and then steps until the host
// refuses, handing the negative code back to the frame. The 60 has to be enough for
// kTreeThreshold, or the steps would never reach the host.
int32_t AbortingGraphicsWriter(qvw::NativeFileContext& c) {
  qvw::ProgressBegin(c, qvw::SavingString(10), 60, qvw::kTreeThreshold);
  c.archive->WriteLong(60);
  for (int i = 1; i <= 60; ++i) {
    int32_t r = qvw::ProgressStep(c, i, qvw::kTreeThreshold);
    if (r < 0) return r;
  }
  return 0;
}

TEST_F(NativeFileTest, ProgressOfPlainTablesAndAborts) {
  TableRecord* macros = DrawingGetTable(drawing_, "_TemplateMacros_");
  // One entry short of the 500 at which plain tables begin to report progress; "last" adds the
  // missing one.
  for (int i = 0; i < 499; ++i) TableEntryNew(macros, ("m" + std::to_string(i)).c_str(), 0);
  Bytes b = Save(7);
  EXPECT_TRUE(log_.begins.empty()) << "499 entries stay below the threshold";
  TableEntryNew(macros, "last", 0);
  b = Save(7);
  // A single begin means that the other sections of this small drawing stay silent.
  ASSERT_EQ(log_.begins.size(), 1u);
  EXPECT_EQ(log_.begins[0].first, 500);
  EXPECT_EQ(log_.begins[0].second, "Saving Template Macros...");
  ASSERT_EQ(log_.steps.size(), 500u);
  EXPECT_EQ(log_.steps.front(), 1) << "writers count the current entry";
  EXPECT_EQ(log_.steps.back(), 500);

  DrawingRecord* other = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  std::swap(drawing_, other);
  // The saves have filled the log; it is emptied so that the counts below belong to the load
  // alone.
  log_ = ProgressLog{};
  ASSERT_EQ(Load(b), 0);
  ASSERT_EQ(log_.begins.size(), 1u);
  EXPECT_EQ(log_.begins[0].second, "Loading Template Macros...");
  EXPECT_EQ(log_.steps.front(), 0) << "the plain-table reader counts the entries before";
  EXPECT_EQ(log_.steps.back(), 499);
  // A step answered with 0 stops the read at once.
  log_ = ProgressLog{};
  // The reader counts from 0, so position 10 comes up when ten entries are done.
  log_.stop_at = 10;
  EXPECT_EQ(Load(b), -4102);
  EXPECT_EQ(log_.steps.back(), 10);
  std::swap(drawing_, other);
  DrawingDispose(&other);
}

TEST_F(NativeFileTest, AnAbortedSaveHasNoEndSection) {
  sections_.write_graphics = &AbortingGraphicsWriter;
  log_ = ProgressLog{};
  log_.stop_at = 30;
  std::vector<int> order;
  int32_t r = 0;
  Save(7, &order, &r);
  EXPECT_EQ(r, -4102);
  // The code 10 was written before the hook ran, since the hook writes none itself. With no 255
  // after it, a reader cannot take the file for a complete one.
  EXPECT_EQ(order.back(), 10);
}

TEST_F(NativeFileTest, ALostWriteFailsTheSave) {
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  // A full save of the same drawing gives the exact size. The limit is one byte less, so just the
  // last byte is lost, and that must already fail the save.
  Bytes whole = Save(7);
  s->SetWriteLimit(static_cast<int64_t>(whole.size()) - 1);
  {
    qvw::StreamArchive a(s);
    qvw::NativeFileContext c = Context(&a);
    EXPECT_EQ(qvw::WriteNativeFile(c, 1), -4099);
  }
  s->Release();
}

TEST_F(NativeFileTest, CutStreamsNeverReadAsComplete) {
  TableRecord* macros = DrawingGetTable(drawing_, "_TemplateMacros_");
  TableEntryNew(macros, "a b", 0);
  Bytes b = Save(7);
  ASSERT_EQ(Load(b), 0);
  // The longest cut tried drops the end code 255 and its four zero bytes: a file of 100 bytes is
  // cut to lengths 0 to 95.
  for (size_t n = 0; n + 4 < b.size(); ++n) {
    // The trailing zero of the end section is the caller's; every shorter
    // cut fails.
    EXPECT_LT(Load(Bytes(b.begin(), b.begin() + n)), 0) << n;
  }
  // Garbled bytes: every single-byte change reads to an answer.
  for (size_t i = 0; i < b.size(); i += 3) {
    Bytes g = b;
    // Flips four bits, so the byte is certain to differ from the stored one.
    g[i] ^= 0x5A;
    int32_t r = Load(g);
    // Zero is allowed, because a changed byte may lie in a text or a number and still read well.
    // What counts is that the read returns, and not with a positive value.
    EXPECT_LE(r, 0);
  }
}

}  // namespace
