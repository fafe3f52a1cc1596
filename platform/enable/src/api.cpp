// The exported entry points: contexts, units, compiling, running,
// stepping, variables, procedure calls and compiled files.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "context.h"
#include "lexer.h"
#include "ole/bstr.h"
#include "win/module.h"

namespace qv::enable {
namespace {

// Host calls arrive here as opaque handles, which are looked up in a shared set of live contexts
// before anything is read through them. Source text gathers in the context's units, compiling or
// loading turns it into a Program, and Install wraps that in a Machine that the run, step, call
// and variable entries work on. The context's step state links these calls: stepping starts main
// once and resumes it, while compiling, loading or executing puts it back to the start. A Running
// guard marks the context busy while its code runs, so that a callback cannot re-enter it.
constexpr int kMaxNesting = 8;  // contexts running inside one another

std::mutex g_lock;
// The set is allocated once and never destroyed, so entries called while the process shuts down
// still find it. Touch it only with g_lock held.
std::set<Context*>& Live() {
  static auto* s = new std::set<Context*>;
  return *s;
}
// Kept as the host gave them, zeros included; Effective fills the gaps when a context is created.
EnaLimits g_defaults{};
thread_local int g_running = 0;

// Only the pointer value is compared, so a freed or foreign handle is refused without being
// dereferenced.
Context* Find(void* handle) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto* c = static_cast<Context*>(handle);
  return handle && Live().count(c) ? c : nullptr;
}

// A context that may be worked on: known and not running.
Context* Usable(void* handle) {
  Context* c = Find(handle);
  return c && !c->running ? c : nullptr;
}

// Marks the context running while code of it runs; refuses when too many
// contexts already run inside one another.
class Running {
 public:
  explicit Running(Context* c) : c_(c), meter_(&c->meter) {
    ok_ = g_running < kMaxNesting;
    // ok_ remembers whether the count was raised, so a refused guard leaves both the flag and the
    // counter alone when it is destroyed. The counter is per thread: with 8 contexts already
    // running inside one another, the ninth is refused.
    if (ok_) {
      c_->running = true;
      ++g_running;
    }
  }
  ~Running() {
    if (ok_) {
      c_->running = false;
      --g_running;
    }
  }
  bool ok() const { return ok_; }

