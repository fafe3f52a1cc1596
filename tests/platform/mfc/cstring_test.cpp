// CString: members, raw buffers, formatting, resource strings and strings
// that cross module boundaries.
#include "mfc/cstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "string_modules.h"

namespace {

TEST(CString, ConstructionAndAssignment) {
  // Buffers may already be alive when the test starts, so the count is compared with this value
  // and not with zero. The inner block makes every string's destructor run before that comparison.
  long base = qv::mfc::LiveStringBuffers();
  {
    // The cast chooses the constructor from text; a null pointer there gives an empty string.
    CString empty, null_text(static_cast<const char*>(nullptr)), a("abc"), rep('x', 3), part("abcdef", 2);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty, "");
    EXPECT_TRUE(null_text.IsEmpty());
    EXPECT_EQ(a.GetLength(), 3);
    EXPECT_STREQ(rep, "xxx");
    EXPECT_STREQ(part, "ab");
    CString b = a;
    // The source is the string's own buffer, which may have to grow for the result. The old text
    // must stay readable until it has been copied.
    b += b;  // appending itself
    EXPECT_STREQ(b, "abcabc");
    // The source pointer lies inside the buffer being assigned to, so the text has to be moved
    // without first being cleared or freed.
    b = static_cast<const char*>(b) + 3;  // assigning a tail of itself
    EXPECT_STREQ(b, "abc");
    b = 'z';
    EXPECT_STREQ(b, "z");
    CString moved(std::move(b));
    EXPECT_STREQ(moved, "z");
    // A string that was moved from is empty and can still be used.
    EXPECT_TRUE(b.IsEmpty());
    moved.Empty();
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(empty.GetAt(5), 0);  // out of range reads give the terminator
  }
  EXPECT_EQ(qv::mfc::LiveStringBuffers(), base);
}

TEST(CString, BufferAccess) {
  CString s("start");
  // Asks for room for 100 characters. While the caller writes through the pointer the string does
  // not know its new length; ReleaseBuffer without an argument finds it by looking for the
  // terminator, here after 25 characters.
  char* p = s.GetBuffer(100);
  std::strcpy(p, "a longer text than before");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 25);
  // Asking for 0 keeps the present text and room. Releasing with 3 then cuts the text to its first
  // three characters.
  p = s.GetBuffer(0);
  s.ReleaseBuffer(3);
  EXPECT_STREQ(s, "a l");
  CString e;
  p = e.GetBuffer(10);
  p[0] = 'q';
  p[1] = 0;
  e.ReleaseBuffer();
  EXPECT_STREQ(e, "q");
  // Sets the length at once, with no release needed.
  e.GetBufferSetLength(4);
  EXPECT_EQ(e.GetLength(), 4);
  // An over-long release is clipped to the room the buffer has.
  CString c;
  c.GetBuffer(4);
  c.ReleaseBuffer(1000);
  EXPECT_LE(c.GetLength(), 15);
}

TEST(CString, ConcatenationAndComparison) {
  CString a("Abc"), b("abd");
  EXPECT_STREQ(a + b, "Abcabd");
  EXPECT_STREQ(a + "!", "Abc!");
  EXPECT_STREQ("<" + a, "<Abc");
  EXPECT_STREQ(a + '.', "Abc.");
  EXPECT_STREQ('.' + a, ".Abc");
  EXPECT_TRUE(a == "Abc");
  EXPECT_TRUE("Abc" == a);
  EXPECT_TRUE(a != b);
  // Comparison goes by character code: 'A' is 0x41 and 'a' is 0x61, so "Abc" sorts before "abd".
  // CompareNoCase ignores that difference.
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > "abc");
  EXPECT_TRUE(a <= "Abc" && a >= "Abc");
  EXPECT_LT(a.Compare("abc"), 0);
  EXPECT_EQ(a.CompareNoCase("aBC"), 0);
  // Null compares like an empty string, which sorts before any text.
  EXPECT_GT(a.Compare(nullptr), 0);
}

// One row of the table. run is a plain function pointer, so its lambda cannot capture anything and
// builds its own string.
struct SubstringCase {
  const char* name;
  std::string (*run)();
  const char* want;
};

// Copies the text out, so that the result outlives the temporary CString it came from.
std::string S(const CString& s) { return std::string(s); }

