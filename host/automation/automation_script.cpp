// The automation script reader and runner: a small tokenizer, the value
// and chain parser, and the late-bound calls (GetIDsOfNames, Invoke) with
// positional, missing and named arguments.
#include "automation_script.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ole/bstr.h"
#include "ole/enum_variant.h"
#include "ole/safearray.h"

namespace qv::automation {
namespace {

// Runs a script as trimmed statements, each read by its own Parser against one shared variable map
// and one shared call budget. The runner first marks which lines open and close loops, then walks
// the lines. Each statement is told apart by its leading word, or by whether "=" follows a bare
// name. Values are parsed straight into VARIANTs, and member chains are resolved left to right
// through IDispatch, each result becoming the object of the next call. Failures travel back as a
// Failure plus false, and RunStatement alone decides whether "Try" forgives them. Transcript lines
// pass through Show, which masks the defined texts.
constexpr int kMaxDepth = 16;       // nested For Each loops and parentheses
constexpr size_t kMaxArgs = 32;     // arguments of one call
constexpr size_t kMaxLine = 4096;   // characters of one statement
constexpr size_t kMaxText = 65536;  // characters of a joined text

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// bytes above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Also strips the "\r" that a script with CRLF line ends leaves before each "\n".
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// A VARIANT owned by its holder.
struct Value {
  // Copying is deleted because two holders of one BSTR or object would both clear it. To hand a
  // value over, the code copies v as a plain struct and then sets vt to VT_EMPTY, so the
  // destructor has nothing left to free.
  VARIANT v{};
  Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value() { VariantClear(&v); }
};

// Why a statement failed: the HRESULT and its text.
struct Failure {
  // S_OK here means that no reason was recorded yet; RunStatement relies on that to supply its own
  // syntax message without hiding a more exact one.
  HRESULT hr = S_OK;
  std::string text;
};

// A call's argument: its value, and the parameter's name when named.
struct Arg {
  std::string name;
  std::unique_ptr<Value> value;  // null: missing
};

// A cursor over one statement. The small Take and Name readers skip spaces and move past a token
// only when it matches, so alternatives can be tried in turn. The Parse methods do not go back on
// failure; callers that need another reading save Position and Rewind to it.
class Parser {
 public:
  // The text and the variables are held by reference and must outlive the parser. The call counter
  // belongs to the runner, so all statements draw on the same budget.
  Parser(const std::string& text, std::map<std::string, VARIANT>& variables, int* calls_left)
      : s_(text), variables_(variables), calls_left_(calls_left) {}