 private:
  Context* c_;
  // Makes the context's meter the current one for the guard's lifetime, so strings and arrays made
  // meanwhile count against this context.
  MeterScope meter_;
  bool ok_;
};

// Folds ASCII letters only; other bytes stay as they are. Procedure and global names are looked up
// by this folded form.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string BaseName(const std::string& path) {
  // Both separators count, so "src\lib/a.bas" gives "a.bas"; a path without one is returned whole.
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

int32_t ScriptLines(const Context& c) {
  return c.script_unit >= 0 ? CountLines(c.units[c.script_unit].text) : 0;
}

// Reports a failed run and ends the step session when it was one.
int32_t RunFailed(Context* c) {
  const Machine& m = *c->machine;
  // Callers may have called Clear on the machine already, so this relies on the error text, unit
  // and line outliving it.
  c->ReportAt(4, m.program().units, m.error_unit(), m.error_line(), m.error());
  return 1;
}

// Answers the procedure's index, or -1 after reporting why it cannot be run.
int32_t Main(Context* c) {
  int32_t main = c->machine->FindProc("main");
  if (main < 0 || !c->machine->program().procs[main].params.empty()) {
    c->Message(4, 0, std::string(main < 0 ? "there is no procedure \"main\" to run"
                                          : "the procedure \"main\" may not take arguments"));
    return -1;
  }
  return main;
}

int32_t Step(void* handle, int32_t* position, int32_t* line, StepMode mode) {
  Context* c = Usable(handle);
  if (!c || !c->machine) return 1;
  // Only enaDebugGo may pass null pointers, because it has no stop to report.
  if (mode != StepMode::Run && (!position || !line)) return 1;
  Running running(c);
  if (!running.ok()) return 1;
  auto ended = [&]() {
    if (line) *line = -1;
    if (position) *position = 0;
  };
  // A finished session stays finished: further steps answer 0 with line -1 and position 0, and do
  // not start main again. Compiling, loading or enaExecute sets the state back to NotStarted.
  if (c->steps == Context::Steps::Done) {
    ended();
    return 0;
  }
  Machine& m = *c->machine;
  bool resume = c->steps == Context::Steps::Started;
  if (!resume) {
    int32_t main = Main(c);
    if (main < 0) {
      c->steps = Context::Steps::Done;
      ended();
      return 1;
    }
    // Frames left from earlier work are dropped before main is entered, so the session starts with
    // main as its only frame.
    m.Clear();
    m.Enter(main, {});
    c->steps = Context::Steps::Started;
  }
  // The statement limit is handed over afresh for each command, so a long session is not cut short
  // by the sum of its steps.
  RunResult r = m.Run(0, mode, c->limits.statements, c->limits.call_depth, resume);
  switch (r) {
    case RunResult::Stopped: {
      int32_t reported, unit;
      // The outputs are written without a null test here, which relies on Run mode never answering
      // Stopped.
      m.Position(&reported, &unit);
      *line = reported;
      *position = unit;
      return 0;
    }
    case RunResult::Returned:
    case RunResult::Ended:
      c->steps = Context::Steps::Done;
      m.Clear();
      ended();
      return 0;
    case RunResult::Failed:
      c->steps = Context::Steps::Done;
      m.Clear();
      ended();
      // The guard is still alive while the message goes out, so a callback that tries to use this
      // context is refused.
      return RunFailed(c);
  }
  return 1;
}

bool ReadWhole(const std::string& path, size_t cap, std::string* out, bool* too_large) {
  *too_large = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  // Compared before the buffer is sized, so an oversized file costs no memory. A file of exactly
  // cap bytes is accepted.
  if (static_cast<uint64_t>(size) > cap) {
    *too_large = true;
    return false;
  }
  in.seekg(0, std::ios::beg);
  out->resize(static_cast<size_t>(size));
  // An empty file succeeds with empty text; a short read fails.
  if (size > 0 && !in.read(out->data(), size)) return false;
  return true;
}

void Install(Context* c, Program p) {
  c->machine = std::make_unique<Machine>(std::move(p), c);
  // May throw RunError with the machine already in place, so both callers catch it and drop the
  // machine. They also hold a Running guard, which keeps the meter in force here.
  c->machine->ResetGlobals();
  c->steps = Context::Steps::NotStarted;
}

// Converts an automation argument; false for a type the engine does not take.
bool FromVariant(const VARIANT* v, Value* out) {
  VARTYPE t = V_VT(v);
  bool byref = (t & VT_BYREF) != 0;
  if (byref && !v->byref) return false;
  switch (t & ~VT_BYREF) {
    case VT_EMPTY: *out = Value(); return !byref;
    case VT_I2: *out = Value::Int(byref ? *v->piVal : v->iVal); return true;
    case VT_I4: *out = Value::Lng(byref ? *v->plVal : v->lVal); return true;
    case VT_R4: *out = Value::Sng(byref ? *v->pfltVal : v->fltVal); return true;
    case VT_R8: *out = Value::Dbl(byref ? *v->pdblVal : v->dblVal); return true;
    case VT_BOOL: *out = Value::Bool((byref ? *v->pboolVal : v->boolVal) != 0); return true;
    case VT_BSTR: *out = Value::Str(qv::ole::AnsiFromBstr(byref ? *v->pbstrVal : v->bstrVal)); return true;
    case VT_VARIANT:
      if (!byref) return false;
      // The inner variant may not be by reference itself, and a plain VT_VARIANT is refused above,
      // so the recursion goes one level deep at most.
      if ((V_VT(v->pvarVal) & VT_BYREF) != 0) return false;
      return FromVariant(v->pvarVal, out);
    default: return false;
  }
}

void ToVariant(const Value& v, VARIANT* out) {
  // Cleared first, so a value with no case below, such as Empty, leaves a clean VT_EMPTY.
  out->vt = VT_EMPTY;
  out->llVal = 0;
  switch (v.t) {
    case VT::Integer: out->vt = VT_I2; out->iVal = static_cast<int16_t>(v.i); break;
    case VT::Long: out->vt = VT_I4; out->lVal = v.i; break;
    // Single is widened to VT_R8, so a VT_R4 argument handed straight back by a function returns
    // as a double.
    case VT::Single: out->vt = VT_R8; out->dblVal = v.f; break;
    case VT::Double: out->vt = VT_R8; out->dblVal = v.d; break;
    case VT::Boolean: out->vt = VT_BOOL; out->boolVal = v.i ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT::String: {
      std::string_view text = v.Text();
      out->vt = VT_BSTR;
      // The bytes are copied unwidened with an explicit length, so embedded NULs survive. The
      // caller owns the string and frees it by clearing the VARIANT.
      out->bstrVal = SysAllocStringByteLen(text.data(), static_cast<UINT>(text.size()));
      break;
    }
    default: break;
  }
}

// A variable's value for the watch list: "name" or "name(i, j)".
bool VariableText(Context* c, const std::string& written, std::string* out) {
  std::string name = written, index_text;
  size_t open = written.find('(');
  if (open != std::string::npos) {
    if (written.back() != ')') return false;
    name = written.substr(0, open);
    // For "Arr(1, 2)" the bracket is at 3 and the size 9, so 9 - 3 - 2 = 4 characters are taken
    // from position 4: "1, 2".
    index_text = written.substr(open + 1, written.size() - open - 2);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string key = Lower(name);
  Machine& m = *c->machine;
  const Value* found = nullptr;
  // Locals exist only while a step session is stopped inside a procedure. The innermost frame is
  // searched before the globals, so a local hides a global of the same name.
  if (c->steps == Context::Steps::Started && !m.frames().empty()) {
    Frame& f = m.frames().back();
    const ProcInfo& proc = m.program().procs[f.proc];
    for (size_t k = 0; k < proc.locals.size(); ++k) {
      if (!proc.locals[k].name.empty() && Lower(proc.locals[k].name) == key) {
        const Value& v = f.locals[k];
        // A Ref local only points at the real variable, so the pointer is followed to show the
        // caller's value.
        found = v.t == VT::Ref ? v.r : &v;
        break;
      }
    }
  }
  if (!found) {
    const auto& globals = m.program().globals;
    for (size_t k = 0; k < globals.size(); ++k)
      if (globals[k].key == key) found = &m.globals()[k];
  }
  if (!found) return false;
  const Value* v = found;
  Value item;
  if (open != std::string::npos) {
    if (v->t != VT::Array) return false;
    std::vector<Value> indexes;
    std::stringstream in(index_text);
    std::string part;
    while (std::getline(in, part, ',')) {
      double d;
      if (!ParseNumber(part, &d)) return false;
      indexes.push_back(Value::Dbl(d));
    }
    try {
      // FlatIndex throws for subscripts that do not fit the array; the watch then counts as not
      // found instead of raising a script error.
      size_t flat = FlatIndex(v->a, indexes.data(), static_cast<int>(indexes.size()));
      item = v->a->items[flat];
    } catch (const RunError&) {
      return false;
    }
    v = &item;
  }
  // A whole array has no text form; only an element of it can be shown.
  if (v->t == VT::Array) return false;
  *out = ToText(*v);
  return true;
}

}  // namespace

EnaLimits DefaultLimits() {
  EnaLimits l{};
  l.statements = 100000000;
  l.call_depth = 1000;
  l.nesting = 100;
  l.string_bytes = 16 << 20;
  l.array_elements = 4 << 20;
  l.source_bytes = 8 << 20;
  // 268435456, which fits int32_t. Shifting 2048 by 20 bits would not.
  l.memory_bytes = 256 << 20;
  l.no_declare_calls = 0;
  return l;
}

// Zero and negative fields both take the built-in default, not the value set before.
// no_declare_calls passes through unchanged, since 0 is a real setting there.
EnaLimits Effective(const EnaLimits& in) {
  EnaLimits d = DefaultLimits(), l = in;
  if (l.statements <= 0) l.statements = d.statements;
  if (l.call_depth <= 0) l.call_depth = d.call_depth;
  if (l.nesting <= 0) l.nesting = d.nesting;
  if (l.string_bytes <= 0) l.string_bytes = d.string_bytes;
  if (l.array_elements <= 0) l.array_elements = d.array_elements;
  if (l.source_bytes <= 0) l.source_bytes = d.source_bytes;
  if (l.memory_bytes <= 0) l.memory_bytes = d.memory_bytes;
  // The compiler recurses once per level and the frames live on the heap:
  // keep both within what the process's stack and memory allow.
  if (l.nesting > 1000) l.nesting = 1000;
  if (l.call_depth > 1000000) l.call_depth = 1000000;
  return l;
}

Context::~Context() {
  // The machine goes before the libraries, so nothing it holds can outlast the code it may point
  // into.
  machine.reset();
  for (auto& lib : libraries) FreeLibrary(lib.second);
}

// The meter keeps its own copies of the limits, so call this after each change to them.
void Context::ApplyMeterLimits() {
  meter.cap = limits.memory_bytes;
  meter.string_cap = limits.string_bytes;
  meter.array_cap = limits.array_elements;
}

void Context::Message(int32_t kind, int32_t line, const std::string& text) {
  // The text belongs to the caller's string, so a callback that wants to keep it must copy it
  // during the call.
  if (callback) callback(this, kind, line, reinterpret_cast<intptr_t>(text.c_str()));
}

void Context::ReportAt(int32_t kind, const std::vector<UnitInfo>& info, int32_t unit, int32_t reported,
                       const std::string& message) {
  std::string name = "script";
  int64_t in_unit = reported;
  if (unit >= 0 && unit < static_cast<int32_t>(info.size())) {
    name = info[unit].name;
    in_unit = static_cast<int64_t>(reported) - info[unit].offset;
  }
  Message(kind, reported, name + "(" + std::to_string(in_unit) + "): " + message);
}

}  // namespace qv::enable

