// The dimension pages ("Format", "Advanced Format", "Advanced Text") on the
// host's sheet road, in a process whose application object exists before
// the plug-ins start: every control loaded, changed and written (undone as
// one record), ranges, merging, enabling, the preview's samples and
// scaling, and the round-off edit's precision.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dim_pages.h"
#include "dim_pages_fixture.h"
#include "mfc/prompts.h"
#include "propsheet/exchange.h"

namespace {

// The application object every page needs; made before any drawing app.
CWinApp g_application("DimPages");

using namespace dimpages;

// ---- the control table ------------------------------------------------------------------

enum How { kEdit, kBox, kPair, kRadio, kArrow, kColour, kSize, kFace };
// One row drives one pass of the big round-trip test. For kSize the expected number is worked out
// at run time from the list, and for kFace the font names are fixed in the test, so those rows
// leave written at 0. A value in written has to differ from stored, or the pass could not tell a
// write from no write.
struct Row {
  UINT page;
  int id;
  const char* name;
  How how;
  double stored;    // set on the dimension first
  const char* typed;  // edits: the text typed
  double written;   // what OK stores
  const char* caption;  // the control's own text or its label's
};

// Booleans, arrow indices and colours sit in the double columns and are cast to uint32_t before
// they reach the dimension. The order of the rows does not matter, because the test makes a new
// dimension for each row and deselects the earlier ones.
const Row kRows[] = {
    {kFormat, 32001, "$DIMTXT", kSize, 0.18, nullptr, 0, "&Height:"},
    {kFormat, 32022, "TextFont", kFace, 0, nullptr, 0, "&Font:"},
    {kFormat, 161, "$DIMTIH", kPair, 0, nullptr, 1, "Force Text Ho&rizontal"},
    {kFormat, 163, "$DIMTAD", kRadio, 0, nullptr, 1, "&Above"},
    {kFormat, 110, "$DIMTVP", kEdit, 0.5, "0.75", 0.75, "On Line A&djustment:"},
    {kFormat, 111, "$DIMTIX", kBox, 0, nullptr, 1, "Force Dimension Text &Inside Extension Lines"},
    {kFormat, 114, "$DIMBLK1", kArrow, 1, nullptr, 10, "&1 st:"},
    {kFormat, 116, "$DIMBLK2", kArrow, 2, nullptr, 11, "&2 nd:"},
    {kFormat, 118, "$DIMASZ", kEdit, 0.18, "0.3", 0.3, "Si&ze:"},
    {kFormat, 120, "$DIMDLE", kEdit, 0.05, "0.125", 0.125, "&Tick Extension:"},
    {kAdvancedFormat, 123, "$DIMTOFL", kBox, 1, nullptr, 0, "Force &Interior Line"},
    {kAdvancedFormat, 125, "$DIMSD1", kBox, 0, nullptr, 1, "&First Line"},
    {kAdvancedFormat, 126, "$DIMSD2", kBox, 0, nullptr, 1, "&Second Line"},
    {kAdvancedFormat, 127, "$DIMSOXD", kBox, 0, nullptr, 1, "O&utside Extension"},
    {kAdvancedFormat, 129, "$DIMDLI", kEdit, 0.38, "0.5", 0.5, "&Baseline Increment:"},
    {kAdvancedFormat, 32012, "$DIMCLRD", kColour, 0x0000FF, nullptr, 0xFF0000, "&Color"},
    {kAdvancedFormat, 133, "$DIMEXE", kEdit, 0.18, "0.25", 0.25, "&Extension:"},
    {kAdvancedFormat, 135, "$DIMEXO", kEdit, 0.0625, "0.1", 0.1, "&Offset:"},
    {kAdvancedFormat, 137, "$DIMSE1", kBox, 0, nullptr, 1, "Fi&rst Line"},
    {kAdvancedFormat, 138, "$DIMSE2", kBox, 0, nullptr, 1, "Seco&nd Line"},
    {kAdvancedFormat, 32013, "$DIMCLRE", kColour, 0x00FF00, nullptr, 0x0000FF, "Co&lor"},
    {kAdvancedFormat, 141, "$DIMSCALE", kEdit, 1, "2.5", 2.5, "Dimension Si&ze Scale:"},
    {kAdvancedText, 144, "$DIMGAP", kEdit, 0.09, "0.2", 0.2, "Text &Gap:"},
    {kAdvancedText, 158, "$DIMRND", kEdit, 0, "0.5", 0.5, "&Round Off:"},
    {kAdvancedText, 146, "$DIMLFAC", kEdit, 1, "0.5", 0.5, "Linear Measurement &Scale:"},
    {kAdvancedText, 32014, "$DIMCLRT", kColour, 0xFF0000, nullptr, 0x00FF00, "&Color:"},
    {kAdvancedText, 160, "$DIMAUN", kBox, 0, nullptr, 1, "Append &Units"},
    {kAdvancedText, 165, "$DIMZIN", kBox, 1, nullptr, 0, "Trailing &Zeros"},
    {kAdvancedText, 151, "$DIMTOL", kBox, 0, nullptr, 1, "&Append"},
    {kAdvancedText, 153, "$DIMTFAC", kEdit, 1, "0.75", 0.75, "Relative &Height:"},
    {kAdvancedText, 155, "$DIMTP", kEdit, 0, "0.01", 0.01, "+ve:"},
    {kAdvancedText, 157, "$DIMTM", kEdit, 0, "0.02", 0.02, "-ve:"},
};

// Whether a control of the page shows the text.
bool HasCaption(CWnd* page, const char* caption) {
  // The enumeration callback has to be a lambda without captures to convert to a function pointer,
  // so the text sought and the result travel through the LPARAM in this struct.
  struct Search {
    const char* text;
    bool found;
  } search{caption, false};
  // EnumChildWindows also visits children of children, so labels nested deeper are found too. The
  // text must match exactly, including the ampersand that marks the access key.
  EnumChildWindows(
      page->m_hWnd,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char text[128] = "";
        GetWindowText(child, text, sizeof text);
        // Once found is true it stays true. The callback returns TRUE even after a hit, so later
        // windows with other texts must not reset it.
        s->found = s->found || std::strcmp(text, s->text) == 0;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Names the pages never write, with the values they keep.
const char* const kNeverWritten[] = {"$DIMBLK", "$DIMSTYLE", "$DIMTSZ", "$$ArrowInside", "PenColor", "ExplodeScale"};

// A pass stores the starting value, opens the sheet, checks that the control shows it, changes the
// control, presses OK, checks the stored result and then undoes it. Reading the old value back
// after a single undo shows that the whole OK made one undo record.
TEST_F(DimPagesTest, EveryControlLoadsChangesAndWritesItsOwnPropertyWithUndo) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    for (GraphicRecord* g : Shown()) GraphicSetSelected(g, 0);  // kept for the undo records
    GraphicRecord* g = Linear();
    // The enabling conditions of the dependent controls hold.
    SetU(g, "$DIMTOL", row.id >= 152 && row.id <= 157 ? 1 : 0);
    // The tick extension edit is enabled when at least one arrow is a tick, which is index 10 in
    // the arrow list. Without this the enabled check further down would fail for control 120.
    if (row.id == 120) SetU(g, "$DIMBLK2", 10);
    // Reading either of the two horizontal text flags gives the OR of both, so the partner is
    // cleared as well. Otherwise the box could start checked although the row stores 0.
    if (row.how == kPair) SetU(g, "$DIMTOH", 0);
    // The property is set in the type its control works with: VT_UI4 for flags, arrows and
    // colours, VT_R8 for edits and sizes. A face has no numeric value, so it falls through both
    // branches.
    if (row.how == kColour || row.how == kArrow || row.how == kBox || row.how == kPair || row.how == kRadio)
      SetU(g, row.name, static_cast<uint32_t>(row.stored));
    else if (row.how != kFace)
      SetR(g, row.name, row.stored);
    GraphicSetTextFont(g, "Liberation Sans");
    // Starts as the table's value. The kSize case overwrites it through the reference capture,
    // because the number to expect depends on which list entry gets chosen.
    double expected = row.written;
    const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      CGraphicPropertyPage* page = Show(sheet, row.page);
      ASSERT_NE(page, nullptr);
      // The marks are cleared after the page is shown and before the control is touched, so the
      // regeneration flag tested after OK comes from this change.
      CleanCopies(sheet);
      EXPECT_TRUE(Enabled(page, row.id));
      EXPECT_TRUE(HasCaption(page, row.caption));
      switch (row.how) {
        case kEdit:
          // These four are plain factors and are compared as parsed numbers; the other edits are
          // compared with the drawing's own formatting of the length. The round-off edit 158 is
          // left out here, since its text uses a precision of its own that a later test covers.
          if (row.id == 141 || row.id == 146 || row.id == 153 || row.id == 110) {
            EXPECT_EQ(std::stod(Text(page, row.id)), row.stored);
          } else if (row.id != 158) {
            EXPECT_EQ(Text(page, row.id), Length(row.stored));
          }
          Type(page, row.id, row.typed);
          break;
        case kBox:
        case kPair:
          EXPECT_EQ(Check(page, row.id), static_cast<LRESULT>(row.stored));
          Click(page, row.id);
          break;
        case kRadio:
          // A stored 0 is shown by the neighbouring radio button 162, so that one must be checked
          // before the click on 163 moves the value to 1.
          EXPECT_EQ(Check(page, 162), BST_CHECKED);
          Click(page, row.id);
          break;
        case kArrow:
          EXPECT_EQ(Selected(page, row.id), static_cast<LRESULT>(row.stored));
          Choose(page, row.id, static_cast<int>(row.written));
          break;
        case kColour: {
          // Colours are compared by list position: the key is looked up in the picker and its
          // index must be the selected one. An unknown colour gives -1, which the ASSERT_GE below
          // catches before it could be chosen.
          EXPECT_EQ(Selected(page, row.id), ItemOfKey(page, row.id, static_cast<uint32_t>(row.stored)));
          const int item = ItemOfKey(page, row.id, static_cast<uint32_t>(row.written));
          ASSERT_GE(item, 0);
          Choose(page, row.id, item);
          break;
        }
        // The entries of the size list are not fixed in the table, so the case picks any entry
        // other than the current one and asks the picker what number its text stands for. That
        // number becomes the expected result.
        case kSize: {
          HWND sizes = GetDlgItem(page->m_hWnd, row.id);
          auto* picker = dynamic_cast<CFontSizeControl*>(CWnd::FromHandlePermanent(sizes));
          ASSERT_NE(picker, nullptr);
          char shown[64] = "";
          picker->ConvertFontSize(row.stored, shown);
          EXPECT_EQ(Text(page, row.id), shown);
          const auto count = static_cast<int>(SendMessage(sizes, CB_GETCOUNT, 0, 0));
          ASSERT_GE(count, 2) << "text '" << Text(page, row.id) << "' shown '" << shown << "'";
          // With entry 0 selected this takes 1, otherwise 0, so a selection of CB_ERR also leads
          // to entry 0. Two entries are enough for the choice to be a real change, hence the count
          // check before it.
          const int other = Selected(page, row.id) == 0 ? 1 : 0;
          char text[64] = "";
          SendMessage(sizes, CB_GETLBTEXT, static_cast<WPARAM>(other), reinterpret_cast<LPARAM>(text));
          picker->ReConvertFontSize(text, &expected);
          Choose(page, row.id, other);
          break;
        }
        case kFace: {
          // A start of -1 makes the search begin at the top of the list. A missing face gives
          // CB_ERR, which is negative and stops the case before anything is chosen.
          const auto item = SendDlgItemMessage(page->m_hWnd, row.id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>("Liberation Serif"));
          ASSERT_GE(item, 0);
          Choose(page, row.id, static_cast<int>(item));
          break;
        }
      }
      PressOK(d);
      // A sheet still visible after OK has refused the values. It must be ended here, or the modal
      // loop would have nothing to close it; the recorded message texts and the focused control
      // are put in the failure to show which value was refused.
      if (IsWindowVisible(d)) {
        std::string why;
        for (const auto& b : qv::mfc::RecordedAfxMessageBoxes()) why += b.text + "|";
        ADD_FAILURE() << "OK refused: " << why << " focus " << GetDlgCtrlID(GetFocus());
        EndDialog(d, IDCANCEL);
      }
    });
    EXPECT_EQ(result, IDOK);
    // An ASSERT inside the callback leaves only the callback, so the result decides here whether
    // the remaining checks of the row make sense.
    if (result != IDOK) continue;
    // The dimensions of earlier rows are still in the drawing but deselected, so exactly one
    // selected graphic is expected. It is looked up afresh rather than through g, so the test does
    // not depend on OK keeping the same record.
    ASSERT_EQ(Picked().size(), 1u);
    GraphicRecord* after = Picked()[0];
    EXPECT_TRUE(prGraphicGetFlags(after) & GRAPHIC_NEEDS_REGEN);
    if (row.how == kFace) {
      EXPECT_EQ(Font(after), "Liberation Serif");
    } else if (row.how == kEdit || row.how == kSize) {
      // The new number has been through text and back, so it is allowed 1e-6. The value restored
      // by undo never was text and is held to 1e-9.
      EXPECT_NEAR(R(after, row.name), expected, 1e-6);
    } else {
      EXPECT_EQ(U(after, row.name), static_cast<uint32_t>(expected));
    }
    // One click on one box must have written both flags; the row itself names just the first.
    if (row.how == kPair) {
      EXPECT_EQ(U(after, "$DIMTOH"), 1u);
    }
    // A return of 1 means one record was undone. The dimension itself must survive, so the
    // selection is counted and read again before the old value is compared.
    ASSERT_EQ(UndoEngineUndo(drawing), 1);
    ASSERT_EQ(Picked().size(), 1u);
    GraphicRecord* back = Picked()[0];
    if (row.how == kFace) {
      EXPECT_EQ(Font(back), "Liberation Sans");
    } else if (row.how == kEdit || row.how == kSize) {
      EXPECT_NEAR(R(back, row.name), row.stored, 1e-9);
    } else {
      EXPECT_EQ(U(back, row.name), static_cast<uint32_t>(row.stored));
    }
  }
}

