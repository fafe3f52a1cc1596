// Property exchange by name: merged reads with their indeterminate
// markers, writes that skip markers and graphics whose kind lacks the
// name, the bit-field merge, and the queue of pending writes run at the end
// of a save.
#include <cfloat>
#include <cmath>

#include "mfc/exceptions.h"
#include "sheet_fixture.h"

namespace {

using sheettest::SheetTest;

TEST_F(SheetTest, DoublesMergeTolerantlyAndMarkDisagreement) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  const struct {
    double first, second, want;
  } cases[] = {{0.5, 0.5000001, 0.5}, {0.5, 0.6, HUGE_VAL}, {2.0, 2.0, 2.0}};
  // Row order matters: the last row leaves both widths at 2.0, and the check after the refused
  // marker write relies on that.
  for (const auto& c : cases) {
    SetWidth(a, c.first);
    SetWidth(b, c.second);
    double got = -1;
    EXPECT_EQ(page->GetPropText("PenWidth", &got), 1);
    EXPECT_DOUBLE_EQ(got, c.want) << c.first << " " << c.second;
    float as_float = -1;
    EXPECT_EQ(page->GetPropText("PenWidth", &as_float), 1);
    // The marker follows the type of the receiving variable, so the same mixed selection that
    // gives a double HUGE_VAL gives a float FLT_MAX.
    EXPECT_EQ(as_float, c.want == HUGE_VAL ? FLT_MAX : static_cast<float>(c.want));
  }
  double untouched = 7;
  // An unknown name returns 0 and leaves the caller's variable as it was, so a preset default
  // survives.
  EXPECT_EQ(page->GetPropText("NoSuchProperty", &untouched), 0);
  EXPECT_EQ(untouched, 7);
  // Markers are never written; a value reaches every graphic.
  EXPECT_EQ(page->SetPropText("PenWidth", HUGE_VAL), 0);
  EXPECT_EQ(Width(a), 2.0);
  EXPECT_EQ(page->SetPropText("PenWidth", 0.25), 1);
  EXPECT_EQ(Width(a), 0.25);
  EXPECT_EQ(Width(b), 0.25);
  EXPECT_EQ(page->SetPropText("NoSuchProperty", 0.25), 0);
}

// "A" and "a" count as different, and the result is the one-character string "\xFF". Passing that
// string straight back is refused, which keeps a load followed by a save from overwriting both
// texts with the marker.
TEST_F(SheetTest, StringsCompareByteByByte) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  SetInfo(a, "A");
  SetInfo(b, "a");
  CString got;
  EXPECT_EQ(page->GetPropText("Info", &got), 1);
  EXPECT_STREQ(got, "\xFF");
  EXPECT_EQ(page->SetPropText("Info", got), 0);
  EXPECT_EQ(Info(a), "A");
  EXPECT_EQ(Info(b), "a");
  SetInfo(b, "A");
  EXPECT_EQ(page->GetPropText("Info", &got), 1);
  EXPECT_STREQ(got, "A");
  EXPECT_EQ(page->SetPropText("Info", CString("both")), 1);
  EXPECT_EQ(Info(a), "both");
  EXPECT_EQ(Info(b), "both");
}