using namespace qv::enable;

ENA_API int32_t enaCreateContext(const char* name, void* module, intptr_t owner, void** context) {
  if (!context) return 1;
  *context = nullptr;
  auto* c = new (std::nothrow) Context;
  if (!c) return 1;
  c->name = name ? name : "";
  c->module = module;
  c->owner = owner;
  {
    // One lock covers reading the defaults and entering the set, so the context is complete before
    // Find can answer it.
    std::lock_guard<std::mutex> hold(g_lock);
    c->limits = Effective(g_defaults);
    Live().insert(c);
  }
  c->ApplyMeterLimits();
  *context = c;
  return 0;
}

ENA_API int32_t enaRegisterCallback(void* context, EnaMessageProc callback) {
  Context* c = Usable(context);
  if (!c) return 1;
  c->callback = callback;
  return 0;
}

ENA_API int32_t enaRegisterGetProcAddrCallback(void* context, EnaGetProcAddrProc callback) {
  Context* c = Usable(context);
  if (!c) return 1;
  c->proc_address = callback;
  return 0;
}

ENA_API int32_t enaAddFile(void* context, const char* path) {
  Context* c = Usable(context);
  if (!c || !path) return 1;
  std::string text;
  bool too_large = false;
  // The limit can be lowered below what is already loaded, and the min keeps the unsigned
  // subtraction from wrapping: with 500 bytes loaded and a limit of 300, 300 - 300 leaves 0.
  size_t left = static_cast<size_t>(c->limits.source_bytes) - std::min(c->source_bytes, static_cast<size_t>(c->limits.source_bytes));
  if (!*path || !ReadWhole(path, left, &text, &too_large)) {
    c->Message(5, 0, std::string(path) + (too_large ? ": the file is too large" : ": the file cannot be read"));
    return 1;
  }
  SourceUnit u;
  u.name = BaseName(path);
  u.file = true;
  u.text = std::move(text);
  c->source_bytes += u.text.size();
  c->units.push_back(std::move(u));
  return 0;
}

