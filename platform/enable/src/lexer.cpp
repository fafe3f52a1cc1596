// The lexer: names, numbers (decimal, &H, &O), strings with doubled
// quotes, operators, comments (' and Rem), ":" and line ends as statement
// ends, and " _" continuations.
#include "lexer.h"

#include <cmath>

#include "compiler.h"

namespace qv::enable {
namespace {

// Setting bit 0x20 folds upper case onto lower, so one range test covers both: 'Q' (0x51) becomes
// 'q' (0x71), while '@' becomes 0x60, just below 'a', and '[' becomes 0x7B, just above 'z'.
bool IsNameStart(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Keeps error messages printable: a visible ASCII byte is quoted as it stands, another becomes two
// hex digits, so a byte of value 7 reads byte &H07.
std::string Shown(unsigned char c) {
  if (c >= 32 && c < 127) return std::string("\"") + static_cast<char>(c) + "\"";
  static const char* hex = "0123456789ABCDEF";
  return std::string("byte &H") + hex[c >> 4] + hex[c & 15];
}

}  // namespace

int32_t CountLines(std::string_view s) {
  int32_t lines = 0;
  for (char c : s)
    if (c == '\n') ++lines;
  // A last line without a line end still counts: "a\nb" gives 2, "a\n" gives 1 and an empty text
  // 0.
  if (!s.empty() && s.back() != '\n') ++lines;
  return lines;
}

std::vector<Token> Lex(std::string_view s, size_t max_tokens) {
  std::vector<Token> out;
  int32_t line = 1;
  size_t p = 0;
  auto push = [&](Tok kind, std::string text, double number = 0) {
    // End tokens count against the limit too. The final Eof is appended without this check, so the
    // result can hold max_tokens + 1 tokens.
    if (out.size() >= max_tokens) throw CompileError(line, "the source is too large");
    Token t;
    t.kind = kind;
    t.number = number;
    t.line = line;
    if (kind == Tok::Name) t.key = Lower(text);
    t.text = std::move(text);
    out.push_back(std::move(t));
  };
  auto end_statement = [&]() {
    // Blank and comment lines add nothing: the list does not start with an End and does not hold
    // two in a row.
    if (!out.empty() && out.back().kind != Tok::End) push(Tok::End, "end of line");
  };
  auto colon = [&]() {
    if (!out.empty() && out.back().kind != Tok::End) push(Tok::End, ":");
  };
  while (p < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[p]);
    if (c == '\n') {
      // Must run before ++line, so that the End token carries the number of the line it closes.
      end_statement();
      ++line;
      ++p;
      continue;
    }
    // CR is dropped just in front of LF; a lone CR that gets this far falls through to the
    // "unexpected" error as byte &H0D.
    if (c == '\r' && p + 1 < s.size() && s[p + 1] == '\n') {
      ++p;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0x1A) {
      ++p;
      continue;
    }
    // " _" then the line end: the statement goes on in the next line.
    if (c == '_' && (p == 0 || s[p - 1] == ' ' || s[p - 1] == '\t')) {
      size_t q = p + 1;
      while (q < s.size() && (s[q] == ' ' || s[q] == '\t' || s[q] == '\r')) ++q;
      if (q >= s.size() || s[q] == '\n') {
        // Moving p past the LF skips the branch above that would end the statement, so the line
        // has to be counted here.
        if (q < s.size()) ++line;
        p = q + 1;
        continue;
      }
    }
    if (c == '\'') {
      while (p < s.size() && s[p] != '\n') ++p;
      continue;
    }
    if (c == ':') {
      colon();
      ++p;
      continue;
    }
    if (IsNameStart(c)) {
      size_t q = p;
      while (q < s.size() && IsNameChar(static_cast<unsigned char>(s[q]))) ++q;
      // A trailing $ belongs to the name, so Left$ is one token with the key "left$".
      if (q < s.size() && s[q] == '$') ++q;
      std::string_view name = s.substr(p, q - p);
      if (q - p > 255) throw CompileError(line, "a name longer than 255 characters");
      // The whole word was scanned first, so Remark stays a name. The LF is left in place, so the
      // main loop still ends the statement.
      if (Lower(name) == "rem" && (q >= s.size() || !IsNameChar(static_cast<unsigned char>(s[q])))) {
        while (p < s.size() && s[p] != '\n') ++p;
        continue;
      }
      push(Tok::Name, std::string(name));
      p = q;
      continue;
    }
    if (IsDigit(static_cast<char>(c)) || (c == '.' && p + 1 < s.size() && IsDigit(s[p + 1]))) {
      size_t q = p;
      bool real = false;
      while (q < s.size() && IsDigit(s[q])) ++q;
      if (q < s.size() && s[q] == '.') {
        real = true;
        ++q;
        while (q < s.size() && IsDigit(s[q])) ++q;
      }
      // The exponent is taken only if a digit follows: 2E+3 is one number, but in 2E the E is left
      // to become a name.
      if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
        size_t r = q + 1;
        if (r < s.size() && (s[r] == '+' || s[r] == '-')) ++r;
        if (r < s.size() && IsDigit(s[r])) {
          real = true;
          q = r;
          while (q < s.size() && IsDigit(s[q])) ++q;
        }
      }
      std::string text(s.substr(p, q - p));
      double v = std::strtod(text.c_str(), nullptr);
      // strtod returns infinity for a value such as 1e999, which is caught here.
      if (!std::isfinite(v)) throw CompileError(line, "the number " + text + " is too large");
      p = q;
      char suffix = p < s.size() ? s[p] : 0;
      if (suffix == '#' || suffix == '!') {
        ++p;
        real = true;
      } else if (suffix == '&' || suffix == '%') {
        ++p;
        if (real || v > 2147483647.0) throw CompileError(line, "the number " + text + " is not a whole number in range");
        push(suffix == '&' ? Tok::Long : Tok::Integer, text, v);
        if (suffix == '%' && v > 32767) throw CompileError(line, "the number " + text + " is too large for an Integer");
        continue;
      }
      // Without a suffix the size picks the type: 32767 is an Integer, 32768 a Long and 2147483648
      // a Double. A point, an exponent, # or ! makes it a Double at once.
      if (real || v > 2147483647.0) push(Tok::Double, text, v);
      else push(v <= 32767 ? Tok::Integer : Tok::Long, text, v);
      continue;
    }
    if (c == '&' && p + 1 < s.size() && ((s[p + 1] | 0x20) == 'h' || (s[p + 1] | 0x20) == 'o')) {
      int base = (s[p + 1] | 0x20) == 'h' ? 16 : 8;
      size_t q = p + 2;
      uint64_t n = 0;
      size_t digits = 0;
      while (q < s.size()) {
        char d = static_cast<char>(s[q] | 0x20);
        int v = IsDigit(s[q]) ? s[q] - '0' : (base == 16 && d >= 'a' && d <= 'f') ? d - 'a' + 10 : -1;
        if (v < 0 || v >= base) break;
        n = n * base + v;
        // Checked after each digit, so n is at most 0xFFFFFFFF before the next multiplication and
        // cannot overflow 64 bits.
        if (n > 0xFFFFFFFFull) throw CompileError(line, "the number is too large");
        ++q;
        ++digits;
      }
      if (!digits) throw CompileError(line, "expected digits after \"&" + std::string(1, s[p + 1]) + "\"");
      // Four hex digits or fewer wrap as 16 bits unless & follows: &HFFFF is the Integer -1,
      // &HFFFF& the Long 65535. &HFFFFFFFF wraps in 32 bits to the Long -1.
      bool long_form = n > 0xFFFF || (q < s.size() && s[q] == '&');
      if (q < s.size() && (s[q] == '&' || s[q] == '%')) ++q;
      std::string text(s.substr(p, q - p));
      p = q;
      if (long_form) push(Tok::Long, text, static_cast<int32_t>(static_cast<uint32_t>(n)));
      else push(Tok::Integer, text, static_cast<int16_t>(static_cast<uint16_t>(n)));
      continue;
    }
    if (c == '"') {
      std::string text;
      size_t q = p + 1;
      for (;;) {
        // A string must close on its own line; the test comes first, so s[q] below is in range.
        if (q >= s.size() || s[q] == '\n' || s[q] == '\r') throw CompileError(line, "a string without its closing quote");
        if (s[q] == '"') {
          // A doubled quote adds one quote and the string goes on: "a""b" yields a"b.
          if (q + 1 < s.size() && s[q + 1] == '"') {
            text += '"';
            q += 2;
            continue;
          }
          break;
        }
        text += s[q++];
      }
      p = q + 1;
      push(Tok::String, std::move(text));
      continue;
    }
    // Pairs are tried before single characters, or <= would come out as two tokens. The spellings
    // =< and => are stored as <= and >=, so a reader of the tokens meets one form of each.
    static const char* two[] = {"<>", "<=", ">=", "=<", "=>"};
    bool matched = false;
    if (p + 1 < s.size()) {
      for (const char* t : two) {
        if (s[p] == t[0] && s[p + 1] == t[1]) {
          std::string op(t);
          if (op == "=<") op = "<=";
          if (op == "=>") op = ">=";
          push(Tok::Op, op);
          p += 2;
          matched = true;
          break;
        }
      }
    }
    if (matched) continue;
    if (std::string_view("+-*/\\^&=<>(),.;#").find(static_cast<char>(c)) != std::string_view::npos) {
      push(Tok::Op, std::string(1, static_cast<char>(c)));
      ++p;
      continue;
    }
    throw CompileError(line, "unexpected " + Shown(c));
  }
  // Closes a last statement that has no line end after it, so a nonempty token list has an End
  // before Eof.
  end_statement();
  Token eof;
  eof.kind = Tok::Eof;
  eof.text = "end of file";
  eof.line = CountLines(s) > 0 ? CountLines(s) : 1;
  out.push_back(eof);
  return out;
}

}  // namespace qv::enable
