// Type information: ITypeLib and ITypeInfo over a library's interface
// description, and the loading and registration of type libraries.
//
// A library describes its interfaces and classes in one text, kept in its
// resources as RESOURCE TYPELIB 1 (or in a file of its own):
//
//   library FixtureServer {5C1D0003-7A11-4E2B-9D00-00A0241580F1} 1.0 lcid 1033 help "Fixture Library"
//   interface IFixtureCounter {5C1D0002-7A11-4E2B-9D00-00A0241580F1} dual
//     propget Value 1 : long
//     propput Value 1 (long value)
//     method Add 2 (long amount, optional variant times) : long
//     method Reset 3 hidden
//   coclass Counter {5C1D0001-7A11-4E2B-9D00-00A0241580F1}
//     implements IFixtureCounter default
//
// The library line may end with its locale ("lcid", TLIBATTR.lcid) and its
// help text ("help", what GetDocumentation(-1) answers as documentation and
// RegisterTypeLib writes as the library key's text).  '#' starts a comment line.  An interface derives from IDispatch when it is
// "dual" and from IUnknown otherwise, or from an earlier interface of the
// library named after ':' ("interface IB {...} dual : IA").  Its members
// take the virtual-table slots after the base's in the order written (a
// propget and a propput are a slot each); each returns an HRESULT, and a
// type after ':' is the last parameter, [out, retval].  Member kinds:
// method, propget, propput, propputref; flags after the id: hidden,
// restricted, and "slot N", the slot clients call the member by (the reader
// refuses the description when the member is elsewhere).  Parameter types: short long int ulong byte bool double float
// bstr variant dispatch unknown currency date scode ptr (pointer-sized, VT_I8);
// "out" makes a parameter a pointer to its type, "optional" (variants only)
// lets it be left out, "lcid" (long only) marks the locale parameter, which
// callers of Invoke do not pass: Invoke fills it in.  The description of a dual interface yields a
// TKIND_DISPATCH type with TYPEFLAG_FDUAL; ITypeInfo::Invoke calls its
// members through the object's virtual table.
//
// "dispinterface Name {iid}" lists members reached through IDispatch::Invoke
// alone (no slots, TKIND_DISPATCH without TYPEFLAG_FDUAL): an event
// interface that a class calls on its clients' sinks, listed in the coclass
// as "implements Name source".  "enum Name [{id}]" is followed by lines
// "constant = value" (32-bit, decimal or 0x hexadecimal, negative allowed);
// constant names are unique across the library's enumerations.
#pragma once

#include "ole/types.h"
#include "ole/unknown.h"

using HREFTYPE = DWORD;

enum TYPEKIND {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};

enum INVOKEKIND {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8,
};

enum FUNCKIND { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL = 1, FUNC_NONVIRTUAL = 2, FUNC_STATIC = 3, FUNC_DISPATCH = 4 };
enum CALLCONV { CC_CDECL = 1, CC_STDCALL = 4 };
enum SYSKIND { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };
enum REGKIND { REGKIND_DEFAULT = 0, REGKIND_REGISTER = 1, REGKIND_NONE = 2 };

#define TYPEFLAG_FAPPOBJECT 0x01
#define TYPEFLAG_FCANCREATE 0x02
#define TYPEFLAG_FHIDDEN 0x10
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FOLEAUTOMATION 0x100
#define TYPEFLAG_FDISPATCHABLE 0x1000

#define FUNCFLAG_FRESTRICTED 0x1
#define FUNCFLAG_FHIDDEN 0x40

#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2

#define PARAMFLAG_NONE 0x00
#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FLCID 0x04
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10

#define MEMBERID_NIL DISPID_UNKNOWN

#define TYPE_E_INVDATAREAD static_cast<HRESULT>(0x80028018u)
#define TYPE_E_CANTLOADLIBRARY static_cast<HRESULT>(0x80029C4Au)
#define TYPE_E_BADMODULEKIND static_cast<HRESULT>(0x800288BDu)

struct TYPEDESC {
  union {
    TYPEDESC* lptdesc;  // VT_PTR: what it points to
    HREFTYPE hreftype;  // VT_USERDEFINED
  };
  VARTYPE vt;
};

struct PARAMDESC {
  void* pparamdescex;  // no default values here: always null
  USHORT wParamFlags;
};

struct ELEMDESC {
  TYPEDESC tdesc;
  PARAMDESC paramdesc;
};

