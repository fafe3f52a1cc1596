// The compiler: a recursive-descent parser that emits the machine's
// instructions directly.  Pass one reads every unit's module level
// (options, module variables, constants, Declare statements and the
// procedure headers, skipping their bodies), so procedures may be called
// before their definition; pass two compiles the bodies.
#include "compiler.h"

#include <map>
#include <memory>

#include "lexer.h"

namespace qv::enable {
namespace {

// Procedures, Declare entries, module variables and module constants share one name space across
// the units, and this tells which table an entry belongs to.
enum class Kind { Global, Const, Proc, Declare };
struct Entity {
  Kind kind;
  // Position in p_.globals, p_.procs or p_.declares, according to kind. A Const stores 0 here and
  // nothing reads it, because its value is kept in global_consts_ under the same key.
  int32_t index;
};

// Names of the procedure whose body is being compiled. The object lives on the stack of Body(),
// and scope_ points at it for that long.
struct ProcScope {
  int32_t proc = -1;
  // Slots are positions in ProcInfo::locals. Temporaries take slots too but have no key, so this
  // map can be smaller than the list of locals.
  std::map<std::string, int32_t> locals;  // key -> slot
  std::map<std::string, Value> consts;
  bool explicit_names = false;
  // Addresses of OP_JMP instructions whose target is unknown until the body ends; Body() patches
  // them.
  std::vector<int32_t> exits;  // Exit Sub / Exit Function jumps
};

// One open loop. A While loop is entered with is_for false, just like Do, so "Exit Do" leaves it
// as well.
struct LoopScope {
  bool is_for;
  std::vector<int32_t> exits;
};

// Words a token for an error message. A colon and a line break are both Tok::End and differ only
// in their text, so the text decides which of the two is named.
std::string Quote(const Token& t) {
  switch (t.kind) {
    case Tok::End: return t.text == ":" ? "\":\"" : "the end of the line";
    case Tok::Eof: return "the end of the file";
    case Tok::String: return "the string \"" + t.text + "\"";
    default: return "\"" + t.text + "\"";
  }
}

// Looks a lower-case key up among the type words. On false *t is left untouched, so callers must
// test the result before using it.
bool IsTypeName(const std::string& k, VT* t) {
  static const std::pair<const char*, VT> names[] = {
      {"integer", VT::Integer}, {"long", VT::Long},     {"single", VT::Single},   {"double", VT::Double},
      {"string", VT::String},   {"boolean", VT::Boolean}, {"variant", VT::Variant}};
  for (auto& n : names)
    if (k == n.first) {
      *t = n.second;
      return true;
    }
  return false;
}

// Parsing and emission happen in one walk with no syntax tree: an operand's code is emitted before
// its operator's, and forward jumps are emitted with target 0 and patched once the target is
// reached. Errors leave as exceptions, so no method has to undo its work on failure.
class Compiler {
 public:
  // Keeps references to the units, the options and the program, so the three must outlive the
  // compiler object.
  Compiler(const std::vector<SourceUnit>& units, const CompileOptions& o, Program* p)
      : units_(units), opt_(o), p_(*p) {}

  // Copies the unit number to *unit_out before each piece of work. When an exception ends the run,
  // the caller still knows which unit the error's line belongs to.
  void Run(int* unit_out) {
    tokens_.resize(units_.size());
    explicit_.assign(units_.size(), false);
    // The token limit covers the units together: each Lex() call gets what the earlier ones left
    // over. The subtraction below stops at 0, since an unsigned budget would otherwise wrap round
    // to a huge value.
    size_t budget = opt_.max_tokens;
    // Reported lines: the script counts from 1, every file after its end.
    int32_t script_lines = 0;
    for (auto& u : units_)
      if (!u.file) script_lines = CountLines(u.text);
    for (size_t k = 0; k < units_.size(); ++k) {
      UnitInfo info;
      info.name = units_[k].name;
      info.file = units_[k].file;
      info.offset = units_[k].file ? script_lines + 1 : 0;
      p_.units.push_back(info);
    }
    // Lexing finishes before any parsing starts, and the token vectors do not change afterwards.
    // This is what allows the parser to hold Token references while it moves on.
    for (size_t k = 0; k < units_.size(); ++k) {
      unit_ = static_cast<int32_t>(k);
      *unit_out = unit_;
      tokens_[k] = Lex(units_[k].text, budget);
      budget -= tokens_[k].size() < budget ? tokens_[k].size() : budget;
    }
    // The module pass has to cover the last unit before the first body is compiled, because a body
    // may use names from a later unit.
    for (size_t k = 0; k < units_.size(); ++k) {
      unit_ = static_cast<int32_t>(k);
      *unit_out = unit_;
      ModuleLevel();
    }
    // bodies_[i] belongs to p_.procs[i]: Header() appends one entry to both. An entry added to one
    // list alone would pair bodies with the wrong procedures.
    for (size_t i = 0; i < bodies_.size(); ++i) {
      unit_ = p_.procs[i].unit;
      *unit_out = unit_;
      Body(static_cast<int32_t>(i));
    }
  }

 private:
  // --- tokens -----------------------------------------------------------------
  const Token& Peek(int ahead = 0) const {
    // Looking past the end gives the last token again. Scans with a growing offset therefore need
    // no bounds check, but they must stop at Tok::Eof or they would never finish.
    const auto& t = tokens_[unit_];
    size_t at = pos_ + ahead;
    return at < t.size() ? t[at] : t.back();
  }
  // Returns the token that was current and steps past it. The position stays on the last token
  // once it is reached, so repeated calls at the end of the file are allowed.
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ + 1 < tokens_[unit_].size()) ++pos_;
    return t;
  }
  // Keywords arrive as ordinary names and count as keywords only where the parser asks for one.
  // The word passed in must be lower case, as the keys are.
  bool IsKw(const Token& t, const char* k) const { return t.kind == Tok::Name && t.key == k; }
  bool IsOp(const Token& t, const char* o) const { return t.kind == Tok::Op && t.text == o; }
  // True on a colon, a line end or the end of the file, without consuming it.
  bool AtEnd() const { return Peek().kind == Tok::End || Peek().kind == Tok::Eof; }
  // Lists without parentheses (Print, call arguments) also end at "Else"
  // of a one-line If.
  bool AtListEnd() const { return AtEnd() || IsKw(Peek(), "else"); }
  // Reports the line of the current token. After a Next() that may already be the following line,
  // which is why code that has moved on throws CompileError with the line of a saved token
  // instead.
  [[noreturn]] void Fail(const std::string& m) const { throw CompileError(Peek().line, m); }
  [[noreturn]] void Expected(const std::string& what) const { Fail("expected " + what + " but found " + Quote(Peek())); }
  void ExpectKw(const char* k, const char* shown) {
    if (!IsKw(Peek(), k)) Expected(std::string("\"") + shown + "\"");
    Next();
  }
  void ExpectOp(const char* o) {
    if (!IsOp(Peek(), o)) Expected(std::string("\"") + o + "\"");
    Next();
  }
  // Checks without consuming. The separator stays for SkipEnds(), or for InlineStatements(), which
  // must see whether it is a colon or a line end.
  void ExpectStatementEnd() {
    if (!AtEnd()) Expected("the end of the statement");
  }
  // Accepts any name token, keywords included; "what" is just the wording for the error.
  const Token& ExpectName(const char* what) {
    if (Peek().kind != Tok::Name) Expected(what);
    return Next();
  }
  void SkipEnds() {
    while (Peek().kind == Tok::End) Next();
  }
  // Counts a level of recursion for as long as the object lives. Block(), Expr(), repeated Not and
  // signs create one, so deeply nested source ends in a compile error instead of exhausting the
  // C++ stack.
  struct Depth {
    Depth(Compiler* c) : c_(c) {
      if (++c_->depth_ > c_->opt_.nesting) c_->Fail("the program nests too deeply");
    }
    ~Depth() { --c_->depth_; }
    Compiler* c_;
  };

  // --- emission ---------------------------------------------------------------
  int32_t Emit(int32_t op, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    // The returned index is the instruction's address, which callers keep in order to patch the
    // operand of a forward jump later.
    if (p_.code.size() >= kMaxInstructions) Fail("the program is too large");
    p_.code.push_back({op, a, b, c});
    return static_cast<int32_t>(p_.code.size() - 1);
  }
  // Address the next instruction will get. Used as a target it means "just after what has been
  // emitted so far".
  int32_t Here() const { return static_cast<int32_t>(p_.code.size()); }
  void PatchA(int32_t at) { p_.code[at].a = Here(); }
  // The exit address of a For test sits in operand c, since a and b hold the counter and the limit
  // slot; the other forward jumps use PatchA().
  void PatchC(int32_t at) { p_.code[at].c = Here(); }
  // Appends without looking for an equal value, so the pool grows in step with the code.
  // ConstExpr() depends on that when it cuts the pool back to its earlier size.
  int32_t Const(const Value& v) {
    p_.constants.push_back(v);
    return static_cast<int32_t>(p_.constants.size() - 1);
  }
  // Marks the start of a statement. Operand c is 1 when the line differs from that of the previous
  // mark: "a = 1: b = 2" gives 1 for the first statement and 0 for the second. The address is
  // remembered because Do and While jump back to it.
  void EmitStmt(int32_t line) {
    int32_t reported = line + p_.units[unit_].offset;
    bool first = line != last_stmt_line_;
    last_stmt_line_ = line;
    stmt_pc_ = Emit(OP_STMT, reported, unit_, first ? 1 : 0);
  }