ENA_API int32_t enaAppendText(void* context, const char* text) {
  Context* c = Usable(context);
  if (!c || !text) return 1;
  size_t n = std::strlen(text);
  if (c->source_bytes + n > static_cast<size_t>(c->limits.source_bytes)) {
    c->Message(3, 0, "script(0): the source is too large");
    return 1;
  }
  // Appended texts all join one unit, wherever files were added in between. Nothing is put between
  // two texts, so the host supplies its own line ends.
  if (c->script_unit < 0) {
    SourceUnit u;
    u.name = "script";
    c->units.push_back(u);
    // An index rather than a pointer, because adding units can move the vector's contents.
    c->script_unit = static_cast<int>(c->units.size() - 1);
  }
  c->units[c->script_unit].text.append(text, n);
  c->source_bytes += n;
  return 0;
}

ENA_API int32_t enaCompile(void* context) {
  Context* c = Usable(context);
  if (!c) return 1;
  Running running(c);
  if (!running.ok()) return 1;
  // The old program goes before the new one is built, so after a failed compile there is nothing
  // to run or step.
  c->machine.reset();
  c->steps = Context::Steps::NotStarted;
  CompileOptions options;
  options.nesting = c->limits.nesting;
  options.max_tokens = static_cast<size_t>(c->limits.source_bytes);
  Program p;
  int unit = 0;
  CompileError error(0, "");
  if (!Compile(c->units, options, &p, &unit, &error)) {
    int32_t reported = error.line + (c->units[unit].file ? ScriptLines(*c) + 1 : 0);
    std::string name = unit < static_cast<int>(c->units.size()) ? c->units[unit].name : "script";
    c->Message(3, reported, name + "(" + std::to_string(error.line) + "): " + error.message);
    return 1;
  }
  try {
    Install(c, std::move(p));
  } catch (const RunError& e) {
    c->machine.reset();
    c->Message(3, 0, std::string("script(0): ") + e.what());
    return 1;
  }
  return 0;
}

