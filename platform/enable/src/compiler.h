// The compiler: the units of a context into one program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program.h"

namespace qv::enable {

// A compile error at a line of the unit being compiled.
struct CompileError {
  CompileError(int32_t l, std::string m) : line(l), message(std::move(m)) {}
  int32_t line;
  std::string message;
};

struct SourceUnit {
  std::string name;  // shown in messages: a file's name, or "script"
  bool file = false;
  std::string text;
};

struct CompileOptions {
  int32_t nesting = 100;
  size_t max_tokens = 4000000;
};

// Compiles the units in order; the offsets of the reported lines are
// filled in (the script counts from 1; file lines follow its last line + 1).
// On an error returns false with the unit index, the line in that unit and
// the message.
bool Compile(const std::vector<SourceUnit>& units, const CompileOptions& options, Program* out, int* error_unit,
             CompileError* error);

// The value of an operator applied to constants or variables (shared by
// the machine and the compiler's constant folding).
Value BinaryOp(int32_t op, const Value& a, const Value& b);
Value UnaryOp(int32_t op, const Value& a);

}  // namespace qv::enable
