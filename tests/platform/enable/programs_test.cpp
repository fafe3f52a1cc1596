// BASIC programs and what they show: statements, built-ins, conversions,
// compile and run-time errors with their unit and line.
#include "engine_fixture.h"

namespace {

using enatest::Engine;

// One row of the program table: a label, a whole BASIC program, and the text that running it must
// show. ProgramTest takes a row, hands source to a new Engine and compares the answer with shown.
// The rows are initialised by position, so the order of the three fields must stay as it is. A new
// behaviour is covered by adding a row, without a new test body.
struct Case {
  // Becomes the last part of the GoogleTest name, as in
  // Table/ProgramTest.ShowsWhatItShould/division. GoogleTest wants such names unique and made of
  // letters, digits and underscores, so a space or a dash here would stop the test program from
  // registering its tests.
  const char* name;
  const char* source;
  const char* shown;
};

const Case kCases[] = {
    {"print_numbers", "Sub Main()\nPrint 1; 2.5; -3\nPrint 1 / 3\nPrint 1E+20, 1.5E-07\nEnd Sub\n",
     "12.5-3\n0.333333333333333\n1E+20\t1.5E-07"},
    {"print_single_and_bool", "Sub Main()\nDim s As Single\ns = 0.1\nPrint s; True; Not True\nEnd Sub\n",
     "0.1TrueFalse"},
    {"integer_widens_long_overflows", "Sub Main()\nPrint 200 * 200\nDim l As Long\nl = 2147483647\nl = l + 1\nEnd Sub\n",
     "40000\n[run 5] script(5): Overflow"},
    {"integer_store_overflows", "Sub Main()\nDim i As Integer\ni = 32767\ni = i + 1\nEnd Sub\n",
     "[run 4] script(4): Overflow"},
    {"division", "Sub Main()\nPrint 7 \\ 2; 7 Mod 3; 2 ^ 10; -2 ^ 2\nPrint 1 / 0\nEnd Sub\n",
     "311024-4\n[run 3] script(3): Division by zero"},
    {"strings", "Sub Main()\nDim s As String\ns = \"Hello\" & \" \" & \"World\"\n"
                "Print Len(s); Left(s, 2); Right(s, 3); Mid(s, 7); Mid(s, 2, 3)\n"
                "Print InStr(s, \"o\"); InStr(6, s, \"o\"); UCase(s); LCase$(\"AB\"); \"[\" & Trim(\"  x  \") & \"]\"\n"
                "Print Str(12.5); Val(\" 1 2.5xyz\"); Chr(65); Asc(\"a\"); \"a\"\"b\"\nEnd Sub\n",
     "11HerldWorldell\n58HELLO WORLDab[x]\n12.512.5A97a\"b"},
    {"math", "Sub Main()\nPrint Abs(-3); Sqr(16); Int(-2.5); Fix(-2.5); Sgn(-4)\n"
             "Print Round3(Sin(0)); Cos(0); Round3(Atn(1) * 4); Exp(0); Log(1); Tan(0)\nEnd Sub\n"
             "Function Round3(x)\nRound3 = Int(x * 1000 + 0.5) / 1000\nEnd Function\n",
     "34-3-2-1\n013.142100"},
    {"conversions", "Sub Main()\nPrint CInt(2.5); CInt(3.5); CLng(\"12\"); CDbl(\"1.25\"); CStr(7) & \"x\"; CBool(0); CSng(1.5)\n"
                    "Print CInt(\"abc\")\nEnd Sub\n",
     "24121.257xFalse1.5\n[run 3] script(3): Type mismatch"},
    {"hex_and_logic", "Sub Main()\nPrint &HFF; &H10 And 3; 5 Or 2; 6 Xor 3; Not 0; True And False\nEnd Sub\n",
     "255075-1False"},
    {"comparisons", "Sub Main()\nPrint 1 < 2; \"a\" < \"b\"; 2 = 2.0; \"10\" = 10; 3 <> 3\nEnd Sub\n",
     "TrueTrueTrueTrueFalse"},
    {"if_forms", "Sub Main()\nx = 5\nIf x > 3 Then Print \"big\" Else Print \"small\"\n"
                 "If x = 1 Then\nPrint 1\nElseIf x = 5 Then\nPrint 5\nElse\nPrint 0\nEnd If\n"
                 "If x < 0 Then Print \"neg\": Print \"never\"\nEnd Sub\n",
     "big\n5"},
    {"for_loops", "Sub Main()\nFor i = 1 To 3: s = s & i: Next\nPrint s; i\n"
                  "For j = 10 To 1 Step -4\nPrint j\nNext j\nFor k = 1 To 0\nPrint \"never\"\nNext\n"
                  "For x = 0 To 1 Step 0.5: Print x;: Next\nEnd Sub\n",
     "1234\n10\n6\n2\n0\n0.5\n1"},
    {"do_loops", "Sub Main()\nDo While n < 3\nn = n + 1\nLoop\nDo\nn = n + 1\nLoop Until n >= 5\n"
                 "Do Until n = 7: n = n + 1: Loop\nDo\nn = n + 1\nIf n > 8 Then Exit Do\nLoop\n"
                 "While n < 12\nn = n + 1\nWend\nPrint n\nEnd Sub\n",
     "12"},
    {"select_case", "Sub Main()\nFor v = 1 To 6\nSelect Case v\nCase 1\nPrint \"one\"\nCase 2, 3\nPrint \"two or three\"\n"
                    "Case 4 To 5\nPrint \"four to five\"\nCase Is > 5\nPrint \"big\"\nCase Else\nPrint \"else\"\nEnd Select\n"
                    "Next\nSelect Case \"b\"\nCase \"a\": Print \"a\"\nCase Else: Print \"not a\"\nEnd Select\nEnd Sub\n",
     "one\ntwo or three\ntwo or three\nfour to five\nfour to five\nbig\nnot a"},
    {"procedures_byref_byval",
     "Sub Main()\nDim a As Long, b As Long\na = 1: b = 1\nBump a, b\nPrint a; b\nCall Bump(a, b)\nPrint a; b\n"
     "Print Twice(21); Fact(10)\nEnd Sub\nSub Bump(x As Long, ByVal y As Long)\nx = x + 1\ny = y + 1\nEnd Sub\n"
     "Function Twice(n) As Long\nTwice = n * 2\nEnd Function\nFunction Fact(n As Long) As Long\n"
     "If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\n",
     "21\n31\n423628800"},
    {"array_elements_by_reference",
     "Sub Main()\nDim a(2) As Long, v(1)\na(1) = 5\nBump a(1)\nSwap a(0), a(1)\nPrint a(0); a(1); Twice(a(0)); a(0)\n"
     "Bump v(1)\nPrint v(1)\nEnd Sub\nSub Bump(x As Long)\nx = x + 1\nEnd Sub\n"
     "Sub Swap(x As Long, y As Long)\nDim t As Long\nt = x: x = y: y = t\nEnd Sub\n"
     "Function Twice(n As Long) As Long\nn = n * 2\nTwice = n\nEnd Function\n",
     "601212\n"},  // v(1) is no Long: it went as a copy
    {"exit_sub_and_function", "Sub Main()\nSkip\nPrint F()\nEnd Sub\nSub Skip()\nExit Sub\nPrint \"never\"\nEnd Sub\n"
                              "Function F()\nF = 1\nExit Function\nF = 2\nEnd Function\n",
     "1"},
    {"arrays", "Sub Main()\nDim a(3) As Integer, m(1 To 2, 1 To 3)\nFor i = 0 To 3: a(i) = i * i: Next\n"
               "m(2, 3) = \"x\"\nPrint a(3); LBound(a); UBound(a); UBound(m, 2); m(2, 3)\n"
               "Dim d() As Long\nReDim d(2)\nd(2) = 7\nReDim Preserve d(4)\nPrint d(2); UBound(d)\nReDim d(1)\nPrint d(1)\n"
               "Fill d\nPrint d(0)\nPrint a(4)\nEnd Sub\nSub Fill(x() As Long)\nx(0) = 99\nEnd Sub\n",
     "9033x\n74\n0\n99\n[run 15] script(15): Subscript out of range"},
    {"globals_and_consts", "Const Big = 10 * 2, Name = \"n\" & \"m\"\nGlobal Counter As Long\nDim Table(Big) As String\n"
                           "Sub Main()\nConst Local = Big + 1\nCounter = Counter + Local\nTable(Big) = Name\nShow\nEnd Sub\n"
                           "Sub Show()\nPrint Counter; Table(20); UBound(Table)\nEnd Sub\n",
     "21nm20"},
    {"msgbox_and_end", "Sub Main()\nMsgBox \"hello\", 0, \"title\"\nr = MsgBox(\"q\")\nPrint r\nEnd\nPrint \"never\"\nEnd Sub\n",
     "[box] hello\n[box] q\n1"},
    {"case_insensitive_and_comments", "SUB MAIN() ' the start\nREM a remark\ndim X as LONG\nx = 1 + _\n  2\nPRINT x : rem done\nEND SUB\n",
     "3"},
    {"forward_calls_and_string_plus", "Sub Main()\nPrint Later(\"a\" + \"b\")\nEnd Sub\nFunction Later(s As String) As String\n"
                                      "Later = s & \"!\"\nEnd Function\n",
     "ab!"},
    {"crlf_lines", "Sub Main()\r\nPrint 1\r\nx = 1 / 0\r\nEnd Sub\r\n", "1\n[run 3] script(3): Division by zero"},
    // Compile errors: unit and line, what was expected or found.
    {"missing_then", "Sub Main()\nIf 1 Print 2\nEnd Sub\n",
     "[compile 2] script(2): expected \"Then\" but found \"Print\""},
    {"unknown_procedure", "Sub Main()\n\nFrobnicate 1, 2\nEnd Sub\n", "[compile 3] script(3): unknown procedure \"Frobnicate\""},
    {"unknown_function", "Sub Main()\nx = Nope(1)\nEnd Sub\n",
     "[compile 2] script(2): unknown procedure or array \"Nope\""},
    {"option_explicit", "Option Explicit\nSub Main()\nDim a\na = 1\nb = 2\nEnd Sub\n",
     "[compile 5] script(5): variable \"b\" is not declared (Option Explicit)"},
    {"statement_outside", "x = 1\n",
     "[compile 1] script(1): expected \"Sub\", \"Function\", \"Declare\", \"Dim\", \"Global\" or \"Const\" but found \"x\" "
     "(statements belong inside a procedure)"},
    {"missing_end_sub", "Sub Main()\nPrint 1\n", "[compile 2] script(2): expected \"End Sub\" but found the end of the file"},
    {"next_without_for", "Sub Main()\nNext\nEnd Sub\n", "[compile 2] script(2): \"Next\" without its opening statement"},
    {"wrong_argument_count", "Sub Main()\nTwo 1\nEnd Sub\nSub Two(a, b)\nEnd Sub\n",
     "[compile 2] script(2): \"Two\" takes 2 arguments, not 1"},
    {"duplicate", "Sub A()\nEnd Sub\nSub a()\nEnd Sub\n", "[compile 3] script(3): \"a\" is already declared"},
    {"unterminated_string", "Sub Main()\nPrint \"abc\nEnd Sub\n", "[compile 2] script(2): a string without its closing quote"},
    {"bad_character", "Sub Main()\nPrint 1 @ 2\nEnd Sub\n", "[compile 2] script(2): unexpected \"@\""},
    {"other_dialect_line_numbers", "10 PRINT \"HELLO\"\n20 GOTO 10\n",
     "[compile 1] script(1): expected \"Sub\", \"Function\", \"Declare\", \"Dim\", \"Global\" or \"Const\" but found \"10\" "
     "(statements belong inside a procedure)"},
    {"no_main", "Sub Other()\nEnd Sub\n", "[run 0] there is no procedure \"main\" to run"},
    {"type_mismatch_add", "Sub Main()\nx = \"a\" + 1\nEnd Sub\n", "[run 2] script(2): Type mismatch"},
    {"error_in_called_procedure", "Sub Main()\nInner\nEnd Sub\nSub Inner()\nDim a(2)\na(3) = 1\nEnd Sub\n",
     "[run 6] script(6): Subscript out of range"},
};

// Adds no state of its own; it exists to tie the Case parameter to a suite name that TEST_P and
// the instantiation below both refer to, so the three must agree.
class ProgramTest : public ::testing::TestWithParam<Case> {};

// The single body runs once for every row of kCases, as a separate test. One failing program
// therefore does not keep the later ones from running, and a single row can be picked with a
// GoogleTest filter.
TEST_P(ProgramTest, ShowsWhatItShould) {
  // A new engine for each row keeps module variables, compiled text and errors of one program from
  // reaching the next, so the order of the rows has no effect on the results.
  Engine e;
  // Output and error are compared as one text, so a program that prints the right values but then
  // fails, or fails on another line, does not pass. The source is streamed in so that a failure
  // shows the program with its real line breaks beside the two texts.
  EXPECT_EQ(e.Run(GetParam().source), GetParam().shown) << GetParam().source;
}

// ValuesIn takes the rows from the array, so the table must be defined above this point. The
// lambda names a test after its row in place of GoogleTest's default index, which keeps the names
// steady when rows are inserted or moved.
INSTANTIATE_TEST_SUITE_P(Table, ProgramTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
