// Regen kinds served by automation servers: the discovery of the creatable
// classes of a server file, the binding of each class as a kind (its
// members, class id, description and declared properties), and the calls
// to the server object for regeneration, property reads and writes, new
// and copied graphics, drawing, the kind's own pages and "Initialize".
#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/graphic.h"
#include "plugins/filter.h"
#include "modlx/automation.h"
#include "modlx/property.h"
#include "modlx/property_enum.h"
#include "modlx/regen.h"
#include "modlx/table.h"
#include "modlx/user_property.h"
#include "ole/activation.h"
#include "ole/bstr.h"
#include "ole/dispatch.h"
#include "ole/guid.h"
#include "ole/safearray.h"
#include "ole/typeinfo.h"
#include "ole/variant.h"
#include "plugins/regen.h"
#include "plugins/server_files.h"
#include "plugins/user_property_set.h"
#include "render/draw.h"
#include "win/win.h"

namespace qv::engine::regen {
namespace {

// The members of a server kind, in the order of its DISPID table.
enum Member {
  // Each enumerator is an index into both kMemberNames and the DISPID table kept with the record,
  // from 0 here to 19 for kInitialize. A new member needs the same position in the names array and
  // a matching kServerMembers.
  kDescription,
  kClassID,
  kGetPageInfo,
  kPageControls,
  kPageDone,
  kPropertyPages,
  kGetEnumNames,
  kGetPropertyInfo,
  kGetWizardInfo,
  kOnGeometryChanged,
  kOnGeometryChanging,
  kOnNewGraphic,
  kOnCopyGraphic,
  kOnPropertyChanged,
  kOnPropertyChanging,
  kOnPropertyGet,
  kWizard,
  kDraw,
  kRegen,
  kInitialize,
};
// BindClass looks up each name once per class. A name left out at the end would be a null pointer
// in that loop.
constexpr const char* kMemberNames[kServerMembers] = {
    "Description",   "ClassID",           "GetPageInfo",        "PageControls",       "PageDone",
    "PropertyPages", "GetEnumNames",      "GetPropertyInfo",    "GetWizardInfo",      "OnGeometryChanged",
    "OnGeometryChanging", "OnNewGraphic", "OnCopyGraphic",      "OnPropertyChanged",  "OnPropertyChanging",
    "OnPropertyGet", "Wizard",            "Draw",               "Regen",              "Initialize"};

// Limit in bytes for the table key and the description; Cut drops whatever lies beyond it.
constexpr size_t kMaxText = 255;

// Borrowed from the record, which holds the reference; callers must not release it.
IDispatch* Object(const RegenMethodRecord* r) { return static_cast<IDispatch*>(r->handle); }
DISPID Dispid(const RegenMethodRecord* r, Member m) { return ServerDispids(r)[m]; }
// The handle is tested first, so a record without a server object counts as having no members.
// Methods should pass this test before Call, which does not repeat it.
bool Resolved(const RegenMethodRecord* r, Member m) { return r->handle && Dispid(r, m) != DISPID_UNKNOWN; }

// Calls a resolved method; false when the call fails.
bool Call(const RegenMethodRecord* r, Member m, VARIANT* result, std::initializer_list<ole::Arg> args) {
  // The result is initialized rather than cleared, so it must not hold a value on entry. In return
  // the caller can clear it even after a failed call.
  if (result) VariantInit(result);
  return SUCCEEDED(ole::InvokeById(Object(r), Dispid(r, m), DISPATCH_METHOD, result, args));
}
// Whether a call answered boolean True.
bool CallTrue(const RegenMethodRecord* r, Member m, std::initializer_list<ole::Arg> args) {
  VARIANT v;
  // The answer must be a real boolean: an integer 1 counts as a refusal, just like a failed call.
  bool ok = Call(r, m, &v, args) && V_VT(&v) == VT_BOOL && V_BOOL(&v) != VARIANT_FALSE;
  VariantClear(&v);
  return ok;
}

std::string Cut(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// 8-bit text of a wide string (characters above 255 become '?').
std::string AnsiOfWide(const OLECHAR* text) {
  std::string out;
  // A null pointer gives an empty string.
  for (; text && *text; ++text) out += *text < 256 ? static_cast<char>(*text) : '?';
  return out;
}

// Needed before elements are read, because the element type decides how many bytes the array
// functions copy to or from the given address.
bool ArrayOf(SAFEARRAY* a, VARTYPE vt) {
  VARTYPE got = VT_EMPTY;
  return a && SafeArrayGetDim(a) == 1 && SUCCEEDED(SafeArrayGetVartype(a, &got)) && got == vt;
}

// The number of elements of a one-dimensional array.
LONG Elements(SAFEARRAY* a) {
  // These starting bounds describe an empty array. Bounds 1 to 4 give 4 - 1 + 1 = 4 elements, and
  // an upper bound below the lower one gives 0.
  LONG lo = 0, hi = -1;
  if (!a || FAILED(SafeArrayGetLBound(a, 1, &lo)) || FAILED(SafeArrayGetUBound(a, 1, &hi))) return 0;
  return hi >= lo ? hi - lo + 1 : 0;
}
template <typename T>
bool Element(SAFEARRAY* a, LONG index, T* out) {
  LONG lo = 0;
  if (FAILED(SafeArrayGetLBound(a, 1, &lo))) return false;
  // Callers count from 0 whatever the array's lower bound is: index 2 in an array that starts at 1
  // reads element 3. A BSTR or VARIANT read this way is a copy the caller must free.
  LONG at = lo + index;
  return SUCCEEDED(SafeArrayGetElement(a, &at, out));
}
template <typename T>
bool PutElement(SAFEARRAY* a, LONG index, T value) {
  LONG lo = 0;
  if (FAILED(SafeArrayGetLBound(a, 1, &lo))) return false;
  LONG at = lo + index;
  // SafeArrayPutElement wants a BSTR itself but the address of any other value. It stores a copy
  // of a string, so the caller still frees its own.
  if constexpr (std::is_pointer_v<T>) return SUCCEEDED(SafeArrayPutElement(a, &at, value));
  else return SUCCEEDED(SafeArrayPutElement(a, &at, &value));
}

// A by-reference variant over an array pointer.
VARIANT ArrayRef(SAFEARRAY** a, VARTYPE vt) {
  // The variant holds the address of the caller's array pointer, so a server that replaces the
  // array changes the caller's variable. It owns nothing and must not be cleared.
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | vt);
  v.pparray = a;
  return v;
}

// The names array converted to the byte-carrying form; false when an
// element cannot be read.
bool AnsiNames(SAFEARRAY* names) {
  LONG n = Elements(names);
  // Strings are replaced one by one, so a failure leaves a mixture of both forms; BindClass then
  // discards the whole array.
  for (LONG i = 0; i < n; ++i) {
    BSTR wide = nullptr;
    if (!Element(names, i, &wide)) return false;
    BSTR ansi = ole::AnsiBstr(AnsiOfWide(wide).c_str());
    SysFreeString(wide);
    bool ok = ansi && PutElement(names, i, ansi);
    SysFreeString(ansi);
    if (!ok) return false;
  }
  return true;
}

void DestroyAll(std::initializer_list<SAFEARRAY*> arrays) {
  for (SAFEARRAY* a : arrays)
    if (a) SafeArrayDestroy(a);
}

// Binds one class of a server file as a kind of the table.
void BindClass(TableRecord* table, const CLSID& clsid) {
  // The reference to the object has one owner at a time: this function until the record is filled,
  // and the record afterwards. Each early exit past the instance check therefore goes through
  // fail.
  IDispatch* object = nullptr;
  if (FAILED(GetServerDispatchInstance(clsid, &object)) || !object) return;
  std::string key;
  LPOLESTR prog_id = nullptr;
  // A class without a program id is still bound, under an empty key.
  if (SUCCEEDED(ProgIDFromCLSID(clsid, &prog_id))) key = Cut(AnsiOfWide(prog_id));
  CoTaskMemFree(prog_id);
  int32_t dispids[kServerMembers];
  // Resolved once here, so later calls go by number. An absent member is kept as DISPID_UNKNOWN,
  // which Resolved tests for.
  for (int i = 0; i < kServerMembers; ++i) dispids[i] = ole::DispatchIdOfName(object, kMemberNames[i]);

  auto fail = [&](std::initializer_list<SAFEARRAY*> arrays) {
    DestroyAll(arrays);
    object->Release();
  };
  // The id the class was created by stands unless the server has a ClassID member. If that member
  // exists but does not yield a valid id string, the class is not bound.
  GUID class_id = clsid;
  VARIANT v;
  VariantInit(&v);
  if (dispids[kClassID] != DISPID_UNKNOWN) {
    bool ok = SUCCEEDED(ole::InvokeById(object, dispids[kClassID], DISPATCH_PROPERTYGET, &v)) &&
              V_VT(&v) == VT_BSTR && SUCCEEDED(CLSIDFromString(V_BSTR(&v), &class_id));
    VariantClear(&v);
    if (!ok) return fail({});
  }
  // These two members are mandatory; the others may be missing, and each caller decides what their
  // absence means.
  if (dispids[kDescription] == DISPID_UNKNOWN || dispids[kGetPropertyInfo] == DISPID_UNKNOWN) return fail({});
  std::string description;
  bool ok = SUCCEEDED(ole::InvokeById(object, dispids[kDescription], DISPATCH_PROPERTYGET, &v)) &&
            V_VT(&v) == VT_BSTR;
  if (ok) description = Cut(ole::AnsiFromWideBstr(V_BSTR(&v)));
  VariantClear(&v);
  if (!ok) return fail({});

  // The server receives valid empty arrays which it can resize or replace through the by-reference
  // variants below.
  SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 0);
  SAFEARRAY* flags = SafeArrayCreateVector(VT_I4, 0, 0);
  SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 0);
  SAFEARRAY* defaults = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  if (!names || !flags || !ids || !defaults) return fail({names, flags, ids, defaults});
  VARIANT a = ArrayRef(&names, VT_BSTR), b = ArrayRef(&flags, VT_I4), c = ArrayRef(&ids, VT_I4),
          d = ArrayRef(&defaults, VT_VARIANT);
  // The server fills the four arrays and answers the number of declared properties, which must be
  // a 32-bit integer.
  ok = SUCCEEDED(ole::InvokeById(object, dispids[kGetPropertyInfo], DISPATCH_METHOD, &v, {a, b, c, d})) &&
       V_VT(&v) == VT_I4;
  int32_t count = ok ? V_I4(&v) : 0;
  VariantClear(&v);
  // The array types are checked before AnsiNames, which reads the elements as strings.
  ok = ok && count >= 0 && ArrayOf(names, VT_BSTR) && ArrayOf(flags, VT_I4) && ArrayOf(ids, VT_I4) &&
       ArrayOf(defaults, VT_VARIANT) && AnsiNames(names);
  // Only the declared ids the array holds are rebased.
  ok = ok && Elements(ids) >= count && Elements(names) >= count && Elements(defaults) >= count;
  if (!ok) return fail({names, flags, ids, defaults});