ENA_API int32_t enaExecute(void* context) {
  Context* c = Usable(context);
  if (!c || !c->machine) return 1;
  Running running(c);
  if (!running.ok()) return 1;
  Machine& m = *c->machine;
  // Abandons a step session in progress; the next step command then starts main anew.
  m.Clear();
  c->steps = Context::Steps::NotStarted;
  int32_t main = Main(c);
  if (main < 0) return 1;
  m.Enter(main, {});
  RunResult r = m.Run(0, StepMode::Run, c->limits.statements, c->limits.call_depth, false);
  m.Clear();
  return r == RunResult::Failed ? RunFailed(c) : 0;
}

ENA_API int32_t enaFreeContext(void* context) {
  Context* c = Usable(context);
  if (!c) return 1;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Leaves the set before the delete, so a later call with this handle is refused by the lookup.
    Live().erase(c);
  }
  // The destructor releases strings and arrays, so the context's own meter must be current while
  // it runs.
  MeterScope meter(&c->meter);
  delete c;
  return 0;
}

ENA_API int32_t enaDebugStep(void* context, int32_t* position, int32_t* line) {
  return Step(context, position, line, StepMode::Over);
}

ENA_API int32_t enaDebugStepInto(void* context, int32_t* position, int32_t* line) {
  return Step(context, position, line, StepMode::Into);
}

ENA_API int32_t enaDebugGo(void* context) { return Step(context, nullptr, nullptr, StepMode::Run); }

ENA_API int32_t enaGetVarValueString(void* context, const char* name, char* buffer, int32_t size) {
  Context* c = Usable(context);
  if (!c || !name || !buffer || size < 1) return 1;
  buffer[0] = 0;
  std::string text;
  if (c->machine) {
    MeterScope meter(&c->meter);
    try {
      if (!VariableText(c, name, &text)) text.clear();
    } catch (const RunError&) {
      text.clear();
    }
  }
  // One byte is kept for the terminator: with size 4, "12345" is cut to "123". An unknown name
  // gives an empty text and still answers 0.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return 0;
}

ENA_API int32_t enaSetGlobalStringVar(void* context, const char* name, const char* value) {
  Context* c = Usable(context);
  if (!c || !c->machine || !name || !value) return 1;
  MeterScope meter(&c->meter);
  std::string key = Lower(name);
  const auto& globals = c->machine->program().globals;
  for (size_t k = 0; k < globals.size(); ++k) {
    if (globals[k].key != key) continue;
    if (globals[k].array) return 1;
    try {
      // The text takes the variable's declared type, so "12" becomes a number in an Integer
      // global. A failed conversion throws before the assignment and the old value stays.
      c->machine->globals()[k] = ConvertTo(Value::Str(value), globals[k].type);
    } catch (const RunError&) {
      return 1;
    }
    return 0;
  }
  return 1;
}

ENA_API int32_t enaSaveCompiledCode(void* context, const char* path) {
  Context* c = Usable(context);
  if (!c || !c->machine || !path || !*path) return 1;
  std::string bytes = SaveImage(c->machine->program());
  // Written beside the target so that the rename stays on one file system and replaces the old
  // file in one step. The process id keeps two processes from sharing a temporary file.
  std::string temp = std::string(path) + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 1;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Each call stands before "&& ok" so that it runs even after a failure; otherwise the file could
  // stay open.
  ok = std::fflush(f) == 0 && ok;
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}

