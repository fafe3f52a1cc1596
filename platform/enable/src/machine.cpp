// The machine's loop.  Every statement counts against the run's budget and
// is where a step may stop; backward jumps count too, so no loop runs
// without limit.  Frames hold their locals in vectors that never grow, so
// a by-reference argument can point into its caller's frame.
#include "machine.h"

#include <cmath>
#include <new>

#include "compiler.h"

namespace qv::enable {
namespace {

// Follows a single reference, which is enough because OP_REFL passes an existing reference on
// instead of pointing at it.
inline Value& Slot(Value* base, int32_t i) {
  Value& v = base[i];
  return v.t == VT::Ref ? *v.r : v;
}

inline bool IsWhole(const Value& v) { return v.t == VT::Long || v.t == VT::Integer; }

[[noreturn]] void NotArray() { throw RunError("Type mismatch: not an array"); }

// The sign of the step picks the direction: with step 1, counter 4 is past limit 3; with step -1,
// counter 0 is past limit 1. A step of 0 counts as upward, so the loop goes on while the counter
// is not above the limit. Mixed or fractional types are compared as doubles.
bool ForDone(const Value& counter, const Value& limit, const Value& step) {
  if (IsWhole(counter) && IsWhole(limit) && IsWhole(step))
    return step.i >= 0 ? counter.i > limit.i : counter.i < limit.i;
  double c = ToDouble(counter), l = ToDouble(limit), s = ToDouble(step);
  return s >= 0 ? c > l : c < l;
}

}  // namespace

// Leaves globals_ alone, so module variables keep their values until ResetGlobals.
void Machine::Clear() {
  frames_.clear();
  stack_.clear();
}

int32_t Machine::FindProc(const std::string& key) const {
  for (size_t k = 0; k < p_.procs.size(); ++k)
    if (p_.procs[k].key == key) return static_cast<int32_t>(k);
  return -1;
}

// Run keeps a raw pointer to the globals and references may point into them, so this must not be
// called while Run is active. An array declared without bounds starts empty, to be sized by Redim.
void Machine::ResetGlobals() {
  globals_.clear();
  globals_.resize(p_.globals.size());
  for (size_t k = 0; k < p_.globals.size(); ++k) {
    const GlobalInfo& g = p_.globals[k];
    globals_[k] = g.array ? (g.lower.empty() ? EmptyArray(g.type) : NewArray(g.type, g.lower, g.upper))
                          : InitialValue(g.type);
  }
}

void Machine::LineAt(int32_t proc, int32_t pc, int32_t* line, int32_t* unit) const {
  const ProcInfo& info = p_.procs[proc];
  // Walks back from pc to the nearest OP_STMT of the same procedure. Stopping at info.entry keeps
  // the search out of the code before it; with no marker found, the procedure's own line is
  // reported.
  for (int32_t k = pc; k >= info.entry; --k) {
    if (k < static_cast<int32_t>(p_.code.size()) && p_.code[k].op == OP_STMT) {
      *line = p_.code[k].a;
      *unit = p_.code[k].b;
      return;
    }
  }
  *line = info.line;
  *unit = info.unit;
}

void Machine::Position(int32_t* line, int32_t* unit) const {
  const Frame& f = frames_.back();
  LineAt(f.proc, f.pc, line, unit);
}

void Machine::Enter(int32_t proc, std::vector<Value> args) {
  // Moving the elements out does not change args.size(), so the count passed to Call is still
  // right.
  for (Value& a : args) stack_.push_back(std::move(a));
  Call(proc, static_cast<int32_t>(args.size()));
}

// Takes the top argc stack values as arguments, the first one deepest. Adding a frame may move the
// Frame objects, so Run has to save its pc before this call and refresh its cached pointers after
// it. The locals' own buffers stay where they are when a Frame is moved, so references into them
// survive.
void Machine::Call(int32_t proc, int32_t argc) {
  const ProcInfo& info = p_.procs[proc];
  Frame f;
  if (MemoryMeter* m = CurrentMeter()) {
    int64_t bytes = static_cast<int64_t>(sizeof(Frame) + info.locals.size() * sizeof(Value));
    m->Charge(bytes);
    // Set after Charge has returned, so if Charge throws, the destructor of f does not release
    // bytes that were not charged.
    f.meter = m;
    f.charged = bytes;
  }
  f.proc = proc;
  f.pc = info.entry;
  f.locals.resize(info.locals.size());
  for (size_t k = 0; k < info.locals.size(); ++k) {
    const LocalInfo& l = info.locals[k];
    if (l.array) f.locals[k] = EmptyArray(l.type == VT::Variant ? VT::Variant : l.type);
    else f.locals[k] = InitialValue(l.type);
  }
  size_t base = stack_.size() - argc;
  int32_t first = info.FirstParam();
  for (int32_t k = 0; k < argc; ++k) {
    Value& arg = stack_[base + k];
    const ParamInfo& pi = info.params[k];
    // A reference goes through unconverted, whatever its target's type, so that the callee's
    // writes reach the caller's variable. Other values are converted to the declared type unless
    // it is Variant or already matches.
    if (arg.t == VT::Ref || pi.type == VT::Variant || arg.t == pi.type) f.locals[first + k] = std::move(arg);
    else f.locals[first + k] = ConvertTo(arg, pi.type);
  }
  stack_.resize(base);
  // Taken after the arguments are removed: OP_RET cuts the stack back to this height before it
  // pushes a result.
  f.stack_base = base;
  frames_.push_back(std::move(f));
}

void Machine::Redim(Value& target, const Instr& in) {
  int32_t dims = in.b;
  VT type = static_cast<VT>(in.c >> 8);
  bool preserve = (in.c & 2) != 0;
  // The stack holds a lower and an upper bound for each dimension, in order. For two dimensions
  // that is four values, and at is the index of the first lower bound.
  size_t at = stack_.size() - 2 * dims;
  std::vector<int32_t> lower(dims), upper(dims);
  for (int32_t k = 0; k < dims; ++k) {
    lower[k] = ToLong(stack_[at + 2 * k]);
    upper[k] = ToLong(stack_[at + 2 * k + 1]);
    if (upper[k] < lower[k]) throw RunError("Subscript out of range: the upper bound is below the lower bound");
  }
  stack_.resize(at);
  if (type != VT::Variant && target.t == VT::Array) type = target.a->element;
  Value fresh = NewArray(type, lower, upper);
  // Old elements are carried over only when the number of dimensions is unchanged and there is
  // something to copy; otherwise the new array keeps its start values.
  if (preserve && target.t == VT::Array && target.a->lower.size() == static_cast<size_t>(dims) &&
      !target.a->items.empty()) {
    const ArrRep* old = target.a;
    ArrRep* now = fresh.a;
    // The index tuple that belongs to flat; both move together, with the last dimension changing
    // fastest.
    std::vector<int32_t> index(lower);
    for (size_t flat = 0; flat < now->items.size(); ++flat) {
      bool inside = true;
      size_t from = 0;
      for (int32_t k = 0; k < dims; ++k) {
        if (index[k] < old->lower[k] || index[k] > old->upper[k]) {
          inside = false;
          break;
        }
        // Builds the old flat position one dimension at a time. With old bounds 1 to 2 and 1 to 3,
        // index (2, 1) gives 1, then 1 * 3 + 0 = 3. The differences are taken in 64 bits because
        // bounds far apart would overflow int32_t.
        from = from * static_cast<size_t>(static_cast<int64_t>(old->upper[k]) - old->lower[k] + 1) +
               static_cast<size_t>(static_cast<int64_t>(index[k]) - old->lower[k]);
      }
      if (inside) now->items[flat] = old->items[from];
      // Steps the tuple like an odometer: with bounds 1 to 2 and 1 to 3, (1, 3) resets its last
      // place and becomes (2, 1).
      for (int32_t k = dims - 1; k >= 0; --k) {
        if (++index[k] <= upper[k]) break;
        index[k] = lower[k];
      }
    }
  }
  // Replaced last, because old points into the array that target holds until now.
  target = std::move(fresh);
}

namespace {

// Bounds the bytes a run makes, copies and searches by its statement budget.
class WorkScope {
 public:
  explicit WorkScope(int64_t budget) : m_(CurrentMeter()) {
    // The allowance grows with the statement budget: 1000 statements allow 64000 units of work.
    if (m_) m_->work_left = budget * kWorkPerStatement;
  }
  // Runs on each way out of Run, whether it returns normally, stops or fails, so this run's
  // allowance does not stay on the meter.
  ~WorkScope() {
    if (m_) m_->work_left = -1;
  }
  static constexpr int64_t kWorkPerStatement = 64;

