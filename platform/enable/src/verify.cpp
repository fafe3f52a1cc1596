// The program verifier: run over every compiled or loaded program before
// it may run.  It checks each procedure's instructions against the tables
// (constants, variables, procedures, built-ins, units), follows every path
// with the stack's depth and what each place holds (a value or a
// reference), so that no instruction reads past the stack, jumps outside
// its procedure, lets a reference escape into a variable, or loops without
// counting against the statement budget.
#include <algorithm>
#include <string>
#include <vector>

#include "program.h"

namespace qv::enable {
namespace {

// Simulates a program without running it, tracking just the shape of the stack: its depth, and
// whether each entry is a value or a reference. VerifyProgram checks the constants, module
// variables and declared routines first, then gives each procedure to VerifyProc. That walks from
// the procedure's entry with a work list, applies one instruction to a copy of the stack and
// passes the outcome to its successors. Calls are not followed; they are judged by the callee's
// parameters and whether it is a function. Both return the first problem as text, or an empty
// string when there is none.
constexpr size_t kMaxStack = 8192;
// The verifier's own memory: the stacks it keeps for the places it reached.
constexpr size_t kMaxStateBytes = 64u << 20;

// Relies on the order of VT, where Integer to Boolean are adjacent. It takes a raw int32_t because
// instruction operands can hold any number.
bool ScalarType(int32_t t) { return t >= static_cast<int32_t>(VT::Integer) && t <= static_cast<int32_t>(VT::Boolean); }
// Empty and Ref are left out, so no store can name them as its target type.
bool DeclaredType(int32_t t) {
  return ScalarType(t) || t == static_cast<int32_t>(VT::Variant) || t == static_cast<int32_t>(VT::Array);
}

std::string At(int32_t pc, const std::string& what) { return "instruction " + std::to_string(pc) + ": " + what; }

// Each instruction is processed at most once, with the single stack shape recorded for it, so the
// walk ends even when the code loops. Instructions that no path reaches are not examined.
std::string VerifyProc(const Program& p, const ProcInfo& proc) {
  int32_t n = static_cast<int32_t>(p.code.size());
  if (proc.entry < 0 || proc.end <= proc.entry || proc.end > n) return "procedure " + proc.name + ": bad code range";
  int32_t locals = static_cast<int32_t>(proc.locals.size());
  int32_t globals = static_cast<int32_t>(p.globals.size());
  // states[pc - entry]: stack kinds (0 value, 1 reference); unset = unseen.
  std::vector<std::vector<uint8_t>> states(proc.end - proc.entry);
  std::vector<bool> seen(proc.end - proc.entry, false);
  std::vector<int32_t> work;
  size_t state_bytes = 0;
  auto reach = [&](int32_t pc, const std::vector<uint8_t>& st) -> std::string {
    // Must come before anything else, as pc is about to index seen and states.
    if (pc < proc.entry || pc >= proc.end) return At(pc, "a jump leaves its procedure");
    size_t k = pc - proc.entry;
    if (!seen[k]) {
      // Every reached instruction keeps its own copy of the stack, so a long procedure with a deep
      // stack could take far more memory than its code; the sum is capped before the copy is made.
      state_bytes += st.size();
      if (state_bytes > kMaxStateBytes) return At(pc, "the program is too complex to check");
      seen[k] = true;
      states[k] = st;
      work.push_back(pc);
      return {};
    }
    // Shapes must be equal, not merely compatible. If one branch pushes a value and the other does
    // not, the instruction where they join is refused, since no single depth would hold there.
    if (states[k] != st) return At(pc, "paths meet with different stacks");
    return {};
  };
  std::string err = reach(proc.entry, {});
  if (!err.empty()) return err;
  while (!work.empty()) {
    int32_t pc = work.back();
    work.pop_back();
    // A copy, because states must keep the shape on entry for later arrivals to be compared with.
    std::vector<uint8_t> st = states[pc - proc.entry];
    const Instr& in = p.code[pc];
    // Refuses references as well as a short stack, which is what keeps a reference out of stores,
    // arithmetic and built-ins. It may have popped part of the entries when it fails, so callers
    // must give up then.
    auto pop_values = [&](int32_t count) -> bool {
      if (count < 0 || static_cast<size_t>(count) > st.size()) return false;
      for (int32_t k = 0; k < count; ++k) {
        if (st.back() != 0) return false;
        st.pop_back();
      }
      return true;
    };
    auto local = [&](int32_t slot) { return slot >= 0 && slot < locals; };
    // A scope other than 0 or 1 is refused.
    auto var = [&](int32_t slot, int32_t scope) {
      return scope == 0 ? local(slot) : scope == 1 ? (slot >= 0 && slot < globals) : false;
    };
    bool next = true;
    std::vector<int32_t> targets;
    switch (in.op) {
      case OP_STMT:
        // Statements begin with an empty stack, so nothing can pile up from one statement to the
        // next.
        if (!st.empty()) return At(pc, "a statement starts with a filled stack");
        if (in.b < 0 || in.b >= static_cast<int32_t>(p.units.size())) return At(pc, "bad unit");
        break;
      case OP_PUSHC:
        if (in.a < 0 || in.a >= static_cast<int32_t>(p.constants.size())) return At(pc, "bad constant");
        st.push_back(0);
        break;
      case OP_LOADL:
      case OP_REFL:
        if (!local(in.a)) return At(pc, "bad local");
        st.push_back(in.op == OP_REFL ? 1 : 0);
        break;
      case OP_LOADG:
      case OP_REFG:
        if (!var(in.a, 1)) return At(pc, "bad module variable");
        st.push_back(in.op == OP_REFG ? 1 : 0);
        break;
      case OP_STOREL:
      case OP_STOREG:
        if (!var(in.a, in.op == OP_STOREL ? 0 : 1)) return At(pc, "bad variable");
        if (!DeclaredType(in.b)) return At(pc, "bad type");
        if (!pop_values(1)) return At(pc, "stack");
        break;
      case OP_LOADX:
        if (!var(in.a, in.c) || in.b < 1 || in.b > 8 || !pop_values(in.b)) return At(pc, "bad element load");
        st.push_back(0);
        break;
      case OP_STOREX:
        // The limit on b is tested before b + 1 is computed, so a huge operand cannot overflow;
        // the ReDim test below guards 2 * b in the same way.
        if (!var(in.a, in.c) || in.b < 1 || in.b > 8 || !pop_values(in.b + 1)) return At(pc, "bad element store");
        break;
      case OP_REDIM: {
        int32_t type = in.c >> 8;
        // The mask allows bit 0 (scope), bit 1 (preserve) and bits 8 to 15 (type), and refuses the
        // rest, negative numbers included. A preserving ReDim of a module array of Long is 2 << 8
        // | 2 | 1 = 515.
        if (!var(in.a, in.c & 1) || (in.c & ~0xFF03) || in.b < 1 || in.b > 8 ||
            !(ScalarType(type) || type == static_cast<int32_t>(VT::Variant)) || !pop_values(2 * in.b))
          return At(pc, "bad ReDim");
        break;
      }
      case OP_BOUND:
        if (!var(in.a, in.c) || (in.b != 0 && in.b != 1) || !pop_values(1)) return At(pc, "bad bound");
        st.push_back(0);
        break;
      case OP_POP:
        if (!pop_values(1)) return At(pc, "stack");
        break;
      case OP_NEG:
      case OP_NOT:
        if (!pop_values(1)) return At(pc, "stack");
        st.push_back(0);
        break;
      case OP_JMP:
        // With plain and conditional jumps strictly forward, the only ways back are OP_LOOP and
        // the two FORNEXT forms, so every cycle in a procedure passes through one of them.
        if (in.a <= pc) return At(pc, "a plain jump goes backwards");
        targets.push_back(in.a);
        next = false;
        break;
      case OP_JZ:
      case OP_JNZ:
        if (in.a <= pc || !pop_values(1)) return At(pc, "bad conditional jump");
        targets.push_back(in.a);
        break;
      case OP_LOOP:
        if (in.a > pc) return At(pc, "a loop jumps forwards");
        targets.push_back(in.a);
        next = false;
        break;
      case OP_FORTEST:
      case OP_FORTESTG:
      case OP_FORNEXT:
      case OP_FORNEXTG: {
        bool global = in.op == OP_FORTESTG || in.op == OP_FORNEXTG;
        bool test = in.op == OP_FORTEST || in.op == OP_FORTESTG;
        if (!var(in.a, global ? 1 : 0) || !local(in.b) || !local(in.b + 1)) return At(pc, "bad loop variables");
        // A test may only leave forwards and a next may only return backwards. Both can also fall
        // through, so next stays true and two successors are checked.
        if (test ? in.c <= pc : in.c > pc) return At(pc, "bad loop target");
        targets.push_back(in.c);
        break;
      }
      case OP_CALL:
      case OP_CALLD: {
        const std::vector<ParamInfo>* params;
        bool fn;
        if (in.op == OP_CALL) {
          if (in.a < 0 || in.a >= static_cast<int32_t>(p.procs.size())) return At(pc, "bad procedure");
          params = &p.procs[in.a].params;
          fn = p.procs[in.a].function;
        } else {
          if (in.a < 0 || in.a >= static_cast<int32_t>(p.declares.size())) return At(pc, "bad declared routine");
          params = &p.declares[in.a].params;
          fn = p.declares[in.a].function;
        }
        if (in.b != static_cast<int32_t>(params->size()) || st.size() < params->size()) return At(pc, "bad argument count");
        // The last argument is on top, so parameters are matched from last to first. A plain value
        // may be passed to a by-reference scalar, but a reference never to a ByVal parameter, and
        // an array parameter accepts nothing but a reference.
        for (int32_t k = in.b - 1; k >= 0; --k) {
          if (st.back() == 1 && !(*params)[k].by_ref) return At(pc, "a reference for a ByVal parameter");
          if (st.back() == 0 && (*params)[k].array) return At(pc, "an array parameter needs a reference");
          st.pop_back();
        }
        if (fn) st.push_back(0);
        break;
      }
      case OP_BUILTIN:
        // The order matters: the index is checked before BuiltinAt uses it.
        if (in.a < 0 || in.a >= BI_COUNT || in.b < BuiltinAt(in.a).min_args || in.b > BuiltinAt(in.a).max_args ||
            !pop_values(in.b))
          return At(pc, "bad built-in call");
        st.push_back(0);
        break;
      case OP_RET:
        if (!st.empty()) return At(pc, "return with a filled stack");
        next = false;
        break;
      case OP_END: next = false; break;
      case OP_PRINT:
        if (in.b < 0 || in.b > 30 || !pop_values(in.b)) return At(pc, "bad Print");
        break;
      case OP_ADDLL:
      case OP_ADDLC:
        if (!local(in.a) || !DeclaredType(in.b) || in.b == static_cast<int32_t>(VT::Array) ||
            (in.op == OP_ADDLL ? !local(in.c) : (in.c < 0 || in.c >= static_cast<int32_t>(p.constants.size()))))
          return At(pc, "bad addition");
        break;
      case OP_MSGBOX:
        if (in.b < 1 || in.b > 3 || (in.c != 0 && in.c != 1) || !pop_values(in.b)) return At(pc, "bad MsgBox");
        if (in.c) st.push_back(0);
        break;
      default:
        // Relies on the order of Op: the operators from OP_ADD to OP_XOR take two values and give
        // one. OP_NEG lies inside that range but has its own case above. A new operator with
        // another operand count needs its own case too.
        if (in.op >= OP_ADD && in.op <= OP_XOR) {
          if (!pop_values(2)) return At(pc, "stack");
          st.push_back(0);
          break;
        }
        return At(pc, "unknown instruction");
    }
    // Tested after the instruction's effect and before the shape is passed on, so no recorded
    // stack exceeds the limit.
    if (st.size() > kMaxStack) return At(pc, "the stack grows too deep");
    for (int32_t t : targets) {
      err = reach(t, st);
      if (!err.empty()) return err;
    }
    if (next) {
      if (pc + 1 >= proc.end) return At(pc, "the procedure runs off its end");
      err = reach(pc + 1, st);
      if (!err.empty()) return err;
    }
  }
  return {};
}

}  // namespace

std::string VerifyProgram(const Program& p) {
  // Comes first because it also makes the later casts of the code size to int32_t exact.
  if (p.code.size() > kMaxInstructions) return "the program is too large";
  if (p.units.empty() && !p.procs.empty()) return "no units";
  // Refuses Empty, arrays and references, so OP_PUSHC can only push a plain value, as VerifyProc
  // assumes.
  for (const Value& c : p.constants)
    if (!(c.t == VT::Integer || c.t == VT::Long || c.t == VT::Single || c.t == VT::Double || c.t == VT::String ||
          c.t == VT::Boolean))
      return "bad constant";
  for (const GlobalInfo& g : p.globals) {
    if (!DeclaredType(static_cast<int32_t>(g.type)) || g.type == VT::Array) return "bad module variable " + g.name;
    // Bounds without the array flag are refused, while an array without bounds is allowed.
    if (g.lower.size() != g.upper.size() || g.lower.size() > 8 || (!g.array && !g.lower.empty()))
      return "bad bounds of " + g.name;
    for (size_t k = 0; k < g.lower.size(); ++k)
      if (g.lower[k] > g.upper[k]) return "bad bounds of " + g.name;
  }
  for (const DeclareInfo& d : p.declares) {
    if (d.params.size() > 64) return "too many parameters of " + d.name;
    for (const ParamInfo& pi : d.params)
      if (!ScalarType(static_cast<int32_t>(pi.type)) || pi.array) return "bad parameter of " + d.name;
    if (d.function && !ScalarType(static_cast<int32_t>(d.result))) return "bad result of " + d.name;
  }
  // Procedures own disjoint ranges of the code, so checking them all takes
  // one pass over it.
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (const ProcInfo& proc : p.procs) ranges.push_back({proc.entry, proc.end});
  std::sort(ranges.begin(), ranges.end());
  // After sorting by entry, comparing neighbours is enough: 0-10 and 10-20 pass because end is
  // exclusive, 0-10 and 8-20 fail. Empty or reversed ranges are left for VerifyProc to refuse.
  for (size_t k = 1; k < ranges.size(); ++k)
    if (ranges[k].first < ranges[k - 1].second) return "procedures share instructions";
  for (const ProcInfo& proc : p.procs) {
    if (proc.params.size() > 64) return "too many parameters of " + proc.name;
    size_t first = proc.function ? 1 : 0;
    // Parameters sit in the first locals, after the result slot of a function, so a function with
    // two parameters needs at least three locals.
    if (proc.locals.size() < first + proc.params.size() || proc.locals.size() > 65535) return "bad locals of " + proc.name;
    if (proc.unit < 0 || proc.unit >= static_cast<int32_t>(p.units.size())) return "bad unit of " + proc.name;
    // Whether a local is an array is told by its array flag; its type may not be Array itself.
    // Parameters and module variables follow the same rule.
    for (const LocalInfo& l : proc.locals)
      if (!DeclaredType(static_cast<int32_t>(l.type)) || l.type == VT::Array) return "bad local of " + proc.name;
    for (const ParamInfo& pi : proc.params)
      if (!DeclaredType(static_cast<int32_t>(pi.type)) || pi.type == VT::Array) return "bad parameter of " + proc.name;
    if (proc.function && !DeclaredType(static_cast<int32_t>(proc.result))) return "bad result of " + proc.name;
    std::string err = VerifyProc(p, proc);
    if (!err.empty()) return proc.name + ": " + err;
  }
  return {};
}

}  // namespace qv::enable
