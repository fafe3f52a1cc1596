// A stand-in for the automation library NORVAX40.  AppHook makes an
// application object with IApplication (its Filters and RegenMethods
// collections, whose _ObjectFromID answers item objects, and _GDispatch and
// _VDispatch, which find or make graphic objects bound as the graphics'
// wrappers, their Graphics collections, View objects and their Drawing);
// DwgHook makes a small drawing object.  Both bind the object to the
// engine record as its wrapper and hand out its inner IUnknown;
// DllGetClassObject knows no class.  The environment variables
// FAKE_NORVAX_APPHOOK, FAKE_NORVAX_DWGHOOK and FAKE_NORVAX_GRAPHICS set to
// "fail" make the hooks, or the Graphics answer of _GDispatch, fail.
// Probes tell a test what happened and what an object is.
//
// Named properties: IApplication.Properties (the application's
// _SystemDefaults_ variables), IApplication.ActiveDrawing's IDrawing
// .Properties (the active drawing's _DrawingDefaults_ variables) and a
// graphic object's IGraphic.Properties (the graphic's properties by name)
// give Property objects whose Value reads and writes the value in its
// declared type (variables hold text; a vector variable reads as an
// array).  Besides, every collection knows "FakeStored", which keeps any
// value put into it (fakeSetStoredValue sets it), and "FakeFailing",
// whose Value fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "modlx40.h"
#include "modlx/automation.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/variant.h"

// Answers the engine's automation calls with small counted objects that a test can inspect. The
// hooks at the end make an object, set it as the record's wrapper and hand out a reference. From
// the application object, calls lead on to collections, graphic and view objects, and property
// collections. A property request passes through PropertiesObject::Item, which checks the name, to
// a PropertyObject, which reads or writes table text or a graphic's value on each call. Objects
// start with one reference and delete themselves when it is gone; file-wide counters and
// registries record the living ones without owning them.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The failure bit makes the literal too large for a signed 32-bit number, so it is written
// unsigned and cast to the negative HRESULT.
constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111u);

// Raised in the constructors and lowered in Counted's destructor, or in the last Release of the
// classes that count for themselves. A new class has to do both, or the tests' before-and-after
// comparisons go wrong.
int g_live = 0;          // objects alive
// Shared by application, drawing and graphic objects and not reset here, so a test compares the
// values before and after a step.
int g_attach_zero = 0;   // Attach(0) calls
int g_notifications = 0; // Notify calls

// The environment is read at each call, so a test can switch a failure on and off while the
// library stays loaded. An unset variable or any text other than exactly "fail" means no failure.
bool Fails(const char* variable) {
  const char* v = std::getenv(variable);
  return v && std::strcmp(v, "fail") == 0;
}

class Dispatch;
// Raw pointers without references: Dispatch enters itself on construction and leaves on
// destruction. The kind probe compares addresses against this set, so it need not dereference a
// pointer it does not know.
std::set<const Dispatch*>& Objects() {
  static std::set<const Dispatch*> objects;
  return objects;
}

// The IDispatch members every object here answers the same way.
#define FAKE_DISPATCH_MEMBERS                                                                          \
  HRESULT GetTypeInfoCount(UINT* count) override {                                                    \
    if (count) *count = 0;                                                                             \
    return S_OK;                                                                                       \
  }                                                                                                    \
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {                                        \
    if (info) *info = nullptr;                                                                         \
    return E_NOTIMPL;                                                                                  \
  }                                                                                                    \
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }        \
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {     \
    return E_NOTIMPL;                                                                                  \
  }

// A reference-counted object of one interface.
template <typename Interface>
class Counted : public Interface {
 public:
  // The id given here is the one interface QueryInterface answers besides IUnknown and IDispatch,
  // so it must name the Interface the template is made with.
  explicit Counted(const IID& iid) : iid_(iid) { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The interface is a single chain down to IDispatch and IUnknown, so one pointer serves all
    // three ids.
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch) && !(iid == iid_)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied first because refs_ no longer exists once the object has deleted itself.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  FAKE_DISPATCH_MEMBERS

 protected:
  // Virtual, so that the delete in Release also runs the derived destructors, which leave
  // registries or give back references. Protected, so that outside code has to go through Release.
  virtual ~Counted() { --g_live; }

 private:
  IID iid_;
  // Starting at 1 lets the result of new be handed to a caller without an AddRef; that first
  // reference is the caller's to release.
  ULONG refs_ = 1;
};

// An automation object that says what it is: the IDispatch members answer
// E_NOTIMPL; Kind() is what the probe reports.
class Dispatch : public Counted<IDispatch> {
 public:
  explicit Dispatch(std::string kind) : Counted(IID_IDispatch), kind_(std::move(kind)) { Objects().insert(this); }
  const std::string& Kind() const { return kind_; }

 protected:
  ~Dispatch() override { Objects().erase(this); }

 private:
  // The kind probe returns a pointer into this string, so its answer is good only while the object
  // lives.
  std::string kind_;
};