  bool AtEnd() {
    Skip();
    return pos_ >= s_.size();
  }
  bool Take(const char* token) {
    Skip();
    const size_t n = std::strlen(token);
    // Skip leaves pos_ at s_.size() at most, where compare reports a mismatch; a larger position
    // would throw.
    if (s_.compare(pos_, n, token) != 0) return false;
    pos_ += n;
    return true;
  }
  // A keyword (a whole word, any case).
  bool TakeWord(const char* word) {
    Skip();
    const size_t n = std::strlen(word);
    if (pos_ + n > s_.size() || Lower(s_.substr(pos_, n)) != Lower(word)) return false;
    // Without this check "Format.Save" would be read as the keyword For followed by "mat.Save".
    if (pos_ + n < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_ + n])) || s_[pos_ + n] == '_'))
      return false;
    pos_ += n;
    return true;
  }
  bool Name(std::string* out) {
    Skip();
    size_t b = pos_;
    if (b >= s_.size() || !(std::isalpha(static_cast<unsigned char>(s_[b])) || s_[b] == '_')) return false;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    *out = s_.substr(b, pos_ - b);
    return true;
  }
  size_t Position() const { return pos_; }
  void Rewind(size_t p) { pos_ = p; }

  // value := term { "&" term }
  bool ParseValue(VARIANT* out, Failure* why, int depth) {
    // Depth grows by one for each open parenthesis, so 16 nested argument lists pass and the 17th
    // is refused before the recursion can exhaust the stack.
    if (depth > kMaxDepth) return Fail(why, E_INVALIDARG, "nesting too deep");
    if (!ParseTerm(out, why, depth)) return false;
    while (Take("&")) {
      Value right;
      if (!ParseTerm(&right.v, why, depth)) return false;
      // Texts are joined without quotes and other values as ValueText shows them: "n" & 5 gives
      // n5. The old value of *out is cleared only after both texts are built, since the left one
      // is read from it.
      std::string joined = TextOf(*out) + TextOf(right.v);
      if (joined.size() > kMaxText) return Fail(why, E_INVALIDARG, "text too long");
      VariantClear(out);
      out->vt = VT_BSTR;
      out->bstrVal = qv::ole::WideBstrFromAnsi(joined.c_str());
    }
    return true;
  }

  // chain := name { "." Member [ "(" args ")" ] }; with `stop_before_last`
  // the last member is not called but returned in *last (with its args).
  bool ParseChain(VARIANT* out, Failure* why, int depth, std::string* last = nullptr,
                  std::vector<Arg>* last_args = nullptr) {
    std::string name;
    if (!Name(&name)) return Fail(why, E_INVALIDARG, "a name expected");
    auto found = variables_.find(Lower(name));
    if (found == variables_.end()) return Fail(why, DISP_E_UNKNOWNNAME, "variable not set: " + name);
    // A copy, so the chain holds its own reference to the object and the variable stays untouched
    // while *out moves along the members.
    HRESULT hr = VariantCopy(out, &found->second);
    if (FAILED(hr)) return Fail(why, hr, "cannot copy " + name);
    while (true) {
      size_t mark = Position();
      if (!Take(".")) break;
      std::string member;
      if (!Name(&member)) return Fail(why, E_INVALIDARG, "a member name expected");
      std::vector<Arg> args;
      if (Take("(") && !ParseArgs(&args, why, depth + 1)) return false;
      // The put's member is the last one of its chain.
      if (last) {
        // For "Doc.Layers.Item(1).Name" the members Layers and Item are called here, and the loop
        // stops with the item in *out and "Name" in *last, because no "." follows. A chain that is
        // a bare name leaves *last as it was, which the caller detects as empty.
        size_t after = Position();
        Skip();
        if (!Take(".")) {
          Rewind(after);
          *last = member;
          *last_args = std::move(args);
          return true;
        }
        Rewind(after);
      }
      (void)mark;
      Value result;
      if (!Call(out, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, nullptr, &result.v, why)) return false;
      // The object may be released only now, after the call on it has returned. The result then
      // moves into *out, and marking it VT_EMPTY keeps its destructor from freeing what *out now
      // owns.
      VariantClear(out);
      *out = result.v;
      result.v.vt = VT_EMPTY;
    }
    return true;
  }

  // The call of `member` on the object in `object`; `put` is the value of
  // a property put (its named argument DISPID_PROPERTYPUT).
  bool Call(const VARIANT* object, const std::string& member, WORD flags, std::vector<Arg>& args,
            const VARIANT* put, VARIANT* result, Failure* why) {
    if (object->vt != VT_DISPATCH || !object->pdispVal) return Fail(why, DISP_E_TYPEMISMATCH, "not an object");
    if (*calls_left_ <= 0) return Fail(why, E_ABORT, "call limit reached");
    // Counted before the name lookup, so a call to an unknown member uses up budget as well.
    --*calls_left_;
    IDispatch* target = object->pdispVal;
    // The member's name and then the named arguments' names.
    std::vector<std::u16string> names;
    names.push_back(Wide(member));
    for (const Arg& a : args)
      if (!a.name.empty()) names.push_back(Wide(a.name));
    std::vector<LPOLESTR> name_ptrs;
    for (auto& n : names) name_ptrs.push_back(n.data());
    // ids runs parallel to names: ids[0] is the member and the rest are the named arguments in
    // script order, which is why name_index starts at 1 below.
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    HRESULT hr = target->GetIDsOfNames(IID_NULL, name_ptrs.data(), static_cast<UINT>(names.size()), 0, ids.data());
    if (FAILED(hr)) return Fail(why, hr, "unknown name: " + member);
    // rgvarg: the named arguments first (in the order of their ids), then
    // the positional ones in reverse order.
    std::vector<VARIANT> argv;
    std::vector<DISPID> named;
    if (put) {
      argv.push_back(*put);
      named.push_back(DISPID_PROPERTYPUT);
    }
    size_t name_index = 1;
    for (const Arg& a : args) {
      if (a.name.empty()) continue;
      argv.push_back(a.value ? a.value->v : Missing());
      named.push_back(ids[name_index++]);
    }
    for (size_t i = args.size(); i-- > 0;) {
      if (!args[i].name.empty()) continue;
      argv.push_back(args[i].value ? args[i].value->v : Missing());
    }
    DISPPARAMS params{argv.empty() ? nullptr : argv.data(), named.empty() ? nullptr : named.data(),
                      static_cast<UINT>(argv.size()), static_cast<UINT>(named.size())};
    EXCEPINFO info{};
    UINT arg_error = 0;
    // Overwrites *result without clearing it, so callers must pass an empty VARIANT.
    VariantInit(result);
    hr = target->Invoke(ids[0], IID_NULL, 0, flags, &params, result, &info, &arg_error);
    if (FAILED(hr)) {
      // The description has to be copied out before ClearExcepInfo releases it.
      std::string text = info.bstrDescription ? qv::ole::AnsiFromWideBstr(info.bstrDescription) : "";
      // DISP_E_EXCEPTION only says that details are in EXCEPINFO; the object's own code, when it
      // set one, is what the transcript should show.
      if (hr == DISP_E_EXCEPTION && info.scode) hr = info.scode;
      qv::ole::ClearExcepInfo(&info);
      return Fail(why, hr, text);
    }
    qv::ole::ClearExcepInfo(&info);
    return true;
  }

 private:
  // The Automation convention for an omitted optional argument. It keeps the later positional
  // arguments in their places, as in Open(, True).
  static VARIANT Missing() {
    VARIANT v{};
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
  }
  // Widening char by char is enough for names, which consist of letters, digits and underscores.
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static bool Fail(Failure* why, HRESULT hr, const std::string& text) {
    why->hr = hr;
    why->text = text;
    return false;
  }
  static std::string TextOf(const VARIANT& v) {
    if (v.vt == VT_BSTR) return qv::ole::AnsiFromWideBstr(v.bstrVal);
    return ValueText(v);
  }
  void Skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  // Writes into *out without clearing it, so it must come in empty. The order of the tests
  // matters: literals and the keywords True, False and Nothing are tried before the chain, so a
  // variable with one of those names cannot be read.
  bool ParseTerm(VARIANT* out, Failure* why, int depth) {
    Skip();
    if (pos_ >= s_.size()) return Fail(why, E_INVALIDARG, "a value expected");
    const char c = s_[pos_];
    if (c == '"') {
      std::string text;
      ++pos_;
      while (true) {
        if (pos_ >= s_.size()) return Fail(why, E_INVALIDARG, "unterminated text");
        if (s_[pos_] == '"') {
          // A doubled quote stands for one quote inside the text: "a""b" reads as a"b.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
            text += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        text += s_[pos_++];
      }
      out->vt = VT_BSTR;
      out->bstrVal = qv::ole::WideBstrFromAnsi(text.c_str());
      return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const char* begin = s_.c_str() + pos_;
      char* end = nullptr;
      // strtoll sets errno only on failure, so an old value would otherwise make a good number
      // look too large.
      errno = 0;
      const long long whole = std::strtoll(begin, &end, 10);
      // 12 stops at a character that cannot continue a real and becomes VT_I4. 1.5 and 1e3 stop at
      // "." or "e", and .5 yields no digits at all, so these are read again by strtod as VT_R8.
      // 3000000000 is an integer beyond 32 bits and is refused, not turned into a real.
      if (end != begin && *end != '.' && *end != 'e' && *end != 'E') {
        if (errno || whole < INT32_MIN || whole > INT32_MAX) return Fail(why, DISP_E_OVERFLOW, "number too large");
        pos_ += static_cast<size_t>(end - begin);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(whole);
        return true;
      }
      const double real = std::strtod(begin, &end);
      if (end == begin) return Fail(why, E_INVALIDARG, "a number expected");
      pos_ += static_cast<size_t>(end - begin);
      out->vt = VT_R8;
      out->dblVal = real;
      return true;
    }
    if (TakeWord("True") || TakeWord("False")) {
      out->vt = VT_BOOL;
      // Looks back at the last four characters taken: "true" for True, but "alse" for False.
      out->boolVal = Lower(s_.substr(pos_ - 4, 4)) == "true" ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    }
    if (TakeWord("Nothing")) {
      out->vt = VT_DISPATCH;
      out->pdispVal = nullptr;
      return true;
    }
    // Array and Doubles are special only when "(" follows. Otherwise the parser rewinds here, and
    // the word is read as an ordinary variable name.
    size_t mark = Position();
    if (TakeWord("Array") && Take("(")) {
      std::vector<Arg> items;
      if (!ParseArgs(&items, why, depth + 1)) return false;
      SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
      if (!array) return Fail(why, E_OUTOFMEMORY, "no memory");
      for (size_t i = 0; i < items.size(); ++i) {
        // ParseArgs also accepts named and missing arguments, so Array(1,) arrives as two items,
        // the second without a value, and is refused here.
        if (!items[i].name.empty() || !items[i].value) {
          SafeArrayDestroy(array);
          return Fail(why, E_INVALIDARG, "an array element expected");
        }
        LONG at = static_cast<LONG>(i);
        // SafeArrayPutElement stores a copy of the VARIANT, so the items still own and free their
        // own values.
        SafeArrayPutElement(array, &at, &items[i].value->v);
      }
      out->vt = VT_ARRAY | VT_VARIANT;
      out->parray = array;
      return true;
    }
    Rewind(mark);
    if (TakeWord("Doubles") && Take("(")) {
      std::vector<Arg> items;
      if (!ParseArgs(&items, why, depth + 1)) return false;
      SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(items.size()));
      if (!array) return Fail(why, E_OUTOFMEMORY, "no memory");
      for (size_t i = 0; i < items.size(); ++i) {
        VARIANT number;
        VariantInit(&number);
        if (!items[i].name.empty() || !items[i].value ||
            FAILED(VariantChangeType(&number, &items[i].value->v, 0, VT_R8))) {
          SafeArrayDestroy(array);
          return Fail(why, E_INVALIDARG, "a number expected");
        }
        LONG at = static_cast<LONG>(i);
        // A VT_R8 array takes a pointer to the double itself, not to the VARIANT around it. The
        // converted number owns nothing and needs no clearing.
        SafeArrayPutElement(array, &at, &number.dblVal);
      }
      out->vt = VT_ARRAY | VT_R8;
      out->parray = array;
      return true;
    }
    Rewind(mark);
    return ParseChain(out, why, depth);
  }

  // args := [arg] { "," [arg] } ")" ; the "(" was taken.
  bool ParseArgs(std::vector<Arg>* args, Failure* why, int depth) {
    if (depth > kMaxDepth) return Fail(why, E_INVALIDARG, "nesting too deep");
    // Must come before the loop: "()" means no arguments, while the loop would read it as one
    // missing argument. "(,)" gives two missing ones.
    if (Take(")")) return true;
    while (true) {
      // Array and Doubles use this parser too, so their literals are limited to 32 elements as
      // well.
      if (args->size() >= kMaxArgs) return Fail(why, DISP_E_BADPARAMCOUNT, "too many arguments");
      Arg arg;
      Skip();
      if (pos_ < s_.size() && (s_[pos_] == ',' || s_[pos_] == ')')) {
        // a missing argument
      } else {
        // A leading name may be a parameter name or the start of a value such as Doc.Name; without
        // ":=" after it, the cursor goes back and the name is parsed as part of the value.
        size_t mark = Position();
        std::string name;
        if (Name(&name) && Take(":=")) {
          arg.name = name;
        } else {
          Rewind(mark);
        }
        Skip();
        // A named argument may be left out too ("Filter:=,").
        const bool left_out = !arg.name.empty() && pos_ < s_.size() && (s_[pos_] == ',' || s_[pos_] == ')');
        if (!left_out) {
          arg.value = std::make_unique<Value>();
          if (!ParseValue(&arg.value->v, why, depth)) return false;
        }
      }
      args->push_back(std::move(arg));
      if (Take(")")) return true;
      if (!Take(",")) return Fail(why, E_INVALIDARG, "',' or ')' expected");
    }
  }

  const std::string& s_;
  size_t pos_ = 0;
  std::map<std::string, VARIANT>& variables_;
  int* calls_left_;
};

}  // namespace