// Arguments out of range are clipped or ignored: Mid(-4, 2) starts at 0 and gives "ab", Insert at
// 99 appends, Delete at 10 and SetAt at 9 change nothing. Replaced text is not searched again, so
// "aa" with "a" turned into "aaa" ends at six characters. MakeUpper leaves the byte 0xe9 as it is.
const SubstringCase kSubstrings[] = {
    {"Mid", [] { return S(CString("abcdef").Mid(2)); }, "cdef"},
    {"MidCount", [] { return S(CString("abcdef").Mid(1, 3)); }, "bcd"},
    {"MidPastEnd", [] { return S(CString("abc").Mid(2, 10)); }, "c"},
    {"MidNegative", [] { return S(CString("abc").Mid(-4, 2)); }, "ab"},
    {"MidBeyond", [] { return S(CString("abc").Mid(7)); }, ""},
    {"Left", [] { return S(CString("abcdef").Left(2)); }, "ab"},
    {"LeftLong", [] { return S(CString("ab").Left(9)); }, "ab"},
    {"Right", [] { return S(CString("abcdef").Right(2)); }, "ef"},
    {"RightNegative", [] { return S(CString("abc").Right(-1)); }, ""},
    {"SpanIncluding", [] { return S(CString("123abc").SpanIncluding("0123456789")); }, "123"},
    {"SpanExcluding", [] { return S(CString("key=value").SpanExcluding("=")); }, "key"},
    {"TrimLeft", [] { CString s(" \t x "); s.TrimLeft(); return S(s); }, "x "},
    {"TrimRight", [] { CString s(" x \r\n"); s.TrimRight(); return S(s); }, " x"},
    {"TrimChar", [] { CString s("00120"); s.TrimLeft('0'); s.TrimRight('0'); return S(s); }, "12"},
    {"TrimSet", [] { CString s("[-x-]"); s.TrimLeft("[-"); s.TrimRight("]-"); return S(s); }, "x"},
    {"TrimAll", [] { CString s("   "); s.TrimRight(); return S(s); }, ""},
    {"Upper", [] { CString s("aBc1\xe9"); s.MakeUpper(); return S(s); }, "ABC1\xe9"},
    {"Lower", [] { CString s("AbC"); s.MakeLower(); return S(s); }, "abc"},
    {"Reverse", [] { CString s("abc"); s.MakeReverse(); return S(s); }, "cba"},
    {"ReplaceChar", [] { CString s("a.b.c"); s.Replace('.', '/'); return S(s); }, "a/b/c"},
    {"ReplaceText", [] { CString s("1, 2, 3"); s.Replace(", ", ";;"); return S(s); }, "1;;2;;3"},
    {"ReplaceGrow", [] { CString s("aa"); s.Replace("a", "aaa"); return S(s); }, "aaaaaa"},
    {"Remove", [] { CString s("a-b-c"); s.Remove('-'); return S(s); }, "abc"},
    {"Insert", [] { CString s("ac"); s.Insert(1, "b"); s.Insert(99, 'd'); return S(s); }, "abcd"},
    {"Delete", [] { CString s("abcdef"); s.Delete(1, 2); s.Delete(10); return S(s); }, "adef"},
    {"DeleteTail", [] { CString s("abc"); s.Delete(1, 99); return S(s); }, "a"},
    {"SetAt", [] { CString s("abc"); s.SetAt(1, 'X'); s.SetAt(9, 'Y'); return S(s); }, "aXc"},
};

TEST(CString, SubstringsAndTrimming) {
  // The row's name goes into the failure message, as all rows share this one check.
  for (const auto& c : kSubstrings) EXPECT_EQ(c.run(), c.want) << c.name;
}

TEST(CString, Find) {
  // Positions are a 0, comma 1, b 2, comma 3, c 4, and the length is 5. A search may start at 5,
  // where empty text is found, but a start of 6 is past the end and gives -1.
  CString s("a,b,c");
  EXPECT_EQ(s.Find(','), 1);
  EXPECT_EQ(s.Find(',', 2), 3);
  EXPECT_EQ(s.Find("b,"), 2);
  EXPECT_EQ(s.Find("b", 3), -1);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.Find("", 5), 5);
  EXPECT_EQ(s.Find("a", 6), -1);
  EXPECT_EQ(s.ReverseFind(','), 3);
  // Answers the first place where any character of the set occurs: b at 2, although c is named
  // first.
  EXPECT_EQ(s.FindOneOf("cb"), 2);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CString, Format) {
  CString s;
  s.Format("%d-%s-%.2f", 7, "x", 1.5);
  EXPECT_STREQ(s, "7-x-1.50");
  // Far larger than an ordinary first buffer, so Format has to find the size it needs. The result
  // is 5000 characters and two brackets.
  std::string big(5000, 'q');
  s.Format("[%s]", big.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  // An unsigned first argument selects the form that reads its format text from the string
  // resources.
  s.Format(301u, 4, "five");
  EXPECT_STREQ(s, "Value 4 of five");
}

TEST(CString, LoadString) {
  CString s("unchanged");
  EXPECT_TRUE(s.LoadString(300));
  EXPECT_STREQ(s, "Save the changes?");
  // A missing resource makes the load fail and leaves the earlier text in place.
  EXPECT_FALSE(s.LoadString(39999));
  EXPECT_STREQ(s, "Save the changes?");
}

// A string made here, filled in one library and freed in another.
TEST(CString, CrossesModules) {
  // The count returns to this value only if buffers made or freed inside the libraries are counted
  // together with those made here.
  long base = qv::mfc::LiveStringBuffers();
  auto* s = new CString("short");
  FillerFill(s, "a text longer than the string's first buffer");
  EXPECT_STREQ(*s, "a text longer than the string's first buffer (filled)");
  // Hands the string over. It is not deleted here, and s must not be used after this call.
  KeeperTake(s);
  EXPECT_EQ(KeeperRelease(), 1);
  // And the other way round: made in a library, grown and freed here.
  CString* t = KeeperMake("made there");
  *t += std::string(300, '+').c_str();
  // "made there" has 10 characters, and 300 are added.
  EXPECT_EQ(t->GetLength(), 310);
  delete t;
  EXPECT_EQ(qv::mfc::LiveStringBuffers(), base);
}

}  // namespace