// Values the pages could only write back changed (rounded to the display or
// to float precision): an untouched page writes nothing and marks nothing.
TEST_F(DimPagesTest, UntouchedControlsWriteNothingAndSixPropertiesAreNeverWritten) {
  GraphicRecord* g = Angular();
  const char* const reals[] = {"$DIMTXT", "$DIMTVP", "$DIMASZ", "$DIMDLE", "$DIMDLI", "$DIMEXE", "$DIMEXO",
                               "$DIMSCALE", "$DIMGAP", "$DIMRND", "$DIMLFAC", "$DIMTFAC", "$DIMTP", "$DIMTM"};
  for (const char* name : reals) SetR(g, name, 0.123456789);
  // Tolerance on and a tick as the first arrow enable the dependent edits, so they hold live
  // values on the untouched pages too.
  SetU(g, "$DIMTOL", 1);
  SetU(g, "$DIMBLK1", 10);
  SetU(g, "$DIMBLK", 7), SetU(g, "$DIMSTYLE", 3), SetU(g, "$DIMTSZ", 4), SetU(g, "$$ArrowInside", 1);
  SetR(g, "ExplodeScale", 1.0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    // A property page is created when it is first activated. Each of the three is shown so that
    // its controls are loaded and its exchange takes part in OK.
    for (UINT id : {kFormat, kAdvancedFormat, kAdvancedText}) ASSERT_NE(Show(sheet, id), nullptr);
    CleanCopies(sheet);
    PressOK(d);
    EXPECT_FALSE(IsWindowVisible(d));
  });
  // Exact equality is intended in the loop below: 0.123456789 has more digits than a display text
  // is likely to keep, so even a harmless looking rewrite through the text would show up as a
  // difference.
  GraphicRecord* after = Shown()[0];
  EXPECT_FALSE(prGraphicGetFlags(after) & GRAPHIC_NEEDS_REGEN);
  for (const char* name : reals) EXPECT_EQ(R(after, name), 0.123456789) << name;
  // Every control changed: the six stay as they were.
  const uint32_t pen_before = U(after, "PenColor");
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    Click(format, 161), Click(format, 163), Click(format, 111), Click(format, 121);
    // Neither arrow is a tick after this, so the tick extension edit is disabled when text is set
    // into it next. Setting the text by message works on a disabled window as well.
    Choose(format, 114, 3), Choose(format, 116, 4);
    Type(format, 118, "0.2"), Type(format, 120, "0.1");
    CGraphicPropertyPage* advanced = Show(sheet, kAdvancedFormat);
    for (int id : {123, 125, 126, 127, 137, 138}) Click(advanced, id);
    Type(advanced, 129, "0.4"), Type(advanced, 133, "0.2"), Type(advanced, 135, "0.1"), Type(advanced, 141, "2");
    CGraphicPropertyPage* text = Show(sheet, kAdvancedText);
    for (int id : {160, 165}) Click(text, id);
    Type(text, 144, "0.1"), Type(text, 158, "0.5"), Type(text, 146, "2"), Type(text, 153, "0.5");
    Type(text, 155, "0.1"), Type(text, 157, "0.2");
    PressOK(d);
    EXPECT_FALSE(IsWindowVisible(d));
  });
  after = Shown()[0];
  // Shows that the second OK did write the pages. Without it the unchanged values below would also
  // be met by a sheet that stored nothing.
  EXPECT_EQ(R(after, "$DIMSCALE"), 2.0);
  EXPECT_EQ(U(after, "$DIMBLK"), 7u);
  EXPECT_EQ(U(after, "$DIMSTYLE"), 3u);
  EXPECT_EQ(U(after, "$DIMTSZ"), 4u);
  EXPECT_EQ(U(after, "$$ArrowInside"), 1u);
  EXPECT_EQ(U(after, "PenColor"), pen_before);
  EXPECT_EQ(R(after, "ExplodeScale"), 1.0);
  EXPECT_EQ(R(after, "$DIMLFAC"), 2.0);  // not divided by an explode scale
}