  // The server declares ids relative to its own kind, and they are shifted by the current counter.
  // With a counter of 1000, ids 1 and 2 become 1001 and 1002, and largest is 2; later calls
  // subtract base_id to get back to 1 and 2.
  int32_t base = PropertyIdCounter();
  uint32_t largest = 0;
  for (LONG i = 0; i < count && ok; ++i) {
    int32_t id = 0;
    ok = Element(ids, i, &id);
    // Compared without sign, so a negative id counts as a very large one: -1 becomes 4294967295,
    // which the limit check after the loop then sees.
    if (static_cast<uint32_t>(id) > largest) largest = static_cast<uint32_t>(id);
    ok = ok && PutElement(ids, i, static_cast<int32_t>(static_cast<uint32_t>(id) + static_cast<uint32_t>(base)));
  }
  // The ids of the kind must stay below the user property ids.
  ok = ok && static_cast<int64_t>(base) + largest <= kLastKindPropertyId;
  // The extra bytes make room for the DISPID table behind the description.
  RegenMethodRecord* r = ok ? NewRecord(REGEN_KIND_SERVER, description.c_str(), sizeof dispids) : nullptr;
  if (!r) return fail({names, flags, ids, defaults});
  r->base_id = base;
  r->count = count;
  r->class_id = class_id;
  r->names = names;
  r->flags = flags;
  r->ids = ids;
  r->defaults = defaults;
  // From here on the record owns the object and the four arrays, so fail must no longer be used.
  r->handle = object;
  std::memcpy(Description(r) + r->position, dispids, sizeof dispids);
  // An id of 0 means that no entry was made.
  if (TableEntryNew(table, key.c_str(), reinterpret_cast<intptr_t>(r)) == 0) {
    FreeRecord(r);  // frees the arrays and releases the object
    return;
  }
  int32_t taken = 0;
  // The ids are taken only once the class is in the table, so a class that could not be bound uses
  // up none of them.
  TakePropertyBlock(static_cast<int32_t>(largest), &taken);
}