// Each overload has its own marker, picked by the variable's type and not by the property:
// PenColor gives 0xFFFFFFFF in a UINT but INT32_MIN in an int.
TEST_F(SheetTest, EachIntegerTypeHasItsMarker) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  uint32_t red = 0xFF, blue = 0xFF0000;
  GraphicSetProperty(a, PROPERTY_PEN_COLOR, VT_UI4, &red);
  GraphicSetProperty(b, PROPERTY_PEN_COLOR, VT_UI4, &blue);
  SetWord(a, PROPERTY_PEN_ALIGNMENT, 1);
  SetWord(b, PROPERTY_PEN_ALIGNMENT, 2);
  uint8_t s1 = 1, s2 = 2;
  GraphicSetProperty(a, PROPERTY_SCALE_SYSTEM, VT_UI1, &s1);
  GraphicSetProperty(b, PROPERTY_SCALE_SYSTEM, VT_UI1, &s2);
  UINT u = 0;
  int i = 0;
  uint16_t w = 0;
  uint8_t byte = 0;
  EXPECT_EQ(page->GetPropText("PenColor", &u), 1);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(page->GetPropText("PenColor", &i), 1);
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_EQ(page->GetPropText("PenAlignment", &w), 1);
  EXPECT_EQ(w, 0xFFFF);
  // The property was just read as 0xFFFF into 16 bits; through an int the same disagreement gives
  // INT32_MIN.
  EXPECT_EQ(page->GetPropRadio("PenAlignment", &i), 1);
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_EQ(page->GetPropText("ScaleSystem", &byte), 1);
  EXPECT_EQ(byte, 0xFF);
  // None of the markers is written.
  EXPECT_EQ(page->SetPropText("PenColor", 0xFFFFFFFFu), 0);
  EXPECT_EQ(page->SetPropText("PenColor", INT32_MIN), 0);
  // The braced type selects the 16-bit overload. A plain 0xFFFF is an int, for which the marker is
  // INT32_MIN, so it would not be recognised as one here.
  EXPECT_EQ(page->SetPropText("PenAlignment", uint16_t{0xFFFF}), 0);
  EXPECT_EQ(page->SetPropRadio("PenAlignment", INT32_MIN), 0);
  EXPECT_EQ(page->SetPropText("ScaleSystem", uint8_t{0xFF}), 0);
  EXPECT_EQ(Word(a, PROPERTY_PEN_ALIGNMENT), 1);
  // Graphic b already holds 2, so this write makes the two agree and the next read returns 2
  // instead of a marker.
  EXPECT_EQ(page->SetPropIndex("PenAlignment", 2), 1);
  EXPECT_EQ(Word(a, PROPERTY_PEN_ALIGNMENT), 2);
  EXPECT_EQ(page->GetPropIndex("PenAlignment", &i), 1);
  EXPECT_EQ(i, 2);
}

// Selected and unselected graphics merge to 2, the third state of a check box. On writing, 2 and 5
// are refused with 0 and change nothing, 1 sets, and a value below 1 clears.
TEST_F(SheetTest, CheckStatesAndTheirThirdState) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  GraphicSetSelected(a, 1);
  GraphicSetSelected(b, 0);
  int state = -1;
  EXPECT_EQ(page->GetPropCheck("Selected", &state), 1);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(page->SetPropCheck("Selected", 2), 0);
  EXPECT_EQ(page->SetPropCheck("Selected", 5), 0);
  EXPECT_EQ(GraphicGetSelected(a), 1);
  EXPECT_EQ(GraphicGetSelected(b), 0);
  EXPECT_EQ(page->SetPropCheck("Selected", 1), 1);
  EXPECT_EQ(GraphicGetSelected(b), 1);
  EXPECT_EQ(page->GetPropCheck("Selected", &state), 1);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(page->SetPropCheck("Selected", -3), 1);  // below 1 clears
  EXPECT_EQ(GraphicGetSelected(a), 0);
}

// The value comes from the first graphic, and the mask collects the bits in which a later one
// differs from it: 5 against 1 gives 4, 5 against 4 gives 1, together 5. Starting from {9, 9}
// shows that both fields are overwritten.
TEST_F(SheetTest, BitFieldsMergeAndKeepDisagreeingBits) {
  GraphicRecord* a = Add(GRAPHIC_KIND_TEXT);
  GraphicRecord* b = Add(GRAPHIC_KIND_TEXT);
  GraphicRecord* c = Add(GRAPHIC_KIND_TEXT);
  SetWord(a, PROPERTY_TEXT_FORMAT, 0x0005);
  SetWord(b, PROPERTY_TEXT_FORMAT, 0x0001);
  SetWord(c, PROPERTY_TEXT_FORMAT, 0x0004);
  DDP_BitField bits{9, 9};
  EXPECT_EQ(page->GetPropBits("TextFormat", &bits), 1);
  EXPECT_EQ(bits.value, 0x0005);
  EXPECT_EQ(bits.mask, 0x0004 | 0x0001);  // every later graphic counts
  // {mask 4, value 1} onto 6 gives 5: the disagreeing bit keeps its own state.
  SetWord(a, PROPERTY_TEXT_FORMAT, 0x0006);
  SetWord(b, PROPERTY_TEXT_FORMAT, 0x0000);
  // Here the mask names the bits to keep: 6 keeps its 4 and gains 1, giving 5, while 0 has no 4 to
  // keep and becomes 1.
  EXPECT_EQ(page->SetPropBits("TextFormat", DDP_BitField{0x0004, 0x0001}), 1);
  EXPECT_EQ(Word(a, PROPERTY_TEXT_FORMAT), 0x0005);
  EXPECT_EQ(Word(b, PROPERTY_TEXT_FORMAT), 0x0001);
  // An empty mask keeps no old bit, so the value replaces the whole word; c goes from 5 to 2.
  EXPECT_EQ(page->SetPropBits("TextFormat", DDP_BitField{0, 0x0002}), 1);
  EXPECT_EQ(Word(c, PROPERTY_TEXT_FORMAT), 0x0002);
  // Unlike the double read, a failed bit read clears its output to {0, 0}.
  EXPECT_EQ(page->GetPropBits("NoSuchProperty", &bits), 0);
  EXPECT_EQ(bits.mask, 0);
  EXPECT_EQ(bits.value, 0);
}

