// The parsed form of a library's interface description (see ole/typeinfo.h)
// that the type library objects serve.
#pragma once

#include <string>
#include <vector>

#include "ole/typeinfo.h"

namespace qv::ole::detail {

struct ParamModel {
  std::string name;
  VARTYPE vt = VT_EMPTY;  // the parameter's type; by pointer when out
  bool out = false;
  bool optional = false;
  bool lcid = false;  // the locale: filled in by Invoke, never passed by callers
};

struct MemberModel {
  std::string name;
  DISPID id = 0;
  INVOKEKIND kind = INVOKE_FUNC;
  WORD flags = 0;                 // FUNCFLAG_
  std::vector<ParamModel> params;  // without the retval
  VARTYPE retval = VT_EMPTY;      // VT_EMPTY: none
  int slot = 0;                   // virtual-table slot (0 in a dispatch-only interface)
  int written_slot = 0;           // the slot the description states ("slot N"), 0 for none
};

// A named value of an enumeration.
struct ConstModel {
  std::string name;
  LONG value = 0;
};

struct ImplModel {
  int type = 0;  // index in the library
  bool is_default = false;
  bool source = false;  // an interface the class calls (its events)
};

struct TypeModel {
  std::string name;
  GUID guid{};
  TYPEKIND kind = TKIND_INTERFACE;
  bool dual = false;
  bool dispatch_only = false;  // a dispinterface: members reached by Invoke alone, no slots
  int base = -1;        // index of a base interface of the library, or -1
  int first_slot = 3;   // 3 after IUnknown, 7 after IDispatch
  std::vector<MemberModel> members;
  std::vector<ImplModel> impls;  // coclasses
  std::vector<ConstModel> consts;  // enumerations
};

// Enumeration constants answer member ids from here on, one per value.
constexpr MEMBERID kFirstConstId = 0x40000000;

struct LibraryModel {
  std::string name;
  GUID libid{};
  WORD major = 0, minor = 0;
  LCID lcid = 0;
  std::string help;  // the library's help text ("" for none)
  std::vector<TypeModel> types;
};

// Reads a description; false (and a reason) for anything it does not
// accept.  Never reads past size.
bool ParseDescription(const char* text, size_t size, LibraryModel* lib, std::string* error);

// The member for an id and invocation flags (a get accepts a method and
// the other way round, as callers of both kinds mix them), following base
// interfaces; null when none.
const MemberModel* FindMember(const LibraryModel& lib, int type, DISPID id, WORD flags);

}  // namespace qv::ole::detail