  // --- names ------------------------------------------------------------------
  void DeclareGlobalName(const std::string& key, Entity e, const std::string& shown) {
    // LBound, UBound, MsgBox, True and False are handled by the parser itself, so they are listed
    // here besides the table behind FindBuiltin().
    if (FindBuiltin(key) >= 0 || key == "lbound" || key == "ubound" || key == "msgbox" || key == "true" ||
        key == "false")
      Fail("\"" + shown + "\" is the name of a built-in");
    // emplace leaves an existing entry alone and reports false, so a second declaration of a key
    // is an error whatever its kind and whichever unit holds it.
    if (!names_.emplace(key, e).second) Fail("\"" + shown + "\" is already declared");
  }
  // Gives null for an unknown key. The pointer stays valid while other names are added, because
  // map nodes do not move.
  const Entity* FindGlobal(const std::string& key) const {
    auto it = names_.find(key);
    return it == names_.end() ? nullptr : &it->second;
  }
  // Adds a slot to the current procedure and returns its number; scope_ must be set. An empty key
  // makes an unnamed slot that no source name can reach.
  int32_t AddLocal(const std::string& key, const std::string& shown, VT type, bool array) {
    ProcInfo& proc = p_.procs[scope_->proc];
    if (!key.empty()) {
      if (scope_->locals.count(key) || scope_->consts.count(key)) Fail("\"" + shown + "\" is already declared");
      scope_->locals[key] = static_cast<int32_t>(proc.locals.size());
    }
    if (proc.locals.size() >= 65535) Fail("the procedure has too many variables");
    proc.locals.push_back({shown, type, array});
    return static_cast<int32_t>(proc.locals.size() - 1);
  }
  // Takes a fresh Variant slot on each call and does not reuse old ones. Two calls in a row give
  // neighbouring slots, which For() relies on.
  int32_t Temp() { return AddLocal("", "", VT::Variant, false); }

  // A variable visible from the procedure being compiled.
  struct Var {
    bool found = false;
    // Tells what slot means: a position in p_.globals when true, in the procedure's locals when
    // false. Instructions carry the same distinction in their opcode or in a flag operand.
    bool global = false;
    int32_t slot = 0;
    VT type = VT::Variant;
    bool array = false;
  };
  // Locals hide module variables. Constants are not considered here, so a caller that must tell
  // the two apart asks FindConst() as well.
  Var FindVar(const std::string& key) const {
    Var v;
    if (scope_) {
      auto it = scope_->locals.find(key);
      if (it != scope_->locals.end()) {
        const LocalInfo& l = p_.procs[scope_->proc].locals[it->second];
        v.found = true;
        v.slot = it->second;
        v.type = l.type;
        v.array = l.array;
        return v;
      }
    }
    const Entity* e = FindGlobal(key);
    if (e && e->kind == Kind::Global) {
      const GlobalInfo& g = p_.globals[e->index];
      v.found = v.global = true;
      v.slot = e->index;
      v.type = g.type;
      v.array = g.array;
    }
    return v;
  }
  // Searches the procedure's constants, then the module's. *out is written only when the result is
  // true.
  bool FindConst(const std::string& key, Value* out) const {
    if (scope_) {
      auto it = scope_->consts.find(key);
      if (it != scope_->consts.end()) {
        *out = it->second;
        return true;
      }
      // A local variable hides a module constant of the same name, so the search must stop here
      // instead of falling through to the module's constants.
      if (scope_->locals.count(key)) return false;
    }
    auto it = global_consts_.find(key);
    if (it == global_consts_.end()) return false;
    *out = it->second;
    return true;
  }
  void Load(const Var& v) { Emit(v.global ? OP_LOADG : OP_LOADL, v.slot); }
  // Operand b hands the machine the declared type of the target, with VT::Array standing in for
  // the element type when the variable is an array.
  void Store(const Var& v) { Emit(v.global ? OP_STOREG : OP_STOREL, v.slot, static_cast<int32_t>(v.array ? VT::Array : v.type)); }

  // Parses an optional "As type". Without "As" nothing is consumed and the caller's fallback is
  // the answer.
  VT AsType(VT fallback) {
    if (!IsKw(Peek(), "as")) return fallback;
    Next();
    VT t;
    const Token& name = ExpectName("a type name");
    if (!IsTypeName(name.key, &t)) throw CompileError(name.line, "\"" + name.text + "\" is not a type of this BASIC");
    return t;
  }

  // --- module level -------------------------------------------------------------
  void ModuleLevel() {
    // Each unit is read from its first token with no procedure scope. With scope_ null, names
    // resolve to module level alone and no variable can be created implicitly.
    pos_ = 0;
    scope_ = nullptr;
    for (;;) {
      SkipEnds();
      const Token& t = Peek();
      if (t.kind == Tok::Eof) return;
      if (IsKw(t, "option")) {
        Next();
        if (!IsKw(Peek(), "explicit")) Expected("\"Explicit\"");
        Next();
        // Kept per unit, so one unit's Option Explicit does not bind another.
        explicit_[unit_] = true;
      } else if (IsKw(t, "declare")) {
        // The keyword is consumed here and the helper starts at the token after it.
        // ConstStatement() and ModuleDim() are entered the same way, whereas Header() still needs
        // to see its keyword.
        Next();
        DeclareStatement();
      } else if (IsKw(t, "const")) {
        Next();
        ConstStatement(true);
      } else if (IsKw(t, "dim") || IsKw(t, "global") || ((IsKw(t, "public") || IsKw(t, "private")) &&
                                                            !IsKw(Peek(1), "sub") && !IsKw(Peek(1), "function") &&
                                                            !IsKw(Peek(1), "declare") && !IsKw(Peek(1), "const"))) {
        Next();
        ModuleDim();
      } else if (IsKw(t, "public") || IsKw(t, "private")) {
        // In front of Sub, Function, Declare or Const the word is dropped and the loop meets the
        // keyword next. Public and Private thus make no difference to where a name is visible.
        Next();
        continue;
      } else if (IsKw(t, "sub") || IsKw(t, "function")) {
        Header();
        // Header() has already checked the statement end, both after the heading and after the
        // closing line.
        continue;
      } else {
        Fail("expected \"Sub\", \"Function\", \"Declare\", \"Dim\", \"Global\" or \"Const\" but found " + Quote(t) +
             " (statements belong inside a procedure)");
      }
      ExpectStatementEnd();
    }
  }

  // Reads a comma-separated list of module variables. "Dim a(1 To 3, 5) As Long" gives lower
  // bounds {1, 0} and upper bounds {3, 5}; "Dim a()" is an array with no bounds recorded.
  void ModuleDim() {
    for (;;) {
      const Token& name = ExpectName("a variable name");
      GlobalInfo g;
      g.name = name.text;
      g.key = name.key;
      if (IsOp(Peek(), "(")) {
        Next();
        g.array = true;
        if (!IsOp(Peek(), ")")) {
          for (;;) {
            // A lone number is the upper bound with 0 below it. Not until "To" follows does the
            // value just read become the lower bound.
            int32_t lo = 0, hi = ConstInt();
            if (IsKw(Peek(), "to")) {
              Next();
              lo = hi;
              hi = ConstInt();
            }
            // Equal bounds pass and give a dimension of one element.
            if (hi < lo) Fail("the upper bound is below the lower bound");
            // Tested before the push, so the eighth dimension is accepted and the ninth fails.
            if (g.lower.size() >= 8) Fail("an array has at most 8 dimensions");
            g.lower.push_back(lo);
            g.upper.push_back(hi);
            if (!IsOp(Peek(), ",")) break;
            Next();
          }
        }
        ExpectOp(")");
      }
      g.type = AsType(VT::Variant);
      // The index is the list's size before the push, which is the place the variable takes on the
      // next line; the two steps must stay in this order.
      DeclareGlobalName(g.key, {Kind::Global, static_cast<int32_t>(p_.globals.size())}, g.name);
      p_.globals.push_back(g);
      if (!IsOp(Peek(), ",")) break;
      Next();
    }
  }

  int32_t ConstInt() {
    Value v = ConstExpr();
    try {
      return ToLong(v);
    } catch (const RunError& e) {
      Fail(std::string("a bound: ") + e.what());
    }
  }