TEST_F(SheetTest, PropertyOfSomeKindsTouchesOnlyThoseGraphics) {
  GraphicRecord* line = Add();
  GraphicRecord* text = Add(GRAPHIC_KIND_TEXT);
  char* names[1] = {const_cast<char*>("TextSize")};
  int32_t id = -1;
  // The test needs a kind that lacks the name, so it is skipped if the default kind turns out to
  // know TextSize.
  if (GraphicGetIDsOfNames(line, names, 1, 0, &id)) GTEST_SKIP() << "every kind knows TextSize";
  double size = 3;
  GraphicSetProperty(text, PROPERTY_TEXT_SIZE, VT_R8, &size);
  double got = 0;
  // The line comes first in the selection but takes no part in the merge, so the text's 3 is
  // returned and not a marker. One graphic that knows the name is enough for a result of 1.
  EXPECT_EQ(page->GetPropText("TextSize", &got), 1);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(page->SetPropText("TextSize", 4.5), 1);
  GraphicGetPropertyEx(text, PROPERTY_TEXT_SIZE, 0, VT_R8, &got);
  EXPECT_EQ(got, 4.5);
  (void)line;
}

// ---- the queue of pending writes ----

struct Vars {
  double width = 0;
  CString info;
  int check = 0;
  DDP_BitField bits{0, 0};
  uint16_t word = 0;
};

// Status 0 means untouched and 1 changed by the user; a save writes back just the changed
// controls. DDP_PostProcessing comes last in the exchange because it runs the writes that the
// calls before it queued.
TEST_F(SheetTest, SaveWritesOnlyChangedControlsAndStampsTheTemplate) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  SetWidth(a, 1);
  SetWidth(b, 2);
  SetInfo(a, "x");
  SetInfo(b, "y");
  GraphicSetSelected(a, 1);
  Vars v;
  page->exchange = [&](CDataExchange* dx) {
    DDP_Text(dx, 10, v.width, "PenWidth");
    DDP_Text(dx, 11, v.info, "Info");
    DDP_Check(dx, 12, v.check, "Selected");
    DDP_PostProcessing(dx);
  };
  // An agreed value loaded, then changed behind the page: an untouched
  // control does not write it back.
  SetWidth(a, 2);
  page->Load();
  EXPECT_EQ(v.width, 2);
  // The page still holds 2 from the load, so a write-back would be visible as 2 in the graphic.
  SetWidth(a, 1);
  page->m_controlStatus = {{10, 0}, {11, 0}, {12, 0}};
  page->Save();
  EXPECT_EQ(Width(a), 1);
  page->Load();
  EXPECT_EQ(v.width, HUGE_VAL);
  EXPECT_STREQ(v.info, "\xFF");
  EXPECT_EQ(v.check, 2);
  page->m_controlStatus = {{10, 0}, {11, 0}, {12, 0}};
  page->Save();  // nothing touched: nothing written, even for the mixed selection
  EXPECT_EQ(Width(a), 1);
  EXPECT_EQ(Info(b), "y");
  page->SetControlStatus(11, 1);
  page->SetControlStatus(12, 1);  // left in its third state
  // The new text is set after the load, which would have replaced it with the loaded value.
  v.info = "typed";
  page->Save();
  EXPECT_EQ(Info(a), "typed");
  EXPECT_EQ(Info(b), "typed");
  // Control 10 stayed untouched, so b keeps its own width although the page variable holds a
  // marker.
  EXPECT_EQ(Width(b), 2);
  EXPECT_EQ(GraphicGetSelected(a), 1);
  EXPECT_EQ(GraphicGetSelected(b), 0);
  EXPECT_EQ(GraphicGetLastPropPage(a), 29900);
  EXPECT_EQ(GraphicGetLastPropPage(b), 29900);
  EXPECT_EQ(page->PendingWriteCount(), 0u);
}