// ---- ranges ---------------------------------------------------------------------------------

struct RangeCase {
  UINT page;
  int id;
  const char* name;
  const char* inside;  // an end of the range: accepted
  double inside_value;
  const char* outside;  // just beyond: refused with the range prompt
  const char* limits;   // as the prompt gives them
};

// The round-off has two rows because zero is accepted although the prompt gives 1E-07 as the lower
// limit: 0 passes, 0.00000001 is refused. The scale, the round-off and the linear factor end at
// 10000000, the others at 1E+38.
const RangeCase kRanges[] = {
    {kFormat, 118, "$DIMASZ", "0.0000001", 1e-7, "0", "1E-07 to 1E+38"},
    {kFormat, 120, "$DIMDLE", "0", 0, "-0.01", "0 to 1E+38"},
    {kAdvancedFormat, 129, "$DIMDLI", "0", 0, "-0.01", "0 to 1E+38"},
    {kAdvancedFormat, 133, "$DIMEXE", "0", 0, "-0.01", "0 to 1E+38"},
    {kAdvancedFormat, 135, "$DIMEXO", "0", 0, "-0.01", "0 to 1E+38"},
    {kAdvancedFormat, 141, "$DIMSCALE", "10000000", 1e7, "20000000", "1E-07 to 10000000"},
    {kAdvancedText, 144, "$DIMGAP", "0", 0, "-0.01", "0 to 1E+38"},
    {kAdvancedText, 158, "$DIMRND", "10000000", 1e7, "20000000", "1E-07 to 10000000"},
    {kAdvancedText, 158, "$DIMRND", "0", 0, "0.00000001", "1E-07 to 10000000"},
    {kAdvancedText, 146, "$DIMLFAC", "0.0000001", 1e-7, "0", "1E-07 to 10000000"},
    {kAdvancedText, 153, "$DIMTFAC", "0.0000001", 1e-7, "0", "1E-07 to 1E+38"},
    {kAdvancedText, 155, "$DIMTP", "0", 0, "-0.01", "0 to 1E+38"},
    {kAdvancedText, 157, "$DIMTM", "0", 0, "-0.01", "0 to 1E+38"},
};

TEST_F(DimPagesTest, RangeEndsAreAcceptedAndValuesBeyondThemPromptedWithTheLimits) {
  GraphicRecord* g = Linear();
  // Tolerance on and a tick arrow make the edits that depend on them available, so every row of
  // the table can be typed into.
  SetU(g, "$DIMTOL", 1);
  SetU(g, "$DIMBLK1", 10);
  for (const RangeCase& c : kRanges) {
    SCOPED_TRACE(std::string(c.name) + " " + c.outside);
    // Read anew for each row, because the accepted half of a row leaves its value behind. The
    // second round-off row, for example, starts from the 10000000 written by the first.
    const double before = R(Shown()[0], c.name);
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      CGraphicPropertyPage* page = Show(sheet, c.page);
      Type(page, c.id, c.outside);
      // Cleared after typing and right before OK, so the single message counted below can only
      // come from the attempt to save.
      qv::mfc::ClearRecordedAfxMessageBoxes();
      PressOK(d);
      ASSERT_TRUE(IsWindowVisible(d));
      const std::vector<qv::mfc::AfxMessageBoxCall> boxes = qv::mfc::RecordedAfxMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].help_id, static_cast<UINT>(AFX_IDP_PARSE_REAL_RANGE));
      EXPECT_EQ(boxes[0].text, std::string("Please enter a number from ") + c.limits + ".");
      // After a refusal the page stays active with the focus in the offending control, which lets
      // the user correct it in place.
      EXPECT_EQ(GetFocus(), GetDlgItem(page->m_hWnd, c.id));
      EXPECT_EQ(sheet->GetActivePage(), page);
      EndDialog(d, IDCANCEL);
    });
    // The refused value must not have been stored before the range check stopped the save, nor by
    // the cancel that follows it.
    EXPECT_EQ(R(Shown()[0], c.name), before);
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      Type(Show(sheet, c.page), c.id, c.inside);
      PressOK(d);
      if (IsWindowVisible(d)) {
        ADD_FAILURE() << "refused";
        EndDialog(d, IDCANCEL);
      }
    });
    // The tolerance of 1e-12 is far below the smallest limit, so a stored 0 would not pass for
    // 1e-7.
    EXPECT_NEAR(R(Shown()[0], c.name), c.inside_value, 1e-12);
  }
}

TEST_F(DimPagesTest, BadTextsKeepThePageAndWriteNothing) {
  GraphicRecord* g = Linear();
  SetR(g, "$DIMTVP", 0.5);
  // Two ways of failing are covered. Texts in the length edits 118 and 158 are refused without a
  // recorded message, while the plain number edits 110 and 141 prompt with the parse error. The
  // lower-case "indeterminate" is among them because the accepted word is matched with its capital
  // letter.
  struct Bad {
    UINT page;
    int id;
    const char* text;
    UINT prompt;  // 0: no message
  } const cases[] = {{kFormat, 118, "thick", 0},
                     {kAdvancedText, 158, "0.1.2", 0},
                     {kFormat, 110, "indeterminate", AFX_IDP_PARSE_REAL},
                     {kAdvancedFormat, 141, "big", AFX_IDP_PARSE_REAL},
                     {kAdvancedText, 158, "fine", 0}};
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      CGraphicPropertyPage* page = Show(sheet, c.page);
      Type(page, c.id, c.text);
      qv::mfc::ClearRecordedAfxMessageBoxes();
      PressOK(d);
      ASSERT_TRUE(IsWindowVisible(d));
      const std::vector<qv::mfc::AfxMessageBoxCall> boxes = qv::mfc::RecordedAfxMessageBoxes();
      if (c.prompt) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].help_id, c.prompt);
      } else {
        EXPECT_TRUE(boxes.empty());
      }
      EXPECT_EQ(GetFocus(), GetDlgItem(page->m_hWnd, c.id));
      EndDialog(d, IDCANCEL);
    });
  }
  EXPECT_EQ(R(Shown()[0], "$DIMTVP"), 0.5);
  // The refused round-off texts leave the exchange by its failure path. This reads the drawing's
  // precision variable afterwards to see that a 10 has not been left in it.
  int32_t precision = -1;
  TableGetIntVar(vars, 20529, &precision);
  EXPECT_NE(precision, 10);
}

// A font size that does not read stays indeterminate: nothing written, OK
// taken; a zero is refused by the range.
TEST_F(DimPagesTest, AnUnreadableTextHeightIsNotWritten) {
  GraphicRecord* g = Linear();
  SetR(g, "$DIMTXT", 0.25);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    HWND sizes = GetDlgItem(format->m_hWnd, 32001);
    // Clearing the selection first leaves the typed text as the combo's whole content. The edit
    // notification is then sent by hand, so the page learns of a change made from code.
    SendMessage(sizes, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowText(sizes, "tall");
    Notify(format, 32001, CBN_EDITCHANGE);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    PressOK(d);
    EXPECT_FALSE(IsWindowVisible(d));
    for (const auto& b : qv::mfc::RecordedAfxMessageBoxes()) ADD_FAILURE() << b.text;
  });
  EXPECT_EQ(R(Shown()[0], "$DIMTXT"), 0.25);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    HWND sizes = GetDlgItem(format->m_hWnd, 32001);
    SendMessage(sizes, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowText(sizes, "0 mm");
    Notify(format, 32001, CBN_EDITCHANGE);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    PressOK(d);
    // Unlike "tall", "0 mm" does read as a number, and zero is below the permitted range. The
    // sheet therefore stays open with one message instead of treating the height as indeterminate.
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(R(Shown()[0], "$DIMTXT"), 0.25);
}

// ---- the exchanges of the pages ---------------------------------------------------------

