// The lexer: BASIC source bytes into tokens with their unit and line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::enable {

enum class Tok : uint8_t { Name, Integer, Long, Double, String, Op, End, Eof };

struct Token {
  Tok kind = Tok::Eof;
  std::string text;  // names as written, operators, string contents
  std::string key;   // names in lower case
  double number = 0;
  int32_t line = 0;  // line in the unit, from 1
};

// Splits one unit; throws CompileError (compiler.h) naming the line.
// A line ends at LF or CR LF; " _" at a line's end continues it.
std::vector<Token> Lex(std::string_view source, size_t max_tokens);

// Number of lines of a text: a final line end opens no line.
int32_t CountLines(std::string_view source);

}  // namespace qv::enable