// One file can supply several kinds, and a class that cannot be bound does not stop the walk.
void BindFile(TableRecord* table, const char* path) {
  if (!table || !path) return;
  ServerClassWalk walk(path);
  CLSID clsid{};
  while (walk.Next(&clsid)) BindClass(table, clsid);
}

// The graphic's automation object (with a reference), or null.
IDispatch* GraphicObject(GraphicRecord* g) { return g ? GraphicGetDispatch(g, nullptr) : nullptr; }

// The server's result is not looked at; a graphic without an automation object is left as it is.
void ServerRegen(AppRecord*, RegenMethodRecord* r, GraphicRecord* g) {
  if (!Resolved(r, kRegen)) return;
  IDispatch* object = GraphicObject(g);
  if (!object) return;
  Call(r, kRegen, nullptr, {object});
  object->Release();
}

// The declared properties of the kind with their defaults as the default
// property set of a new graphic.
void AttachDefaultSet(const RegenMethodRecord* r, GraphicRecord* g) {
  std::vector<properties::ServerPropertyDefault> declared;
  // Keeps every value read, including those from a failed round, so that all are cleared after the
  // set has been added.
  std::vector<VARIANT> owned;
  bool ok = true;
  // One unreadable element stops the loop, and then no set is attached at all rather than a
  // partial one.
  for (LONG i = 0; i < r->count && ok; ++i) {
    int32_t id = 0;
    BSTR name = nullptr;
    VARIANT value;
    VariantInit(&value);
    ok = Element(r->ids, i, &id) && Element(r->names, i, &name) && Element(r->defaults, i, &value);
    if (ok)
      declared.push_back({static_cast<uint32_t>(id) - static_cast<uint32_t>(r->base_id), ole::AnsiFromBstr(name),
                          value});
    SysFreeString(name);
    owned.push_back(value);
  }
  if (ok) properties::AddServerPropertySet(g, r->class_id, Description(r), declared);
  for (VARIANT& v : owned) VariantClear(&v);
}