TEST_F(DimPagesTest, ArrowCombosListTheKindsByIndexAndNothingIsSelectedForAMixedArrow) {
  GraphicRecord* a = Linear();
  GraphicRecord* b = Linear();
  // The second arrows differ and the first ones agree, so one sheet shows both the mixed and the
  // common case.
  SetU(a, "$DIMBLK2", 4), SetU(b, "$DIMBLK2", 5);
  SetU(a, "$DIMBLK1", 12), SetU(b, "$DIMBLK1", 12);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = Show(sheet, kFormat);
    // The stored arrow number is the position in this list, so the order is part of the file data:
    // 0 is "None", 10 is "Tick" and 12 is "Solid Dot". Inserting a name in the middle would change
    // what existing dimensions mean.
    const std::vector<std::string> names = {"None",      "Filled 15", "Open 15",   "Closed 15", "Filled 30",
                                            "Open 30",   "Closed 30", "Filled 45", "Open 45",   "Closed 45",
                                            "Tick",      "Hollow Dot", "Solid Dot"};
    for (int id : {114, 116}) {
      ASSERT_EQ(SendDlgItemMessage(page->m_hWnd, id, CB_GETCOUNT, 0, 0), 13);
      for (int k = 0; k < 13; ++k) {
        char text[64] = "";
        SendDlgItemMessage(page->m_hWnd, id, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(text, names[static_cast<size_t>(k)]);
      }
    }
    EXPECT_EQ(Selected(page, 114), 12);
    EXPECT_EQ(Selected(page, 116), CB_ERR);  // 0xFFFF selects nothing
    PressOK(d);
  });
  // The empty selection must not be written back as an arrow number, so each dimension keeps its
  // own: 4 stays 4 and 5 stays 5.
  EXPECT_EQ(U(Shown()[0], "$DIMBLK2"), 4u);
  EXPECT_EQ(U(Shown()[1], "$DIMBLK2"), 5u);
}

TEST_F(DimPagesTest, TheOnLineAdjustmentShowsAndReadsIndeterminate) {
  GraphicRecord* a = Linear();
  GraphicRecord* b = Linear();
  SetR(a, "$DIMTVP", 0.5), SetR(b, "$DIMTVP", 1.0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = Show(sheet, kFormat);
    EXPECT_EQ(Text(page, 110), "Indeterminate");
    // Typing a number first and the word afterwards marks the control as changed while its final
    // text carries no value. OK must then succeed without levelling 0.5 and 1.0.
    Type(page, 110, "0.25");
    Type(page, 110, "Indeterminate");  // changed, but no value
    PressOK(d);
    EXPECT_FALSE(IsWindowVisible(d));
  });
  EXPECT_EQ(R(Shown()[0], "$DIMTVP"), 0.5);
  EXPECT_EQ(R(Shown()[1], "$DIMTVP"), 1.0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    Type(Show(sheet, kFormat), 110, "-0.25");
    PressOK(d);
  });
  // A negative adjustment is accepted, unlike the lengths that stop at 0, and a definite value
  // typed over a mixed one goes to both dimensions.
  for (GraphicRecord* g : Shown()) EXPECT_EQ(R(g, "$DIMTVP"), -0.25);
}

TEST_F(DimPagesTest, TheHorizontalBoxShowsEitherFlagAndSavesIntoBoth) {
  // The flags are given per dimension, first a and then b. A dimension counts as checked when
  // either of its flags is set, and the box is undecided when the two dimensions disagree after
  // that OR, as with 1,1 against 0,0.
  struct Case {
    uint16_t tih_a, toh_a, tih_b, toh_b;
    LRESULT shown;
  } const cases[] = {{0, 0, 0, 0, BST_UNCHECKED},
                     {0, 1, 0, 1, BST_CHECKED},   // read as either
                     {1, 0, 1, 0, BST_CHECKED},
                     {1, 1, 0, 0, BST_INDETERMINATE}};
  for (const Case& c : cases) {
    for (GraphicRecord* g : Shown()) GraphicSetSelected(g, 0);  // kept for the undo records
    GraphicRecord* a = Linear();
    GraphicRecord* b = Linear();
    SetU(a, "$DIMTIH", c.tih_a), SetU(a, "$DIMTOH", c.toh_a), SetU(b, "$DIMTIH", c.tih_b), SetU(b, "$DIMTOH", c.toh_b);
    LRESULT after_click = -1;
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      CGraphicPropertyPage* page = Show(sheet, kFormat);
      EXPECT_EQ(Check(page, 161), c.shown);
      Click(page, 161);
      after_click = Check(page, 161);
      PressOK(d);
    });
    // One click must lead out of the undecided state. If it did not, the comparison below would
    // expect BST_INDETERMINATE as a stored flag.
    ASSERT_NE(after_click, BST_INDETERMINATE);
    // Both flags stored as the box showed, on both dimensions (read raw
    // through a block read of each flag alone is not possible: the read
    // rule ORs them, so an unchecked box must have cleared both).
    ASSERT_EQ(Picked().size(), 2u);
    for (GraphicRecord* g : Picked()) {
      EXPECT_EQ(U(g, "$DIMTIH"), static_cast<uint32_t>(after_click));
      EXPECT_EQ(U(g, "$DIMTOH"), static_cast<uint32_t>(after_click));
    }
  }
}

// The exchanges themselves, on the "Format" page's controls.
TEST_F(DimPagesTest, ThePagesOwnExchangesBothWays) {
  using namespace qv::rulegen;
  Linear();
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = Show(sheet, kFormat);
    // Each call gets a fresh CDataExchange, loading when save is false and saving when it is true.
    // A failing exchange throws CUserException, which is turned into -1 so failures can be
    // compared like results; the handler must Delete the exception, as MFC throws it by pointer.
    // Both returns must deduce the same type, so the exchange has to return int.
    const auto run = [&](bool save, auto exchange) {
      CDataExchange dx(page, save);
      try {
        return exchange(&dx);
      } catch (CUserException* e) {
        e->Delete();
        return -1;
      }
    };
    // One box for two flags.
    const struct {
      // 0xFFFF is the mark of a mixed flag. It outweighs a set partner: 1 with 0xFFFF shows as
      // undecided, not as checked.
      uint16_t first, second;
      LRESULT shown;
    } pairs[] = {{0, 0, BST_UNCHECKED}, {1, 0, BST_CHECKED},       {0, 1, BST_CHECKED},
                 {0xFFFF, 0, BST_INDETERMINATE}, {1, 0xFFFF, BST_INDETERMINATE}};
    for (const auto& c : pairs) {
      uint16_t a = c.first, b = c.second;
      EXPECT_EQ(run(false, [&](CDataExchange* dx) { return DDX_CheckPair(1, dx, 161, a, b); }), 1);
      EXPECT_EQ(Check(page, 161), c.shown) << c.first << " " << c.second;
    }
    for (LRESULT state : {BST_CHECKED, BST_UNCHECKED, BST_INDETERMINATE}) {
      SendDlgItemMessage(page->m_hWnd, 161, BM_SETCHECK, static_cast<WPARAM>(state), 0);
      // The starting 7 is none of the possible results, so a flag the exchange failed to fill
      // would be noticed.
      uint16_t a = 7, b = 7;
      run(true, [&](CDataExchange* dx) { return DDX_CheckPair(1, dx, 161, a, b); });
      const uint16_t want = state == BST_INDETERMINATE ? 0xFFFF : static_cast<uint16_t>(state);
      EXPECT_EQ(a, want);
      EXPECT_EQ(b, want);
    }
    // Combo indices.
    uint16_t kind = 0xFFFF;
    // The mixed mark selects nothing, and a real index selects its entry. Loading 3 afterwards
    // shows that the empty selection is not sticky.
    run(false, [&](CDataExchange* dx) { return DDX_CBIndex16(1, dx, 114, kind); });
    EXPECT_EQ(Selected(page, 114), CB_ERR);
    kind = 3;
    run(false, [&](CDataExchange* dx) { return DDX_CBIndex16(1, dx, 114, kind); });
    EXPECT_EQ(Selected(page, 114), 3);
    SendDlgItemMessage(page->m_hWnd, 114, CB_SETCURSEL, 12, 0);
    run(true, [&](CDataExchange* dx) { return DDX_CBIndex16(1, dx, 114, kind); });
    EXPECT_EQ(kind, 12);
    // The on-line adjustment and reals shown mixed.
    double v = HUGE_VAL;
    // HUGE_VAL plays the part for reals that 0xFFFF plays for flags: a value on which the selected
    // dimensions disagree. It must come back as the same mark when the text is saved.
    run(false, [&](CDataExchange* dx) { return DDX_TextOrIndeterminate(1, dx, 110, v); });
    EXPECT_EQ(Text(page, 110), "Indeterminate");
    v = 0.5;
    run(false, [&](CDataExchange* dx) { return DDX_TextOrIndeterminate(1, dx, 110, v); });
    EXPECT_EQ(Text(page, 110), "0.5");
    const struct {
      const char* text;
      int result;
      double value;
    } reads[] = {{"Indeterminate", 1, HUGE_VAL}, {"0.25", 1, 0.25}, {"indeterminate", -1, 0}};
    for (const auto& c : reads) {
      Type(page, 110, c.text);
      v = 0;
      EXPECT_EQ(run(true, [&](CDataExchange* dx) { return DDX_TextOrIndeterminate(1, dx, 110, v); }), c.result);
      // The value is compared on success only, since a failed exchange makes no promise about what
      // it leaves in v.
      if (c.result == 1) {
        EXPECT_EQ(v, c.value) << c.text;
      }
    }
    Type(page, 110, "*****");
    // The same edit is read by the exchange that uses stars for a mixed value. The stars give
    // HUGE_VAL and count as a success, so such a control passes without a parse error.
    EXPECT_EQ(run(true, [&](CDataExchange* dx) { return DDX_TextOrMixed(1, dx, 110, v); }), 1);
    EXPECT_EQ(v, HUGE_VAL);
    Type(page, 110, "2");
    EXPECT_EQ(run(true, [&](CDataExchange* dx) { return DDX_TextOrMixed(1, dx, 110, v); }), 1);
    EXPECT_EQ(v, 2.0);
    EndDialog(d, IDCANCEL);
  });
}

