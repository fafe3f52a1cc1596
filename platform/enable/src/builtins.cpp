// The built-in functions of the dialect: strings, numbers, conversions.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "program.h"

namespace qv::enable {
namespace {

// Script functions are found here by name and then run by position: FindBuiltin turns a name into
// an index, BuiltinAt gives the argument counts for it, and CallBuiltin switches on the same
// index. The rows must therefore stay in the order of the BI_ constants. Arguments arrive as
// Values, are converted by the helpers above the switch, and bad ones end the call by throwing
// RunError. No state is kept between calls.
const BuiltinInfo kBuiltins[BI_COUNT] = {
    {"len", 1, 1},   {"left", 2, 2},  {"right", 2, 2}, {"mid", 2, 3},   {"instr", 2, 3}, {"ucase", 1, 1},
    {"lcase", 1, 1}, {"trim", 1, 1},  {"ltrim", 1, 1}, {"rtrim", 1, 1}, {"str", 1, 1},   {"val", 1, 1},
    {"chr", 1, 1},   {"asc", 1, 1},   {"abs", 1, 1},   {"sqr", 1, 1},   {"sin", 1, 1},   {"cos", 1, 1},
    {"tan", 1, 1},   {"atn", 1, 1},   {"exp", 1, 1},   {"log", 1, 1},   {"int", 1, 1},   {"fix", 1, 1},
    {"sgn", 1, 1},   {"space", 1, 1}, {"cint", 1, 1},  {"clng", 1, 1},  {"csng", 1, 1},  {"cdbl", 1, 1},
    {"cstr", 1, 1},  {"cbool", 1, 1}, {"cvar", 1, 1},
};

[[noreturn]] void BadArgument() { throw RunError("Invalid procedure call or argument"); }

// Charges the text's length as work before copying it, so built-ins on long strings use up the
// run's allowance and not just one statement.
std::string Text(const Value& v) {
  if (v.t == VT::Array) throw RunError("Type mismatch");
  CountWork(static_cast<int64_t>(v.Text().size()));
  return ToText(v);
}

// Where `find` first occurs in s from `from` on (Knuth-Morris-Pratt, so
// that no text makes the search slow); npos when nowhere.
size_t Find(const std::string& s, const std::string& find, size_t from) {
  // fail[k] is the length of the longest proper prefix of `find` that also ends its first k
  // characters. For "aab" fail[2] is 1, so after "aa" a mismatch goes on from one matched
  // character.
  std::vector<size_t> fail(find.size() + 1, 0);
  for (size_t i = 1, k = 0; i < find.size(); ++i) {
    while (k > 0 && find[i] != find[k]) k = fail[k];
    if (find[i] == find[k]) ++k;
    fail[i + 1] = k;
  }
  // i never moves back. Searching "aaab" for "aab", the third "a" drops k from 2 to 1 and raises
  // it to 2 again; "b" then makes it 3, and 3 + 1 - 3 = 1 is the match.
  for (size_t i = from, k = 0; i < s.size(); ++i) {
    while (k > 0 && s[i] != find[k]) k = fail[k];
    if (s[i] == find[k]) ++k;
    if (k == find.size()) return i + 1 - k;
  }
  return std::string::npos;
}

// Code page 1252 letters.
unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Accented letters lie 32 apart, so 0xE9 becomes 0xC9. 0xF7 is the division sign and stays;
  // 0xDF, the sharp s, has no capital here and lies outside the range.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
  // The capital of 0xFF lies outside the block of the other accented capitals, so no fixed
  // distance fits it.
  if (c == 0xFF) return 0x9F;
  return c;
}
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // The reverse of Upper; 0xD7 is the multiplication sign and stays.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;
  if (c == 0x9F) return 0xFF;
  return c;
}

int32_t Count(const Value& v) {
  int32_t n = ToLong(v);
  if (n < 0) BadArgument();
  return n;
}