// ---- named properties ----

VARIANT& Stored() {
  // One value for the whole library: what is put into "FakeStored" through the application's
  // properties can be read back through a graphic's or a drawing's. It starts as VT_EMPTY.
  static VARIANT v = [] {
    VARIANT e;
    VariantInit(&e);
    return e;
  }();
  return v;
}

enum class Owner { kApplication, kDrawing, kGraphic };

// Tells where a value is found rather than holding it. Collections keep a place with an empty
// name, and Item fills the name into a copy for the property it makes.
struct PropertyPlace {
  Owner owner;
  AppRecord* app;     // the application (variables)
  // Kept as a handle value instead of a pointer, so the record is looked up afresh at each access
  // and a lookup that finds nothing becomes an error code.
  uint32_t record;    // the drawing's or the graphic's handle value
  std::string name;   // the engine name
};

// Serves the two kinds of variables only. Callers branch on kGraphic first, since a graphic's
// handle would otherwise be looked up here as a drawing's. Null means that the application, the
// drawing or its table was not found.
TableRecord* TableOf(const PropertyPlace& p) {
  if (p.owner == Owner::kApplication) return p.app ? AppGetTable(p.app, "_SystemDefaults_") : nullptr;
  DrawingRecord* d = DrawingFromHandle(p.record);
  return d ? DrawingGetTable(d, "_DrawingDefaults_") : nullptr;
}

// A variable's text in its declared type.
HRESULT ReadVariable(const PropertyPlace& p, VARIANT* out) {
  // The declared type and count come from the engine's property description, while the value comes
  // from the table as text; the rest of the function joins the two.
  TableRecord* t = TableOf(p);
  int32_t size = 0, type = 0, count = 0;
  if (!t || !TableGetProperty(p.name.c_str(), &size, &type, &count)) return E_UNEXPECTED;
  // Starts empty, so if nothing is written into it, numbers read as 0 and strings as empty.
  char text[256] = "";
  TableGetStringVarEx(t, p.name.c_str(), text, sizeof text);
  if (count > 1) {
    // A vector becomes doubles with lower bound 0, whatever its declared element type. With count
    // 3 the text "1.5,2" gives 1.5, 2 and 0: strtod stops at the comma, and the missing third part
    // is filled with zero.
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
    if (!a) return E_OUTOFMEMORY;
    const char* s = text;
    for (LONG i = 0; i < count; ++i) {
      double v = *s ? std::strtod(s, nullptr) : 0;
      SafeArrayPutElement(a, &i, &v);
      const char* comma = std::strchr(s, ',');
      // Without a further comma the pointer goes to the terminator, where it stays, so each
      // remaining element takes the zero branch above.
      s = comma ? comma + 1 : s + std::strlen(s);
    }
    // The array now belongs to the caller's VARIANT and is freed when the caller clears it.
    out->vt = VT_ARRAY | VT_R8;
    out->parray = a;
    return S_OK;
  }
  switch (type) {
    case VT_I2: case VT_UI2: out->vt = VT_I2; out->iVal = static_cast<int16_t>(std::strtol(text, nullptr, 10)); break;
    case VT_I4: case VT_UI4: case VT_I1: case VT_UI1:
      // strtoll covers the whole unsigned 32-bit range even where long has 32 bits. The text
      // "4294967295" is therefore parsed in full, and the cast turns it into -1.
      out->vt = VT_I4; out->lVal = static_cast<int32_t>(std::strtoll(text, nullptr, 10)); break;
    case VT_R4: out->vt = VT_R4; out->fltVal = std::strtof(text, nullptr); break;
    case VT_R8: out->vt = VT_R8; out->dblVal = std::strtod(text, nullptr); break;
    // Any nonzero number counts as true, so the "4294967295" that WriteVariable stores for true
    // reads back as VARIANT_TRUE.
    case VT_BOOL: out->vt = VT_BOOL; out->boolVal = std::strtoul(text, nullptr, 10) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR: case VT_LPSTR: out->vt = VT_BSTR; out->bstrVal = qv::ole::WideBstrFromAnsi(text); break;
    default: return E_UNEXPECTED;
  }
  return S_OK;
}