TEST(DimPreviewScale, MapsIntoTheSampleAndCapsBeyondTheRange) {
  using namespace qv::rulegen;
  // Map takes the value, the top of its range and whether to cap. Here 0.2 of 0.4 is about half
  // the range, so the size lands halfway between 0.01 and 0.175, at about 0.0925. With capping,
  // 0.5 gives the top of 0.175; without it, 0.8 runs on to about 0.34.
  EXPECT_DOUBLE_EQ(kSizeScale.Map(0.2, 0.4, true), (0.2 - 1e-7) / (0.4 - 1e-7) * 0.165 + 0.01);
  EXPECT_DOUBLE_EQ(kSizeScale.Map(0.5, 0.4, true), 0.175);
  EXPECT_DOUBLE_EQ(kSizeScale.Map(0.8, 0.4, false), (0.8 - 1e-7) / (0.4 - 1e-7) * 0.165 + 0.01);
  EXPECT_DOUBLE_EQ(kLengthScale.Map(0.05, 0.1, true), 0.05);
  EXPECT_DOUBLE_EQ(kScaleScale.Map(5, 2, true), 1.5);
  EXPECT_DOUBLE_EQ(kFactorScale.Map(4, 2, true), 2.0);
  // A range that cannot scale gives the top, never NaN.
  EXPECT_DOUBLE_EQ(kSizeScale.Map(1e-8, 2e-8, true), 0.175);
  // A NaN gives the top of the length scale, 0.1, even though capping is off, so it cannot reach
  // the geometry of the sample.
  EXPECT_DOUBLE_EQ(kLengthScale.Map(std::nan(""), 0.1, false), 0.1);
  // The position is mapped linearly from the range -1 to 1 onto -2 to 2, as (v + 1) / 2 * 4 - 2.
  // So 0.5 gives 1, and 3 gives 6, which is cut to 2 when capping is asked for.
  EXPECT_DOUBLE_EQ(MapVerticalPosition(0, -1, 1, true), 0);
  EXPECT_DOUBLE_EQ(MapVerticalPosition(0.5, -1, 1, true), 1);
  EXPECT_DOUBLE_EQ(MapVerticalPosition(-3, -1, 1, true), -2);
  EXPECT_DOUBLE_EQ(MapVerticalPosition(3, -1, 1, true), 2);
  EXPECT_DOUBLE_EQ(MapVerticalPosition(3, -1, 1, false), 6);
}

// ---- merging --------------------------------------------------------------------------------

TEST_F(DimPagesTest, DisagreeingArrowSizesStayIndeterminateAndBothAreKept) {
  GraphicRecord* a = Linear();
  GraphicRecord* b = Linear();
  SetR(a, "$DIMASZ", 0.18), SetR(b, "$DIMASZ", 0.25);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = Show(sheet, kFormat);
    EXPECT_EQ(Text(page, 118), "");
    // This change makes OK write the dimensions. The two arrow sizes must survive that write
    // because their empty edit carries no common value.
    Type(Show(sheet, kAdvancedFormat), 133, "0.3");  // another control changed
    PressOK(d);
  });
  EXPECT_EQ(R(Shown()[0], "$DIMASZ"), 0.18);
  EXPECT_EQ(R(Shown()[1], "$DIMASZ"), 0.25);
  EXPECT_NEAR(R(Shown()[1], "$DIMEXE"), 0.3, 1e-12);
}

TEST_F(DimPagesTest, MixedScalesShowStarsAndAreNeitherCheckedNorWritten) {
  GraphicRecord* a = Linear();
  GraphicRecord* b = Linear();
  // A stored 0 would be refused by the scale's range if it were shown alone. Since the two
  // dimensions disagree, the control shows stars and the range check is passed over, so OK goes
  // through and the 0 remains.
  SetR(a, "$DIMSCALE", 1), SetR(b, "$DIMSCALE", 0);  // 0 from a file: outside the range
  SetR(a, "$DIMLFAC", 2), SetR(b, "$DIMLFAC", 3);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    EXPECT_EQ(Text(Show(sheet, kAdvancedFormat), 141), "*****");
    EXPECT_EQ(Text(Show(sheet, kAdvancedText), 146), "*****");
    PressOK(d);
    EXPECT_FALSE(IsWindowVisible(d));
  });
  EXPECT_EQ(R(Shown()[0], "$DIMSCALE"), 1.0);
  EXPECT_EQ(R(Shown()[1], "$DIMSCALE"), 0.0);
  EXPECT_EQ(R(Shown()[1], "$DIMLFAC"), 3.0);
}

TEST_F(DimPagesTest, AnAngularAndALinearDimensionGiveThePagesOnceWithTheFirstKindsSample) {
  Angular();
  Linear();
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    int counts[3] = {};
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      const UINT id = static_cast<CGraphicPropertyPage*>(sheet->GetPage(i))->m_nTemplateID;
      // The three template ids are consecutive, so the distance from kFormat is the index into the
      // counters. Other pages of the sheet are skipped.
      if (id >= kFormat && id <= kAdvancedText) ++counts[id - kFormat];
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);
    for (UINT id : {kFormat, kAdvancedFormat, kAdvancedText}) {
      CGraphicPropertyPage* page = Show(sheet, id);
      ASSERT_NE(page->m_pPreviewGraphic, nullptr);
      // The angular dimension was added first, so its method supplies the sample on all three
      // pages, also for the linear one.
      EXPECT_EQ(GraphicGetRegenMethod(page->m_pPreviewGraphic), method[1]);
      EXPECT_EQ(std::strcmp(page->GetRuntimeClass()->m_lpszClassName, "CGraphicPropertyPage"), 0);
    }
    EndDialog(d, IDCANCEL);
  });
}

// ---- enabling ------------------------------------------------------------------------------

TEST_F(DimPagesTest, DependentControlsFollowTextPlaceArrowsAndTolerance) {
  // The text is placed above the line at the start, so the on-line adjustment begins disabled, and
  // tolerance begins enabled. The arrows are left as the dimension was made, with no tick among
  // them.
  GraphicRecord* g = Linear();
  SetU(g, "$DIMTAD", 1);
  SetU(g, "$DIMTOL", 1);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    for (int id : {109, 110, 119, 120}) EXPECT_FALSE(Enabled(format, id)) << id;
    Click(format, 162);
    EXPECT_TRUE(Enabled(format, 109));
    EXPECT_TRUE(Enabled(format, 110));
    Click(format, 164);
    EXPECT_FALSE(Enabled(format, 110));
    Choose(format, 116, 10);
    EXPECT_TRUE(Enabled(format, 119));
    EXPECT_TRUE(Enabled(format, 120));
    Choose(format, 114, 10);
    Choose(format, 116, 3);
    EXPECT_TRUE(Enabled(format, 120));  // the first is a tick
    // The last tick goes away here. The extension depends on either arrow, so it must be disabled
    // only once both are something else.
    Choose(format, 114, 2);
    EXPECT_FALSE(Enabled(format, 119));
    EXPECT_FALSE(Enabled(format, 120));
    // Re-evaluated by the exchange too.
    EXPECT_TRUE(format->UpdateData(TRUE));
    EXPECT_FALSE(Enabled(format, 120));
    EXPECT_TRUE(Enabled(format, 121) == FALSE);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(format->m_hWnd, 121)));  // the host's filter holds 4
    CGraphicPropertyPage* text = Show(sheet, kAdvancedText);
    for (int id = 152; id <= 157; ++id) EXPECT_TRUE(Enabled(text, id)) << id;
    Click(text, 151);
    for (int id = 152; id <= 157; ++id) EXPECT_FALSE(Enabled(text, id)) << id;
    Click(text, 151);
    for (int id = 152; id <= 157; ++id) EXPECT_TRUE(Enabled(text, id)) << id;
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(DimPagesTest, TheAssociativityBoxIsOfferedUnlessTheFilterHoldsFour) {
  GraphicRecord* g = Linear();
  // The dimension is deselected and its pages are added by hand, so the sheet runs with the plain
  // GRAPHIC_NORMAL filter instead of the one the fixture's sheet uses.
  GraphicSetSelected(g, 0);
  CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, app, drawing, root, GRAPHIC_NORMAL);
  AddGraphicPropertyPage(app, g, sheet);
  bool visible = false, enabled = false;
  // The driver has to be in place before DoModal, which does not return until the dialog ends. The
  // states are copied to locals because the page's windows are gone after that, and the driver is
  // reset since it refers to those locals.
  qv::win::SetDialogDriver([&](HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    visible = IsWindowVisible(GetDlgItem(format->m_hWnd, 121)) != 0;
    enabled = Enabled(format, 121);
    EndDialog(d, IDCANCEL);
  });
  sheet->DoModal();
  qv::win::SetDialogDriver(nullptr);
  delete sheet;
  EXPECT_TRUE(visible);
  EXPECT_TRUE(enabled);
}

