// The reader of a library's interface description (the syntax is in
// ole/typeinfo.h).  Descriptions come from library files, so every limit is
// checked: sizes, names, ids, duplicates and references.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unordered_set>

#include "ole/guid.h"
#include "typelib_model.h"

namespace qv::ole::detail {

namespace {

// Turns the text of a description, line by line, into a LibraryModel, and looks up members in the
// result. ParseDescription wants the library line first; each type header after it opens a type,
// and the lines below go to that type as members, constants or implemented interfaces, depending
// on its kind. A name can refer only to a type declared above it, so base indexes always point
// backwards and slot numbers can be worked out during the single pass. The first line that breaks
// a rule ends the parse with a reason. FindMember then walks the finished model from an interface
// up through its bases.
constexpr size_t kMaxText = 1u << 20;
// In bytes; it limits the library's help text as well as names.
constexpr size_t kMaxName = 255;
constexpr size_t kMaxTypes = 1024;
// Counted per type, and used for the constants of an enumeration and the interfaces of a coclass
// too.
constexpr size_t kMaxMembers = 1024;
constexpr size_t kMaxParams = 64;

// Accepts ASCII letters, digits and underscores, with no digit first: "A1" passes, "1A" does not.
// Since names are plain ASCII, Folded and SameName agree on which names are equal.
bool IsName(const std::string& s) {
  if (s.empty() || s.size() > kMaxName) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// The braced form is 32 hex digits, 4 dashes and 2 braces, 38 characters in all; other lengths are
// refused before CLSIDFromString sees them.
bool ReadGuid(const std::string& s, GUID* g) {
  if (s.size() != 38) return false;
  std::u16string wide(s.begin(), s.end());
  return SUCCEEDED(CLSIDFromString(wide.c_str(), g));
}

// Reads the whole word as a number within min..max, and leaves *out alone on failure. Base 0 lets
// the prefix choose: "16" and "0x10" both give 16, while a leading 0 means octal, so "010" gives
// 8.
bool ReadInt(const std::string& s, long min, long max, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise make a good number fail.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 0);
  // *end is nonzero when characters are left over, as in "12x".
  if (*end || errno || v < min || v > max) return false;
  *out = v;
  return true;
}

struct TypeName {
  const char* name;
  VARTYPE vt;
};
// The spellings a description may use for parameter and result types. "int" and "long" stay
// distinct (VT_INT and VT_I4), which matters to the locale check in ReadMember.
const TypeName kTypes[] = {
    {"short", VT_I2},     {"long", VT_I4},       {"int", VT_INT},         {"ulong", VT_UI4},
    {"byte", VT_UI1},     {"bool", VT_BOOL},     {"double", VT_R8},       {"float", VT_R4},
    {"bstr", VT_BSTR},    {"variant", VT_VARIANT}, {"dispatch", VT_DISPATCH}, {"unknown", VT_UNKNOWN},
    {"currency", VT_CY},  {"date", VT_DATE},     {"scode", VT_ERROR},     {"ptr", VT_I8},
};

// The match is exact, so "Long" is refused, although names of types and constants are compared
// without regard to case.
bool ReadType(const std::string& s, VARTYPE* vt) {
  for (const TypeName& t : kTypes)
    if (s == t.name) {
      *vt = t.vt;
      return true;
    }
  return false;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Case-blind search by name, giving -1 when there is none. During the parse it sees only the types
// already added, which is what rules out forward references and cycles of bases.
int FindType(const LibraryModel& lib, const std::string& name) {
  for (size_t i = 0; i < lib.types.size(); ++i)
    if (SameName(lib.types[i].name, name)) return static_cast<int>(i);
  return -1;
}

// The first slot free after a type's own members: first_slot 7 with 3 members gives 10. The count
// is final only once another type header has followed, which holds for any base because it is
// looked up while a later header is read.
int SlotsOf(const LibraryModel& lib, int type) {
  const TypeModel& t = lib.types[static_cast<size_t>(type)];
  return t.first_slot + static_cast<int>(t.members.size());
}

// "kind Name id [flags] [(params)] [: type]"
bool ReadMember(const std::string& line, MemberModel* m, std::string* error) {
  std::string head = line, params, ret;
  size_t open = line.find('(');
  // The last colon is taken as the one before the result type; the checks below drop or refuse it
  // if it stands before or inside the parentheses.
  size_t colon = line.rfind(':');
  if (open != std::string::npos) {
    size_t close = line.find(')', open);
    if (close == std::string::npos || line.find('(', open + 1) != std::string::npos ||
        line.find(')', close + 1) != std::string::npos) {
      *error = "bad parameter list";
      return false;
    }
    head = line.substr(0, open);
    params = line.substr(open + 1, close - open - 1);
    // A colon before the parentheses is no result separator. It stays in the head, where the word
    // checks refuse it.
    if (colon != std::string::npos && colon < open) colon = std::string::npos;
    if (colon != std::string::npos && colon < close) {
      *error = "':' inside the parameter list";
      return false;
    }
    std::string rest = line.substr(close + 1, colon == std::string::npos ? std::string::npos : colon - close - 1);
    if (!Words(rest).empty()) {
      *error = "text after the parameter list";
      return false;
    }
  } else if (colon != std::string::npos) {
    head = line.substr(0, colon);
  }
  if (colon != std::string::npos) {
    std::vector<std::string> r = Words(line.substr(colon + 1));
    if (r.size() != 1 || !ReadType(r[0], &m->retval)) {
      *error = "bad result type";
      return false;
    }
  }
  std::vector<std::string> h = Words(head);
  // Guards the reads of h[0] to h[2] below.
  if (h.size() < 3) {
    *error = "member needs a kind, a name and an id";
    return false;
  }
  if (h[0] == "method") m->kind = INVOKE_FUNC;
  else if (h[0] == "propget") m->kind = INVOKE_PROPERTYGET;
  else if (h[0] == "propput") m->kind = INVOKE_PROPERTYPUT;
  else if (h[0] == "propputref") m->kind = INVOKE_PROPERTYPUTREF;
  else {
    *error = "unknown member kind " + h[0];
    return false;
  }
  long id = 0;
  // Ids may be negative. The lowest 32-bit value is left out of the range, unlike in ReadConst.
  if (!IsName(h[1]) || !ReadInt(h[2], -0x7FFFFFFFL, 0x7FFFFFFFL, &id)) {
    *error = "bad member name or id";
    return false;
  }
  m->name = h[1];
  m->id = static_cast<DISPID>(id);
  for (size_t i = 3; i < h.size(); ++i) {
    long slot = 0;
    if (h[i] == "hidden") m->flags |= FUNCFLAG_FHIDDEN;
    else if (h[i] == "restricted") m->flags |= FUNCFLAG_FRESTRICTED;
    else if (h[i] == "slot" && i + 1 < h.size() && ReadInt(h[i + 1], 3, 0x7FFF / 8, &slot) && !m->written_slot)
      m->written_slot = static_cast<int>(slot), ++i;
    else {
      *error = "unknown flag " + h[i];
      return false;
    }
  }
  // "()" gives an empty string here and so no parameters, the same as leaving the parentheses out.
  if (!params.empty()) {
    std::stringstream in(params);
    std::string one;
    while (std::getline(in, one, ',')) {
      std::vector<std::string> p = Words(one);
      ParamModel pm;
      size_t at = 0;
      // Marks come before the type, in any order. For "optional variant v" the loop stops at 1,
      // leaving exactly the type and the name, so the size must be 1 + 2 = 3.
      while (at < p.size() && (p[at] == "out" || p[at] == "optional" || p[at] == "lcid")) {
        (p[at] == "out" ? pm.out : p[at] == "optional" ? pm.optional : pm.lcid) = true;
        ++at;
      }
      if (p.size() != at + 2 || !ReadType(p[at], &pm.vt) || !IsName(p[at + 1])) {
        *error = "bad parameter '" + one + "'";
        return false;
      }
      if (pm.optional && (pm.vt != VT_VARIANT || pm.out)) {
        *error = "only variants can be optional";
        return false;
      }
      // Only "long" gives VT_I4; an "int" locale is refused.
      if (pm.lcid && (pm.vt != VT_I4 || pm.out || pm.optional)) {
        *error = "a locale parameter is a plain long";
        return false;
      }
      pm.name = p[at + 1];
      if (m->params.size() >= kMaxParams) {
        *error = "too many parameters";
        return false;
      }
      m->params.push_back(pm);
    }
    // getline yields no last piece after a final comma, so "long a," would otherwise pass as one
    // parameter.
    if (!params.empty() && params.back() == ',') {
      *error = "empty parameter";
      return false;
    }
  }
  // Optional parameters come last.
  bool seen_optional = false;
  // The rule covers the locale and the value of a put too: a locale can't be optional, so it has
  // to stand before any optional parameter, and a put with an optional index would need an
  // optional value.
  for (const ParamModel& p : m->params) {
    if (seen_optional && !p.optional) {
      *error = "a required parameter after an optional one";
      return false;
    }
    seen_optional = seen_optional || p.optional;
  }
  // The empty test comes first because back() needs at least one parameter. Parameters before the
  // last are the property's indexes.
  if ((m->kind == INVOKE_PROPERTYPUT || m->kind == INVOKE_PROPERTYPUTREF) &&
      (m->params.empty() || m->retval != VT_EMPTY || m->params.back().out)) {
    *error = "a property put takes its value last and answers nothing";
    return false;
  }
  if (m->kind == INVOKE_PROPERTYGET && m->retval == VT_EMPTY) {
    *error = "a property get needs a result type";
    return false;
  }
  return true;
}

// "name = value" of an enumeration.
bool ReadConst(const std::vector<std::string>& w, ConstModel* c) {
  // Exactly three words are needed, so "A = 1" is read and "A=1", a single word, is not. The range
  // is that of a full 32-bit LONG.
  long value = 0;
  if (w.size() != 3 || !IsName(w[0]) || w[1] != "=" || !ReadInt(w[2], -0x7FFFFFFFL - 1, 0x7FFFFFFFL, &value))
    return false;
  c->name = w[0];
  c->value = static_cast<LONG>(value);
  return true;
}

// A name as the case-blind sets of names keep it.
std::string Folded(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

}  // namespace

// lib is cleared first and filled as lines are read, so after a false return it may hold part of a
// library and must not be used.
bool ParseDescription(const char* text, size_t size, LibraryModel* lib, std::string* error) {
  *lib = LibraryModel();
  // The size test runs before memchr scans the text. A NUL has to be refused because ReadInt works
  // on C strings: it would take "5", a NUL and more text as a plain 5.
  if (!text || size > kMaxText || std::memchr(text, 0, size)) {
    *error = "no text, too long, or a NUL inside";
    return false;
  }
  std::istringstream in(std::string(text, size));
  std::string line;
  bool have_library = false;
  int number = 0;
  // Points into lib->types, whose elements move when the vector grows, so it is set again after
  // each push_back.
  TypeModel* current = nullptr;
  // Constants are named across all of a library's enumerations (clients see
  // them side by side) and apart from its types; kept in sets, as a
  // description may hold many thousands.
  std::unordered_set<std::string> type_names, const_names;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    // Blank and comment lines count as well, so the number in an error matches the text.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    if (!have_library) {
      // Optional attributes after the version: lcid <number>, help "<text>".
      size_t help_at = line.find(" help \"");
      // The help is cut from the raw line, as Words would lose its spacing. help_at is the space
      // before the word, so the opening quote is 6 further on. The text can't contain a quote:
      // anything after the second one is refused.
      if (help_at != std::string::npos) {
        size_t open = help_at + 6, close = line.find('"', open + 1);
        if (close == std::string::npos || !Words(line.substr(close + 1)).empty() || close - open - 1 > kMaxName)
          return fail("the library's help text is one quoted text at the end of its line");
        lib->help = line.substr(open + 1, close - open - 1);
        w = Words(line.substr(0, help_at));
      }
      if (w.size() == 6 && w[4] == "lcid") {
        long lcid = 0;
        if (!ReadInt(w[5], 0, 0xFFFF, &lcid)) return fail("bad library locale");
        lib->lcid = static_cast<LCID>(lcid);
        // Leaves the four words the header check expects, as if no locale had been given. "lcid"
        // without a number makes five words and fails there.
        w.resize(4);
      }
      long major = 0, minor = 0;
      size_t dot = w.size() == 4 ? w[3].find('.') : std::string::npos;
      // The order matters: the word count is tested before the words are read, and the dot before
      // the version is split. "1.2" splits into 1 and 2, while "1.2.3" fails because "2.3" is no
      // integer.
      if (w[0] != "library" || w.size() != 4 || !IsName(w[1]) || !ReadGuid(w[2], &lib->libid) ||
          dot == std::string::npos || !ReadInt(w[3].substr(0, dot), 0, 0xFFFF, &major) ||
          !ReadInt(w[3].substr(dot + 1), 0, 0xFFFF, &minor))
        return fail("the description starts with: library Name {libid} major.minor");
      lib->name = w[1];
      lib->major = static_cast<WORD>(major);
      lib->minor = static_cast<WORD>(minor);
      have_library = true;
      continue;
    }
    if (w[0] == "interface" || w[0] == "coclass" || w[0] == "dispinterface" || w[0] == "enum") {
      if (lib->types.size() >= kMaxTypes) return fail("too many types");
      TypeModel t;
      // An enumeration's id may be left out (it is then the null id).
      bool guid_optional = w[0] == "enum" && w.size() == 2;
      if (w.size() < 2 || !IsName(w[1]) || (!guid_optional && (w.size() < 3 || !ReadGuid(w[2], &t.guid))))
        return fail("bad type header");
      // Types and constants share one set of names in effect: this catches a type named like an
      // earlier constant, and the enumeration branch catches the reverse. The null id is exempt
      // from the id check below, so several enumerations may go without one.
      if (!type_names.insert(Folded(w[1])).second || const_names.count(Folded(w[1])))
        return fail("type " + w[1] + " twice");
      for (const TypeModel& other : lib->types)
        if (other.guid == t.guid && !(t.guid == GUID_NULL)) return fail("guid of " + w[1] + " twice");
      t.name = w[1];
      if (w[0] == "coclass" || w[0] == "dispinterface" || w[0] == "enum") {
        if (w.size() > 3) return fail("text after a " + w[0] + " header");
        t.kind = w[0] == "coclass" ? TKIND_COCLASS : w[0] == "enum" ? TKIND_ENUM : TKIND_DISPATCH;
        t.dispatch_only = w[0] == "dispinterface";
        if (t.dispatch_only) t.first_slot = 7;
      } else {
        size_t at = 3;
        if (at < w.size() && w[at] == "dual") {
          t.dual = true;
          ++at;
        }
        // A dual interface is recorded as TKIND_DISPATCH, like a dispinterface; the dual and
        // dispatch_only fields tell the two apart.
        t.kind = t.dual ? TKIND_DISPATCH : TKIND_INTERFACE;
        t.first_slot = t.dual ? 7 : 3;
        if (at < w.size()) {
          // The colon must be a word of its own with one name after it. In "interface IB {id} dual
          // : IA" at is 4, and 4 + 2 is the word count.
          if (w[at] != ":" || at + 2 != w.size()) return fail("bad interface header");
          // The new type is not in the list yet, so it can't name itself, and a base always has a
          // lower index. The loops that follow base depend on this to end.
          int base = FindType(*lib, w[at + 1]);
          if (base < 0 || lib->types[static_cast<size_t>(base)].kind == TKIND_COCLASS ||
              lib->types[static_cast<size_t>(base)].kind == TKIND_ENUM ||
              lib->types[static_cast<size_t>(base)].dispatch_only)
            return fail("unknown base interface " + w[at + 1]);
          if (t.dual && !lib->types[static_cast<size_t>(base)].dual) return fail("a dual interface needs a dual base");
          t.base = base;
          // Replaces the 3 or 7 set above, because a derived table continues the base's: a dual
          // base with 4 members starts this one at 7 + 4 = 11.
          t.first_slot = SlotsOf(*lib, base);
        }
      }
      lib->types.push_back(std::move(t));
      current = &lib->types.back();
      continue;
    }
    if (!current) return fail("a member outside of a type");
    if (current->kind == TKIND_COCLASS) {
      ImplModel impl;
      bool flags_ok = w[0] == "implements" && w.size() >= 2 && w.size() <= 4;
      for (size_t i = 2; flags_ok && i < w.size(); ++i) {
        // Any word but "source" binds to is_default, and the next line refuses it unless it is
        // "default". A flag already set means the word was repeated.
        bool& flag = w[i] == "source" ? impl.source : impl.is_default;
        flags_ok = (w[i] == "default" || w[i] == "source") && !flag;
        flag = true;
      }
      if (!flags_ok) return fail("coclasses list: implements Interface [default] [source]");
      // Interfaces must be declared above the coclass. Dispinterfaces qualify, as their kind is
      // TKIND_DISPATCH.
      int type = FindType(*lib, w[1]);
      if (type < 0 || (lib->types[static_cast<size_t>(type)].kind != TKIND_DISPATCH &&
                       lib->types[static_cast<size_t>(type)].kind != TKIND_INTERFACE))
        return fail("unknown interface " + w[1]);
      // One default among the interfaces it serves and one among those it calls.
      for (const ImplModel& other : current->impls)
        if (other.type == type || (impl.is_default && other.is_default && other.source == impl.source))
          return fail("interface " + w[1] + " or a default twice");
      if (current->impls.size() >= kMaxMembers) return fail("too many interfaces");
      impl.type = type;
      current->impls.push_back(impl);
      continue;
    }
    if (current->kind == TKIND_ENUM) {
      ConstModel c;
      if (!ReadConst(w, &c)) return fail("enumerations list: name = value");
      if (type_names.count(Folded(c.name)) || !const_names.insert(Folded(c.name)).second)
        return fail("constant " + c.name + " twice");
      if (current->consts.size() >= kMaxMembers) return fail("too many constants");
      current->consts.push_back(std::move(c));
      continue;
    }
    if (current->members.size() >= kMaxMembers) return fail("too many members");
    MemberModel m;
    std::string why;
    // Takes the raw line, not the words, since parentheses and commas need no spaces around them.
    if (!ReadMember(line, &m, &why)) return fail(why);
    // One member per id and kind across the interface and its bases.
    for (int t = static_cast<int>(current - lib->types.data()); t >= 0; t = lib->types[static_cast<size_t>(t)].base)
      for (const MemberModel& other : lib->types[static_cast<size_t>(t)].members)
        if (other.id == m.id && other.kind == m.kind) return fail("member id " + std::to_string(m.id) + " twice");
    if (current->dispatch_only) {
      if (m.written_slot) return fail("a dispatch-only interface has no slots");
    } else {
      // Members not yet including this one, so the third member of a type starting at 7 gets 7 + 2
      // = 9. It must therefore be computed before the push_back below. Inserting or reordering
      // lines shifts every later slot, which a stated slot then reports.
      m.slot = current->first_slot + static_cast<int>(current->members.size());
      // A stated slot is a promise to clients that call by slot.
      if (m.written_slot && m.written_slot != m.slot)
        return fail(m.name + " is at slot " + std::to_string(m.slot) + ", not " + std::to_string(m.written_slot));
    }
    current->members.push_back(std::move(m));
  }
  if (!have_library) {
    *error = "no library line";
    return false;
  }
  return true;
}

// The result points into lib and lasts only as long as its members stay in place. A negative type
// gives null.
const MemberModel* FindMember(const LibraryModel& lib, int type, DISPID id, WORD flags) {
  const MemberModel* fallback = nullptr;
  for (int t = type; t >= 0; t = lib.types[static_cast<size_t>(t)].base) {
    for (const MemberModel& m : lib.types[static_cast<size_t>(t)].members) {
      if (m.id != id) continue;
      // The INVOKEKIND values equal the DISPATCH_ flags bit for bit, so flags holding both method
      // and get accept either kind. An exact match wins at once, even in a base when a nearer
      // interface has already given a fallback.
      if (m.kind & flags) return &m;
      // A get of a method with a result, or a call of a property get.
      if ((flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) &&
          (m.kind == INVOKE_FUNC || m.kind == INVOKE_PROPERTYGET) && !fallback)
        fallback = &m;
    }
  }
  // The nearest method or get with this id, when the flags asked for the other kind. Puts never
  // get here with a fallback unless the flags also include a method or a get.
  return fallback;
}

}  // namespace qv::ole::detail