// The incoming VARIANT's type chooses the format; the variable's declared type is not consulted.
// Arrays, VT_EMPTY and other types not listed are refused before the table is touched.
HRESULT WriteVariable(const PropertyPlace& p, const VARIANT& v) {
  TableRecord* t = TableOf(p);
  if (!t) return OLE_E_BLANK;
  char text[256] = "";
  switch (v.vt) {
    case VT_I2: case VT_I4: {
      const long n = v.vt == VT_I2 ? v.iVal : v.lVal;
      if (n < 0) return E_FAIL;  // written as an unsigned number
      std::snprintf(text, sizeof text, "%ld", n);
      break;
    }
    // Ten significant digits: a double of one third is stored as 0.3333333333, and a VT_R4 of 0.1,
    // widened to double, as 0.1000000015.
    case VT_R4: case VT_R8: std::snprintf(text, sizeof text, "%.10g", v.vt == VT_R4 ? v.fltVal : v.dblVal); break;
    // True is written as 4294967295, which is -1 seen as an unsigned 32-bit number.
    case VT_BOOL: std::snprintf(text, sizeof text, "%s", v.boolVal ? "4294967295" : "0"); break;
    // The buffer limits the text to 255 characters and the terminator; snprintf cuts off the rest.
    case VT_BSTR: std::snprintf(text, sizeof text, "%s", qv::ole::AnsiFromWideBstr(v.bstrVal).c_str()); break;
    default: return E_UNEXPECTED;
  }
  return TableSetStringVarEx(t, p.name.c_str(), text) ? S_OK : E_FAIL;
}

// The engine's lookup takes an array of names, hence the array of one. A null graphic and an
// unknown name both give -1, so callers test for a negative id and treat 0 as a real one.
int32_t GraphicPropertyId(GraphicRecord* g, const std::string& name) {
  char* names[1] = {const_cast<char*>(name.c_str())};
  int32_t id = -1;
  return g && GraphicGetIDsOfNames(g, names, 1, 0, &id) ? id : -1;
}

// Goes from handle to graphic to property id to value. A graphic that is not found and a name it
// does not know end in the same OLE_E_BLANK, because GraphicPropertyId answers both with -1.
HRESULT ReadGraphic(const PropertyPlace& p, VARIANT* out) {
  GraphicRecord* g = GraphicFromHandle(p.record);
  const int32_t id = GraphicPropertyId(g, p.name);
  if (id < 0) return OLE_E_BLANK;
  // The engine's answer goes into a local VARIANT first, because its type may have to change on
  // the way out. It owns its contents and is cleared on the common path below.
  VARIANT v;
  VariantInit(&v);
  if (!GraphicGetPropertyEx(g, id, 0, VT_VARIANT, &v)) return E_FAIL;
  HRESULT hr = S_OK;
  if (v.vt == VT_BSTR) {  // the engine's strings hold ANSI bytes
    out->vt = VT_BSTR;
    // A plain VariantCopy would pass the narrow bytes on as if they were wide characters, so the
    // string is unpacked and widened into a new BSTR owned by the caller.
    out->bstrVal = qv::ole::WideBstrFromAnsi(qv::ole::AnsiFromBstr(v.bstrVal).c_str());
  } else if (v.vt == VT_UI2 || v.vt == VT_UI1 || v.vt == VT_I1) {
    // These small types are handed out as VT_I2. That differs from ReadVariable, where the
    // one-byte types become VT_I4. A failed conversion is returned to the caller.
    hr = VariantChangeType(out, &v, 0, VT_I2);
  } else if (v.vt == VT_UI4) {
    hr = VariantChangeType(out, &v, 0, VT_I4);
  } else {
    hr = VariantCopy(out, &v);
  }
  VariantClear(&v);
  return hr;
}

// The reverse of ReadGraphic: a wide string is repacked as ANSI bytes, and any other type is
// passed on as it came, leaving the conversion to the engine.
HRESULT WriteGraphic(const PropertyPlace& p, const VARIANT& value) {
  GraphicRecord* g = GraphicFromHandle(p.record);
  const int32_t id = GraphicPropertyId(g, p.name);
  if (id < 0) return OLE_E_BLANK;
  VARIANT v;
  VariantInit(&v);
  if (value.vt == VT_BSTR) {
    v.vt = VT_BSTR;
    const std::string text = qv::ole::AnsiFromWideBstr(value.bstrVal);
    v.bstrVal = qv::ole::AnsiBstr(text.c_str());
  } else {
    VariantCopy(&v, &value);
  }
  // The result is kept until the local copy has been cleared, as the call still needs the copy's
  // string or array.
  const int32_t ok = GraphicSetProperty(g, id, VT_VARIANT, &v);
  VariantClear(&v);
  return ok ? S_OK : E_FAIL;
}