 private:
  MemoryMeter* m_;
};

}  // namespace

// Interprets instructions from the top frame's saved pc, so at least one frame must exist. The
// budget belongs to this call: a resumed run counts from the new value it is given.
RunResult Machine::Run(size_t base, StepMode mode, int64_t budget, int32_t max_depth, bool resume) {
  WorkScope work(budget);
  // A stopped frame's pc still points at the OP_STMT where it stopped. On resume that one
  // statement is let through, or the run would stop there again at once.
  bool skip = resume;
  // Over compares against the depth at the start, so it passes through deeper calls and stops
  // again in this frame or one of its callers.
  size_t step_depth = frames_.size();
  // The stack height below this run's lowest frame, restored on failure so that values of earlier
  // frames are left as they were.
  size_t base_stack = frames_.size() > base ? frames_[base].stack_base : stack_.size();
  const Instr* code = p_.code.data();
  Value* G = globals_.data();
  Frame* fr = &frames_.back();
  Value* L = fr->locals.data();
  int32_t pc = fr->pc;
  // Call and OP_RET change frames_, which can leave fr and L pointing at the wrong place; both
  // must be followed by this before the next instruction.
  auto reload = [&]() {
    fr = &frames_.back();
    L = fr->locals.data();
    pc = fr->pc;
  };
  auto pop = [&]() {
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  };
  try {
    // The starting frame is already on the list, hence > here, while OP_CALL tests >= before it
    // adds one.
    if (frames_.size() > static_cast<size_t>(max_depth)) throw RunError("the call depth limit is reached");
    for (;;) {
      const Instr& in = code[pc];
      switch (in.op) {
        case OP_STMT:
          if (--budget < 0) throw RunError("the statement limit of the run is reached");
          // A nonzero in.c marks a statement where a step may stop.
          if (mode != StepMode::Run && in.c) {
            if (skip) {
              skip = false;
            } else if (mode == StepMode::Into || frames_.size() <= step_depth) {
              // Saved without advancing, so Position reports this statement and a resumed run
              // begins with it.
              fr->pc = pc;
              return RunResult::Stopped;
            }
          }
          ++pc;
          break;
        case OP_PUSHC: stack_.push_back(p_.constants[in.a]); ++pc; break;
        case OP_LOADL: stack_.push_back(Slot(L, in.a)); ++pc; break;
        case OP_LOADG: stack_.push_back(G[in.a]); ++pc; break;
        case OP_STOREL:
        case OP_STOREG: {
          // Slot follows a by-reference parameter, so the assignment lands in the caller's
          // variable.
          Value& dst = in.op == OP_STOREL ? Slot(L, in.a) : G[in.a];
          Value& v = stack_.back();
          VT type = static_cast<VT>(in.b);
          if (type == VT::Variant || v.t == type) dst = std::move(v);
          else dst = ConvertTo(v, type);
          // Popped only now, because v refers to the top of the stack.
          stack_.pop_back();
          ++pc;
          break;
        }
        case OP_REFL: {
          Value& v = L[in.a];
          // A parameter that is already a reference is handed on as it is, which keeps references
          // one level deep, as Slot expects.
          stack_.push_back(v.t == VT::Ref ? v : Value::Reference(&v));
          ++pc;
          break;
        }
        case OP_REFG: stack_.push_back(Value::Reference(&G[in.a])); ++pc; break;
        case OP_LOADX: {
          Value& var = in.c ? G[in.a] : Slot(L, in.a);
          if (var.t != VT::Array) NotArray();
          size_t at = stack_.size() - in.b;
          size_t flat = FlatIndex(var.a, &stack_[at], in.b);
          Value item = var.a->items[flat];
          stack_.resize(at);
          stack_.push_back(std::move(item));
          ++pc;
          break;
        }
        case OP_STOREX: {
          // The value lies above the subscripts, so it has to come off before at is computed.
          Value v = pop();
          Value& var = in.c ? G[in.a] : Slot(L, in.a);
          if (var.t != VT::Array) NotArray();
          size_t at = stack_.size() - in.b;
          size_t flat = FlatIndex(var.a, &stack_[at], in.b);
          // The write goes through the array returned here, not through the var.a used for the
          // subscript check.
          ArrRep* a = WritableArray(var);
          if (a->element == VT::Variant || v.t == a->element) a->items[flat] = std::move(v);
          else a->items[flat] = ConvertTo(v, a->element);
          stack_.resize(at);
          ++pc;
          break;
        }
        case OP_REDIM: Redim((in.c & 1) ? G[in.a] : Slot(L, in.a), in); ++pc; break;
        case OP_BOUND: {
          Value& var = in.c ? G[in.a] : Slot(L, in.a);
          int32_t dim = ToLong(stack_.back());
          if (var.t != VT::Array) NotArray();
          // Dimensions count from 1: asking for dimension 3 of a two-dimensional array is an
          // error.
          if (dim < 1 || dim > static_cast<int32_t>(var.a->lower.size())) throw RunError("Subscript out of range");
          stack_.back() = Value::Lng(in.b ? var.a->upper[dim - 1] : var.a->lower[dim - 1]);
          ++pc;
          break;
        }
        case OP_POP: stack_.pop_back(); ++pc; break;
        case OP_ADD:
        case OP_SUB: {
          Value& b = stack_.back();
          Value& a = stack_[stack_.size() - 2];
          // Quick path that reuses the left operand's slot. An Integer on the left goes through
          // BinaryOp instead, since its result is not simply a Long.
          if (a.t == VT::Long && IsWhole(b)) {
            // Added in 64 bits so the range can be tested: 2147483647 + 1 gives 2147483648 and
            // raises Overflow instead of wrapping.
            int64_t r = in.op == OP_ADD ? static_cast<int64_t>(a.i) + b.i : static_cast<int64_t>(a.i) - b.i;
            if (r < INT32_MIN || r > INT32_MAX) throw RunError("Overflow");
            a.i = static_cast<int32_t>(r);
            stack_.pop_back();
          } else {
            // Computed into r before the pop, since a and b refer to stack slots.
            Value r = BinaryOp(in.op, a, b);
            stack_.pop_back();
            stack_.back() = std::move(r);
          }
          ++pc;
          break;
        }
        case OP_MUL: case OP_DIV: case OP_IDIV: case OP_MOD: case OP_POW: case OP_CAT:
        case OP_EQ: case OP_NE: case OP_LT: case OP_GT: case OP_LE: case OP_GE:
        case OP_AND: case OP_OR: case OP_XOR: {
          Value r = BinaryOp(in.op, stack_[stack_.size() - 2], stack_.back());
          stack_.pop_back();
          stack_.back() = std::move(r);
          ++pc;
          break;
        }
        case OP_NEG:
        case OP_NOT: stack_.back() = UnaryOp(in.op, stack_.back()); ++pc; break;
        case OP_JMP: pc = in.a; break;
        case OP_JZ:
        case OP_JNZ: {
          Value& v = stack_.back();
          bool truth = v.t == VT::Boolean ? v.i != 0 : ToBool(v);
          stack_.pop_back();
          // One comparison serves both jumps: OP_JZ is taken when truth is false, OP_JNZ when it
          // is true.
          pc = truth == (in.op == OP_JNZ) ? in.a : pc + 1;
          break;
        }
        case OP_LOOP:
          if (--budget < 0) throw RunError("the statement limit of the run is reached");
          pc = in.a;
          break;
        case OP_FORTEST:
        case OP_FORTESTG: {
          Value& counter = in.op == OP_FORTEST ? Slot(L, in.a) : G[in.a];
          // The limit and step sit in two neighbouring locals of the frame, read directly and not
          // through Slot. A loop whose start is already past its limit jumps to in.c without
          // running its body.
          pc = ForDone(counter, L[in.b], L[in.b + 1]) ? in.c : pc + 1;
          break;
        }
        // Adds the step first and tests afterwards, so For i = 1 To 3 runs three times and leaves
        // i at 4. When the loop goes on, in.c is the jump target.
        case OP_FORNEXT:
        case OP_FORNEXTG: {
          if (--budget < 0) throw RunError("the statement limit of the run is reached");
          bool global = in.op == OP_FORNEXTG;
          Value& counter = global ? G[in.a] : Slot(L, in.a);
          const Value& limit = L[in.b];
          const Value& step = L[in.b + 1];
          if (counter.t == VT::Long && IsWhole(step)) {
            int64_t n = static_cast<int64_t>(counter.i) + step.i;
            if (n < INT32_MIN || n > INT32_MAX) throw RunError("Overflow");
            counter.i = static_cast<int32_t>(n);
          } else {
            // BinaryOp may return another type than the counter had, so the sum is converted back
            // to the type the variable was declared with.
            VT declared = global ? p_.globals[in.a].type : p_.procs[fr->proc].locals[in.a].type;
            Value r = BinaryOp(OP_ADD, counter, step);
            counter = declared == VT::Variant ? std::move(r) : ConvertTo(r, declared);
          }
          pc = ForDone(counter, limit, step) ? pc + 1 : in.c;
          break;
        }
        case OP_CALL:
          if (frames_.size() >= static_cast<size_t>(max_depth)) throw RunError("the call depth limit is reached");
          // The return address is saved before Call, because fr may no longer be valid afterwards.
          fr->pc = pc + 1;
          Call(in.a, in.b);
          reload();
          break;
        case OP_CALLD: {
          size_t at = stack_.size() - in.b;
          // The host gets a pointer straight into stack_, good only until the stack changes; the
          // arguments are removed once the call is back.
          Value r = host_->CallDeclared(in.a, stack_.data() + at, in.b);
          stack_.resize(at);
          if (p_.declares[in.a].function) stack_.push_back(std::move(r));
          ++pc;
          break;
        }
        case OP_BUILTIN: {
          size_t at = stack_.size() - in.b;
          Value r = CallBuiltin(in.a, stack_.data() + at, in.b);
          stack_.resize(at);
          stack_.push_back(std::move(r));
          ++pc;
          break;
        }
        case OP_RET: {
          Frame& f = frames_.back();
          bool fn = p_.procs[f.proc].function;
          Value result;
          // Local 0 holds a function's result. It is moved out before pop_back destroys the frame,
          // and pushed after the stack is cut back so that the cut does not remove it.
          if (fn) result = std::move(f.locals[0]);
          stack_.resize(f.stack_base);
          frames_.pop_back();
          if (fn) stack_.push_back(std::move(result));
          // Tested before reload, since frames_ may be empty here and has no back() then.
          if (frames_.size() <= base) return RunResult::Returned;
          reload();
          break;
        }
        // Adds a local or a constant to a local in place, without using the stack; in.b is the
        // type the result is converted to when the quick path does not apply.
        case OP_ADDLL:
        case OP_ADDLC: {
          Value& x = Slot(L, in.a);
          const Value& y = in.op == OP_ADDLL ? Slot(L, in.c) : p_.constants[in.c];
          if (x.t == VT::Long && IsWhole(y)) {
            int64_t r = static_cast<int64_t>(x.i) + y.i;
            if (r < INT32_MIN || r > INT32_MAX) throw RunError("Overflow");
            x.i = static_cast<int32_t>(r);
          } else {
            Value r = BinaryOp(OP_ADD, x, y);
            VT type = static_cast<VT>(in.b);
            x = type == VT::Variant || r.t == type ? std::move(r) : ConvertTo(r, type);
          }
          ++pc;
          break;
        }
        case OP_END:
          // Drops every frame, including those below base, not just the ones this run added.
          Clear();
          return RunResult::Ended;
        case OP_PRINT:
        case OP_MSGBOX: {
          size_t at = stack_.size() - in.b;
          std::string text;
          // OP_MSGBOX shows its first argument only; the resize below removes the others as well.
          int32_t count = in.op == OP_PRINT ? in.b : 1;
          for (int32_t k = 0; k < count; ++k) {
            // Bit k of in.a puts a tab before item k: with in.a = 2, the items x and y are joined
            // as x, tab, y.
            if (in.op == OP_PRINT && (in.a >> k) & 1) text += '\t';
            if (stack_[at + k].t == VT::Array) throw RunError("Type mismatch: an array cannot be shown");
            text += ToText(stack_[at + k]);
          }
          stack_.resize(at);
          CountWork(static_cast<int64_t>(text.size()));
          int32_t line, unit;
          LineAt(fr->proc, pc, &line, &unit);
          // Saved before the host is called, so Position is right if the host asks for it during
          // the message.
          fr->pc = pc;
          host_->Message(in.op == OP_PRINT ? 1 : 2, line, text);
          // When in.c asks for a result, MsgBox yields the fixed Integer 1.
          if (in.op == OP_MSGBOX && in.c) stack_.push_back(Value::Int(1));
          ++pc;
          break;
        }
        default: throw RunError("bad instruction");
      }
    }
  } catch (const RunError& e) {
    error_ = e.what();
  } catch (const std::bad_alloc&) {
    error_ = "Out of memory";
  } catch (const std::length_error&) {
    error_ = "Out of memory";
  }
  // The local pc still points at the failing instruction, as the cases advance it after their work
  // is done. The line must be looked up before the frames are cut back, because fr points into
  // them.
  LineAt(fr->proc, pc, &error_line_, &error_unit_);
  frames_.resize(base);
  stack_.resize(base_stack);
  return RunResult::Failed;
}

}  // namespace qv::enable