// Loading resets the status of the controls that the exchange handles: 10 drops to 0, while 11,
// which no call names, keeps its 1.
TEST_F(SheetTest, LoadingMarksControlsUnchanged) {
  Add();
  Vars v;
  page->exchange = [&](CDataExchange* dx) { DDP_Text(dx, 10, v.width, "PenWidth"); };
  page->m_controlStatus = {{10, 1}, {11, 1}};
  page->Load();
  EXPECT_EQ(page->GetControlStatus(10), 0);
  EXPECT_EQ(page->GetControlStatus(11), 1);
}

TEST_F(SheetTest, WritesQueuedBeforeAFailedValidationRunAtTheNextSave) {
  GraphicRecord* a = Add();
  Vars v;
  bool fail = true;
  page->exchange = [&](CDataExchange* dx) {
    DDP_Text(dx, 10, v.width, "PenWidth");
    // Throwing between the two calls leaves the width's write queued but not run. UpdateData
    // catches the user exception and returns FALSE.
    if (fail && dx->m_bSaveAndValidate) AfxThrowUserException();
    DDP_PostProcessing(dx);
  };
  page->m_controlStatus = {{10, 1}};
  v.width = 3;
  EXPECT_FALSE(page->UpdateData(TRUE));
  EXPECT_EQ(page->PendingWriteCount(), 1u);
  EXPECT_EQ(Width(a), 0);
  fail = false;
  page->SetControlStatus(10, 0);  // untouched this time: the queued write still runs
  EXPECT_TRUE(page->UpdateData(TRUE));
  EXPECT_EQ(Width(a), 3);
}