// Reals are printed with 17 significant digits (9 for VT_R4), enough to read back the same number.
// Texts get quotes here, which the "&" operator leaves off.
std::string ValueText(const VARIANT& v) {
  char text[64];
  switch (v.vt) {
    case VT_EMPTY: return "Empty";
    case VT_NULL: return "Null";
    case VT_I2: std::snprintf(text, sizeof text, "%d", v.iVal); return text;
    case VT_I4: std::snprintf(text, sizeof text, "%ld", static_cast<long>(v.lVal)); return text;
    case VT_UI1: std::snprintf(text, sizeof text, "%u", v.bVal); return text;
    case VT_R8: std::snprintf(text, sizeof text, "%.17g", v.dblVal); return text;
    case VT_R4: std::snprintf(text, sizeof text, "%.9g", v.fltVal); return text;
    case VT_BOOL: return v.boolVal ? "True" : "False";
    case VT_BSTR: return "\"" + qv::ole::AnsiFromWideBstr(v.bstrVal) + "\"";
    case VT_DISPATCH: return v.pdispVal ? "<object>" : "Nothing";
    case VT_UNKNOWN: return v.punkVal ? "<unknown>" : "Nothing";
    case VT_ERROR: return v.scode == DISP_E_PARAMNOTFOUND ? "Missing" : "Error " + Hex(v.scode);
    default:
      if (v.vt & VT_ARRAY) return "<array>";
      std::snprintf(text, sizeof text, "<type %u>", static_cast<unsigned>(v.vt));
      return text;
  }
}