// A number built-in keeps Integer and Long, gives Double otherwise.
Value Numeric(const Value& v) {
  if (v.t == VT::Integer || v.t == VT::Long || v.t == VT::Single || v.t == VT::Double) return v;
  if (v.t == VT::Boolean) return Value::Int(v.i);
  if (v.t == VT::Empty) return Value::Int(0);
  return Value::Dbl(ToDouble(v));
}

double Checked(double d) {
  if (!std::isfinite(d)) throw RunError("Overflow");
  return d;
}

}  // namespace

const BuiltinInfo& BuiltinAt(int index) { return kBuiltins[index]; }

int FindBuiltin(const std::string& key) {
  std::string k = key;
  // "left$" and "left" find the same entry. The key must already be in lower case, as the table
  // is.
  if (!k.empty() && k.back() == '$') k.pop_back();
  for (int i = 0; i < BI_COUNT; ++i)
    if (k == kBuiltins[i].name) return i;
  return -1;
}

// n is read only by Mid and InStr. The others take their arguments for granted, so the caller must
// have checked the count against the table.
Value CallBuiltin(int index, Value* a, int n) {
  switch (index) {
    case BI_LEN: return Value::Lng(static_cast<int32_t>(Text(a[0]).size()));
    case BI_LEFT: {
      std::string s = Text(a[0]);
      size_t k = static_cast<size_t>(Count(a[1]));
      return Value::Str(std::string_view(s).substr(0, k));
    }
    case BI_RIGHT: {
      std::string s = Text(a[0]);
      size_t k = static_cast<size_t>(Count(a[1]));
      // Asking for more than there is gives the whole string; without that test the subtraction
      // would wrap. Right("hello", 2) starts at 5 - 2 = 3 and gives "lo".
      return Value::Str(k >= s.size() ? std::string_view(s) : std::string_view(s).substr(s.size() - k));
    }
    case BI_MID: {
      std::string s = Text(a[0]);
      int32_t start = ToLong(a[1]);
      if (start < 1) BadArgument();
      size_t from = static_cast<size_t>(start - 1);
      if (from >= s.size()) return Value::Str({});
      // Without a third argument npos takes everything to the end. Mid("hello", 2, 3) starts at
      // offset 1 and gives "ell".
      size_t k = n > 2 ? static_cast<size_t>(Count(a[2])) : std::string::npos;
      return Value::Str(std::string_view(s).substr(from, k));
    }
    case BI_INSTR: {
      int32_t start = 1;
      int k = 0;
      // The optional start comes first, so with three arguments the two strings move up by one.
      if (n == 3) {
        start = ToLong(a[0]);
        if (start < 1) BadArgument();
        k = 1;
      }
      std::string s = Text(a[k]), find = Text(a[k + 1]);
      // One past the end is still a valid start: in "abc", an empty text is found at 4 from start
      // 4, but start 5 gives 0.
      if (static_cast<size_t>(start) > s.size() + 1) return Value::Lng(0);
      if (find.empty()) return Value::Lng(start);
      size_t at = Find(s, find, static_cast<size_t>(start - 1));
      return Value::Lng(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
    }
    case BI_UCASE:
    case BI_LCASE: {
      std::string s = Text(a[0]);
      for (char& c : s) c = static_cast<char>(index == BI_UCASE ? Upper(c) : Lower(c));
      return Value::Str(s);
    }
    case BI_TRIM:
    case BI_LTRIM:
    case BI_RTRIM: {
      std::string s = Text(a[0]);
      size_t b = 0, e = s.size();
      if (index != BI_RTRIM)
        while (b < e && s[b] == ' ') ++b;
      if (index != BI_LTRIM)
        while (e > b && s[e - 1] == ' ') --e;
      return Value::Str(std::string_view(s).substr(b, e - b));
    }
    case BI_STR: {
      // A string is read as a number and written back, so the result has the engine's own number
      // format.
      if (a[0].t == VT::String) return Value::Str(ToText(Value::Dbl(ToDouble(a[0]))));
      return Value::Str(Text(a[0]));
    }
    case BI_VAL: return Value::Dbl(LeadingNumber(Text(a[0])));
    case BI_CHR: {
      int32_t c = ToLong(a[0]);
      if (c < 0 || c > 255) BadArgument();
      char ch = static_cast<char>(c);
      // The explicit length of 1 lets Chr(0) give a string holding one NUL byte.
      return Value::Str(std::string_view(&ch, 1));
    }
    case BI_ASC: {
      std::string s = Text(a[0]);
      if (s.empty()) BadArgument();
      // Through unsigned char, so bytes above 127 give 128 to 255 and not negative numbers.
      return Value::Int(static_cast<unsigned char>(s[0]));
    }
    case BI_ABS: {
      Value v = Numeric(a[0]);
      if (v.t == VT::Integer) {
        // The type is kept, and 32768 does not fit an Integer; the lowest Long has the same
        // problem below.
        if (v.i == -32768) throw RunError("Overflow");
        return Value::Int(v.i < 0 ? -v.i : v.i);
      }
      if (v.t == VT::Long) {
        if (v.i == INT32_MIN) throw RunError("Overflow");
        return Value::Lng(v.i < 0 ? -v.i : v.i);
      }
      if (v.t == VT::Single) return Value::Sng(std::fabs(v.f));
      return Value::Dbl(std::fabs(v.d));
    }
    case BI_SQR: {
      double d = ToDouble(a[0]);
      if (d < 0) BadArgument();
      return Value::Dbl(std::sqrt(d));
    }
    case BI_SIN: return Value::Dbl(std::sin(ToDouble(a[0])));
    case BI_COS: return Value::Dbl(std::cos(ToDouble(a[0])));
    case BI_TAN: return Value::Dbl(std::tan(ToDouble(a[0])));
    case BI_ATN: return Value::Dbl(std::atan(ToDouble(a[0])));
    // Exp(710) is beyond the largest Double and becomes infinite, which Checked turns into
    // Overflow.
    case BI_EXP: return Value::Dbl(Checked(std::exp(ToDouble(a[0]))));
    case BI_LOG: {
      double d = ToDouble(a[0]);
      // Written as a negation so that zero, negative numbers and NaN are all refused.
      if (!(d > 0)) BadArgument();
      return Value::Dbl(std::log(d));
    }
    case BI_INT:
    case BI_FIX: {
      Value v = Numeric(a[0]);
      if (v.t == VT::Integer || v.t == VT::Long) return v;
      double d = v.t == VT::Single ? v.f : v.d;
      // They differ below zero: Int(-2.5) gives -3, Fix(-2.5) gives -2.
      d = index == BI_INT ? std::floor(d) : std::trunc(d);
      return v.t == VT::Single ? Value::Sng(static_cast<float>(d)) : Value::Dbl(d);
    }
    case BI_SGN: {
      double d = ToDouble(a[0]);
      return Value::Int(d > 0 ? 1 : d < 0 ? -1 : 0);
    }
    case BI_SPACE: {
      int32_t k = Count(a[0]);
      MemoryMeter* m = CurrentMeter();
      // Checked before the blanks are built, so a huge count fails without allocating them first.
      // A cap of 0 or no current meter skips the check.
      if (m && m->string_cap > 0 && k > m->string_cap) throw RunError("String too long");
      return Value::Str(std::string(static_cast<size_t>(k), ' '));
    }
    case BI_CINT: return ConvertTo(a[0], VT::Integer);
    case BI_CLNG: return ConvertTo(a[0], VT::Long);
    case BI_CSNG: return ConvertTo(a[0], VT::Single);
    case BI_CDBL: return ConvertTo(a[0], VT::Double);
    case BI_CSTR: return ConvertTo(a[0], VT::String);
    case BI_CBOOL: return ConvertTo(a[0], VT::Boolean);
    case BI_CVAR: return a[0];
  }
  throw RunError("Invalid procedure call or argument");
}

}  // namespace qv::enable