  // Compiles an expression aside and folds it; only constants may appear.
  Value ConstExpr() {
    // Both sizes are noted so that the trial code and its constants can be removed again. This
    // also keeps module-level expressions from leaving instructions in the program.
    size_t mark = p_.code.size();
    size_t consts = p_.constants.size();
    const Token& at = Peek();
    Expr();
    std::vector<Value> stack;
    try {
      // Runs the emitted code on a small stack. "2 + 3 * 4" was emitted as push 2, push 3, push 4,
      // multiply, add, so the stack goes 2 3 4, then 2 12, then 14. Expressions contain no jumps,
      // so one straight walk is enough.
      for (size_t k = mark; k < p_.code.size(); ++k) {
        const Instr& in = p_.code[k];
        if (in.op == OP_PUSHC) {
          stack.push_back(p_.constants[in.a]);
        } else if (in.op == OP_NEG || in.op == OP_NOT) {
          // NEG and NOT are tested before the range check below, because they take one operand
          // where the binary branch would pop two.
          stack.back() = UnaryOp(in.op, stack.back());
        } else if (in.op >= OP_ADD && in.op <= OP_XOR && in.op != OP_NEG) {
          // The right operand was pushed last, so it comes off first; swapping the two would
          // reverse subtraction and division.
          Value b = stack.back();
          stack.pop_back();
          stack.back() = BinaryOp(in.op, stack.back(), b);
        } else {
          // Loads, calls and built-ins end up here, which is how a variable or function inside a
          // constant expression is refused.
          throw CompileError(at.line, "a constant expression is needed here");
        }
      }
    } catch (const RunError& e) {
      throw CompileError(at.line, std::string("the constant expression fails: ") + e.what());
    }
    p_.code.resize(mark);
    p_.constants.resize(consts);
    return stack.back();
  }

  // Reads "name [As type] = expression, ...". A constant is recorded after its value is folded, so
  // in "Const A = 2, B = A + 1" B becomes 3, while a constant cannot refer to itself.
  void ConstStatement(bool module) {
    for (;;) {
      const Token& name = ExpectName("a constant name");
      VT type = AsType(VT::Variant);
      ExpectOp("=");
      Value v = ConstExpr();
      try {
        v = ConvertTo(v, type);
      } catch (const RunError& e) {
        throw CompileError(name.line, e.what());
      }
      if (module) {
        DeclareGlobalName(name.key, {Kind::Const, 0}, name.text);
        global_consts_[name.key] = v;
      } else {
        // Only names of the same procedure clash. A local constant may reuse a module-level name
        // and then hides it, as FindConst() looks here first.
        if (scope_->locals.count(name.key) || scope_->consts.count(name.key))
          throw CompileError(name.line, "\"" + name.text + "\" is already declared");
        scope_->consts[name.key] = v;
      }
      if (!IsOp(Peek(), ",")) break;
      Next();
    }
  }

  // Reads a parameter list for a Declare or a procedure header. With names set it also collects
  // key and spelling of each parameter, in the order of the result; a Declare passes null because
  // its names serve no later purpose. Without "(" the list is empty and nothing is consumed.
  std::vector<ParamInfo> Params(std::vector<std::pair<std::string, std::string>>* names, bool declared) {
    std::vector<ParamInfo> out;
    if (!IsOp(Peek(), "(")) return out;
    Next();
    if (IsOp(Peek(), ")")) {
      Next();
      return out;
    }
    for (;;) {
      ParamInfo pi;
      if (IsKw(Peek(), "byval")) {
        Next();
        // "ByRef" merely consumes its word, so by reference is what ParamInfo has to start with.
        pi.by_ref = false;
      } else if (IsKw(Peek(), "byref")) {
        Next();
      }
      const Token& name = ExpectName("a parameter name");
      if (IsOp(Peek(), "(")) {
        Next();
        ExpectOp(")");
        pi.array = true;
        if (!pi.by_ref || declared) throw CompileError(name.line, "an array parameter is passed ByRef to a BASIC procedure only");
      }
      pi.type = AsType(VT::Variant);
      // A missing "As" and an explicit "As Variant" both arrive here as Variant, and both are
      // refused for a Declare.
      if (declared && pi.type == VT::Variant)
        throw CompileError(name.line, "parameter \"" + name.text + "\" of a Declare needs a type (As Integer, Long, Single, Double, Boolean or String)");
      if (names) {
        for (auto& n : *names)
          if (n.first == name.key) throw CompileError(name.line, "\"" + name.text + "\" is already declared");
        names->push_back({name.key, name.text});
      }
      // Checked before the push, so 64 parameters are accepted and the 65th fails.
      if (out.size() >= 64) Fail("a procedure has at most 64 parameters");
      out.push_back(pi);
      if (IsOp(Peek(), ")")) break;
      ExpectOp(",");
    }
    ExpectOp(")");
    return out;
  }

  // Parses what follows "Declare": kind, name, Lib, optional Alias, parameters and result. The
  // entry is recorded after its parts have been checked, so its index is the size of p_.declares
  // at that moment.
  void DeclareStatement() {
    DeclareInfo d;
    if (IsKw(Peek(), "sub")) d.function = false;
    else if (IsKw(Peek(), "function")) d.function = true;
    else Expected("\"Sub\" or \"Function\"");
    Next();
    const Token& name = ExpectName("a procedure name");
    d.name = name.text;
    d.key = name.key;
    ExpectKw("lib", "Lib");
    if (Peek().kind != Tok::String) Expected("the library name as a string");
    d.library = Next().text;
    // Without Alias the entry name is the procedure's name as spelled in the source, not the
    // lower-case key.
    d.entry = d.name;
    if (IsKw(Peek(), "alias")) {
      Next();
      if (Peek().kind != Tok::String) Expected("the entry name as a string");
      d.entry = Next().text;
    }
    if (d.library.empty() || d.entry.empty()) Fail("the library and entry names may not be empty");
    d.params = Params(nullptr, true);
    // A declared Function without "As" returns Long, so Variant can only reach the next check when
    // the source asks for it. A Sub carries Variant here as a filler.
    d.result = d.function ? AsType(VT::Long) : VT::Variant;
    if (d.function && d.result == VT::Variant) Fail("a declared Function returns Integer, Long, Single, Double, Boolean or String");
    DeclareGlobalName(d.key, {Kind::Declare, static_cast<int32_t>(p_.declares.size())}, d.name);
    p_.declares.push_back(d);
  }

  // Records a procedure's signature and where its body starts, then moves past the body. Calls
  // compiled later check their arguments against this signature, whether the procedure stands
  // before or after them.
  void Header() {
    ProcInfo proc;
    // Taken before anything is consumed, so the recorded line is that of the Sub or Function
    // keyword.
    int32_t header_line = Peek().line;
    proc.function = IsKw(Next(), "function");
    const Token& name = ExpectName("a procedure name");
    proc.name = name.text;
    proc.key = name.key;
    proc.unit = unit_;
    proc.line = header_line + p_.units[unit_].offset;
    std::vector<std::pair<std::string, std::string>> names;
    proc.params = Params(&names, false);
    proc.result = proc.function ? AsType(VT::Variant) : VT::Variant;
    ExpectStatementEnd();
    // Fixes the slot layout: a function's result is slot 0 and the parameters follow in order.
    // "Function f(a, b)" has f in 0, a in 1 and b in 2; for a Sub the parameters start at 0.
    // Body() maps the names to the same slots.
    if (proc.function) proc.locals.push_back({proc.name, proc.result, false});
    for (size_t k = 0; k < proc.params.size(); ++k)
      proc.locals.push_back({names[k].second, proc.params[k].type, proc.params[k].array});
    DeclareGlobalName(proc.key, {Kind::Proc, static_cast<int32_t>(p_.procs.size())}, proc.name);
    p_.procs.push_back(proc);
    Bodies b;
    b.start = pos_;
    // The setting is copied as it stands now, so an Option Explicit further down the unit does not
    // reach this procedure.
    b.explicit_names = explicit_[unit_];
    b.param_names = names;
    // Skip the body: up to "End Sub" / "End Function" at a statement start.
    const char* closing = proc.function ? "function" : "sub";
    for (;;) {
      SkipEnds();
      const Token& t = Peek();
      if (t.kind == Tok::Eof)
        Fail(std::string("expected \"End ") + (proc.function ? "Function" : "Sub") + "\" but found the end of the file");
      // The test applies at the start of a statement, so "Exit Sub" in the middle of a line is not
      // mistaken for the end.
      if (IsKw(t, "end") && (IsKw(Peek(1), "sub") || IsKw(Peek(1), "function"))) {
        if (!IsKw(Peek(1), closing)) {
          // Steps onto the word after "End" so that the message names the wrong word.
          Next();
          Expected(std::string("\"") + (proc.function ? "Function" : "Sub") + "\"");
        }
        Next();
        Next();
        break;
      }
      // A keyword followed by a name at a statement start looks like a new header. Catching it
      // here reports a missing End line near its cause instead of at the end of the file.
      if ((IsKw(t, "sub") || IsKw(t, "function")) && Peek(1).kind == Tok::Name)
        Fail("a procedure may not be defined inside another (\"End Sub\" or \"End Function\" missing)");
      while (!AtEnd()) Next();
    }
    ExpectStatementEnd();
    bodies_.push_back(b);
  }

  // --- bodies -------------------------------------------------------------------
  struct Bodies {
    // Token position just after the header, where Body() resumes.
    size_t start;
    bool explicit_names;
    // Key and spelling of each parameter, in slot order.
    std::vector<std::pair<std::string, std::string>> param_names;
  };