ScriptRunner::ScriptRunner(IDispatch* application, std::string folder, int call_limit)
    : folder_(std::move(folder)), calls_left_(call_limit) {
  VARIANT app{};
  app.vt = VT_DISPATCH;
  app.pdispVal = application;
  // The variable map clears its values in the destructor, which releases the object, so it needs a
  // reference of its own.
  if (application) application->AddRef();
  variables_["application"] = app;
  // Uses the member because the parameter was moved from in the initializer list.
  DefineText("Folder", folder_, "<folder>");
}

void ScriptRunner::DefineText(const std::string& name, const std::string& text, const std::string& shown_as) {
  VARIANT& slot = variables_[Lower(name)];
  // A new map entry starts as VT_EMPTY, so clearing is harmless then and frees the old value on
  // redefinition.
  VariantClear(&slot);
  slot.vt = VT_BSTR;
  slot.bstrVal = qv::ole::WideBstrFromAnsi(text.c_str());
  // An empty text must stay out of the list: it would match at every position and the replacing
  // loop in Show would never end.
  if (!text.empty()) shown_as_.emplace_back(text, shown_as);
}

ScriptRunner::~ScriptRunner() {
  for (auto& [name, value] : variables_) VariantClear(&value);
}

const VARIANT* ScriptRunner::Variable(const std::string& name) const {
  auto found = variables_.find(Lower(name));
  return found == variables_.end() ? nullptr : &found->second;
}