// The declared default of the property with the relative id (a copy in
// *out); false when the kind declares no such property.
bool DeclaredDefault(const RegenMethodRecord* r, uint32_t relative, VARIANT* out) {
  for (LONG i = 0; i < r->count; ++i) {
    int32_t id = 0;
    if (!Element(r->ids, i, &id) || static_cast<uint32_t>(id) - static_cast<uint32_t>(r->base_id) != relative)
      continue;
    // The first match decides, so a repeated id always reads the default declared first.
    return Element(r->defaults, i, out);
  }
  return false;
}

int32_t ServerGetProperty(AppRecord*, RegenMethodRecord* r, GraphicRecord* g, int32_t id, int32_t, VARTYPE wanted,
                          void* value) {
  // The server and the property sets work with relative ids: with base 1000, id 1002 is passed on
  // as 2.
  LONG relative = static_cast<LONG>(static_cast<uint32_t>(id) - static_cast<uint32_t>(r->base_id));
  if (Resolved(r, kOnPropertyGet)) {
    if (IDispatch* object = GraphicObject(g)) {
      // The server is called before the value is read, so a value it stores during this call is
      // the one returned. Its own result is ignored.
      Call(r, kOnPropertyGet, nullptr, {object, relative});
      object->Release();
    }
  }
  VARIANT stored;
  VariantInit(&stored);
  // A graphic that has no set of the kind yet (one made without default
  // vertices counts as a copy and gets none when made) reads the declared
  // defaults.
  int32_t got = properties::HasPropertySet(g, r->class_id)
                    ? GraphicGetUserPropertyValue(g, &r->class_id, relative, &stored)
                    : DeclaredDefault(r, static_cast<uint32_t>(relative), &stored);
  got = got ? 1 : 0;
  // A value that cannot be converted to the wanted type counts as not found.
  if (got) got = GraphicGetPropertyConvertType(&stored, wanted, value) ? 1 : 0;
  VariantClear(&stored);
  return got;
}

