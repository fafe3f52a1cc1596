// A compiled program: the instructions of the machine, its constants,
// module variables, procedures, declared library routines and the units
// (sources) that its lines refer to.  The compiler makes it, the image
// code saves and loads it, the verifier checks it whole before any run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "value.h"

namespace qv::enable {

enum Op : int32_t {
  OP_STMT,      // a = reported line, b = unit, c = 1 at the start of a line: budget, stepping
  OP_PUSHC,     // push constant a
  OP_LOADL,     // push local a (through a reference)
  OP_LOADG,     // push module variable a
  OP_STOREL,    // pop into local a, converted to type b
  OP_STOREG,    // pop into module variable a, converted to type b
  OP_REFL,      // push a reference to local a
  OP_REFG,      // push a reference to module variable a
  OP_LOADX,     // pop b indexes, push element of variable a (c: 0 local, 1 module)
  OP_STOREX,    // pop value then b indexes, store into element of variable a (c as LOADX)
  OP_REDIM,     // pop 2*b bounds (lower, upper ...), variable a; c = scope | preserve << 1 | element type << 8
  OP_BOUND,     // pop dimension, push LBound (b = 0) / UBound (b = 1) of variable a (c scope)
  OP_POP,
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_IDIV, OP_MOD, OP_POW, OP_CAT, OP_NEG,
  OP_EQ, OP_NE, OP_LT, OP_GT, OP_LE, OP_GE,
  OP_AND, OP_OR, OP_XOR, OP_NOT,
  OP_JMP,       // forward jump to a
  OP_JZ,        // pop; forward jump to a when false
  OP_JNZ,       // pop; forward jump to a when true
  OP_LOOP,      // backward jump to a (counts against the statement budget)
  OP_FORTEST,   // locals a (counter), b (limit), b+1 (step): forward jump to c when the loop is done
  OP_FORNEXT,   // counter a += step b+1; backward jump to c while within limit b
  OP_FORTESTG,  // as FORTEST with a module-variable counter
  OP_FORNEXTG,
  OP_CALL,      // call procedure a with b arguments (result pushed by functions)
  OP_CALLD,     // call declared routine a with b arguments (result pushed by functions)
  OP_BUILTIN,   // built-in a with b arguments; pushes its result
  OP_RET,       // return from the procedure (result from local 0 of a function)
  OP_END,       // End: ends the program
  OP_PRINT,     // pop b values; a = separators bit mask (1 = tab before item k+1)
  OP_MSGBOX,    // pop b arguments; push 1 when c = 1
  OP_ADDLL,     // local a = local a + local c, converted to type b ("x = x + y")
  OP_ADDLC,     // local a = local a + constant c, converted to type b ("x = x + 1")
  OP_COUNT
};

struct Instr {
  int32_t op, a, b, c;
};

struct UnitInfo {
  std::string name;  // file name or "script"
  bool file = false;
  int32_t offset = 0;  // added to the line in the unit to give the reported line
};

struct LocalInfo {
  std::string name;  // empty for the compiler's own temporaries
  VT type = VT::Variant;
  bool array = false;
};

struct ParamInfo {
  VT type = VT::Variant;
  bool by_ref = true;
  bool array = false;
};

struct ProcInfo {
  std::string name;  // as written
  std::string key;   // lower case
  bool function = false;
  VT result = VT::Variant;
  std::vector<ParamInfo> params;  // locals 1.. (functions) or 0.. (subs)
  std::vector<LocalInfo> locals;
  int32_t entry = 0;  // first instruction
  int32_t end = 0;    // one past the last
  int32_t unit = 0;
  int32_t line = 0;  // reported line of the header
  int32_t FirstParam() const { return function ? 1 : 0; }
};

struct DeclareInfo {
  std::string name, key, library, entry;
  bool function = false;
  VT result = VT::Variant;
  std::vector<ParamInfo> params;
};

struct GlobalInfo {
  std::string name, key;
  VT type = VT::Variant;
  bool array = false;
  std::vector<int32_t> lower, upper;  // fixed bounds of a module array
};

struct Program {
  std::vector<UnitInfo> units;
  std::vector<Value> constants;  // Integer, Long, Double or String
  std::vector<GlobalInfo> globals;
  std::vector<ProcInfo> procs;
  std::vector<DeclareInfo> declares;
  std::vector<Instr> code;
};

// Built-in functions (OP_BUILTIN a).
enum Builtin : int32_t {
  BI_LEN, BI_LEFT, BI_RIGHT, BI_MID, BI_INSTR, BI_UCASE, BI_LCASE, BI_TRIM, BI_LTRIM, BI_RTRIM,
  BI_STR, BI_VAL, BI_CHR, BI_ASC, BI_ABS, BI_SQR, BI_SIN, BI_COS, BI_TAN, BI_ATN, BI_EXP, BI_LOG,
  BI_INT, BI_FIX, BI_SGN, BI_SPACE, BI_CINT, BI_CLNG, BI_CSNG, BI_CDBL, BI_CSTR, BI_CBOOL, BI_CVAR,
  BI_COUNT
};

struct BuiltinInfo {
  const char* name;
  int min_args, max_args;
};
const BuiltinInfo& BuiltinAt(int index);
int FindBuiltin(const std::string& key);  // -1 when none
Value CallBuiltin(int index, Value* args, int count);

// The most instructions a program may have.
constexpr size_t kMaxInstructions = 4u << 20;

// Checks the program whole: indexes, slots, jump targets, stack depths and
// where references may go.  Empty when sound, else what is wrong.
std::string VerifyProgram(const Program& p);

}  // namespace qv::enable