  // Compiles one procedure from its saved position. It sets scope_, the loop list, the token
  // position and the statement line afresh, so nothing carries over from the previous body; unit_
  // must already be the procedure's own unit.
  void Body(int32_t index) {
    ProcScope scope;
    scope.proc = index;
    scope.explicit_names = bodies_[index].explicit_names;
    // The reference stays valid because p_.procs does not grow during the second pass.
    ProcInfo& proc = p_.procs[index];
    int32_t first = proc.FirstParam();
    // Inside a function its own name is a variable in slot 0, so "f = 3" sets the result.
    if (proc.function) scope.locals[proc.key] = 0;
    for (size_t k = 0; k < bodies_[index].param_names.size(); ++k)
      scope.locals[bodies_[index].param_names[k].first] = first + static_cast<int32_t>(k);
    scope_ = &scope;
    loops_.clear();
    pos_ = bodies_[index].start;
    // No token has line -1, so the first statement of the body is marked as the first on its line
    // even if the previous body ended on the same line.
    last_stmt_line_ = -1;
    p_.procs[index].entry = Here();
    std::string end = Block({"end"});
    // "End Sub" / "End Function": the last stop of the procedure.
    int32_t end_line = Peek().line;
    Next();
    Next();
    // Patched before the closing mark is emitted, so Exit Sub and Exit Function pass through the
    // statement mark of the End line as well.
    for (int32_t at : scope.exits) PatchA(at);
    EmitStmt(end_line);
    Emit(OP_RET);
    p_.procs[index].end = Here();
    // scope is about to be destroyed, so the pointer must not keep its address.
    scope_ = nullptr;
  }

  // Compiles statements up to one of the terminators (keywords at the start
  // of a statement); returns the one found, not consumed.
  std::string Block(std::initializer_list<const char*> terms) {
    // Nested blocks come back here through Statement(), so one count per block limits how deeply
    // If, loops and Select can nest.
    Depth depth(this);
    for (;;) {
      SkipEnds();
      const Token& t = Peek();
      if (t.kind == Tok::Eof) {
        std::string list;
        for (const char* k : terms) list += (list.empty() ? "\"" : " or \"") + std::string(k) + "\"";
        Fail("expected " + list + " but found the end of the file");
      }
      for (const char* k : terms) {
        if (IsKw(t, k)) {
          std::string key = k;
          if (key == "end") {
            // "End" alone is a statement; "End If" etc. close blocks.
            const Token& n = Peek(1);
            // Leaves the search through the terminators, not the outer loop. "End" by itself then
            // goes on to Statement() and becomes OP_END.
            if (n.kind != Tok::Name || !(n.key == "if" || n.key == "sub" || n.key == "function" || n.key == "select")) break;
          }
          return key;
        }
      }
      // Reached when "end" is not among the terminators, for instance at "End If" inside a For
      // body that still waits for Next.
      if (IsKw(t, "end") && Peek(1).kind == Tok::Name &&
          (Peek(1).key == "if" || Peek(1).key == "sub" || Peek(1).key == "function" || Peek(1).key == "select"))
        Fail("\"End " + Peek(1).text + "\" without its opening statement");
      // A closing word that this block does not wait for has no opener here. Without the check it
      // would be parsed as a name and give a misleading error.
      for (const char* k : {"next", "loop", "wend", "else", "elseif", "case"})
        if (IsKw(t, k)) Fail("\"" + t.text + "\" without its opening statement");
      Statement();
      ExpectStatementEnd();
    }
  }

  // Statements of a one-line If, up to the line's end (or Else).
  void InlineStatements(bool stop_at_else) {
    // A colon continues the list and a line end finishes it, which is why the text of the End
    // token is examined. In "If a Then b = 1: c = 2" both assignments depend on a.
    for (;;) {
      const Token& t = Peek();
      if (t.kind == Tok::Eof || (t.kind == Tok::End && t.text != ":")) return;
      if (t.kind == Tok::End) {
        Next();
        continue;
      }
      // The Else is left for the If() that called. With nested one-line Ifs the inner call sees it
      // first, so an Else belongs to the nearest If.
      if (stop_at_else && IsKw(t, "else")) return;
      Statement();
      if (!AtEnd() && !(stop_at_else && IsKw(Peek(), "else"))) Expected("the end of the statement");
    }
  }

  void Statement() {
    const Token& t = Peek();
    if (t.kind != Tok::Name) Expected("a statement");
    // The mark precedes the statement's code, and loop statements pick up its address through
    // stmt_pc_ before any inner statement replaces it.
    EmitStmt(t.line);
    const std::string& k = t.key;
    if (k == "dim" || k == "static") { Next(); LocalDim(); return; }
    if (k == "redim") { Next(); ReDim(); return; }
    if (k == "const") { Next(); ConstStatement(false); return; }
    if (k == "if") { Next(); If(); return; }
    if (k == "for") { Next(); For(); return; }
    if (k == "do") { Next(); Do(); return; }
    if (k == "while") { Next(); While(); return; }
    if (k == "select") { Next(); Select(); return; }
    if (k == "exit") { Next(); Exit(); return; }
    if (k == "end") { Next(); Emit(OP_END); return; }
    if (k == "print") { Next(); Print(); return; }
    if (k == "msgbox") { Next(); MsgBox(false); return; }
    if (k == "call") {
      Next();
      const Token& name = ExpectName("a procedure name");
      CallStatement(name, true);
      return;
    }
    // "Let" is optional: it is dropped, and the rest is parsed like any statement that starts with
    // a name.
    if (k == "let") { Next(); }
    const Token& name = ExpectName("a statement");
    // Without this test these words would count as unknown procedures, and the message would not
    // say where they belong.
    for (const char* bad : {"option", "declare", "sub", "function", "global", "public", "private"})
      if (name.key == bad) throw CompileError(name.line, "\"" + name.text + "\" belongs at the module level, outside procedures");
    if (IsOp(Peek(), "=")) {
      Next();
      Assign(name, 0);
      return;
    }
    if (IsOp(Peek(), "(")) {
      Var v = FindVar(name.key);
      // "name(...)" is an element assignment only if name can hold an array, which a Variant may
      // do at run time. A procedure of that name takes precedence, so "f(1)" inside function f is
      // a call.
      if (v.found && (v.array || v.type == VT::Variant) && !IsProcName(name.key)) {
        Next();
        int n = Indexes();
        ExpectOp("=");
        Expr();
        // The indexes lie on the stack in source order with the new value on top. The operands are
        // the slot, the number of indexes and 1 for a module variable.
        Emit(OP_STOREX, v.slot, n, v.global ? 1 : 0);
        return;
      }
    }
    CallStatement(name, false);
  }

  // Looks at module names alone; a local variable of the same name does not change the answer.
  bool IsProcName(const std::string& key) const {
    const Entity* e = FindGlobal(key);
    return e && (e->kind == Kind::Proc || e->kind == Kind::Declare);
  }

  // Compiles the right side and the store; the name and "=" are already consumed. The second
  // parameter has no effect.
  void Assign(const Token& name, int) {
    Value c;
    if (FindConst(name.key, &c)) throw CompileError(name.line, "\"" + name.text + "\" is a constant");
    Var v = FindVar(name.key);
    if (!v.found) {
      if (IsProcName(name.key)) throw CompileError(name.line, "\"" + name.text + "\" is a procedure, not a variable");
      // The variable is created before the right side is compiled, so "x = x + 1" on a new x uses
      // one slot for both mentions.
      v = Implicit(name);
    }
    size_t start = p_.code.size();
    Expr();
    // "x = x + y" and "x = x + constant" on locals in one instruction.
    if (!v.global && !v.array && p_.code.size() == start + 3) {
      const Instr* in = &p_.code[start];
      if (in[0].op == OP_LOADL && in[0].a == v.slot && in[2].op == OP_ADD &&
          (in[1].op == OP_LOADL || in[1].op == OP_PUSHC)) {
        // Both values are copied out before the resize below, since "in" points into the code that
        // is cut off.
        int32_t op = in[1].op == OP_LOADL ? OP_ADDLL : OP_ADDLC, other = in[1].a;
        p_.code.resize(start);
        // Operand c is a local slot for OP_ADDLL and a constant's index for OP_ADDLC. The removed
        // push leaves its constant in the pool, where the new instruction still needs it.
        Emit(op, v.slot, static_cast<int32_t>(v.type), other);
        return;
      }
    }
    Store(v);
  }

  // Creates a local Variant for a name used without a declaration. Refused under Option Explicit
  // and for the names of built-ins.
  Var Implicit(const Token& name) {
    if (scope_->explicit_names) throw CompileError(name.line, "variable \"" + name.text + "\" is not declared (Option Explicit)");
    if (FindBuiltin(name.key) >= 0) throw CompileError(name.line, "\"" + name.text + "\" is the name of a built-in");
    AddLocal(name.key, name.text, VT::Variant, false);
    return FindVar(name.key);
  }

  // Compiles the indexes after an already consumed "(" and consumes the ")". At least one index is
  // required, since Expr() fails on an immediate ")".
  int Indexes() {
    int n = 0;
    for (;;) {
      Expr();
      if (++n > 8) Fail("an array has at most 8 dimensions");
      if (IsOp(Peek(), ")")) break;
      ExpectOp(",");
    }
    ExpectOp(")");
    return n;
  }