// The server is asked first through OnPropertyChanging, then the value is stored, then
// OnPropertyChanged reports it. The result is 1 only if the value was stored.
int32_t ServerSetProperty(AppRecord* app, RegenMethodRecord* r, GraphicRecord* g, int32_t id, VARTYPE type,
                          void* value) {
  VARIANT new_value;
  VariantInit(&new_value);
  V_VT(&new_value) = VT_VARIANT;
  if (!GraphicSetPropertyConvertType(type, value, &new_value)) return 0;
  // A kind with neither handler takes no writes.
  if (!r->handle || (!Resolved(r, kOnPropertyChanging) && !Resolved(r, kOnPropertyChanged))) {
    VariantClear(&new_value);
    return 0;
  }
  IDispatch* object = GraphicObject(g);
  if (!object) {
    VariantClear(&new_value);
    return 0;
  }
  VARIANT old_value;
  VariantInit(&old_value);
  V_VT(&old_value) = VT_EMPTY;
  // The method id that names this record in the application's table.
  RegenMethodGetPropertyEx(app, g->regen_id, g, id, 1, VT_VARIANT, &old_value);
  LONG relative = static_cast<LONG>(static_cast<uint32_t>(id) - static_cast<uint32_t>(r->base_id));
  bool go_on = true;
  if (Resolved(r, kOnPropertyChanging)) {
    VARIANT answer;
    bool called = Call(r, kOnPropertyChanging, &answer, {object, relative, &old_value, &new_value});
    // A failed call does not block the write, but a call that succeeds must answer boolean True;
    // any other type or value refuses it.
    go_on = !called || (V_VT(&answer) == VT_BOOL && V_BOOL(&answer) != VARIANT_FALSE);
    VariantClear(&answer);
  }
  int32_t stored = 0;
  // Storing depends on OnPropertyChanged being present, even when the server has agreed to the
  // change.
  if (go_on && Resolved(r, kOnPropertyChanged)) {
    // The first write to a graphic without a set of the kind gives it the
    // default set, so that the other properties keep their defaults.
    if (!properties::HasPropertySet(g, r->class_id)) AttachDefaultSet(r, g);
    stored = GraphicSetUserPropertyValue(g, &r->class_id, relative, &new_value) ? 1 : 0;
    if (stored) Call(r, kOnPropertyChanged, nullptr, {object, relative, &old_value, &new_value});
  }
  object->Release();
  VariantClear(&old_value);
  VariantClear(&new_value);
  return stored;
}

int32_t ServerOnNewGraphic(AppRecord*, RegenMethodRecord* r, GraphicRecord* g) {
  if (!r->handle) return 0;
  // Without this member the graphic is accepted but gets no property set; reads then fall back to
  // the declared defaults until the first write attaches one.
  if (!Resolved(r, kOnNewGraphic)) return 1;
  IDispatch* object = GraphicObject(g);
  if (!object) return 0;
  bool copy = (GetGraphicSeams().flags ? GetGraphicSeams().flags(g) : 0) & kCopyingFlag;
  // Attached before the server is called, so that it already finds the defaults on the new
  // graphic. A copy is left without them.
  if (!copy) AttachDefaultSet(r, g);
  int32_t answer = CallTrue(r, kOnNewGraphic, {object, copy}) ? 1 : 0;
  object->Release();
  return answer;
}

int32_t ServerOnCopyGraphic(AppRecord*, RegenMethodRecord* r, GraphicRecord* copy, GraphicRecord* source) {
  if (!r->handle) return 0;
  // A kind without this member accepts every copy.
  if (!Resolved(r, kOnCopyGraphic)) return 1;
  IDispatch* copy_object = GraphicObject(copy);
  // The source's object is requested only when the copy's exists; whichever was obtained is
  // released below.
  IDispatch* source_object = copy_object ? GraphicObject(source) : nullptr;
  int32_t answer = 0;
  if (copy_object && source_object) answer = CallTrue(r, kOnCopyGraphic, {copy_object, source_object}) ? 1 : 0;
  if (copy_object) copy_object->Release();
  if (source_object) source_object->Release();
  return answer;
}