// ---- previews -----------------------------------------------------------------------------

struct V {
  double x, y;
  uint32_t flags;
};
// Coordinates and flags are copied out, so the result stays usable after the graphic is changed or
// disposed of.
std::vector<V> Vertices(GraphicRecord* g) {
  std::vector<V> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.push_back({VertexGetX(v), VertexGetY(v), VertexGetFlags(v)});
  return out;
}
// A child is taken when it has all bits of the mask. A mask of 0 therefore takes every child,
// which the sample test uses to find the circle.
std::vector<GraphicRecord*> Children(GraphicRecord* g, uint32_t mask) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, 0); c; c = GraphicNext(g, &it, 0, 0))
    if ((prGraphicGetFlags(c) & mask) == mask) out.push_back(c);
  return out;
}

struct SampleCase {
  // The index into the fixture's kinds and methods. The circle's centre, radius and colours count
  // only when circle is true and are left at 0 otherwise.
  int kind;
  std::vector<std::pair<double, double>> vertices;
  std::vector<std::pair<double, double>> outline;
  bool circle;
  double cx, cy, r;
  int32_t circle_pen, circle_brush;
};

TEST_F(DimPagesTest, EachKindHasItsSampleOverItsPartOutline) {
  // The distance from the centre (0.425, 0.375) to the dimension point (0.65, 0.3), about 0.237.
  // The sample's circle must pass through that point for the dimension to touch its edge.
  const double dia_r = std::hypot(0.225, 0.075);
  const SampleCase cases[] = {
      {0, {{0.35, 0.35}, {0.2, 0.4}, {0.35, 0.35}, {0.45, 0.65}, {0.45, 0.65}, {0.45, 0.65}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.45}, {0.2, 0.4}, {0.15, 0.25}, {0.3, 0.2}, {0.35, 0.35},
        {0.8, 0.2}, {1.05, 0.2}, {1.05, 0.05}, {0.05, 0.05}}, false, 0, 0, 0, 0, 0},
      {1, {{0.325, 0.125}, {0.2, 0.5}, {0.575, 0.25}, {0.5, 0.65}, {0.5, 0.65}, {0.5, 0.65}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.5}, {0.2, 0.5}, {0.325, 0.125}, {0.575, 0.25},
        {1.05, 0.25}, {1.05, 0.05}, {0.05, 0.05}}, false, 0, 0, 0, 0, 0},
      {2, {{0.425, 0.375}, {0.65, 0.3}, {0.65, 0.6}, {0.65, 0.6}, {0.65, 0.6}},
       {{0.04, 0.02}, {1.06, 0.04}, {0.05, 0.025}, {0.05, 0.5}, {0.2, 0.45}, {0.8, 0.25}, {1.05, 0.25},
        {1.05, 0.025}, {0.05, 0.025}}, true, 0.425, 0.375, dia_r, 0x80, 0xC0C0C0},
      {3, {{0.425, 0.375}, {0.65, 0.3}, {0.65, 0.6}, {0.65, 0.6}, {0.65, 0.6}},
       {{0.04, 0.02}, {1.06, 0.04}, {0.05, 0.025}, {0.05, 0.5}, {0.2, 0.45}, {0.8, 0.25}, {1.05, 0.25},
        {1.05, 0.025}, {0.05, 0.025}}, true, 0.425, 0.375, dia_r, 0x80, 0xC0C0C0},
      {4, {{0, 0}, {0.2, 0.45}, {0.6, 0.6}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.65}, {0.25, 0.65}, {0.25, 0.55}, {0.2, 0.45},
        {0.25, 0.35}, {0.25, 0.25}, {1.05, 0.25}, {1.05, 0.05}, {0.05, 0.05}}, false, 0, 0, 0, 0, 0},
      {5, {{0, 0}, {0, 0}, {0.2, 0.2}, {0.45, 0.45}, {0.525, 0.45}},
       {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.65}, {0.35, 0.65}, {0.35, 0.25}, {1.05, 0.25},
        {1.05, 0.05}, {0.05, 0.05}}, true, 0.2, 0.2, 0.1, 0, 0xFFFFFF},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(kKinds[c.kind]);
    // The caller owns the sample: it belongs to no drawing and is disposed of at the end of each
    // pass, which takes the outline and circle lists read from it out of use.
    GraphicRecord* sample = qv::rulegen::DimPreviewGraphic(method[c.kind]);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(GraphicGetKind(sample), GRAPHIC_KIND_VERTEX);
    EXPECT_EQ(GraphicGetRegenMethod(sample), method[c.kind]);
    const std::vector<V> vs = Vertices(sample);
    ASSERT_EQ(vs.size(), c.vertices.size());
    for (size_t i = 0; i < vs.size(); ++i) {
      EXPECT_DOUBLE_EQ(vs[i].x, c.vertices[i].first);
      EXPECT_DOUBLE_EQ(vs[i].y, c.vertices[i].second);
      EXPECT_EQ(vs[i].flags, VERTEX_FLAGS_DEFAULT & ~1u) << i;
    }
    if (c.kind == 5) {
      const char* text = static_cast<const char*>(GraphicGetKindData(sample));
      ASSERT_NE(text, nullptr);
      // The seven characters of "2D Hole" and the terminating zero. The length counts the
      // terminator because the text is kept as raw kind data.
      EXPECT_EQ(GraphicGetKindDataLength(sample), 8);
      EXPECT_STREQ(text, "2D Hole");
    }
    const std::vector<GraphicRecord*> outlines = Children(sample, qv::rulegen::kOutlineFlag);
    ASSERT_EQ(outlines.size(), 1u);
    GraphicRecord* outline = outlines[0];
    EXPECT_FALSE(prGraphicGetFlags(outline) & GRAPHIC_GENERATED);
    EXPECT_TRUE(GraphicGetClosed(outline));
    EXPECT_EQ(GraphicGetPenColor(outline), 0);
    EXPECT_EQ(GraphicGetBrushColor(outline), 0xC0C000);
    EXPECT_EQ(GraphicGetBrushStyle(outline), 1);
    const std::vector<V> os = Vertices(outline);
    ASSERT_EQ(os.size(), c.outline.size());
    for (size_t i = 0; i < os.size(); ++i) {
      EXPECT_DOUBLE_EQ(os[i].x, c.outline[i].first);
      EXPECT_DOUBLE_EQ(os[i].y, c.outline[i].second);
      // The first three points are reached with the pen up: two set no line, and the third is
      // where the outline begins. Drawing starts at index 3, and the last point repeats the third
      // one to complete the shape.
      EXPECT_EQ((os[i].flags & VERTEX_PEN_DOWN) != 0, i >= 3) << i;
    }
    // The circle hangs below the outline, not directly below the sample, so it is looked for among
    // the outline's children.
    const std::vector<GraphicRecord*> circles = Children(outline, 0);
    ASSERT_EQ(circles.size(), c.circle ? 1u : 0u);
    if (c.circle) {
      GraphicRecord* circle = circles[0];
      EXPECT_EQ(GraphicGetKind(circle), GRAPHIC_KIND_ARC);
      VertexRecord* centre = ArcGetCenter(circle);
      ASSERT_NE(centre, nullptr);
      EXPECT_NEAR(VertexGetX(centre), c.cx, 1e-12);
      EXPECT_NEAR(VertexGetY(centre), c.cy, 1e-12);
      EXPECT_NEAR(ArcGetMajor(circle), c.r, 1e-12);
      EXPECT_TRUE(ArcIsCircular(circle));
      EXPECT_EQ(GraphicGetPenColor(circle), c.circle_pen);
      EXPECT_EQ(GraphicGetBrushColor(circle), c.circle_brush);
      EXPECT_EQ(GraphicGetBrushStyle(circle), 1);
    }
    GraphicDispose(&sample);
  }
  // No sample for another kind.
  EXPECT_EQ(qv::rulegen::DimPreviewGraphic(RegenMethodFromName(app, "QVW25Brush")), nullptr);
  EXPECT_EQ(qv::rulegen::DimPreviewGraphic(0), nullptr);
}