struct FUNCDESC {
  MEMBERID memid;
  SCODE* lprgscode;
  ELEMDESC* lprgelemdescParam;  // cParams entries; out parameters are VT_BYREF | their type
  FUNCKIND funckind;
  INVOKEKIND invkind;
  CALLCONV callconv;
  SHORT cParams;
  SHORT cParamsOpt;
  SHORT oVft;  // byte offset of the member's slot in the virtual table
  SHORT cScodes;
  ELEMDESC elemdescFunc;  // VT_HRESULT
  WORD wFuncFlags;
};

struct TYPEATTR {
  GUID guid;
  LCID lcid;
  DWORD dwReserved;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  LPOLESTR lpstrSchema;
  ULONG cbSizeInstance;
  TYPEKIND typekind;
  WORD cFuncs;
  WORD cVars;
  WORD cImplTypes;
  WORD cbSizeVft;  // bytes of the virtual table
  WORD cbAlignment;
  WORD wTypeFlags;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  TYPEDESC tdescAlias;
  DWORD idldescType;
};

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
};

enum VARKIND { VAR_PERINSTANCE = 0, VAR_STATIC = 1, VAR_CONST = 2, VAR_DISPATCH = 3 };

#define VARFLAG_FREADONLY 0x1

// An enumeration's constant: VAR_CONST, its value a VT_I4 VARIANT.
struct VARDESC {
  MEMBERID memid;
  LPOLESTR lpstrSchema;
  union {
    ULONG oInst;
    VARIANT* lpvarValue;
  };
  ELEMDESC elemdescVar;
  WORD wVarFlags;
  VARKIND varkind;
};

struct ITypeComp;
struct ITypeLib;

// {00020401-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00020402-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Members without use here answer E_NOTIMPL: GetTypeComp, GetDllEntry,
// AddressOfMember, GetMops.  GetVarDesc describes an enumeration's
// constants (member ids from 0x40000000 in their order).
struct ITypeInfo : IUnknown {
  virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
  virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
  virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
  virtual HRESULT GetVarDesc(UINT index, VARDESC** desc) = 0;
  // names[0] the member's, then its parameters' (retval excluded).
  virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT max_names, UINT* count) = 0;
  // Coclasses: their interfaces; a dual dispatch type answers index -1
  // with itself seen as TKIND_INTERFACE.
  virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
  virtual HRESULT GetImplTypeFlags(UINT index, INT* flags) = 0;
  // Member names ignoring case; parameter names get their indices.
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  // Calls the member on the object (an interface pointer of this type).
  virtual HRESULT Invoke(void* object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepinfo, UINT* arg_err) = 0;
  // MEMBERID_NIL: the type's own name.
  virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) = 0;
  virtual HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR* dll, BSTR* name, WORD* ordinal) = 0;
  virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
  virtual HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void** address) = 0;
  // Coclasses: CoCreateInstance of the class.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT GetMops(MEMBERID id, BSTR* mops) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
  virtual void ReleaseVarDesc(VARDESC* desc) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
  virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
  virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
  // index -1: the library's own name.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) = 0;
  virtual HRESULT IsName(LPOLESTR name, ULONG hash, BOOL* found) = 0;
  virtual HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids, USHORT* found) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;

 protected:
  ~ITypeLib() = default;
};

// Loads the type library of a file: the TYPELIB 1 resource of a library
// (which stays loaded while the type library lives), or a file holding the
// description itself.  REGKIND_REGISTER also registers it (RegisterTypeLib).
// TYPE_E_CANTLOADLIBRARY when the file has none, TYPE_E_INVDATAREAD when
// the description cannot be read.
HRESULT LoadTypeLibEx(LPCOLESTR file, REGKIND kind, ITypeLib** lib);
// LoadTypeLibEx with REGKIND_DEFAULT (which registers nothing here).
HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib);
// Writes HKEY_CLASSES_ROOT\TypeLib\{libid}\<major>.<minor>\0\win32 = path
// and, for each interface, Interface\{iid}\TypeLib = {libid}.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR path, LPCOLESTR help_folder);
// The registered library of that id and version; TYPE_E_LIBNOTREGISTERED.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);

namespace qv::ole {

// A type library from description text (its module, when given, is held
// with a reference while the library lives).  TYPE_E_INVDATAREAD for a bad
// description.
HRESULT TypeLibFromDescription(const char* text, size_t size, HMODULE module, ITypeLib** lib);
// The type library of the module that holds `address` (its TYPELIB 1
// resource), without taking a reference on the module: for a server's own
// objects.
HRESULT LoadModuleTypeLib(const void* address, ITypeLib** lib);

}  // namespace qv::ole