void ScriptRunner::Show(const std::string& text) {
  std::string shown = text;
  // Pairs apply in the order they were defined. The search goes on behind each replacement, so a
  // replacement that contains the replaced text is not expanded again.
  for (const auto& [from, to] : shown_as_)
    for (size_t at = shown.find(from); at != std::string::npos; at = shown.find(from, at + to.size()))
      shown.replace(at, from.size(), to);
  transcript_ += shown;
  transcript_ += '\n';
}

void ScriptRunner::Note(const std::string& line) { Show("  " + line); }

// Variables, the transcript and the remaining call budget carry over from an earlier Run; only the
// loop marks and the failure flag start fresh.
bool ScriptRunner::Run(const std::string& text) {
  std::vector<Line> lines;
  int number = 0;
  size_t at = 0;
  // at ends up one past text.size() after the last line, which stops the loop. A final newline
  // just yields one more empty line, which is skipped.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    ++number;
    std::string line = Trim(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '\'' || line[0] == '#') continue;
    lines.push_back({number, line});
  }
  // Which lines open and close loops, found once.
  heads_.clear();
  // heads_ gets one entry per kept line, so the two lists share their indexes. "Try" is skipped
  // first because it may stand before a loop head.
  for (const Line& l : lines) {
    Parser h(l.text, variables_, &calls_left_);
    h.TakeWord("Try");
    heads_.push_back(h.TakeWord("For") ? "for" : h.TakeWord("Next") ? "next" : "");
  }
  failed_ = false;
  // The return value only tells whether to go on; failed_ holds the outcome.
  RunLines(lines, 0, lines.size(), 0);
  return !failed_;
}

