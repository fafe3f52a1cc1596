// typelib_header: writes the C++ header of a library's interface description
// (the syntax is in ole/typeinfo.h), for clients that call the library's
// objects by slot or through C++ declarations:
//
//   typelib_header <description> <header to write> <source name for the comment>
//
// The header holds, in a namespace named after the library: the library,
// interface and class ids; the enumerations; each interface as a C++
// abstract class whose virtual functions follow its slots; a struct of slot
// numbers and one of dispatch ids per interface; and a static_assert for
// every member the description states a slot of ("slot N"), so that a
// client built against a header whose members moved fails to compile.  The
// description is read by the same reader as the type library, so a header
// is only written for a description the server would accept.  The header
// is written beside its target and renamed over it, and left untouched
// when nothing in it changed (no needless rebuilds of its users).
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "typelib_model.h"

namespace {

using qv::ole::detail::LibraryModel;
using qv::ole::detail::MemberModel;
using qv::ole::detail::ParamModel;
using qv::ole::detail::TypeModel;

std::string CppType(VARTYPE vt) {
  switch (vt) {
    case VT_I2: return "SHORT";
    case VT_I4: return "LONG";
    case VT_INT: return "INT";
    case VT_UI4: return "ULONG";
    case VT_UI1: return "BYTE";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_R8: return "DOUBLE";
    case VT_R4: return "FLOAT";
    case VT_BSTR: return "BSTR";
    case VT_VARIANT: return "VARIANT";
    case VT_DISPATCH: return "IDispatch*";
    case VT_UNKNOWN: return "IUnknown*";
    case VT_CY: return "CY";
    case VT_DATE: return "DATE";
    case VT_ERROR: return "SCODE";
    default: return "LONGLONG";  // "ptr"
  }
}

std::string GuidInit(const GUID& g) {
  char text[128];
  std::snprintf(text, sizeof text, "{0x%08X, 0x%04X, 0x%04X, {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// The C++ name of a member: get_, put_ and putref_ before a property's name;
// a collection's default member Item (get) keeps its name.
std::string MemberName(const MemberModel& m) {
  if (m.kind == INVOKE_PROPERTYGET && m.name == "Item") return m.name;
  switch (m.kind) {
    case INVOKE_PROPERTYGET: return "get_" + m.name;
    case INVOKE_PROPERTYPUT: return "put_" + m.name;
    case INVOKE_PROPERTYPUTREF: return "putref_" + m.name;
    default: return m.name;
  }
}

std::string KindText(const MemberModel& m) {
  switch (m.kind) {
    case INVOKE_PROPERTYGET: return " (get)";
    case INVOKE_PROPERTYPUT: return " (put)";
    case INVOKE_PROPERTYPUTREF: return " (putref)";
    default: return "";
  }
}

std::string Declaration(const MemberModel& m) {
  std::string out = "  virtual HRESULT " + MemberName(m) + "(";
  bool first = true;
  for (const ParamModel& p : m.params) {
    out += (first ? "" : ", ") + CppType(p.vt) + (p.out ? "* " : " ") + p.name;
    first = false;
  }
  if (m.retval != VT_EMPTY) out += (first ? "" : ", ") + CppType(m.retval) + "* out";
  return out + ") = 0;  // " + std::to_string(m.slot) + "\n";
}

std::string BaseName(const LibraryModel& lib, const TypeModel& t) {
  if (t.base >= 0) return lib.types[static_cast<size_t>(t.base)].name;
  return t.dual || t.dispatch_only ? "IDispatch" : "IUnknown";
}

// A C++ name used twice along an interface's chain would make the later
// member override the earlier instead of taking a slot of its own.
bool NamesFollowSlots(const LibraryModel& lib, std::string* error) {
  for (const TypeModel& t : lib.types) {
    std::set<std::string> seen;
    for (int at = static_cast<int>(&t - lib.types.data()); at >= 0; at = lib.types[static_cast<size_t>(at)].base)
      for (const MemberModel& m : lib.types[static_cast<size_t>(at)].members)
        if (!seen.insert(MemberName(m)).second) {
          *error = t.name + ": " + MemberName(m) + " twice";
          return false;
        }
  }
  return true;
}

void WriteHeader(const LibraryModel& lib, const std::string& source, std::ostream& out) {
  out << "// " << lib.name << " for C++ clients: ids, enumerations, interfaces in slot\n"
      << "// order, slot numbers and dispatch ids.  Written at build time from\n"
      << "// " << source << " by typelib_header; do not edit.\n"
      << "#pragma once\n\n#include \"ole/types.h\"\n#include \"ole/unknown.h\"\n\n"
      << "namespace " << lib.name << " {\n\n"
      << "inline constexpr GUID LIBID_" << lib.name << " = " << GuidInit(lib.libid) << ";\n";
  for (const TypeModel& t : lib.types) {
    if (t.kind == TKIND_ENUM) continue;
    out << "inline constexpr " << (t.kind == TKIND_COCLASS ? "CLSID CLSID_" : "IID IID_") << t.name << " = "
        << GuidInit(t.guid) << ";\n";
  }
  for (const TypeModel& t : lib.types) {
    if (t.kind != TKIND_ENUM) continue;
    out << "\nenum " << t.name << " : LONG {\n";
    for (const auto& c : t.consts) out << "  " << c.name << " = " << c.value << ",\n";
    out << "};\n";
  }
  // Interfaces with slots: C++ declarations, then their slot and id tables.
  for (const TypeModel& t : lib.types) {
    if (t.kind != TKIND_DISPATCH && t.kind != TKIND_INTERFACE) continue;
    if (!t.dispatch_only) {
      out << "\nstruct " << t.name << " : " << BaseName(lib, t) << " {\n";
      for (const MemberModel& m : t.members) out << Declaration(m);
      out << "\n protected:\n  ~" << t.name << "() = default;\n};\n";
    }
  }
  out << "\n// Slots: the index of each member in its interface's virtual table.\nnamespace slot {\n";
  for (const TypeModel& t : lib.types) {
    if ((t.kind != TKIND_DISPATCH && t.kind != TKIND_INTERFACE) || t.dispatch_only) continue;
    out << "struct " << t.name << (t.base >= 0 ? " : " + BaseName(lib, t) : std::string()) << " {\n";
    for (const MemberModel& m : t.members)
      out << "  static constexpr int " << MemberName(m) << " = " << m.slot << ";\n";
    out << "  static constexpr int kSlots = " << t.first_slot + static_cast<int>(t.members.size()) << ";\n};\n";
  }
  out << "}  // namespace slot\n\n"
      << "// Each interface's own members with their slots, X(member, slot), for\n"
      << "// tables and checks of other declarations of the same interface.\n";
  for (const TypeModel& t : lib.types) {
    if ((t.kind != TKIND_DISPATCH && t.kind != TKIND_INTERFACE) || t.dispatch_only) continue;
    out << "#define " << lib.name << "_" << t.name << "_MEMBERS(X)";
    for (const MemberModel& m : t.members) out << " \\\n  X(" << MemberName(m) << ", " << m.slot << ")";
    out << "\n";
  }
  out << "\n// Dispatch ids, for callers of IDispatch::Invoke.\nnamespace dispid {\n";
  for (const TypeModel& t : lib.types) {
    if (t.kind != TKIND_DISPATCH && t.kind != TKIND_INTERFACE) continue;
    out << "struct " << t.name << (t.base >= 0 ? " : " + BaseName(lib, t) : std::string()) << " {\n";
    std::set<std::string> named;  // a get and its put share one id
    for (const MemberModel& m : t.members)
      if (named.insert(m.name).second) out << "  static constexpr DISPID " << m.name << " = " << m.id << ";\n";
    out << "};\n";
  }
  out << "}  // namespace dispid\n\n// The slots clients call members by.\n";
  for (const TypeModel& t : lib.types)
    for (const MemberModel& m : t.members)
      if (m.written_slot)
        out << "static_assert(slot::" << t.name << "::" << MemberName(m) << " == " << m.written_slot << ", \""
            << t.name << "." << m.name << KindText(m) << " is called by slot " << m.written_slot << "\");\n";
  out << "\n}  // namespace " << lib.name << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: typelib_header <description> <header> <source name>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "typelib_header: cannot read %s\n", argv[1]);
    return 1;
  }
  LibraryModel lib;
  std::string error;
  const std::string description = text.str();
  if (!qv::ole::detail::ParseDescription(description.data(), description.size(), &lib, &error) ||
      !NamesFollowSlots(lib, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ostringstream header;
  WriteHeader(lib, argv[3], header);
  const std::string target = argv[2];
  {
    std::ifstream old(target, std::ios::binary);
    std::stringstream before;
    before << old.rdbuf();
    if (old && before.str() == header.str()) return 0;
  }
  const std::string temp = target + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << header.str();
    if (!out.flush()) {
      std::fprintf(stderr, "typelib_header: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    std::fprintf(stderr, "typelib_header: cannot rename %s\n", temp.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