  // Gives each listed variable a slot. Instructions are emitted only for an array with bounds;
  // "Dim a()" just reserves the slot.
  void LocalDim() {
    for (;;) {
      const Token& name = ExpectName("a variable name");
      bool array = false;
      int dims = 0;
      if (IsOp(Peek(), "(")) {
        Next();
        array = true;
        if (!IsOp(Peek(), ")")) dims = Bounds();
        ExpectOp(")");
      }
      VT type = AsType(VT::Variant);
      // The slot is made after the bounds, which may not name it.
      int32_t slot = AddLocal(name.key, name.text, type, array);
      // Operand c holds the element type from bit 8 up. Bits 0 and 1 stay clear, meaning a local
      // array whose contents are not preserved; ReDim() uses the same layout.
      if (array && dims > 0) Emit(OP_REDIM, slot, dims, static_cast<int32_t>(type) << 8);
      if (!IsOp(Peek(), ",")) break;
      Next();
    }
  }

  // Bounds "[lower To] upper, ..." onto the stack as lower, upper pairs.
  int Bounds() {
    int dims = 0;
    for (;;) {
      // Remembers where this dimension begins, so that the implied lower bound can be put in front
      // of it.
      bound_start_ = p_.code.size();
      Expr();
      if (IsKw(Peek(), "to")) {
        Next();
        Expr();
      } else {
        // Whether "To" follows is known only after the first expression is compiled, so the 0
        // lands behind the upper bound and has to be moved.
        Emit(OP_PUSHC, Const(Value::Lng(0)));
        SwapLastTwoPushes(0, 0);
      }
      if (++dims > 8) Fail("an array has at most 8 dimensions");
      if (!IsOp(Peek(), ",")) break;
      Next();
    }
    return dims;
  }

  // The single bound of "Dim a(n)" was compiled before its lower bound 0:
  // the instructions of the bound and the 0 change places.
  void SwapLastTwoPushes(size_t mark, int dims) {
    // Find where this dimension's bound started: after 2*dims earlier
    // bound expressions.  Simpler: the bound's code runs from bound_start_.
    (void)mark;
    (void)dims;
    Instr zero = p_.code.back();
    p_.code.pop_back();
    // "a(n + 1)" was emitted as load n, push 1, add, push 0 and becomes push 0, load n, push 1,
    // add. Shifting the code by one place is allowed because expressions contain no jumps and no
    // address inside them has been saved.
    p_.code.insert(p_.code.begin() + bound_start_, zero);
  }

  // Resizes arrays at run time. A name that is not yet known becomes a new local array, unless
  // Option Explicit applies or it names a procedure.
  void ReDim() {
    bool preserve = false;
    if (IsKw(Peek(), "preserve")) {
      Next();
      preserve = true;
    }
    for (;;) {
      const Token& name = ExpectName("an array name");
      ExpectOp("(");
      int dims = Bounds();
      ExpectOp(")");
      Var v = FindVar(name.key);
      // Without "As" the variable keeps the element type it has.
      VT type = AsType(v.found ? v.type : VT::Variant);
      if (!v.found) {
        if (IsProcName(name.key)) throw CompileError(name.line, "\"" + name.text + "\" is a procedure, not an array");
        if (scope_->explicit_names)
          throw CompileError(name.line, "variable \"" + name.text + "\" is not declared (Option Explicit)");
        AddLocal(name.key, name.text, type, true);
        v = FindVar(name.key);
      }
      // A Variant is accepted too, since it can receive an array at run time.
      if (!v.array && v.type != VT::Variant) throw CompileError(name.line, "\"" + name.text + "\" is not an array");
      // Packs three things into operand c: bit 0 for a module variable, bit 1 for Preserve and the
      // type from bit 8. A module array with Preserve and a type numbered 3 would give 1 + 2 + 768
      // = 771.
      Emit(OP_REDIM, v.slot, dims, (v.global ? 1 : 0) | (preserve ? 2 : 0) | (static_cast<int32_t>(type) << 8));
      if (!IsOp(Peek(), ",")) break;
      Next();
    }
  }

  void If() {
    Expr();
    ExpectKw("then", "Then");
    // Anything but a line end after Then selects the one-line form, a colon included. That form
    // ends with the line and takes no End If.
    if (!(Peek().kind == Tok::End && Peek().text != ":") && Peek().kind != Tok::Eof) {
      // One line: If c Then statements [Else statements]
      int32_t jz = Emit(OP_JZ);
      InlineStatements(true);
      if (IsKw(Peek(), "else")) {
        Next();
        int32_t jmp = Emit(OP_JMP);
        // A false condition lands behind the jump that ends the Then part, which is the first
        // instruction of the Else part.
        PatchA(jz);
        InlineStatements(false);
        PatchA(jmp);
      } else {
        PatchA(jz);
      }
      return;
    }
    // Jumps from the end of each finished branch to the end of the whole If.
    std::vector<int32_t> ends;
    int32_t jz = Emit(OP_JZ);
    for (;;) {
      std::string term = Block({"elseif", "else", "end"});
      if (term == "elseif") {
        ends.push_back(Emit(OP_JMP));
        // The failed test before this branch continues at the ElseIf's own statement mark, emitted
        // next, so the mark is reached only when that condition is really evaluated.
        PatchA(jz);
        EmitStmt(Peek().line);
        Next();
        Expr();
        ExpectKw("then", "Then");
        ExpectStatementEnd();
        jz = Emit(OP_JZ);
        continue;
      }
      if (term == "else") {
        Next();
        ends.push_back(Emit(OP_JMP));
        PatchA(jz);
        // Else leaves no open test. The -1 keeps the final patch from overwriting the jump that
        // has just been set.
        jz = -1;
        ExpectStatementEnd();
        // After Else only "end" closes the block, so a second Else or a later ElseIf is reported
        // as lacking its opening statement.
        std::string last = Block({"end"});
        (void)last;
      }
      // Block() also stops at End Sub, End Function and End Select, so the word after "End" must
      // still be checked.
      if (!IsKw(Peek(1), "if")) {
        Next();
        Expected("\"If\"");
      }
      Next();
      Next();
      break;
    }
    // Without an Else, the last failed condition skips to the end of the If.
    if (jz >= 0) PatchA(jz);
    for (int32_t at : ends) PatchA(at);
  }

  // Emits the start value, limit and step, a test on entry, the body and the closing instruction.
  // Limit and step are evaluated once and kept in temporaries, so changing their variables inside
  // the loop does not alter them.
  void For() {
    const Token& name = ExpectName("the counter variable");
    Var v = FindVar(name.key);
    if (!v.found) {
      Value c;
      if (FindConst(name.key, &c)) throw CompileError(name.line, "\"" + name.text + "\" is a constant");
      v = Implicit(name);
    }
    if (v.array || v.type == VT::String || v.type == VT::Boolean)
      throw CompileError(name.line, "the counter \"" + name.text + "\" must be a number variable");
    ExpectOp("=");
    Expr();
    // The counter is stored before the limit is compiled. With i = 5, "For i = 1 To i + 2"
    // therefore runs to 3, not 7.
    Store(v);
    ExpectKw("to", "To");
    int32_t limit = Temp();
    // Reserves the slot right after limit for the step. The loop instructions are given only
    // limit, so the two slots must stay neighbours and no other slot may be created between them.
    Temp();
    Expr();
    Emit(OP_STOREL, limit, static_cast<int32_t>(VT::Variant));
    if (IsKw(Peek(), "step")) {
      Next();
      Expr();
    } else {
      Emit(OP_PUSHC, Const(Value::Int(1)));
    }
    Emit(OP_STOREL, limit + 1, static_cast<int32_t>(VT::Variant));
    int32_t test = Emit(v.global ? OP_FORTESTG : OP_FORTEST, v.slot, limit, 0);
    // The closing instruction receives this address, which lies behind the test, so the entry test
    // is not passed again on later turns.
    int32_t body = Here();
    loops_.push_back({true, {}});
    ExpectStatementEnd();
    Block({"next"});
    int32_t next_line = Peek().line;
    Next();
    // The name after Next is optional, but if given it must be this loop's counter; that catches
    // crossed loops.
    if (Peek().kind == Tok::Name) {
      const Token& n = Next();
      if (n.key != name.key) throw CompileError(n.line, "\"Next " + n.text + "\" closes the loop of \"" + name.text + "\"");
    }
    EmitStmt(next_line);
    Emit(v.global ? OP_FORNEXTG : OP_FORNEXT, v.slot, limit, body);
    // A loop that does not start and every Exit For continue at the same place, just behind the
    // closing instruction.
    PatchC(test);
    for (int32_t at : loops_.back().exits) PatchA(at);
    loops_.pop_back();
  }

  void Condition(bool* until) {
    *until = IsKw(Peek(), "until");
    // Consumes "While" or "Until" and leaves the condition's value on the stack. The caller picks
    // the jump from *until.
    Next();
    Expr();
  }