// Caches nothing: each get and put goes back to the table or the graphic, so a change made through
// the engine shows up at the next read.
class PropertyObject final : public Counted<IProperty> {
 public:
  explicit PropertyObject(PropertyPlace place) : Counted(IID_IProperty), place_(std::move(place)) {}
  HRESULT get_Value(LONG, VARIANT* out) override {
    if (!out) return E_POINTER;
    // The output is treated as uninitialised memory: it is set to VT_EMPTY without freeing earlier
    // contents, so the caller gets a valid VARIANT on the failing paths too.
    VariantInit(out);
    // The two special names are tested before the owner, so they behave alike for applications,
    // drawings and graphics and hide an engine name of the same spelling.
    if (place_.name == "FakeStored") return VariantCopy(out, &Stored());
    if (place_.name == "FakeFailing") return E_FAIL;
    return place_.owner == Owner::kGraphic ? ReadGraphic(place_, out) : ReadVariable(place_, out);
  }
  HRESULT put_Value(LONG, VARIANT value) override {
    if (place_.name == "FakeStored") {
      VariantClear(&Stored());
      // A copy is stored, so the caller keeps its argument, and the value outlives this property
      // object.
      return VariantCopy(&Stored(), &value);
    }
    if (place_.name == "FakeFailing") return E_FAIL;
    return place_.owner == Owner::kGraphic ? WriteGraphic(place_, value) : WriteVariable(place_, value);
  }
  HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Builtin(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_Domain(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ID(LONG*) override { return E_NOTIMPL; }
  HRESULT get_Index(LONG*) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = qv::ole::WideBstrFromAnsi(place_.name.c_str());
    return S_OK;
  }
  HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ReadOnly(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ReadOnly(NORV_BOOL) override { return E_FAIL; }
  HRESULT get_Type(int16_t*) override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT Duplicate(BSTR, IDispatch**) override { return E_NOTIMPL; }

 private:
  PropertyPlace place_;
};

// Item and the properties it returns are independent: each property carries its own copy of the
// place and goes on working after the collection is released.
class PropertiesObject final : public Counted<IProperties> {
 public:
  explicit PropertiesObject(PropertyPlace place) : Counted(IID_IProperties), place_(std::move(place)) {}
  // Accepts names only; a numeric index is a type mismatch. Names are checked here, so an unknown
  // one fails with DISP_E_BADINDEX before any property object exists.
  HRESULT Item(VARIANT index, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    PropertyPlace p = place_;
    p.name = qv::ole::AnsiFromWideBstr(index.bstrVal);
    // Skipping the lookup lets the special names work even when the drawing, graphic or table
    // cannot be found.
    const bool fake = p.name == "FakeStored" || p.name == "FakeFailing";
    if (!fake) {
      if (p.owner == Owner::kGraphic) {
        if (GraphicPropertyId(GraphicFromHandle(p.record), p.name) < 0) return DISP_E_BADINDEX;
      } else {
        int32_t size = 0, type = 0, count = 0;
        if (!TableOf(p) || !TableGetProperty(p.name.c_str(), &size, &type, &count)) return DISP_E_BADINDEX;
      }
    }
    *item = new PropertyObject(std::move(p));
    return S_OK;
  }
  HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Count(LONG*) override { return E_NOTIMPL; }
  HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
  HRESULT Add(BSTR, VARIANT, VARIANT, VARIANT, IDispatch** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT Edit() override { return E_NOTIMPL; }
  HRESULT Enumerate(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT _FindIndex(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT _ObjectFromID(LONG, IDispatch**) override { return E_NOTIMPL; }

 private:
  PropertyPlace place_;
};

// The new collection's first reference passes to the caller through out.
HRESULT NewProperties(PropertyPlace place, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = new PropertiesObject(std::move(place));
  return S_OK;
}

// IDrawing over the application's active drawing: only Properties answers.
class DrawingFace final : public Counted<IDrawing> {
 public:
  // Takes the handle of the drawing that is active at the time of the call, so the face stays with
  // that drawing when another becomes active later.
  DrawingFace(AppRecord* app, uint32_t drawing) : Counted(IID_IDrawing), app_(app), drawing_(drawing) {}
  HRESULT get_Properties(IDispatch** out) override {
    return NewProperties({Owner::kDrawing, app_, drawing_, ""}, out);
  }
// Defines a one-parameter member that answers E_NOTIMPL. Because of override, a name or parameter
// type that does not match the interface fails to compile.
#define FAKE_NOT(name, type) \
  HRESULT name(type) override { return E_NOTIMPL; }
  FAKE_NOT(get_ActiveWindow, IDispatch**) FAKE_NOT(get_Application, IDispatch**) FAKE_NOT(get_Blocks, IDispatch**)
  FAKE_NOT(get_BrushStyles, IDispatch**) FAKE_NOT(get_BuiltinDocumentProperties, IDispatch**)
  FAKE_NOT(get_CustomDocumentProperties, IDispatch**) FAKE_NOT(get_Embedded, NORV_BOOL*)
  FAKE_NOT(get_FullName, BSTR*) FAKE_NOT(get_Graphics, IDispatch**) FAKE_NOT(get_GraphicSets, IDispatch**)
  FAKE_NOT(get_Grid, IDispatch**) FAKE_NOT(put_Grid, IDispatch*) FAKE_NOT(get_Index, LONG*)
  FAKE_NOT(get_Layers, IDispatch**) FAKE_NOT(get_LineStyles, IDispatch**) FAKE_NOT(get_Name, BSTR*)
  FAKE_NOT(get_NamedViews, IDispatch**) FAKE_NOT(get_Options, IDispatch**) FAKE_NOT(get_PageSetup, IDispatch**)
  FAKE_NOT(get_Parent, IDispatch**) FAKE_NOT(get_Path, BSTR*)

 private:
  AppRecord* app_;
  uint32_t drawing_;
};

// IGraphic of a graphic object (a tear-off holding the object): only
// Properties answers.
class GraphicFace final : public Counted<IGraphic> {
 public:
  // The reference on the owner keeps the graphic's object, and with it the wrapper binding, alive
  // for as long as a client holds this face. The destructor gives it back.
  GraphicFace(IUnknown* owner, uint32_t graphic) : Counted(IID_IGraphic), owner_(owner), graphic_(graphic) {
    owner_->AddRef();
  }
  HRESULT get_Properties(IDispatch** out) override {
    return NewProperties({Owner::kGraphic, nullptr, graphic_, ""}, out);
  }
  FAKE_NOT(get_Application, IDispatch**) FAKE_NOT(get_BrushStyle, VARIANT*) FAKE_NOT(put_BrushStyle, VARIANT)
  FAKE_NOT(get_Builtin, NORV_BOOL*) FAKE_NOT(get_Callbacks, IDispatch**) FAKE_NOT(get_Closed, NORV_BOOL*)
  FAKE_NOT(put_Closed, NORV_BOOL) FAKE_NOT(get_Cosmetic, NORV_BOOL*) FAKE_NOT(put_Cosmetic, NORV_BOOL)
  FAKE_NOT(get_Deleted, NORV_BOOL*) FAKE_NOT(put_Deleted, NORV_BOOL) FAKE_NOT(get_Drawing, IDispatch**)
  FAKE_NOT(get_Editable, NORV_BOOL*) FAKE_NOT(put_Editable, NORV_BOOL) FAKE_NOT(get_Graphics, IDispatch**)
  FAKE_NOT(get_ID, LONG*) FAKE_NOT(put_ID, LONG) FAKE_NOT(get_Index, LONG*) FAKE_NOT(get_Layer, VARIANT*)
  FAKE_NOT(put_Layer, VARIANT) FAKE_NOT(get_LineStyle, VARIANT*) FAKE_NOT(put_LineStyle, VARIANT)
  FAKE_NOT(get_Name, BSTR*) FAKE_NOT(put_Name, BSTR) FAKE_NOT(get_Nodes, IDispatch**)
  FAKE_NOT(get_Parent, IDispatch**)
#undef FAKE_NOT

 private:
  ~GraphicFace() override { owner_->Release(); }
  IUnknown* owner_;
  uint32_t graphic_;
};

// A graphic's object, bound to the graphic as its wrapper.
class GraphicObject final : public Dispatch, public IWrapperLink {
 public:
  // Binding takes no reference of its own: the object lives as long as callers hold it, which is
  // why its destructor has to unbind it.
  explicit GraphicObject(GraphicRecord* graphic) : Dispatch("Graphic"), graphic_(graphic) {
    GraphicSetWrapper(graphic, this);
    All().insert(this);
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Each request makes a new face, whose first reference is the caller's. After Attach with null
    // there is no graphic to take a handle from, so the request falls through to the base class
    // and ends in E_NOINTERFACE.
    if (object && iid == IID_IGraphic && graphic_) {
      *object = static_cast<IGraphic*>(new GraphicFace(static_cast<Dispatch*>(this), HandleFromGraphic(graphic_)));
      return S_OK;
    }
    return Dispatch::QueryInterface(iid, object);
  }
  // Both bases declare AddRef and Release. Forwarding to Dispatch gives them one shared count,
  // whichever base pointer a caller holds.
  ULONG AddRef() override { return Dispatch::AddRef(); }
  ULONG Release() override { return Dispatch::Release(); }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    if (!engine_object) ++g_attach_zero;
    // A null here makes the destructor leave the engine's graphic alone.
    graphic_ = static_cast<GraphicRecord*>(engine_object);
    return S_OK;
  }
  // The object of the graphic when it is one of ours.
  static GraphicObject* Of(GraphicRecord* graphic) {
    // The wrapper is compared with the known objects instead of being cast, since a wrapper set by
    // someone else need not be a GraphicObject. A graphic without a wrapper matches nothing.
    IWrapperLink* w = GraphicGetWrapper(graphic);
    for (GraphicObject* g : All())
      if (static_cast<IWrapperLink*>(g) == w) return g;
    return nullptr;
  }

 private:
  ~GraphicObject() override {
    All().erase(this);
    // Clears the binding, so that the graphic is not left pointing at a deleted object; skipped
    // once the graphic has been detached.
    if (graphic_) GraphicSetWrapper(graphic_, nullptr);
  }
  static std::set<GraphicObject*>& All() {
    static std::set<GraphicObject*> all;
    return all;
  }
  GraphicRecord* graphic_;
};

// A viewport's View object, one per viewport while it lives.
std::map<Viewport*, Dispatch*>& Views() {
  // Holds no references: a view enters itself when made and is erased by its destructor, so
  // _VDispatch finds only living views.
  static std::map<Viewport*, Dispatch*> views;
  return views;
}

class ViewObject final : public Dispatch {
 public:
  explicit ViewObject(Viewport* viewport) : Dispatch("View"), viewport_(viewport) { Views()[viewport] = this; }
  Viewport* viewport() const { return viewport_; }

 private:
  ~ViewObject() override { Views().erase(viewport_); }
  Viewport* viewport_;
};

// The Filters and RegenMethods collections: _ObjectFromID answers a new
// item object for any entry id but 0 while the application has the table.
template <typename Interface>
class Collection final : public Interface {
 public:
  // The table and item names are kept as bare pointers, so they must outlive the collection; Kept
  // passes string literals.
  Collection(AppRecord* app, const IID& iid, const char* table, const char* item)
      : app_(app), iid_(iid), table_(table), item_(item) {
    ++g_live;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch) && !(iid == iid_)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      // This class has no counting destructor, so the live count is lowered here, just before the
      // delete.
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Count(LONG*) override { return E_NOTIMPL; }
  HRESULT Item(VARIANT, IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
  HRESULT Add(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT _FindIndex(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT _ObjectFromID(LONG entry_id, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (entry_id == 0) return E_FAIL;
    // After Detach, or without the table, no item is made. Otherwise the name and id are joined,
    // so "Filter" with id 5 gives the kind "Filter 5".
    if (!app_ || !AppGetTable(app_, table_)) return OLE_E_BLANK;
    *item = new Dispatch(std::string(item_) + " " + std::to_string(entry_id));
    return S_OK;
  }
  // Lets a collection that a client still holds forget the application record; from then on
  // _ObjectFromID answers OLE_E_BLANK for nonzero ids.
  void Detach() { app_ = nullptr; }

 private:
  ~Collection() = default;
  AppRecord* app_;
  IID iid_;
  const char* table_;
  const char* item_;
  ULONG refs_ = 1;
};

// The application object: its inner unknown is the IWrapperLink.
class AppObject final : public IWrapperLink, public IApplication {
 public:
  explicit AppObject(AppRecord* app) : app_(app) { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The object has two IUnknown bases, and COM compares identity by this pointer, so the same
    // one is given for each IUnknown request. IDispatch must come from the IApplication side, the
    // one that has those members.
    if (iid == IID_IUnknown) *object = static_cast<IWrapperLink*>(this);
    else if (iid == IID_IApplication || iid == IID_IDispatch) *object = static_cast<IApplication*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      // Gives up only the object's own reference; a collection that a client still holds lives on.
      if (filters_) filters_->Release();
      if (regens_) regens_->Release();
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    // Null means the engine's application is going away. The collections are told as well, and
    // afterwards filters, regen methods, properties and the active drawing answer OLE_E_BLANK. A
    // non-null argument changes nothing, as the constructor already took the record.
    if (!engine_object) {
      ++g_attach_zero;
      app_ = nullptr;
      if (filters_) filters_->Detach();
      if (regens_) regens_->Detach();
    }
    return S_OK;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  HRESULT get_Application(IDispatch** out) override { return Self(out); }
  HRESULT get_Parent(IDispatch** out) override { return Self(out); }
  HRESULT get_Filters(IFilters** out) override {
    return Kept(out, &filters_, IID_IFilters, "_Filters_", "Filter");
  }
  HRESULT get_RegenMethods(IRegenMethods** out) override {
    return Kept(out, &regens_, IID_IRegenMethods, "_RegenMethods_", "RegenMethod");
  }
  // Both outputs are set to null before the first engine-related failure, so a caller sees no
  // stale pointers.
  HRESULT _GDispatch(uint32_t handle, IDispatch** graphic_object, IDispatch** graphics) override {
    if (!graphic_object) return E_POINTER;
    GraphicRecord* graphic = GraphicFromHandle(handle);
    *graphic_object = nullptr;
    if (graphics) *graphics = nullptr;
    if (!graphic) return E_FAIL;
    // Either way the caller gets exactly one reference: a found object is given another, while a
    // new one passes on the one it was born with. Repeated calls return the same object while it
    // lives.
    GraphicObject* g = GraphicObject::Of(graphic);
    if (g) {
      g->AddRef();
    } else {
      g = new GraphicObject(graphic);
    }
    *graphic_object = static_cast<Dispatch*>(g);
    if (graphics) {
      // The graphic object is already referenced at this point, so the failure must give that
      // reference back. An object made for this call dies with it, while one found earlier lives
      // on. The switch is not consulted when no collection is asked for.
      if (Fails("FAKE_NORVAX_GRAPHICS")) {
        (*graphic_object)->Release();
        *graphic_object = nullptr;
        return E_OUTOFMEMORY;
      }
      *graphics = new Dispatch("Graphics");
    }
    return S_OK;
  }
  HRESULT _VDispatch(uint32_t handle, IDispatch** view, IDispatch** drawing) override {
    if (!view) return E_POINTER;
    Viewport* viewport = ViewportFromHandle(handle);
    *view = nullptr;
    if (drawing) *drawing = nullptr;
    if (!viewport) return E_FAIL;
    // Works as in _GDispatch, with the viewport's address as the key: a living view gets another
    // reference, otherwise a new one is made.
    auto it = Views().find(viewport);
    Dispatch* v = it != Views().end() ? it->second : nullptr;
    if (v) v->AddRef();
    else v = new ViewObject(viewport);
    *view = v;
    if (drawing) {
      DrawingRecord* d = ViewportGetDrawing(viewport);
      // A viewport showing no drawing fails only when the drawing is asked for. The view's
      // reference is then released, which destroys a view made for this call.
      if (!d) {
        v->Release();
        *view = nullptr;
        return OLE_E_BLANK;
      }
      *drawing = new Dispatch("Drawing");
    }
    return S_OK;
  }

  HRESULT get_ActiveDrawing(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The drawing is asked for anew at each call, and the face returned is a new object each time.
    DrawingRecord* d = app_ ? AppGetActiveDrawing(app_) : nullptr;
    if (!d) return OLE_E_BLANK;
    *out = new DrawingFace(app_, HandleFromDrawing(d));
    return S_OK;
  }
  // The members from here on mostly just answer E_NOTIMPL. Their order in this class does not
  // matter to callers: the virtual table slots follow the declarations in IApplication.
  HRESULT get_ActivePrinter(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ActivePrinter(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ActiveWindow(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_AddIns(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Build(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Callbacks(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Caption(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Caption(BSTR) override { return E_NOTIMPL; }
  HRESULT get_DisplayBlocksWindow(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayBlocksWindow(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayEditBar(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayEditBar(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayFullScreen(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayFullScreen(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayInfoWindow(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayInfoWindow(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayRulers(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayRulers(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayScrollBars(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayScrollBars(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayStatusBar(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayStatusBar(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplayStatusDialog(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplayStatusDialog(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_DisplaySymbolWindow(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_DisplaySymbolWindow(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Drawings(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Height(double*) override { return E_NOTIMPL; }
  HRESULT put_Height(double) override { return E_NOTIMPL; }
  HRESULT get_Interactive(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Interactive(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_KeyBindings(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Left(double*) override { return E_NOTIMPL; }
  HRESULT put_Left(double) override { return E_NOTIMPL; }
  HRESULT get_LibraryPath(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_LibraryPath(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_NamedColors(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_OperatingSystem(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Options(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_OrganizationName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Path(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ProfileName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ProfileName(BSTR) override { return E_NOTIMPL; }
  HRESULT MessageBox(BSTR, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT put_Dummy(LONG) override { return E_NOTIMPL; }
  HRESULT get_Properties(IDispatch** out) override {
    // The place built below keeps the application pointer, so a detached object stops here.
    if (!app_) return OLE_E_BLANK;
    return NewProperties({Owner::kApplication, app_, 0, ""}, out);
  }
  HRESULT get_ScaleSystems(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ScreenUpdating(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ScreenUpdating(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Selection(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_ShowToolTips(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_ShowToolTips(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_SnapModes(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SnapModes(LONG) override { return E_NOTIMPL; }
  HRESULT put_StatusBar(BSTR) override { return E_NOTIMPL; }
  HRESULT put_StatusDialogText(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Tables(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_TemplatesPath(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_TemplatesPath(BSTR) override { return E_NOTIMPL; }
  HRESULT get_CommandBars(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Tools(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Top(double*) override { return E_NOTIMPL; }
  HRESULT put_Top(double) override { return E_NOTIMPL; }
  HRESULT get_UsableHeight(double*) override { return E_NOTIMPL; }
  HRESULT get_UsableWidth(double*) override { return E_NOTIMPL; }
  HRESULT get_UserControl(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_UserControl(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_UserName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_UserName(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Version(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Visible(NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Visible(NORV_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Width(double*) override { return E_NOTIMPL; }
  HRESULT put_Width(double) override { return E_NOTIMPL; }
  HRESULT get_WindowState(LONG*) override { return E_NOTIMPL; }
  HRESULT put_WindowState(LONG) override { return E_NOTIMPL; }
  HRESULT get_Windows(IDispatch**) override { return E_NOTIMPL; }
  HRESULT BuildKeyCode(LONG, VARIANT, VARIANT, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT CheckSpelling(BSTR, VARIANT, VARIANT, NORV_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetOpenFilename(VARIANT, VARIANT, VARIANT, VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSaveAsFilename(VARIANT, VARIANT, VARIANT, VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT Help(VARIANT, VARIANT) override { return E_NOTIMPL; }
  HRESULT InputBox(BSTR, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT KeyString(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT PopGraphicDefaults(VARIANT) override { return E_NOTIMPL; }
  HRESULT PopVertexDefaults(VARIANT) override { return E_NOTIMPL; }
  HRESULT PushGraphicDefaults(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT PushVertexDefaults(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Quit() override { return E_NOTIMPL; }
  HRESULT Redo(VARIANT) override { return E_NOTIMPL; }
  HRESULT Repeat() override { return E_NOTIMPL; }
  HRESULT RunMacro(BSTR, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SaveWorkspace(VARIANT) override { return E_NOTIMPL; }
  HRESULT Undo(VARIANT) override { return E_NOTIMPL; }
  HRESULT _TDispatch(LONG, LONG, IDispatch**) override { return E_NOTIMPL; }
  HRESULT ConnectEvents(IUnknown*, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT DisconnectEvents(LONG) override { return E_NOTIMPL; }
 private:
  ~AppObject() = default;
  HRESULT Self(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = static_cast<IApplication*>(this);
    AddRef();
    return S_OK;
  }
  template <typename Interface>
  HRESULT Kept(Interface** out, Collection<Interface>** kept, const IID& iid, const char* table, const char* item) {
    // The collection is made at the first request and then kept: after that call it has two
    // references, this object's and the caller's. Later calls return the same pointer with one
    // more.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!app_) return OLE_E_BLANK;
    if (!*kept) *kept = new Collection<Interface>(app_, iid, table, item);
    (*kept)->AddRef();
    *out = *kept;
    return S_OK;
  }
  AppRecord* app_;
  // Null until first asked for; from then on the pointer carries a reference that the last Release
  // gives back.
  Collection<IFilters>* filters_ = nullptr;
  Collection<IRegenMethods>* regens_ = nullptr;
  ULONG refs_ = 1;
};

// The drawing object: its IUnknown is the inner unknown handed out.
class DrawingObject final : public IWrapperLink {
 public:
  DrawingObject() { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // There is no IDispatch here: the object exists to be bound and counted, and a drawing's
    // properties are reached through IApplication's ActiveDrawing instead.
    if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      --g_live;
      delete this;
    }
    return n;
  }
  HRESULT Notify(int32_t, intptr_t) override {
    ++g_notifications;
    return S_OK;
  }
  HRESULT Attach(void* engine_object) override {
    // The drawing record is not stored, so being told that it is gone needs nothing beyond the
    // count.
    if (!engine_object) ++g_attach_zero;
    return S_OK;
  }

 private:
  ~DrawingObject() = default;
  ULONG refs_ = 1;
};

}  // namespace

FAKE_EXPORT HRESULT AppHook(AppRecord* app, IUnknown* outer, IUnknown** inner) {
  IUnknown* local = nullptr;
  // Gives the code below a place to write when the caller passes no output; DwgHook refuses that
  // case with E_POINTER instead.
  if (!inner) inner = &local;
  *inner = nullptr;
  // The outer object serves only as a sign that automation is wanted: it is neither called nor
  // stored. The output is already null when this fails.
  if (Fails("FAKE_NORVAX_APPHOOK") || !outer) return E_OUTOFMEMORY;
  auto* object = new AppObject(app);
  AppSetWrapper(app, object);
  // The engine holds the wrapper's reference; the host gets one of its own.
  object->AddRef();
  *inner = static_cast<IWrapperLink*>(object);
  return S_OK;
}

FAKE_EXPORT HRESULT DwgHook(DrawingRecord* drawing, IUnknown* outer, IUnknown** inner) {
  if (!inner) return E_POINTER;
  *inner = nullptr;
  if (Fails("FAKE_NORVAX_DWGHOOK") || !outer) return E_FAIL;
  // The single reference goes to the caller through inner. Unlike AppHook, no second one is added
  // for the wrapper, so the caller's last Release ends the object unless the engine took a
  // reference itself.
  auto* object = new DrawingObject;
  DrawingSetWrapper(drawing, object);
  *inner = object;
  return S_OK;
}

FAKE_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return kClassNotAvailable;
}

// The probes have C linkage, so a test can find them in the loaded library by their plain names.
FAKE_EXPORT int fakeLiveObjects() { return g_live; }
FAKE_EXPORT int fakeAttachZeroCount() { return g_attach_zero; }
FAKE_EXPORT int fakeNotifications() { return g_notifications; }
// What an object of this library is ("Graphic", "Graphics", "View",
// "Drawing", "Filter 5", "RegenMethod 7"), "" for any other object.
FAKE_EXPORT const char* fakeObjectKind(IDispatch* object) {
  // Objects outside the registry, such as the Filters collection or a property, give the empty
  // text. The pointer returned for a known object belongs to that object, so copy the text before
  // releasing it.
  for (const Dispatch* d : Objects())
    if (static_cast<const IDispatch*>(d) == object) return d->Kind().c_str();
  return "";
}
// The value "FakeStored" holds until the next write.
FAKE_EXPORT void fakeSetStoredValue(const VARIANT* value) {
  // Clearing first means that a null argument leaves the stored value as VT_EMPTY.
  VariantClear(&Stored());
  if (value) VariantCopy(&Stored(), value);
}