// RunStatement moves i itself, by one line or past a whole loop block, so the loop has no
// increment of its own.
bool ScriptRunner::RunLines(const std::vector<Line>& lines, size_t begin, size_t end, int depth) {
  for (size_t i = begin; i < end;) {
    if (!RunStatement(lines[i], lines, &i, end, depth)) return false;
  }
  return true;
}

// The end of the For Each block that starts at `begin`: its "Next" line.
static size_t BlockEnd(const std::vector<std::string>& heads, size_t begin, size_t end) {
  // Counts open loops so that an inner Next does not close the outer block: for, for, next, next
  // goes 1, 2, 1, 0 and returns the fourth line. When no Next matches, it returns end.
  int open = 0;
  for (size_t i = begin; i < end; ++i) {
    if (heads[i] == "for") ++open;
    if (heads[i] == "next" && --open == 0) return i;
  }
  return end;
}

bool ScriptRunner::RunStatement(const Line& line, const std::vector<Line>& lines, size_t* index, size_t end,
                                int depth) {
  ++*index;
  Show("> " + line.text);
  if (line.text.size() > kMaxLine) {
    Show("  ! " + Hex(E_INVALIDARG) + " line too long");
    failed_ = true;
    return false;
  }
  Parser p(line.text, variables_, &calls_left_);
  bool tried = p.TakeWord("Try");
  Failure why;
  bool ok = true;
  std::string shown;
  // RunLines gets a loop body without its closing line, so a Next that arrives here has no For
  // Each.
  if (p.TakeWord("Next")) {
    why = {E_INVALIDARG, "Next without For Each"};
    ok = false;
  } else if (p.TakeWord("For")) {
    std::string var;
    if (!p.TakeWord("Each") || !p.Name(&var) || !p.TakeWord("In")) {
      why = {E_INVALIDARG, "For Each <name> In <collection> expected"};
      ok = false;
    }
    // The block's lines up to its Next.
    const size_t for_line = *index - 1;
    // Looked up even when the head is malformed: a failed "Try For Each" then skips its entire
    // body instead of running it once. A missing Next fails the script even under "Try", as there
    // is no known place to continue.
    const size_t close = BlockEnd(heads_, for_line, end);
    if (close >= end) {
      Show("  ! " + Hex(E_INVALIDARG) + " For Each without Next");
      failed_ = true;
      return false;
    }
    *index = close + 1;
    // The outermost loop runs at depth 0, so 16 nested loops are allowed.
    if (ok && depth >= kMaxDepth) {
      why = {E_INVALIDARG, "loops nested too deep"};
      ok = false;
    }
    Value collection;
    if (ok) ok = p.ParseChain(&collection.v, &why, 0);
    if (ok && !p.AtEnd()) {
      why = {E_INVALIDARG, "unexpected text after the collection"};
      ok = false;
    }
    IEnumVARIANT* e = nullptr;
    if (ok) {
      std::vector<Arg> none;
      Value unknown;
      ok = p.Call(&collection.v, "_NewEnum", DISPATCH_PROPERTYGET, none, nullptr, &unknown.v, &why);
      if (ok && (unknown.v.vt != VT_UNKNOWN && unknown.v.vt != VT_DISPATCH)) {
        why = {DISP_E_TYPEMISMATCH, "_NewEnum gave no enumerator"};
        ok = false;
      }
      if (ok) {
        // punkVal also serves a VT_DISPATCH result, since IDispatch derives from IUnknown. The
        // query gives e its own reference, which outlives unknown and is released after the loop.
        HRESULT hr = unknown.v.punkVal ? unknown.v.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e))
                                       : E_POINTER;
        if (FAILED(hr)) {
          why = {hr, "no IEnumVARIANT"};
          ok = false;
        }
      }
    }
    if (!ok) {
      Show("  ! " + Hex(why.hr) + (why.text.empty() ? "" : " " + why.text));
      if (!tried) failed_ = true;
      return tried;
    }
    bool body_ok = true;
    while (body_ok) {
      // Every fetch costs one call, so an endless enumerator stops too. Three items take four
      // fetches, the last one finding the end, besides the call for _NewEnum.
      if (calls_left_ <= 0) {
        Show("  ! " + Hex(E_ABORT) + " call limit reached");
        failed_ = true;
        body_ok = false;
        break;
      }
      --calls_left_;
      VARIANT item{};
      ULONG fetched = 0;
      if (e->Next(1, &item, &fetched) != S_OK || fetched != 1) break;
      VARIANT& slot = variables_[Lower(var)];
      VariantClear(&slot);
      // Ownership of the item passes to the variable, so item is not cleared here; the variable
      // keeps the last item once the loop is over.
      slot = item;
      Show("  " + var + " = " + ValueText(item));
      body_ok = RunLines(lines, for_line + 1, close, depth + 1);
    }
    e->Release();
    // "Try" on the For line covers only the head: a body statement that fails without its own
    // "Try" ends the script.
    return body_ok;
  } else if (p.TakeWord("Answer")) {
    std::string slot;
    Value v;
    // Numbers are decimal and must fit 32 signed bits, so a failure code is written as a negative
    // number: 0x80004005 is -2147467259.
    ok = p.Name(&slot) && p.Take("=") && p.ParseValue(&v.v, &why, 0) && p.AtEnd() && v.v.vt == VT_I4;
    if (!ok && why.hr == S_OK) why = {E_INVALIDARG, "Answer <slot> = <integer> expected"};
    if (ok && !(answers_ && answers_(slot, static_cast<HRESULT>(v.v.lVal)))) {
      why = {E_INVALIDARG, "no host slot " + slot};
      ok = false;
    }
  } else if (p.TakeWord("Print")) {
    Value v;
    ok = p.ParseValue(&v.v, &why, 0);
    if (ok && !p.AtEnd()) {
      why = {E_INVALIDARG, "unexpected text"};
      ok = false;
    }
    if (ok) shown = "  " + ValueText(v.v);
  } else {
    // assign (name = value), put (chain.Member = value) or call (chain).
    const size_t start = p.Position();
    std::string name;
    if (p.Name(&name) && p.Take("=")) {
      Value v;
      ok = p.ParseValue(&v.v, &why, 0);
      if (ok && !p.AtEnd()) {
        why = {E_INVALIDARG, "unexpected text"};
        ok = false;
      }
      if (ok) {
        const std::string key = Lower(name);
        if (key == "application" || key == "folder" || key == "scriptfolder") {
          why = {E_INVALIDARG, "cannot assign " + name};
          ok = false;
        } else {
          shown = "  " + name + " = " + ValueText(v.v);
          VARIANT& slot = variables_[key];
          // The new value is complete before the old one is cleared, so a statement such as x =
          // x.Parent can still read the old x.
          VariantClear(&slot);
          slot = v.v;
          v.v.vt = VT_EMPTY;
        }
      }
    } else {
      p.Rewind(start);
      Value object;
      std::string member;
      std::vector<Arg> args;
      ok = p.ParseChain(&object.v, &why, 0, &member, &args);
      if (ok && member.empty()) {
        why = {E_INVALIDARG, "a member expected"};
        ok = false;
      }
      if (ok && p.Take("=")) {
        Value v;
        ok = p.ParseValue(&v.v, &why, 0) && p.AtEnd();
        if (ok) {
          Value result;
          ok = p.Call(&object.v, member, DISPATCH_PROPERTYPUT, args, &v.v, &result.v, &why);
          if (ok) shown = "  = S_OK";
        } else if (why.hr == S_OK) {
          why = {E_INVALIDARG, "unexpected text"};
        }
      } else if (ok) {
        if (!p.AtEnd()) {
          why = {E_INVALIDARG, "unexpected text"};
          ok = false;
        } else {
          Value result;
          // The syntax does not tell a method from a property read, so both flags are passed and
          // the object picks.
          ok = p.Call(&object.v, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, nullptr, &result.v, &why);
          if (ok) shown = "  = " + ValueText(result.v);
        }
      }
    }
  }
  if (!ok) {
    Show("  ! " + Hex(why.hr) + (why.text.empty() ? "" : " " + why.text));
    if (!tried) {
      failed_ = true;
      return false;
    }
    // Returning true without setting failed_ lets the script go on after a failed "Try" line.
    return true;
  }
  if (!shown.empty()) Show(shown);
  return true;
}

}  // namespace qv::automation