  void Do() {
    // Saved at once, because statements in the body overwrite stmt_pc_. With the condition at the
    // top, each turn goes back to the Do line's mark and evaluates the condition again.
    int32_t top = stmt_pc_;
    int32_t exit_test = -1;
    if (IsKw(Peek(), "while") || IsKw(Peek(), "until")) {
      bool until;
      Condition(&until);
      exit_test = Emit(until ? OP_JNZ : OP_JZ);
    } else {
      // Without a condition after Do, later turns start at the body and do not pass the mark of
      // the Do line again.
      top = Here();
    }
    loops_.push_back({false, {}});
    ExpectStatementEnd();
    Block({"loop"});
    EmitStmt(Peek().line);
    Next();
    int32_t bottom_exit = -1;
    if (IsKw(Peek(), "while") || IsKw(Peek(), "until")) {
      // exit_test was set by a condition after Do, so a second one after Loop is refused.
      if (exit_test >= 0) Fail("a Do loop has its condition at one end only");
      bool until;
      Condition(&until);
      bottom_exit = Emit(until ? OP_JNZ : OP_JZ);
    }
    // The backward jump stands after the bottom test, so a test that ends the loop jumps over it.
    Emit(OP_LOOP, top);
    if (exit_test >= 0) PatchA(exit_test);
    if (bottom_exit >= 0) PatchA(bottom_exit);
    for (int32_t at : loops_.back().exits) PatchA(at);
    loops_.pop_back();
  }

  void While() {
    // Like a Do with its condition at the top: each turn repeats the statement mark and the
    // condition.
    int32_t top = stmt_pc_;
    Expr();
    int32_t exit_test = Emit(OP_JZ);
    ExpectStatementEnd();
    loops_.push_back({false, {}});
    Block({"wend"});
    EmitStmt(Peek().line);
    Next();
    Emit(OP_LOOP, top);
    PatchA(exit_test);
    for (int32_t at : loops_.back().exits) PatchA(at);
    loops_.pop_back();
  }

  // Keeps the subject in a temporary and compares it with each Case in turn. The first matching
  // branch runs and then jumps behind End Select.
  void Select() {
    ExpectKw("case", "Case");
    int32_t subject = Temp();
    Expr();
    Emit(OP_STOREL, subject, static_cast<int32_t>(VT::Variant));
    ExpectStatementEnd();
    SkipEnds();
    std::vector<int32_t> ends;
    bool had_else = false;
    for (;;) {
      SkipEnds();
      if (IsKw(Peek(), "end") && IsKw(Peek(1), "select")) {
        Next();
        Next();
        break;
      }
      if (!IsKw(Peek(), "case")) Expected("\"Case\" or \"End Select\"");
      // Case Else must be the last branch, because it has no test and anything after it could not
      // be reached.
      if (had_else) Fail("\"Case\" after \"Case Else\"");
      EmitStmt(Peek().line);
      Next();
      // Stays -1 for Case Else, which has no test to patch.
      int32_t skip = -1;
      if (IsKw(Peek(), "else")) {
        Next();
        had_else = true;
      } else {
        int items = 0;
        for (;;) {
          if (IsKw(Peek(), "is")) {
            Next();
            static const std::pair<const char*, int32_t> ops[] = {{"=", OP_EQ}, {"<>", OP_NE}, {"<", OP_LT},
                                                                  {">", OP_GT}, {"<=", OP_LE}, {">=", OP_GE}};
            int32_t op = -1;
            for (auto& o : ops)
              if (IsOp(Peek(), o.first)) op = o.second;
            if (op < 0) Expected("a comparison after \"Is\"");
            Next();
            Emit(OP_LOADL, subject);
            // Parsed with Concat() and not Expr(), so the operand stops before a further
            // comparison or logical operator.
            Concat();
            Emit(op);
          } else {
            Emit(OP_LOADL, subject);
            Expr();
            if (IsKw(Peek(), "to")) {
              Next();
              // "Case 2 To 5" becomes subject >= 2 And subject <= 5. For a subject of 3 both
              // comparisons hold, and OP_AND joins them into one value.
              Emit(OP_GE);
              Emit(OP_LOADL, subject);
              Expr();
              Emit(OP_LE);
              Emit(OP_AND);
            } else {
              Emit(OP_EQ);
            }
          }
          // From the second item on, the result is joined to the one already on the stack. "Case
          // 1, 5 To 7" with subject 6 gives false, then true, so the branch runs. There is no
          // shortcut: the remaining items are evaluated after a match too.
          if (++items > 1) Emit(OP_OR);
          if (!IsOp(Peek(), ",")) break;
          Next();
        }
        skip = Emit(OP_JZ);
      }
      ExpectStatementEnd();
      Block({"case", "end"});
      if (IsKw(Peek(), "end") && !IsKw(Peek(1), "select")) {
        Next();
        Expected("\"Select\"");
      }
      ends.push_back(Emit(OP_JMP));
      // A failed test continues behind the branch's closing jump, at the next Case or at the end.
      if (skip >= 0) PatchA(skip);
    }
    for (int32_t at : ends) PatchA(at);
  }