// "GetPageInfo" with the graphic's object (or none): the number of pages
// and their names; 0 when the call fails or answers otherwise.
int32_t PageInfo(const RegenMethodRecord* r, GraphicRecord* g, int32_t* page_code, SAFEARRAY** names) {
  if (names) *names = nullptr;
  if (!Resolved(r, kGetPageInfo)) return 0;
  IDispatch* object = GraphicObject(g);
  VARIANT list;
  VariantInit(&list);
  V_VT(&list) = static_cast<VARTYPE>(VT_ARRAY | VT_BSTR);
  V_ARRAY(&list) = SafeArrayCreateVector(VT_BSTR, 0, 0);
  // The page code goes in and comes out through this variable, so the server can change the
  // caller's value. Without a page_code it starts at 0.
  LONG code = page_code ? *page_code : 0;
  VARIANT answer;
  // The list was handed over by address, so its type is checked again afterwards; the server may
  // have put something else there.
  bool ok = Call(r, kGetPageInfo, &answer,
                 {object ? ole::Arg(object) : ole::Arg::Missing(), &code, &list}) &&
            V_VT(&answer) == VT_I4 && V_VT(&list) == (VT_ARRAY | VT_BSTR);
  int32_t n = ok ? V_I4(&answer) : 0;
  VariantClear(&answer);
  if (object) object->Release();
  if (page_code) *page_code = code;
  // After a successful call the caller owns the array, even when the page count is 0.
  if (ok && names) {
    *names = V_ARRAY(&list);
    // Marks the list as empty so that the clear below does not destroy the array just handed over.
    V_VT(&list) = VT_EMPTY;
  }
  VariantClear(&list);
  return ok && n > 0 ? n : 0;
}

int32_t ServerStockPages(AppRecord*, RegenMethodRecord* r, GraphicRecord* g, int32_t* page_code,
                         SAFEARRAY** names) {
  return PageInfo(r, g, page_code, names);
}

// Runs in fixed stages: PageControls with False on a property set holder, PropertyPages,
// PageControls with True on each target, then PageDone. The first refusal skips the remaining
// stages except PageDone.
int32_t ServerAutoPage(AppRecord* app, RegenMethodRecord* r, int32_t page, GraphicRecord* g, uint32_t mask,
                       int32_t children) {
  VARIANT page_arg;
  VariantInit(&page_arg);
  int32_t first = page, pages = 1;
  // A negative page stands for all pages: the server gets a missing argument, and the count comes
  // from GetPageInfo without a graphic. With three pages -1 covers 0, 1 and 2, while page 2 covers
  // just that one.
  if (page < 0) {
    V_VT(&page_arg) = VT_ERROR;
    V_ERROR(&page_arg) = DISP_E_PARAMNOTFOUND;
    first = 0;
    pages = PageInfo(r, nullptr, nullptr, nullptr);
  } else {
    V_VT(&page_arg) = VT_I4;
    V_I4(&page_arg) = page;
  }
  int32_t method = 0;
  // The automation object is requested by method id, but the record does not carry its id, so the
  // table is searched for the entry that holds it.
  if (TableRecord* t = MethodsTable(app)) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it))
      if (reinterpret_cast<RegenMethodRecord*>(TableEntryGetData(t, id)) == r) method = id;
  }
  IDispatch* method_object = RegenMethodGetAutomationObject(app, method);
  if (!method_object || !r->handle) {
    if (method_object) method_object->Release();
    return 0;
  }
  bool all_true = pages >= 1;
  if (pages >= 1) {
    // The first stage works on this separate graphic, not on the targets; it is disposed of before
    // PropertyPages is called.
    GraphicRecord* holder = GraphicGetPropertySet(g, mask, children);
    IDispatch* holder_object = GraphicObject(holder);
    for (int32_t i = 0; i < pages && all_true; ++i)
      all_true = holder_object && Resolved(r, kPageControls) &&
                 CallTrue(r, kPageControls, {method_object, holder_object, static_cast<LONG>(first + i), false});
    if (holder_object) holder_object->Release();
    if (holder) GraphicDispose(&holder);
    if (all_true) all_true = Resolved(r, kPropertyPages) && CallTrue(r, kPropertyPages, {method_object, &page_arg});
    if (all_true) {
      std::vector<GraphicRecord*> targets;
      // The children are collected before the server is called, so changes it makes to the tree
      // cannot disturb the walk. A child must have every bit of the mask: with mask 6, flags 2 do
      // not match, and mask 0 matches all.
      if (children) {
        uintptr_t it = 0;
        for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1))
          if ((c->header.flags & mask) == mask) targets.push_back(c);
      } else {
        targets.push_back(g);
      }
      // A target without an automation object ends the loop just as a refusal does, and later
      // targets are not visited.
      for (size_t t = 0; t < targets.size() && all_true; ++t) {
        IDispatch* target = GraphicObject(targets[t]);
        all_true = target != nullptr;
        for (int32_t i = 0; i < pages && all_true; ++i)
          all_true = Resolved(r, kPageControls) &&
                     CallTrue(r, kPageControls, {method_object, target, static_cast<LONG>(first + i), true});
        if (target) target->Release();
      }
    }
    // Also called after a refusal, so the server hears the end of every run that had at least one
    // page. With no pages it is not called.
    if (Resolved(r, kPageDone)) Call(r, kPageDone, nullptr, {method_object, &page_arg});
  }
  VariantClear(&page_arg);
  method_object->Release();
  return all_true ? 1 : 0;
}