// A record of another variable never replaces a member's write, whatever
// the low bits of their addresses.
TEST_F(SheetTest, EachVariableHasOneQueuedWriteRunInQueueOrder) {
  GraphicRecord* a = Add();
  std::vector<std::string> order;
  // The end routine is passed as a plain function pointer, so the lambda may not capture; it
  // reaches the local list through this static pointer.
  static std::vector<std::string>* log = nullptr;
  log = &order;
  auto end = [](CDataExchange*, int control, void*, const char*) { log->push_back(std::to_string(control)); };
  // Each row is exactly 65536 bytes and the array is aligned to that size, so the two row starts
  // differ only above the low 16 bits.
  alignas(65536) static double spaced[2][65536 / sizeof(double)] = {};
  void* first = &spaced[0][0];
  void* second = &spaced[1][0];  // the same low 16 bits
  page->QueueWrite(new PendingWriteRecord(end, 1, first, 5, "PenWidth"));
  page->QueueWrite(new PendingWriteRecord(end, 2, second, 5, "PenWidth"));
  page->QueueWrite(new PendingWriteRecord(end, 3, first, 5, "PenWidth"));  // replaces control 1
  page->QueueWrite(new PendingWriteRecord(end, 4, &order, 7, "PenWidth"));  // tag 7 is not run
  // Four records were queued, but the third took the place of the first, and the one with tag 7
  // still counts.
  EXPECT_EQ(page->PendingWriteCount(), 3u);
  CDataExchange dx(page, TRUE);
  DDP_PostProcessing(&dx);
  // The replacement keeps the old position in the queue, so 3 runs before 2. The record with tag 7
  // is discarded without a call.
  EXPECT_EQ(order, (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(page->PendingWriteCount(), 0u);
  (void)a;
}

TEST_F(SheetTest, AThrowingEndRoutineIsDroppedAndTheOthersRun) {
  GraphicRecord* a = Add();
  Vars v;
  v.width = 4;
  auto thrower = [](CDataExchange*, int, void*, const char*) { AfxThrowNotSupportedException(); };
  // Queued before the save, this record stands ahead of the width's write, so the exception must
  // not stop the rest of the queue.
  page->QueueWrite(new PendingWriteRecord(thrower, 1, &v.info, 8, "Info"));
  page->m_controlStatus = {{10, 1}};
  page->exchange = [&](CDataExchange* dx) {
    DDP_Text(dx, 10, v.width, "PenWidth");
    DDP_PostProcessing(dx);
  };
  page->Save();
  EXPECT_EQ(Width(a), 4);
  EXPECT_EQ(page->PendingWriteCount(), 0u);
}

// Every type's exchange queues a record whose tag runs and whose end
// routine writes the saved value.
TEST_F(SheetTest, EveryExchangeFunctionWritesItsType) {
  GraphicRecord* a = Add();
  struct Row {
    const char* what;
    std::function<void(CDataExchange*)> exchange;
    std::function<bool()> written;
  };
  // One variable per type selects the overload under test. The rows capture them by reference, so
  // they must live until the loop ends.
  double width = 0.75;
  float fwidth = 1.5f;
  UINT color = 0x00AB00;
  int icolor = 0x0000CD;
  uint16_t align = 3;
  uint8_t scale = 2;
  int radio = 1;
  uint16_t radio16 = 2;
  uint16_t check16 = 0;
  DDP_BitField set_at{0, 2};
  const Row rows[] = {
      {"double", [&](CDataExchange* dx) { DDP_Text(dx, 10, width, "PenWidth"); }, [&] { return Width(a) == 0.75; }},
      {"float", [&](CDataExchange* dx) { DDP_Text(dx, 10, fwidth, "PenWidth"); }, [&] { return Width(a) == 1.5; }},
      {"UINT", [&](CDataExchange* dx) { DDP_Text(dx, 10, color, "PenColor"); },
       [&] { return static_cast<UINT>(Word(a, PROPERTY_PEN_COLOR)) == 0xAB00; }},
      {"int", [&](CDataExchange* dx) { DDP_Text(dx, 10, icolor, "PenColor"); },
       [&] { return Word(a, PROPERTY_PEN_COLOR) == 0xCD; }},
      {"16-bit", [&](CDataExchange* dx) { DDP_Text(dx, 10, align, "PenAlignment"); },
       [&] { return Word(a, PROPERTY_PEN_ALIGNMENT) == 3; }},
      {"8-bit", [&](CDataExchange* dx) { DDP_Text(dx, 10, scale, "ScaleSystem"); },
       [&] { return Word(a, PROPERTY_SCALE_SYSTEM) == 2; }},
      {"radio", [&](CDataExchange* dx) { DDP_Radio(dx, 10, radio, "PenAlignment"); },
       [&] { return Word(a, PROPERTY_PEN_ALIGNMENT) == 1; }},
      {"radio 16", [&](CDataExchange* dx) { DDP_Radio(dx, 10, radio16, "PenAlignment"); },
       [&] { return Word(a, PROPERTY_PEN_ALIGNMENT) == 2; }},
      {"set at", [&](CDataExchange* dx) { DDP_TextSetAt(dx, 10, set_at, "PenAlignment"); },
       [&] { return Word(a, PROPERTY_PEN_ALIGNMENT) == 2; }},
      {"check 16", [&](CDataExchange* dx) { DDP_Check(dx, 10, check16, "PenAlignment"); },
       [&] { return Word(a, PROPERTY_PEN_ALIGNMENT) == 0; }},
  };
  // The status is set once for all rows, which share control 10. It has to stay 1 across the
  // saves, or later rows would count as untouched and write nothing.
  page->m_controlStatus = {{10, 1}};
  for (const Row& row : rows) {
    // The exchange holds a reference to the current row and is replaced on each pass, so it is run
    // only within that pass.
    page->exchange = [&](CDataExchange* dx) {
      row.exchange(dx);
      DDP_PostProcessing(dx);
    };
    page->Save();
    EXPECT_TRUE(row.written()) << row.what;
  }
}

}  // namespace