ENA_API int32_t enaLoadCompiledCode(void* context, const char* path) {
  Context* c = Usable(context);
  if (!c || !path) return 1;
  Running running(c);
  if (!running.ok()) return 1;
  std::string bytes;
  bool too_large = false;
  size_t cap = static_cast<size_t>(c->limits.memory_bytes);
  if (!ReadWhole(path, cap, &bytes, &too_large)) {
    c->Message(5, 0, std::string(path) + (too_large ? ": the file is too large" : ": the file cannot be read"));
    return 1;
  }
  // Reached only once the file has been read, so an unreadable file keeps the present program,
  // while a damaged image leaves none.
  c->machine.reset();
  c->steps = Context::Steps::NotStarted;
  Program p;
  std::string error;
  try {
    if (!LoadImage(bytes, &p, &error)) {
      c->Message(3, 0, BaseName(path) + "(0): " + error);
      return 1;
    }
    Install(c, std::move(p));
  } catch (const RunError& e) {
    c->machine.reset();
    c->Message(3, 0, BaseName(path) + "(0): " + e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    c->machine.reset();
    c->Message(3, 0, BaseName(path) + "(0): Out of memory");
    return 1;
  }
  return 0;
}

ENA_API int32_t enaCallFunction(void* context, const char* name, DISPPARAMS* arguments, VARIANT* result) {
  Context* c = Usable(context);
  if (!c || !c->machine || !name) return 1;
  // The old contents are overwritten, not released, so the caller passes an empty VARIANT.
  // Failures from here on leave it VT_EMPTY.
  if (result) {
    result->vt = VT_EMPTY;
    result->llVal = 0;
  }
  Running running(c);
  if (!running.ok()) return 1;
  Machine& m = *c->machine;
  int32_t proc = m.FindProc(Lower(name));
  if (proc < 0) return 1;
  const ProcInfo& info = m.program().procs[proc];
  UINT count = arguments ? arguments->cArgs : 0;
  if (count != info.params.size() || (count && !arguments->rgvarg)) return 1;
  std::vector<Value> args(count);
  try {
    // For a call f(1, 2) the block holds {2, 1}, so k = 0 reads index 2 - 1 - 0 = 1 and gets the
    // 1. Array parameters cannot be passed from outside.
    for (UINT k = 0; k < count; ++k) {
      if (info.params[k].array) return 1;
      // The block holds the last argument first.
      if (!FromVariant(&arguments->rgvarg[count - 1 - k], &args[k])) return 1;
    }
  } catch (const RunError&) {
    return 1;
  }
  // The depths before the call. They are above zero when a step session is stopped, and its frames
  // must survive this call.
  size_t base = m.frames().size();
  size_t stack = m.stack().size();
  try {
    m.Enter(proc, std::move(args));
  } catch (const RunError& e) {
    // Enter may have pushed part of the call before it threw, so both stacks are cut back to where
    // they were.
    m.frames().resize(base);
    m.stack().resize(stack);
    c->Message(4, 0, std::string("script(0): ") + e.what());
    return 1;
  }
  RunResult r = m.Run(base, StepMode::Run, c->limits.statements, c->limits.call_depth, false);
  if (r == RunResult::Failed) return RunFailed(c);
  if (r == RunResult::Ended) {
    // The script ended itself rather than returning, so there is no value to fetch and a step
    // session cannot go on.
    c->steps = Context::Steps::Done;
    return 0;
  }
  Value v;
  if (info.function) {
    // A function leaves its value on the stack; it is taken off even when the caller wants no
    // result, or the stack would grow with each call.
    v = std::move(m.stack().back());
    m.stack().pop_back();
  }
  if (result) ToVariant(v, result);
  return 0;
}

ENA_API int32_t enaSetLimits(void* context, int32_t statements, int32_t call_depth) {
  EnaLimits l{};
  if (context) {
    Context* c = Usable(context);
    if (!c) return 1;
    l = c->limits;
  } else {
    // The lock is released at the end of this block, because enaSetLimitsEx takes it again and
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> hold(g_lock);
    l = g_defaults;
  }
  l.statements = statements;
  l.call_depth = call_depth;
  return enaSetLimitsEx(context, &l);
}

ENA_API int32_t enaSetLimitsEx(void* context, const EnaLimits* limits) {
  if (!limits) return 1;
  if (!context) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Contexts that already exist keep the limits they have.
    g_defaults = *limits;
    return 0;
  }
  Context* c = Usable(context);
  if (!c) return 1;
  c->limits = Effective(*limits);
  c->ApplyMeterLimits();
  return 0;
}