bool ServerDraw(DrawContext* ctx, GraphicRecord* g, const Matrix*, Viewport* v) {
  return RegenMethodDraw(ctx->app ? ctx->app : AppGetCurrentApp(), g->regen_id, g, v) != 0;
}

// Nothing is done before the application has its automation wrapper. Regen servers are initialized
// ahead of the filter servers.
void InitializeAll(AppRecord* app) {
  if (!app || !AppGetWrapper(app)) return;
  RegenMethodTableInitializeServers(app, MethodsTable(app));
  const filters::FilterServerSeams& filter = filters::GetFilterServerSeams();
  if (filter.initialize) filter.initialize(app, filters::FiltersTable(app));
}

}  // namespace

// Returns 1 only when the server's Draw answers True; a method that is 0, unregistered or not
// served by a server gives 0.
int32_t RegenMethodDraw(AppRecord* app, int32_t method, GraphicRecord* graphic, Viewport* viewport) {
  if (static_cast<uint16_t>(method) == 0) return 0;
  RegenMethodRecord* r = RegenMethodGetRecord(app, static_cast<uint16_t>(method));
  if (!r || r->kind != REGEN_KIND_SERVER || !Resolved(r, kDraw)) return 0;
  IDispatch* object = GraphicObject(graphic);
  // The viewport's object is requested only if the graphic has one; each is released on its own,
  // since the second may be missing.
  IDispatch* view = object ? ViewportGetDispatch(viewport, nullptr) : nullptr;
  int32_t drawn = 0;
  if (object && view) drawn = CallTrue(r, kDraw, {object, view, ole::Arg::Missing()}) ? 1 : 0;
  if (object) object->Release();
  if (view) view->Release();
  return drawn;
}

void RegenMethodTableInitializeServers(AppRecord* app, TableRecord* table) {
  if (!app || !table || !AppGetWrapper(app)) return;
  uintptr_t it = 0;
  // An id of 0 ends the walk, so it cannot name an entry.
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    auto* r = reinterpret_cast<RegenMethodRecord*>(TableEntryGetData(table, id));
    // Other kinds in the same table, and servers without an Initialize member, are passed over;
    // neither stops the loop.
    if (!r || r->kind != REGEN_KIND_SERVER || !Resolved(r, kInitialize)) continue;
    IDispatch* method_object = RegenMethodGetAutomationObject(app, id);
    if (!method_object) continue;
    Call(r, kInitialize, nullptr, {method_object});
    method_object->Release();
  }
}

// The server table is replaced as a whole, while the render seams and lifecycle hooks are read
// first and written back with one member changed. This keeps entries installed elsewhere, such as
// the start and stop hooks from InstallRecordSeams.
void InstallServerSeams() {
  ServerSeams s;
  s.bind_file = &BindFile;
  s.regen = &ServerRegen;
  s.get_property = &ServerGetProperty;
  s.set_property = &ServerSetProperty;
  s.on_new_graphic = &ServerOnNewGraphic;
  s.on_copy_graphic = &ServerOnCopyGraphic;
  s.stock_pages = &ServerStockPages;
  s.auto_page = &ServerAutoPage;
  SetServerSeams(s);
  RenderSeams rs = GetRenderSeams();
  rs.regen_draw = &ServerDraw;
  SetRenderSeams(rs);
  AppLifecycleHooks hooks = GetAppLifecycleHooks();
  hooks.automation_initialize = &InitializeAll;
  SetAppLifecycleHooks(hooks);
}

}  // namespace qv::engine::regen
