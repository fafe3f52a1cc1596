// Declare'd routines of a fixture library: each type by value and by
// reference, replaced strings, string results, missing libraries and entries.
#include "engine_fixture.h"

namespace {

using enatest::Engine;

const char* kDeclares =
    "Declare Function fxAddInteger Lib \"EnableFixture.dll\" (ByVal a As Integer, ByVal b As Integer) As Integer\n"
    "Declare Function AddLong Lib \"EnableFixture.dll\" Alias \"fxAddLong\" (ByVal a As Long, ByVal b As Long) As Long\n"
    "Declare Function fxHalfSingle Lib \"EnableFixture\" (ByVal a As Single) As Single\n"
    "Declare Function fxMulDouble Lib \"EnableFixture.dll\" (ByVal a As Double, ByVal b As Double) As Double\n"
    "Declare Function fxNot Lib \"EnableFixture.dll\" (ByVal b As Boolean) As Boolean\n"
    "Declare Function fxLength Lib \"EnableFixture.dll\" (ByVal s As String) As Long\n"
    "Declare Function fxIsNull Lib \"EnableFixture.dll\" (ByVal s As String) As Long\n"
    "Declare Sub fxIncrement Lib \"EnableFixture.dll\" (i As Integer, l As Long, f As Single, d As Double, b As Boolean)\n"
    "Declare Sub fxReplace Lib \"EnableFixture.dll\" (s As String)\n"
    "Declare Sub fxUpperInPlace Lib \"EnableFixture.dll\" (ByRef s As String)\n"
    "Declare Function fxGreeting Lib \"EnableFixture.dll\" (ByVal name As String) As String\n"
    "Declare Function fxSameString Lib \"EnableFixture.dll\" (s As String) As String\n"
    "Declare Function fxWithZero Lib \"EnableFixture.dll\" () As String\n"
    "Declare Sub fxReset Lib \"EnableFixture.dll\" ()\n"
    "Declare Sub Missing Lib \"NoSuchLibrary.dll\" ()\n"
    "Declare Sub NoEntry Lib \"EnableFixture.dll\" Alias \"fxNoSuchEntry\" ()\n";

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The body may have several lines; shown is all messages joined by line ends.
struct DeclareCase {
  const char* name;
  const char* body;
  const char* shown;
};

// Print puts nothing between its items, so results run together: 5, 100001, 1.5 and 6 read
// "51000011.56". In the case by reference, 1 and 2 go up by one, 1.5 and 2.5 are doubled and the
// Boolean flips.
const DeclareCase kCases[] = {
    {"numbers_by_value", "Print fxAddInteger(2, 3); AddLong(100000, 1); fxHalfSingle(3); fxMulDouble(1.5, 4)", "51000011.56"},
    {"boolean_by_value", "Print fxNot(True); fxNot(False); fxNot(0)", "FalseTrueTrue"},
    {"integer_argument_overflow", "Print fxAddInteger(40000, 1)", "[run 18] script(18): Overflow"},
    {"strings_by_value", "Print fxLength(\"abc\"); fxIsNull(\"\"); fxIsNull(\"x\"); fxLength(12.5)", "3104"},
    {"numbers_by_reference",
     "Dim i As Integer, l As Long, f As Single, d As Double, b As Boolean\ni = 1: l = 2: f = 1.5: d = 2.5\n"
     "fxIncrement i, l, f, d, b\nPrint i; l; f; d; b\nfxIncrement 1, 2, 3, 4, b\nPrint b",
     "2335True\nFalse"},
    {"string_replaced", "Dim s As String\ns = \"in\"\nfxReplace s\nfxReplace s\nPrint s\nfxReset", "<<in>>"},
    {"string_changed_in_place", "Dim s As String\ns = \"abc\"\nfxUpperInPlace s\nPrint s", "ABC"},
    {"string_results", "Print fxGreeting(\"you\")\nDim s As String\ns = \"x\"\nPrint fxSameString(s); s\nfxReset\n"
                       "Print Len(fxWithZero()); fxWithZero()",
     "Hello you\n<x><x>\n2ab"},
    {"missing_library", "Missing", "[run 18] script(18): the library \"NoSuchLibrary.dll\" of \"Missing\" cannot be loaded"},
    {"missing_entry", "NoEntry", "[run 18] script(18): the library \"EnableFixture.dll\" has no entry \"fxNoSuchEntry\""},
};

class DeclareTest : public ::testing::TestWithParam<DeclareCase> {};

TEST_P(DeclareTest, CallsTheLibrary) {
  Engine e;
  std::string source = std::string(kDeclares) + "Sub Main()\n" + GetParam().body + "\nEnd Sub\n";
  // The missing library and entry are declared in every case, yet only the cases that call them
  // fail: they are looked up at the call, not when compiling.
  EXPECT_EQ(e.Run(source), GetParam().shown) << source;
}

INSTANTIATE_TEST_SUITE_P(Table, DeclareTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeclareCase>& info) { return std::string(info.param.name); });

TEST(DeclareCompileTest, DeclaresNeedTypesAndAnEntry) {
  Engine e;
  EXPECT_EQ(e.Run("Declare Sub X Lib \"a.dll\" (v)\n"),
            "[compile 1] script(1): parameter \"v\" of a Declare needs a type (As Integer, Long, Single, Double, "
            "Boolean or String)");
  // A fresh engine is needed because Run appends its source: the first one would still hold the
  // faulty declaration.
  Engine f;
  EXPECT_EQ(f.Run("Declare Sub X (ByVal v As Long)\n"), "[compile 1] script(1): expected \"Lib\" but found \"(\"");
}

}  // namespace