  // Emits a jump whose target is not yet known and files it with the procedure or the loop it
  // leaves, which patches it when it closes.
  void Exit() {
    const Token& what = ExpectName("\"Sub\", \"Function\", \"For\" or \"Do\"");
    if (what.key == "sub" || what.key == "function") {
      bool fn = p_.procs[scope_->proc].function;
      if ((what.key == "function") != fn) throw CompileError(what.line, "\"Exit " + what.text + "\" outside a " + what.text);
      scope_->exits.push_back(Emit(OP_JMP));
      return;
    }
    if (what.key == "for" || what.key == "do") {
      bool want_for = what.key == "for";
      // Searches from the innermost loop outwards and passes over the other kind, so "Exit For" in
      // a Do loop inside a For leaves both.
      for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
        if (it->is_for == want_for) {
          it->exits.push_back(Emit(OP_JMP));
          return;
        }
      }
      throw CompileError(what.line, "\"Exit " + what.text + "\" outside a " + what.text + " loop");
    }
    throw CompileError(what.line, "expected \"Sub\", \"Function\", \"For\" or \"Do\" but found \"" + what.text + "\"");
  }

  void Print() {
    int count = 0;
    // Bit k is set when a comma stands before item k. "Print a, b; c" gives mask 2 and count 3:
    // only b, item 1, follows a comma.
    int32_t mask = 0;
    bool tab_next = false;
    while (!AtListEnd()) {
      if (IsOp(Peek(), ";")) {
        Next();
        continue;
      }
      if (IsOp(Peek(), ",")) {
        Next();
        tab_next = true;
        continue;
      }
      // With 30 items the highest possible bit is 29, which fits the signed 32-bit operand.
      if (count >= 30) Fail("a Print statement has at most 30 items");
      // A comma before the first item sets no bit, and one after the last item has no effect.
      if (tab_next && count > 0) mask |= 1 << count;
      tab_next = false;
      Expr();
      ++count;
    }
    Emit(OP_PRINT, mask, count);
  }

  // Serves both the statement and the function form; operand c is 1 when the result is wanted as a
  // value. In the statement form an opening parenthesis is left to be read as part of the first
  // argument.
  void MsgBox(bool value) {
    bool parens = value && IsOp(Peek(), "(");
    if (parens) Next();
    int n = Arguments(parens);
    if (n < 1 || n > 3) Fail("MsgBox takes one to three arguments");
    Emit(OP_MSGBOX, 0, n, value ? 1 : 0);
  }

  // Plain arguments up to ")" (in parentheses) or the statement's end.
  int Arguments(bool parens) {
    // Counts the arguments and leaves their values on the stack. MsgBox and the built-ins use this
    // form, which has no by-reference passing; calls to procedures go through CallArguments().
    int n = 0;
    if (parens && IsOp(Peek(), ")")) {
      Next();
      return 0;
    }
    if (!parens && AtListEnd()) return 0;
    for (;;) {
      Expr();
      if (++n > 64) Fail("too many arguments");
      if (parens && IsOp(Peek(), ")")) {
        Next();
        break;
      }
      if (!parens && AtListEnd()) break;
      ExpectOp(",");
    }
    return n;
  }

  // Whether "(" at the current token opens a parenthesised argument list
  // that ends the statement (foo(a, b)) rather than an expression.
  bool ParenthesisedStatementArgs() const {
    // Finds the matching ")" and looks at what follows. "foo(a, b)" ends there and is a list; in
    // "foo (a), b" a comma follows, so the parentheses belong to the first argument. Nothing is
    // consumed.
    if (!IsOp(Peek(), "(")) return false;
    int depth = 0;
    for (int k = 0;; ++k) {
      const Token& t = Peek(k);
      if (t.kind == Tok::End || t.kind == Tok::Eof) return false;
      if (IsOp(t, "(")) ++depth;
      if (IsOp(t, ")") && --depth == 0) {
        const Token& after = Peek(k + 1);
        return after.kind == Tok::End || after.kind == Tok::Eof || IsKw(after, "else");
      }
    }
  }

  // Compiles a call as a statement, with or without "Call"; the two forms are treated alike.
  void CallStatement(const Token& name, bool with_call) {
    const Entity* e = FindGlobal(name.key);
    // MsgBox has no entry in names_ and must be handled before the lookup result is judged.
    if (name.key == "msgbox") {
      MsgBox(false);
      return;
    }
    if (!e || (e->kind != Kind::Proc && e->kind != Kind::Declare)) {
      Var v = FindVar(name.key);
      if (v.found || FindBuiltin(name.key) >= 0) {
        if (AtEnd()) throw CompileError(name.line, "\"" + name.text + "\" is not a procedure: a statement cannot be a value");
        throw CompileError(name.line, "expected \"=\" after \"" + name.text + "\" but found " + Quote(Peek()));
      }
      throw CompileError(name.line, "unknown procedure \"" + name.text + "\"");
    }
    bool parens = ParenthesisedStatementArgs();
    if (parens) Next();
    const std::vector<ParamInfo>& params =
        e->kind == Kind::Proc ? p_.procs[e->index].params : p_.declares[e->index].params;
    std::vector<WriteBack> back;
    int n = CallArguments(params, parens, name, &back);
    bool fn = e->kind == Kind::Proc ? p_.procs[e->index].function : p_.declares[e->index].function;
    Emit(e->kind == Kind::Proc ? OP_CALL : OP_CALLD, e->index, n);
    // The write-backs load and store above a function's result on the stack, so that result must
    // be dropped after them, not before.
    EmitWriteBacks(back);
    if (fn) Emit(OP_POP);
    (void)with_call;
  }

  // An array element passed to a ByRef parameter: it goes through a
  // temporary that is written back into the element after the call.
  struct WriteBack {
    // Array that holds the element, found again by its slot and global flag.
    Var array;
    // Temporaries with the index values as they were before the call.
    std::vector<int32_t> indexes;
    // Temporary that the procedure receives by reference in place of the element.
    int32_t element;
  };

  // The indexes come from the temporaries and are not evaluated again. If "Inc a(i)" changes i,
  // the result still goes to the element that was passed. Where two arguments name the same
  // element, the later one is what remains.
  void EmitWriteBacks(const std::vector<WriteBack>& back) {
    for (const WriteBack& w : back) {
      for (int32_t t : w.indexes) Emit(OP_LOADL, t);
      Emit(OP_LOADL, w.element);
      Emit(OP_STOREX, w.array.slot, static_cast<int32_t>(w.indexes.size()), w.array.global ? 1 : 0);
    }
  }

  // Whether the argument at the current token is exactly "name(...)".
  bool WholeElementArgument() const {
    // "a(i)" qualifies, "a(i) + 1" does not: the token after the matching ")" has to end the
    // argument. The scan starts at the parenthesis, one token ahead.
    if (Peek().kind != Tok::Name || !IsOp(Peek(1), "(")) return false;
    int depth = 0;
    for (int k = 1;; ++k) {
      const Token& t = Peek(k);
      if (t.kind == Tok::End || t.kind == Tok::Eof) return false;
      if (IsOp(t, "(")) ++depth;
      if (IsOp(t, ")") && --depth == 0) {
        const Token& after = Peek(k + 1);
        return IsOp(after, ",") || IsOp(after, ")") || after.kind == Tok::End || after.kind == Tok::Eof ||
               IsKw(after, "else");
      }
    }
  }

  // Arguments of a BASIC or declared procedure: a plain variable of the
  // parameter's type goes by reference to a ByRef parameter, an element of
  // an array of that type through a temporary written back after the call.
  int CallArguments(const std::vector<ParamInfo>& params, bool parens, const Token& name,
                    std::vector<WriteBack>* back) {
    int n = 0;
    // The same test that ends the loop also recognises an empty list, since the loop itself
    // expects at least one argument.
    bool empty = parens ? IsOp(Peek(), ")") : AtListEnd();
    if (!empty) {
      for (;;) {
        // Must come before params[n] is read, or an extra argument would read past the end of the
        // list.
        if (static_cast<size_t>(n) >= params.size())
          throw CompileError(name.line, "too many arguments for \"" + name.text + "\"");
        const ParamInfo& pi = params[n];
        bool done = false;
        // The token after the name has to end the argument; in "x + 1" the name is only the start
        // of an expression, whose value is passed.
        if (pi.by_ref && Peek().kind == Tok::Name &&
            (IsOp(Peek(1), ",") || IsOp(Peek(1), ")") || Peek(1).kind == Tok::End || Peek(1).kind == Tok::Eof ||
             IsKw(Peek(1), "else"))) {
          Var v = FindVar(Peek().key);
          // The types must be equal, except that an array parameter of type Variant takes an array
          // of any type. A plain variable of another type falls through to Expr(), so the
          // procedure's changes do not come back to it.
          if (v.found && v.array == pi.array && (v.type == pi.type || (pi.array && pi.type == VT::Variant))) {
            Emit(v.global ? OP_REFG : OP_REFL, v.slot);
            Next();
            done = true;
          }
        }
        // scope_ is required because the temporaries need a procedure to hold them; during the
        // module pass there is none.
        if (!done && pi.by_ref && !pi.array && scope_ && WholeElementArgument()) {
          Var v = FindVar(Peek().key);
          if (v.found && v.array && v.type == pi.type) {
            Next();
            Next();
            WriteBack w;
            w.array = v;
            for (;;) {
              Expr();
              // Each index is stored as soon as it is evaluated, in a slot of its own, so it can
              // be loaded once to read the element and again to write it back.
              int32_t t = Temp();
              Emit(OP_STOREL, t, static_cast<int32_t>(VT::Variant));
              w.indexes.push_back(t);
              if (w.indexes.size() > 8) Fail("an array has at most 8 dimensions");
              if (IsOp(Peek(), ")")) break;
              ExpectOp(",");
            }
            ExpectOp(")");
            for (int32_t t : w.indexes) Emit(OP_LOADL, t);
            Emit(OP_LOADX, v.slot, static_cast<int32_t>(w.indexes.size()), v.global ? 1 : 0);
            w.element = Temp();
            Emit(OP_STOREL, w.element, static_cast<int32_t>(VT::Variant));
            // The reference is pushed in the argument's place, above the arguments before it; the
            // loads and stores leading up to it have used up their own values.
            Emit(OP_REFL, w.element);
            back->push_back(w);
            done = true;
          }
        }
        if (!done) {
          // An array parameter accepts only a whole array variable, so no expression can stand in
          // for it.
          if (pi.array) Fail("parameter " + std::to_string(n + 1) + " of \"" + name.text + "\" needs an array variable of its type");
          Expr();
        }
        ++n;
        if (parens ? IsOp(Peek(), ")") : AtListEnd()) break;
        ExpectOp(",");
      }
    }
    if (parens) ExpectOp(")");
    if (static_cast<size_t>(n) != params.size())
      throw CompileError(name.line, "\"" + name.text + "\" takes " + std::to_string(params.size()) + " argument" +
                                        (params.size() == 1 ? "" : "s") + ", not " + std::to_string(n));
    return n;
  }

  // --- expressions ---------------------------------------------------------------
  void Expr() {
    // Entry to the operator levels, loosest first: Xor, Or, And, Not, comparisons, &, + and -,
    // Mod, \, * and /, sign, ^. Each level compiles its operands through the next and then emits
    // its own instruction, leaving one value. Both sides of And and Or are evaluated.
    Depth depth(this);
    Or();
    while (IsKw(Peek(), "xor")) {
      Next();
      Or();
      Emit(OP_XOR);
    }
  }
  void Or() {
    And();
    while (IsKw(Peek(), "or")) {
      Next();
      And();
      Emit(OP_OR);
    }
  }
  void And() {
    Not();
    while (IsKw(Peek(), "and")) {
      Next();
      Not();
      Emit(OP_AND);
    }
  }
  void Not() {
    // Not binds looser than a comparison, so "Not a = b" negates the result of a = b.
    if (IsKw(Peek(), "not")) {
      Depth depth(this);
      Next();
      Not();
      Emit(OP_NOT);
      return;
    }
    Compare();
  }
  void Compare() {
    // Comparisons group from the left: "a = b = c" compares the result of a = b with c.
    Concat();
    for (;;) {
      static const std::pair<const char*, int32_t> ops[] = {{"=", OP_EQ}, {"<>", OP_NE}, {"<", OP_LT},
                                                            {">", OP_GT}, {"<=", OP_LE}, {">=", OP_GE}};
      int32_t op = -1;
      for (auto& o : ops)
        if (IsOp(Peek(), o.first)) op = o.second;
      if (op < 0) return;
      Next();
      Concat();
      Emit(op);
    }
  }
  void Concat() {
    Add();
    while (IsOp(Peek(), "&")) {
      Next();
      Add();
      Emit(OP_CAT);
    }
  }
  void Add() {
    Mod();
    for (;;) {
      if (IsOp(Peek(), "+")) {
        Next();
        Mod();
        Emit(OP_ADD);
      } else if (IsOp(Peek(), "-")) {
        Next();
        Mod();
        Emit(OP_SUB);
      } else {
        return;
      }
    }
  }
  void Mod() {
    // Mod binds tighter than + and -, so "10 - 7 Mod 4" is 10 - 3 = 7.
    IntDiv();
    while (IsKw(Peek(), "mod")) {
      Next();
      IntDiv();
      Emit(OP_MOD);
    }
  }
  void IntDiv() {
    Mul();
    while (IsOp(Peek(), "\\")) {
      Next();
      Mul();
      Emit(OP_IDIV);
    }
  }
  void Mul() {
    Unary();
    for (;;) {
      if (IsOp(Peek(), "*")) {
        Next();
        Unary();
        Emit(OP_MUL);
      } else if (IsOp(Peek(), "/")) {
        Next();
        Unary();
        Emit(OP_DIV);
      } else {
        return;
      }
    }
  }
  void Unary() {
    // A sign binds looser than ^, so "-2 ^ 2" is -(2 ^ 2) = -4. A plus sign is consumed and emits
    // nothing.
    if (IsOp(Peek(), "-") || IsOp(Peek(), "+")) {
      Depth depth(this);
      bool neg = IsOp(Next(), "-");
      Unary();
      if (neg) Emit(OP_NEG);
      return;
    }
    Pow();
  }
  void Pow() {
    Primary();
    // Powers group from the left: "2 ^ 3 ^ 2" is 8 ^ 2 = 64.
    while (IsOp(Peek(), "^")) {
      Next();
      // An exponent may carry one sign of its own, as in "2 ^ -1". It applies to the next primary
      // alone, so a following ^ takes the whole power so far as its base.
      if (IsOp(Peek(), "-") || IsOp(Peek(), "+")) {
        Depth depth(this);
        bool neg = IsOp(Next(), "-");
        Primary();
        if (neg) Emit(OP_NEG);
      } else {
        Primary();
      }
      Emit(OP_POW);
    }
  }

  void Primary() {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::Integer: Next(); Emit(OP_PUSHC, Const(Value::Int(static_cast<int32_t>(t.number)))); return;
      case Tok::Long: Next(); Emit(OP_PUSHC, Const(Value::Lng(static_cast<int32_t>(t.number)))); return;
      case Tok::Double: Next(); Emit(OP_PUSHC, Const(Value::Dbl(t.number))); return;
      case Tok::String:
        Next();
        // Building the string value can throw a RunError, which is turned into a compile error
        // here while its line is still known.
        try {
          Emit(OP_PUSHC, Const(Value::Str(t.text)));
        } catch (const RunError& e) {
          throw CompileError(t.line, e.what());
        }
        return;
      case Tok::Op:
        if (t.text == "(") {
          Next();
          Expr();
          ExpectOp(")");
          return;
        }
        // Does not fall into the next case, because Expected() never returns.
        Expected("a value");
      case Tok::Name: Name(); return;
      default: Expected("a value");
    }
  }

  // Resolves a name in a fixed order: constant, variable, LBound or UBound, MsgBox, procedure,
  // built-in, and last a new implicit variable. Changing the order changes which meaning wins when
  // a local shares its name with something else.
  void Name() {
    const Token& name = Next();
    const std::string& k = name.key;
    static const char* reserved[] = {"then", "else", "to", "step", "and", "or", "xor", "not", "mod", "is",
                                     "end", "if", "for", "next", "do", "loop", "wend", "dim", "sub", "function"};
    // Structural words are refused here; otherwise "x = Then" would quietly create a variable
    // called Then.
    for (const char* r : reserved)
      if (k == r) throw CompileError(name.line, "expected a value but found \"" + name.text + "\"");
    if (k == "true" || k == "false") {
      Emit(OP_PUSHC, Const(Value::Bool(k == "true")));
      return;
    }
    Value c;
    if (FindConst(k, &c)) {
      Emit(OP_PUSHC, Const(c));
      return;
    }
    Var v = FindVar(k);
    if (v.found && !(v.global && IsProcName(k))) {
      if (IsOp(Peek(), "(")) {
        // The running function's own name with arguments calls it again.
        bool own = scope_ && !v.global && v.slot == 0 && p_.procs[scope_->proc].function &&
                   k == p_.procs[scope_->proc].key;
        // In function f a plain "f" reads the result so far, while "f(n - 1)" skips this branch
        // and reaches the call further down.
        if (!own) {
          if (!v.array && v.type != VT::Variant) throw CompileError(name.line, "\"" + name.text + "\" is not an array");
          Next();
          int n = Indexes();
          Emit(OP_LOADX, v.slot, n, v.global ? 1 : 0);
          return;
        }
      } else {
        Load(v);
        return;
      }
    }
    if (k == "lbound" || k == "ubound") {
      ExpectOp("(");
      const Token& arr = ExpectName("an array name");
      Var a = FindVar(arr.key);
      if (!a.found || (!a.array && a.type != VT::Variant)) throw CompileError(arr.line, "\"" + arr.text + "\" is not an array");
      if (IsOp(Peek(), ",")) {
        Next();
        Expr();
      } else {
        // Without a second argument the first dimension is meant; dimensions count from 1.
        Emit(OP_PUSHC, Const(Value::Int(1)));
      }
      ExpectOp(")");
      Emit(OP_BOUND, a.slot, k == "ubound" ? 1 : 0, a.global ? 1 : 0);
      return;
    }
    if (k == "msgbox") {
      MsgBox(true);
      return;
    }
    const Entity* e = FindGlobal(k);
    if (e && (e->kind == Kind::Proc || e->kind == Kind::Declare)) {
      bool fn = e->kind == Kind::Proc ? p_.procs[e->index].function : p_.declares[e->index].function;
      if (!fn) throw CompileError(name.line, "\"" + name.text + "\" is a Sub and gives no value");
      const std::vector<ParamInfo>& params =
          e->kind == Kind::Proc ? p_.procs[e->index].params : p_.declares[e->index].params;
      bool parens = IsOp(Peek(), "(");
      int n = 0;
      std::vector<WriteBack> back;
      if (parens) {
        Next();
        n = CallArguments(params, true, name, &back);
      } else if (!params.empty()) {
        throw CompileError(name.line, "\"" + name.text + "\" takes " + std::to_string(params.size()) + " arguments, not 0");
      }
      Emit(e->kind == Kind::Proc ? OP_CALL : OP_CALLD, e->index, n);
      // The function's result stays on the stack below the write-backs and is the value of the
      // expression.
      EmitWriteBacks(back);
      return;
    }
    int bi = FindBuiltin(k);
    if (bi >= 0) {
      const BuiltinInfo& info = BuiltinAt(bi);
      int n = 0;
      if (IsOp(Peek(), "(")) {
        Next();
        n = Arguments(true);
      }
      if (n < info.min_args || n > info.max_args)
        throw CompileError(name.line, "\"" + name.text + "\" takes " + std::to_string(info.min_args) +
                                          (info.max_args != info.min_args ? " to " + std::to_string(info.max_args) : "") +
                                          " argument" + (info.max_args == 1 ? "" : "s") + ", not " + std::to_string(n));
      Emit(OP_BUILTIN, bi, n);
      return;
    }
    // An unknown name followed by "(" cannot be an implicit variable, because that would be a
    // plain Variant holding no array.
    if (IsOp(Peek(), "(")) throw CompileError(name.line, "unknown procedure or array \"" + name.text + "\"");
    // At module level there is no procedure to hold a new variable, so an unknown name is an
    // error.
    if (!scope_) throw CompileError(name.line, "\"" + name.text + "\" is not a constant");
    Var implicit = Implicit(name);
    Load(implicit);
  }

  const std::vector<SourceUnit>& units_;
  const CompileOptions& opt_;
  Program& p_;
  // One list per unit. Token references are held across Next(), so these lists must not change
  // after lexing.
  std::vector<std::vector<Token>> tokens_;
  std::vector<bool> explicit_;
  // Runs parallel to p_.procs.
  std::vector<Bodies> bodies_;
  std::map<std::string, Entity> names_;
  std::map<std::string, Value> global_consts_;
  // Null during the module pass and between bodies; AddLocal() and Implicit() need it set.
  ProcScope* scope_ = nullptr;
  // Open loops, innermost last. A nested loop removes its own entry, so after a body back() is
  // again the loop being closed.
  std::vector<LoopScope> loops_;
  int32_t unit_ = 0;
  size_t pos_ = 0;
  int depth_ = 0;
  // The unit's own line, without the offset, at the latest statement mark.
  int32_t last_stmt_line_ = -1;
  int32_t stmt_pc_ = 0;
  // Holds the start of a single dimension at a time; an expression cannot contain another bounds
  // list, so nothing overwrites it too early.
  size_t bound_start_ = 0;
};

}  // namespace

bool Compile(const std::vector<SourceUnit>& units, const CompileOptions& options, Program* out, int* error_unit,
             CompileError* error) {
  *out = Program();
  // Run() keeps this up to date, so the handlers below can tell where the exception came from.
  int unit = 0;
  try {
    Compiler c(units, options, out);
    c.Run(&unit);
  } catch (const CompileError& e) {
    *error_unit = unit;
    *error = e;
    *out = Program();
    // *out is emptied on each failure path, so a caller does not see a half-compiled program.
    // *error_unit and *error are written on failure only.
    return false;
  } catch (const RunError& e) {
    *error_unit = unit;
    *error = CompileError(0, e.what());
    *out = Program();
    return false;
  }
  std::string bad = VerifyProgram(*out);
  if (!bad.empty()) {
    *error_unit = 0;
    *error = CompileError(0, "internal error: " + bad);
    *out = Program();
    return false;
  }
  return true;
}

}  // namespace qv::enable