TEST_F(DimPagesTest, PreviewValuesAreScaledIntoTheSampleWithinAndBeyondTheirRanges) {
  // The values are chosen so that the top of each range is easy to follow: it is twice the stored
  // value, as 0.2 gives 0.4 and 0.3 gives 0.6. A zero has no double to use and falls back to a
  // fixed top.
  GraphicRecord* g = Linear();
  SetR(g, "$DIMASZ", 0.2);   // maximum 0.4
  SetR(g, "$DIMTVP", 0.5);   // -1 to 1
  SetR(g, "$DIMEXE", 0.3);   // maximum 0.6 (a sibling's range)
  SetR(g, "$DIMGAP", 0);     // fallback maximum 0.1
  SetR(g, "$DIMSCALE", 0);   // fallback maximum 1.5
  SetU(g, "$DIMTOL", 1);
  SetR(g, "$DIMTFAC", 1);    // maximum 2
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    ASSERT_NE(format->m_pPreviewGraphic, nullptr);
    // The first update copied the siblings' values in their ranges.
    EXPECT_NEAR(PreviewR(format, "$DIMEXE"), 0.3 / 0.6 * 0.1, 1e-12);
    // The tolerance height factor 1 lies halfway to its top of 2, so the preview has about 1.005
    // on a scale from 0.01 to 2.
    EXPECT_NEAR(PreviewR(format, "$DIMTFAC"), (1 - 1e-7) / (2 - 1e-7) * 1.99 + 0.01, 1e-12);
    EXPECT_NEAR(PreviewR(format, "$DIMASZ"), (0.2 - 1e-7) / (0.4 - 1e-7) * 0.165 + 0.01, 1e-12);
    // The range stays the one derived when the page opened: 0.1 is still measured against 0.4
    // although the arrow size is no longer 0.2. Values past either end stop at the limits of the
    // sample, as -3 does at -2.
    const struct {
      int id;
      const char* text;
      const char* name;
      double preview;
    } steps[] = {{118, "0.1", "$DIMASZ", (0.1 - 1e-7) / (0.4 - 1e-7) * 0.165 + 0.01},
                 {118, "5", "$DIMASZ", 0.175},
                 {110, "0.5", "$DIMTVP", (0.5 + 1) / 2 * 4 - 2},
                 {110, "3", "$DIMTVP", 2},
                 {110, "-3", "$DIMTVP", -2}};
    for (const auto& s : steps) {
      Type(format, s.id, s.text);
      EXPECT_NEAR(PreviewR(format, s.name), s.preview, 1e-12) << s.text;
    }
    // Siblings are copied on the first update only.
    SetR(format->m_pPreviewGraphic, "$DIMEXE", 0.07);
    // The 0.07 was planted in the sample by hand. An update that copied the sibling values again
    // would replace it with 0.05.
    Type(format, 118, "0.2");
    EXPECT_EQ(PreviewR(format, "$DIMEXE"), 0.07);
    CGraphicPropertyPage* advanced = Show(sheet, kAdvancedFormat);
    Type(advanced, 133, "0.15");
    EXPECT_NEAR(PreviewR(advanced, "$DIMEXE"), 0.15 / 0.6 * 0.1, 1e-12);
    Type(advanced, 133, "7");
    EXPECT_NEAR(PreviewR(advanced, "$DIMEXE"), 0.1, 1e-12);
    Type(advanced, 141, "0.75");
    // Half of the fallback range gives 0.5, and the scale adds its lower end of 0.5, so the
    // preview scale is 1. Beyond the range it stops at 1.5.
    EXPECT_NEAR(PreviewR(advanced, "$DIMSCALE"), (0.75 - 1e-7) / (1.5 - 1e-7) + 0.5, 1e-7);
    Type(advanced, 141, "9");
    EXPECT_NEAR(PreviewR(advanced, "$DIMSCALE"), 1.5, 1e-12);
    CGraphicPropertyPage* text = Show(sheet, kAdvancedText);
    Type(text, 144, "0.05");
    EXPECT_NEAR(PreviewR(text, "$DIMGAP"), 0.05, 1e-12);
    Type(text, 144, "1");
    EXPECT_NEAR(PreviewR(text, "$DIMGAP"), 0.1, 1e-12);
    Type(text, 153, "3");
    EXPECT_NEAR(PreviewR(text, "$DIMTFAC"), 2.0, 1e-12);
    Type(text, 155, "0.25");
    // Tolerance values go into the preview unscaled, unlike the lengths around them.
    EXPECT_NEAR(PreviewR(text, "$DIMTP"), 0.25, 1e-12);
    // Without tolerance the tolerance values stay as they were.
    Click(text, 151);
    EXPECT_EQ(PreviewU(text, "$DIMTOL"), 0u);
    Type(text, 155, "0.5");
    // The edit now reads 0.5, but with tolerance off the page does not pass it on, so the sample
    // keeps 0.25.
    EXPECT_NEAR(PreviewR(text, "$DIMTP"), 0.25, 1e-12);
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(DimPagesTest, AThirdStateBoxTakesADefiniteStateInThePreview) {
  GraphicRecord* a = Linear();
  GraphicRecord* b = Linear();
  // The two dimensions disagree on each box, which is how the boxes come to show the third state
  // when the pages open.
  SetU(a, "$DIMTIX", 1), SetU(b, "$DIMTIX", 0);
  SetU(a, "$DIMTIH", 1), SetU(a, "$DIMTOH", 1), SetU(b, "$DIMTIH", 0), SetU(b, "$DIMTOH", 0);
  SetU(a, "$DIMZIN", 1), SetU(b, "$DIMZIN", 0);
  SetU(a, "$DIMAUN", 1), SetU(b, "$DIMAUN", 0);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    ASSERT_EQ(Check(format, 111), BST_INDETERMINATE);
    ASSERT_EQ(Check(format, 161), BST_INDETERMINATE);
    // A change reported while the box is undecided: the opposite of the
    // state last shown (none yet: 0), so checked.
    Notify(format, 111, BN_CLICKED);
    EXPECT_EQ(Check(format, 111), BST_CHECKED);
    EXPECT_EQ(PreviewU(format, "$DIMTIX"), 1u);
    // The notification is sent without a click, so the page itself has to settle the box. This one
    // goes to unchecked from its first undecided state, where 111 went to checked; the trailing
    // zeros box below behaves like this one.
    Notify(format, 161, BN_CLICKED);
    EXPECT_EQ(Check(format, 161), BST_UNCHECKED);
    EXPECT_EQ(PreviewU(format, "$DIMTIH"), 0u);
    CGraphicPropertyPage* text = Show(sheet, kAdvancedText);
    Notify(text, 165, BN_CLICKED);
    EXPECT_EQ(Check(text, 165), BST_UNCHECKED);
    EXPECT_EQ(PreviewU(text, "$DIMZIN"), 0u);
    Notify(text, 160, BN_CLICKED);
    EXPECT_EQ(Check(text, 160), BST_CHECKED);
    SendDlgItemMessage(text->m_hWnd, 160, BM_SETCHECK, BST_INDETERMINATE, 0);
    Notify(text, 160, BN_CLICKED);  // last shown checked: now unchecked
    EXPECT_EQ(Check(text, 160), BST_UNCHECKED);
    EXPECT_EQ(PreviewU(text, "$DIMAUN"), 0u);
    EndDialog(d, IDCANCEL);
  });
}

// ---- end to end ------------------------------------------------------------------------------

std::vector<GraphicRecord*> Generated(GraphicRecord* g) { return Children(g, GRAPHIC_GENERATED); }
size_t Texts(GraphicRecord* g) {
  size_t n = 0;
  for (GraphicRecord* c : Generated(g)) n += GraphicGetKind(c) == GRAPHIC_KIND_TEXT;
  return n;
}
// A graphic without vertices gives HUGE_VAL, which fails the comparisons made with the result
// instead of passing as some coordinate.
double LowestX(GraphicRecord* g) {
  double x = HUGE_VAL;
  for (const V& v : Vertices(g)) x = std::min(x, v.x);
  return x;
}

TEST_F(DimPagesTest, ALinearAndAnAngularDimensionTakeTickTextPlaceToleranceAndScaleInOneRecord) {
  GraphicRecord* lin = Linear();
  GraphicRecord* ang = Angular();
  for (GraphicRecord* g : {lin, ang}) SetR(g, "$DIMTXT", 0.18), SetR(g, "$DIMGAP", 0.09);
  RegenMethodRegen(app, method[0], lin);
  RegenMethodRegen(app, method[1], ang);
  // The baseline for a plain linear dimension. The later checks pick children by position, so they
  // depend on the order in which the regeneration makes them.
  ASSERT_EQ(Generated(lin).size(), 7u);
  const size_t ang_texts = Texts(ang);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    // The second arrow is left alone, and its number must still be 1 after OK although its
    // neighbour on the same page was written.
    Choose(format, 114, 10);
    Type(format, 120, "0.1");
    Click(format, 163);
    CGraphicPropertyPage* advanced = Show(sheet, kAdvancedFormat);
    Type(advanced, 141, "2");
    CGraphicPropertyPage* text = Show(sheet, kAdvancedText);
    Type(text, 144, "0.05");
    Click(text, 151);
    Type(text, 155, "0.01");
    Type(text, 157, "0.02");
    PressOK(d);
  });
  ASSERT_EQ(result, IDOK);
  std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (GraphicRecord* g : shown) {
    EXPECT_EQ(U(g, "$DIMBLK1"), 10u);
    EXPECT_EQ(U(g, "$DIMBLK2"), 1u);
    EXPECT_EQ(U(g, "$DIMTAD"), 1u);
    EXPECT_EQ(U(g, "$DIMTOL"), 1u);
    EXPECT_NEAR(R(g, "$DIMDLE"), 0.1, 1e-12);
    EXPECT_NEAR(R(g, "$DIMGAP"), 0.05, 1e-12);
    EXPECT_NEAR(R(g, "$DIMTP"), 0.01, 1e-12);
    EXPECT_NEAR(R(g, "$DIMTM"), 0.02, 1e-12);
    EXPECT_EQ(R(g, "$DIMSCALE"), 2.0);
  }
  // The linear dimension regenerated: the tick's half runs past the first
  // point by the scaled extension, the text sits above the line by the
  // scaled gap, and two tolerance texts follow it.
  GraphicRecord* l = shown[0];
  RegenMethodRegen(app, method[0], l);
  std::vector<GraphicRecord*> kids = Generated(l);
  ASSERT_EQ(kids.size(), 9u);
  // The extension 0.1 times the scale 2 gives 0.2, measured outward from the first point at x = 0,
  // hence -0.2.
  EXPECT_NEAR(LowestX(kids[2]), -0.2, 1e-9);
  EXPECT_EQ(GraphicGetBrushStyle(kids[4]), 0);  // a tick is not filled
  const std::vector<V> t = Vertices(kids[6]);
  ASSERT_GE(t.size(), 5u);
  // The line is at y = 1 and the gap of 0.05 is doubled by the scale, so the foot of the text must
  // be above 1.1, less a small rounding allowance.
  EXPECT_GT(t[1].y, 1 + 0.05 * 2 - 1e-9);  // the text's foot above the line and its gap
  EXPECT_EQ(GraphicGetKind(kids[7]), GRAPHIC_KIND_TEXT);
  EXPECT_EQ(GraphicGetKind(kids[8]), GRAPHIC_KIND_TEXT);
  RegenMethodRegen(app, method[1], shown[1]);
  // The angular dimension gains the same two tolerance texts, counted against its number from
  // before the sheet.
  EXPECT_EQ(Texts(shown[1]), ang_texts + 2);
  // One undo gives both back.
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  // The list is read again after the undo, and both dimensions must have all their old values from
  // that one step. Undoing them one at a time would leave the second still changed here.
  shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (GraphicRecord* g : shown) {
    EXPECT_EQ(U(g, "$DIMBLK1"), 1u);
    EXPECT_EQ(U(g, "$DIMTAD"), 0u);
    EXPECT_EQ(U(g, "$DIMTOL"), 0u);
    EXPECT_EQ(R(g, "$DIMSCALE"), 1.0);
    EXPECT_NEAR(R(g, "$DIMGAP"), 0.09, 1e-12);
  }
  RegenMethodRegen(app, method[0], shown[0]);
  kids = Generated(shown[0]);
  ASSERT_EQ(kids.size(), 7u);
  EXPECT_NEAR(LowestX(kids[2]), 0.18, 1e-9);  // behind a filled arrowhead
  const std::vector<V> on_line = Vertices(kids[6]);
  ASSERT_GE(on_line.size(), 5u);
  // Points 1 and 3 are opposite corners of the text's frame, so their mean height is its middle.
  // With the old placement back, the text is centred on the line at y = 1.
  EXPECT_NEAR((on_line[1].y + on_line[3].y) / 2, 1, 1e-9);
  RegenMethodRegen(app, method[1], shown[1]);
  EXPECT_EQ(Texts(shown[1]), ang_texts);
}

// ---- the round-off edit ---------------------------------------------------------------------

TEST_F(DimPagesTest, TheRoundOffEditShowsAndReadsSmallStepsInFullAndRestoresThePrecision) {
  // With two digits in the drawing's precision a step of 0.0001 would be shown as zero. The edit
  // must therefore raise the precision for its own text and put it back afterwards.
  TableSetIntVar(vars, 20529, 2);
  const int32_t notify = TableGetIsNotifyChanges(vars);
  GraphicRecord* g = Linear();
  SetR(g, "$DIMRND", 0.0001);
  // Filled while the sheet is open, to show that the precision is already back once the page has
  // loaded and not merely when the sheet closes.
  int32_t precision_between = -1;
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* text = Show(sheet, kAdvancedText);
    // Searched for as a part of the text, so the drawing's format may add to the number without
    // failing the test.
    EXPECT_NE(Text(text, 158).find("0.0001"), std::string::npos) << Text(text, 158);
    TableGetIntVar(vars, 20529, &precision_between);
    Type(text, 158, "0.00025");
    // A failing exchange of the page restores them too.
    Type(text, 144, "wide");
    PressOK(d);
    ASSERT_TRUE(IsWindowVisible(d));
    int32_t p = -1;
    TableGetIntVar(vars, 20529, &p);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(TableGetIsNotifyChanges(vars), notify);
    // The same sheet goes on after the refusal. The corrected gap lets the second OK through, and
    // the round-off typed before the failure must still be read in full.
    Type(text, 144, "0.1");
    PressOK(d);
  });
  EXPECT_EQ(precision_between, 2);
  EXPECT_NEAR(R(Shown()[0], "$DIMRND"), 0.00025, 1e-15);
  int32_t p = -1;
  TableGetIntVar(vars, 20529, &p);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(TableGetIsNotifyChanges(vars), notify);
}

// ---- the unchanged-control skip --------------------------------------------------------------

TEST_F(DimPagesTest, AnUntouchedLengthIsNotParsed) {
  GraphicRecord* g = Linear();
  SetR(g, "$DIMASZ", 0.2);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* format = Show(sheet, kFormat);
    EXPECT_EQ(format->GetRuntimeClass(), RUNTIME_CLASS(CGraphicPropertyPage));
    // The text is deliberately unreadable, and typing it marks the control as changed. Resetting
    // that mark makes the save skip the edit, so no parse error appears and the stored 0.2 stays.
    Type(format, 118, "not a length");
    format->SetControlStatus(118, 0);  // as if the user had not touched it
    qv::mfc::ClearRecordedAfxMessageBoxes();
    PressOK(d);
    EXPECT_FALSE(IsWindowVisible(d));
  });
  EXPECT_EQ(R(Shown()[0], "$DIMASZ"), 0.2);
}

// ---- hostile stored values ---------------------------------------------------------------

TEST_F(DimPagesTest, DimensionsWithHostileValuesOpenThePagesAndPreviews) {
  GraphicRecord* g = Linear();
  // The arrow list ends at 12, so 40 has no entry, and 0xFFFE is next to the mixed mark 0xFFFF
  // without being it. The reals below add a NaN, values far beyond 1E+38, a zero scale and an
  // infinity.
  SetU(g, "$DIMBLK1", 40), SetU(g, "$DIMBLK2", 0xFFFE);
  SetR(g, "$DIMASZ", std::nan("")), SetR(g, "$DIMTXT", 1e300), SetR(g, "$DIMTVP", -1e300);
  SetR(g, "$DIMSCALE", 0), SetR(g, "$DIMGAP", std::numeric_limits<double>::infinity());
  // Each page opens with its preview; a stored value outside its range is
  // reported on saving like a typed one, and nothing is written.
  const struct {
    UINT page;
    bool refused;
  } cases[] = {{kFormat, true}, {kAdvancedFormat, true}, {kAdvancedText, false}};
  // Each page gets a sheet of its own, since a refusal on one would keep the others from being
  // tried. The third page is accepted despite its infinite gap: HUGE_VAL is the mark of a mixed
  // value and is infinity for IEEE doubles, so the gap is neither checked nor written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
      CGraphicPropertyPage* page = Show(sheet, c.page);
      ASSERT_NE(page, nullptr);
      EXPECT_NE(page->m_pPreviewGraphic, nullptr);
      if (c.page == kFormat) {
        Choose(page, 114, 10);  // a preview update with the stored values
      }
      qv::mfc::ClearRecordedAfxMessageBoxes();
      PressOK(d);
      EXPECT_EQ(IsWindowVisible(d) != 0, c.refused);
      EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), c.refused ? 1u : 0u);
      if (IsWindowVisible(d)) {
        EndDialog(d, IDCANCEL);
      }
    });
  }
  // Also holds after the accepted OK of the last pass: the scale and the arrow belong to pages
  // that were not opened then, so their stored values are left alone.
  EXPECT_EQ(R(Shown()[0], "$DIMSCALE"), 0.0);
  EXPECT_EQ(U(Shown()[0], "$DIMBLK1"), 40u);
}

}  // namespace
