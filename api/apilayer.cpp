// The layer and property script functions: named properties of the
// application, the current drawing and any graphic read and written
// through the automation objects (Properties.Item(name).Value), layer
// properties and the layer table through the engine.  A read keeps its
// value in the kept results and answers its type code.  Each function
// clears the global record first.  Kept texts are whole: a long string
// property or layer name is not cut.
#include <string>
#include <vector>

#include "modlx/automation.h"
#include "ole/bstr.h"
#include "ole/variant.h"
#include "results.h"
#include "scriptfn.h"

namespace {

using namespace cmdlib;

// These extend the message numbers of ApiMessage and are used as ids in the same string table, so
// they must not collide with others there.
constexpr int32_t kMsgCouldNotGet = 17;
constexpr int32_t kMsgCouldNotSet = 18;

// Type codes of the readers (variant type numbers).
constexpr int32_t kTypeNothing = 0, kTypeInt = VT_I2, kTypeLong = VT_I4, kTypeDouble = VT_R8, kTypeString = VT_BSTR,
                  kTypeBool = VT_BOOL;

// Selects the branch FindProperty takes to reach a Properties collection. The graphic handle is
// read only for kGraphic, so the other callers pass 0.
enum class Owner { kApplication, kDrawing, kGraphic };

// The interfaces taken on the way to a Property, released in reverse.
class Chain {
 public:
  // Each interface was obtained through one taken earlier, so the last one taken is released
  // first.
  ~Chain() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
  }
  template <typename T>
  T* Keep(T* p) {
    // Takes over a reference the caller already holds, without adding one. Null is accepted, which
    // lets FindProperty keep an out pointer before it looks at the HRESULT, so a pointer delivered
    // along with a failure is still released.
    if (p) held_.push_back(p);
    return p;
  }
  // Asks the object for the interface; the answer is kept.
  template <typename T>
  T* Query(IUnknown* object, const IID& iid, HRESULT* hr) {
    void* p = nullptr;
    *hr = object ? object->QueryInterface(iid, &p) : E_FAIL;
    // A success that delivers no pointer becomes E_FAIL, so a null result always comes with a
    // failing HRESULT and callers may return it as it is.
    if (*hr >= 0 && !p) *hr = E_FAIL;
    return *hr >= 0 ? Keep(static_cast<T*>(p)) : nullptr;
  }

 private:
  // Holds one reference per entry. An interface kept twice would be released twice, so each
  // obtained reference is added once.
  std::vector<IUnknown*> held_;
};

// Step 1 to 3: the Property of the name on the owner.  A failure's HRESULT.
HRESULT FindProperty(Chain& chain, Owner owner, uint32_t graphic, BSTR name, IProperty** out) {
  *out = nullptr;
  AppRecord* app = AppGetCurrentApp();
  // The wrapper is used without being kept in the chain, so no reference to it is released here.
  // Only the IApplication queried from it is.
  IWrapperLink* wrapper = app ? AppGetWrapper(app) : nullptr;
  if (!wrapper) return E_FAIL;
  HRESULT hr = S_OK;
  IApplication* a = chain.Query<IApplication>(wrapper, IID_IApplication, &hr);
  if (!a) return hr;
  IDispatch* collection = nullptr;
  if (owner == Owner::kApplication) {
    hr = a->get_Properties(&collection);
  } else if (owner == Owner::kDrawing) {
    IDispatch* drawing = nullptr;
    hr = a->get_ActiveDrawing(&drawing);
    // Kept before the result is tested, for the reason given at Keep. The collection and the item
    // below follow the same order.
    chain.Keep(drawing);
    if (hr < 0) return hr;
    IDrawing* d = chain.Query<IDrawing>(drawing, IID_IDrawing, &hr);
    if (!d) return hr;
    hr = d->get_Properties(&collection);
  } else {
    GraphicRecord* g = GraphicFromHandle(graphic);
    // A handle that names no graphic gives a null object and ends in E_FAIL, without a report at
    // this level. GetProperty and SetProperty turn such failures into the global error.
    IDispatch* object = g ? chain.Keep(GraphicGetDispatch(g, nullptr)) : nullptr;
    if (!object) return E_FAIL;
    IGraphic* gi = chain.Query<IGraphic>(object, IID_IGraphic, &hr);
    if (!gi) return hr;
    hr = gi->get_Properties(&collection);
  }
  chain.Keep(collection);
  if (hr < 0) return hr;
  IProperties* properties = chain.Query<IProperties>(collection, IID_IProperties, &hr);
  if (!properties) return hr;
  VARIANT index;
  VariantInit(&index);
  index.vt = VT_BSTR;
  // The script passes ANSI bytes while the automation object takes wide text, so the name is
  // converted into a new string. The variant owns that string, and the clear after the call frees
  // it whether or not the item was found.
  index.bstrVal = qv::ole::WideBstrFromAnsi(qv::ole::AnsiFromBstr(name).c_str());
  IDispatch* item = nullptr;
  hr = properties->Item(index, &item);
  VariantClear(&index);
  chain.Keep(item);
  if (hr < 0) return hr;
  *out = chain.Query<IProperty>(item, IID_IProperty, &hr);
  // The returned Property is borrowed from the chain. It stays valid only as long as the caller's
  // Chain does, and the caller must not release it.
  return *out ? S_OK : hr;
}

// Keeps the value by its type; the type code, 0 after reporting a type
// that is not listed.
int32_t KeepValue(const VARIANT& v) {
  // The type code tells the script which kept result to read, so each case has to pair the right
  // keeper with the right code.
  switch (v.vt) {
    case VT_I2:
      KeepIntResult(v.iVal);
      return kTypeInt;
    case VT_I4:
      KeepLongResult(v.lVal);
      return kTypeLong;
    case VT_R4:
      // A single is widened and reported as a double, so scripts have one floating type to handle:
      // 1.5 held as VT_R4 is kept as 1.5 with the code of VT_R8.
      KeepDoubleResult(v.fltVal);
      return kTypeDouble;
    case VT_R8:
      KeepDoubleResult(v.dblVal);
      return kTypeDouble;
    case VT_BSTR:
      KeepStringResult(qv::ole::AnsiFromWideBstr(v.bstrVal));
      return kTypeString;
    case VT_BOOL:
      // A boolean goes into the integer result, normalised to -1 or 0. Only the type code sets it
      // apart from a VT_I2 value.
      KeepIntResult(v.boolVal ? int16_t{-1} : int16_t{0});
      return kTypeBool;
    default:
      // Reported here because the property was found and read but its type cannot be kept.
      // GetProperty therefore adds no report of its own after this call.
      Fail(10, kMsgCouldNotGet);
      return kTypeNothing;
  }
}

int32_t GetProperty(Owner owner, uint32_t graphic, BSTR name) {
  QVWClearError();
  // Declared ahead of the Property pointer's use and destroyed on return, the chain keeps the
  // Property alive through get_Value and releases it on each exit.
  Chain chain;
  IProperty* p = nullptr;
  VARIANT v;
  // Initialised before the lookup, since the failure path clears the variant even when get_Value
  // was never called.
  VariantInit(&v);
  const HRESULT hr = FindProperty(chain, owner, graphic, name, &p);
  if (hr < 0 || p->get_Value(0, &v) < 0) {
    VariantClear(&v);
    Fail(1, kMsgCouldNotGet);
    return kTypeNothing;
  }
  // The value has to be kept before the variant is cleared, because clearing frees the string that
  // KeepValue converts.
  const int32_t type = KeepValue(v);
  VariantClear(&v);
  return type;
}

// Writes the value (the variant is cleared); the failing HRESULT, or the write's.
HRESULT SetProperty(Owner owner, uint32_t graphic, BSTR name, VARIANT value) {
  QVWClearError();
  Chain chain;
  IProperty* p = nullptr;
  HRESULT hr = FindProperty(chain, owner, graphic, name, &p);
  // The variant is passed by value, but its string is still the one held here, so it can be
  // cleared only after the write has returned.
  if (hr >= 0) hr = p->put_Value(0, value);
  VariantClear(&value);
  if (hr < 0) Fail(1, kMsgCouldNotSet);
  // The original HRESULT goes back to the script, while the global record gets just the general
  // message.
  return hr;
}

VARIANT IntValue(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  // Only the low 16 bits are kept and read as signed, so 65535 becomes -1 and 70000 becomes 4464.
  v.iVal = static_cast<int16_t>(value & 0xFFFF);
  return v;
}
VARIANT LongValue(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
// The drawing and graphic setters pass an int32_t, which converts exactly: 3 is written as 3.0.
VARIANT DoubleValue(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}
VARIANT StringValue(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // The new string leaves with the returned variant. SetProperty clears it, so the callers of this
  // function have nothing to free.
  v.bstrVal = qv::ole::WideBstrFromAnsi(qv::ole::AnsiFromBstr(text).c_str());
  return v;
}

}  // namespace

// The readers return only a type code. The value itself waits in the kept results, and 0 means
// that nothing was kept.
CMDLIB_API int32_t CMDLIB_CALL QVWAppPropertyGetX(BSTR name) { return GetProperty(Owner::kApplication, 0, name); }
CMDLIB_API int32_t CMDLIB_CALL QVWDrawingPropertyGetX(BSTR name) { return GetProperty(Owner::kDrawing, 0, name); }
CMDLIB_API int32_t CMDLIB_CALL QVWGraphicPropertyGetX(uint32_t graphic, BSTR name) {
  return GetProperty(Owner::kGraphic, graphic, name);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetInt(BSTR name, int32_t value) {
  return SetProperty(Owner::kApplication, 0, name, IntValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetLong(BSTR name, int32_t value) {
  return SetProperty(Owner::kApplication, 0, name, LongValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetDbl(BSTR name, double value) {
  return SetProperty(Owner::kApplication, 0, name, DoubleValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetString(BSTR name, BSTR value) {
  return SetProperty(Owner::kApplication, 0, name, StringValue(value));
}

CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetInt(BSTR name, int32_t value) {
  return SetProperty(Owner::kDrawing, 0, name, IntValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetLong(BSTR name, int32_t value) {
  return SetProperty(Owner::kDrawing, 0, name, LongValue(value));
}
// The drawing's and the graphic's double setters take a whole number.
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetDbl(BSTR name, int32_t value) {
  return SetProperty(Owner::kDrawing, 0, name, DoubleValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetString(BSTR name, BSTR value) {
  return SetProperty(Owner::kDrawing, 0, name, StringValue(value));
}

CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetInt(uint32_t graphic, BSTR name, int32_t value) {
  return SetProperty(Owner::kGraphic, graphic, name, IntValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetLong(uint32_t graphic, BSTR name, int32_t value) {
  return SetProperty(Owner::kGraphic, graphic, name, LongValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetDbl(uint32_t graphic, BSTR name, int32_t value) {
  return SetProperty(Owner::kGraphic, graphic, name, DoubleValue(value));
}
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetString(uint32_t graphic, BSTR name, BSTR value) {
  return SetProperty(Owner::kGraphic, graphic, name, StringValue(value));
}

// ---- layers ----

namespace {

bool InTable(DrawingRecord* d, int32_t layer) {
  TableRecord* t = LayerGetHandle(d);
  // The full 32-bit value is checked before it is narrowed: 65537 would otherwise turn into 1 and
  // match a different layer. Zero is refused as well, since the walk below uses it as its end
  // mark.
  if (!t || layer <= 0 || layer > 0xFFFF) return false;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it))
    if (id == layer) return true;
  return false;
}

}  // namespace

CMDLIB_API int32_t CMDLIB_CALL QVWLayerPropertyGetX(int32_t layer, BSTR name) {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return static_cast<int32_t>(FailHandle(1, kMsgNoActiveDrawing));
  const uint16_t id = static_cast<uint16_t>(layer);
  // Names compare exactly, case included.
  const std::string n = qv::ole::AnsiFromBstr(name);
  if (n == "Visible" || n == "Frozen" || n == "Readonly") {
    const int32_t on = n == "Visible" ? LayerGetVisible(d, id) : n == "Frozen" ? LayerGetFrozen(d, id)
                                                                                : LayerGetReadOnly(d, id);
    // The same -1 or 0 form as KeepValue gives, so a script reads layer booleans and property
    // booleans alike.
    KeepIntResult(on ? int16_t{-1} : int16_t{0});
    return kTypeBool;
  }
  if (n == "Color" || n == "LineStyle") {
    // Colour and line style share the long result. The style is a smaller number in the engine and
    // is widened for this.
    KeepLongResult(n == "Color" ? LayerGetColor(d, id) : static_cast<int32_t>(LayerGetType(d, id)));
    return kTypeLong;
  }
  if (n == "Name") {
    // The lambda fills a buffer of whatever size WholeText hands it. Its parameter n is that size
    // and hides the property name outside.
    const std::string text = WholeText([d, id](char* b, int32_t n) { return LayerGetName(d, id, b, n); });
    // An empty name answers 0 without reporting an error, whereas a property name that is not
    // listed reports one below.
    if (text.empty()) return kTypeNothing;
    KeepStringResult(text);
    return kTypeString;
  }
  return static_cast<int32_t>(FailHandle(1, kMsgInvalidArguments));
}

namespace {

// The setters' shared frame: the current drawing, then the name's setter
// (category 10, message 6 for a name that is not listed or a value the
// engine refuses).
template <typename Setter>
HRESULT SetLayer(int32_t layer, BSTR name, Setter setter) {
  // The record is cleared before the setter runs, so a failure found afterwards is the one the
  // script sees. The setter's false stands for both an unknown name and a refusal, which the
  // script cannot tell apart.
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  if (!setter(d, static_cast<uint16_t>(layer), qv::ole::AnsiFromBstr(name))) return Fail(10, kMsgInvalidArguments);
  return 0;
}

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL QVWLayerPropertySetInt(int32_t layer, BSTR name, int32_t value) {
  // Reduced to a signed 16-bit value first, as in IntValue: 65535 becomes -1 and counts as on,
  // while 65536 becomes 0 and counts as off.
  const int32_t on = static_cast<int16_t>(value & 0xFFFF);
  return SetLayer(layer, name, [on](DrawingRecord* d, uint16_t id, const std::string& n) {
    // The engine's refusal (no such layer) is a failure too.
    if (n == "Visible") return LayerSetVisible(d, id, on) != 0;
    if (n == "Readonly") return LayerSetReadOnly(d, id, on) != 0;
    return false;
  });
}

CMDLIB_API HRESULT CMDLIB_CALL QVWLayerPropertySetLong(int32_t layer, BSTR name, int32_t value) {
  return SetLayer(layer, name, [value](DrawingRecord* d, uint16_t id, const std::string& n) {
    if (n == "Color") return LayerSetColor(d, id, value) != 0;
    // The colour is passed on at full width, but a line style is cut to its low 16 bits.
    if (n == "linestyle") return LayerSetType(d, id, static_cast<uint16_t>(value)) != 0;
    return false;
  });
}

CMDLIB_API HRESULT CMDLIB_CALL QVWLayerPropertySetString(int32_t layer, BSTR name, BSTR value) {
  // Captured by reference below, which holds because SetLayer calls the setter before it returns.
  const std::string text = qv::ole::AnsiFromBstr(value);
  return SetLayer(layer, name, [&text](DrawingRecord* d, uint16_t id, const std::string& n) {
    if (n == "Name") return LayerSetName(d, id, text.c_str()) != 0;
    return false;
  });
}

CMDLIB_API int32_t CMDLIB_CALL QVWLayersCount() {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return static_cast<int32_t>(FailHandle(1, kMsgNoActiveDrawing));
  TableRecord* t = LayerGetHandle(d);
  if (!t) return static_cast<int32_t>(FailHandle(1, kMsgUnknownGraphic));
  return TableCount(t);
}

CMDLIB_API int32_t CMDLIB_CALL QVWLayersAt(int32_t position) {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return static_cast<int32_t>(FailHandle(1, kMsgNoActiveDrawing));
  TableRecord* t = LayerGetHandle(d);
  if (!t) return static_cast<int32_t>(FailHandle(1, kMsgUnknownGraphic));
  // Positions count from 1 in table order and differ from layer ids: with the ids 1, 4 and 7 in
  // the table, position 2 answers 4. A position below 1 skips the walk and fails like one past the
  // end.
  if (position >= 1) {
    uintptr_t it = 0;
    int32_t i = 1;
    for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it), ++i)
      if (i == position) return id;
  }
  return static_cast<int32_t>(FailHandle(10, kMsgInvalidArguments));
}

CMDLIB_API int32_t CMDLIB_CALL QVWLayerCreate(BSTR name, int32_t visible, int32_t frozen, int32_t read_only,
                                             int32_t colour, int32_t line_style) {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return FailNumbered(1, kMsgNoActiveDrawing, kMsgUnknownGraphic), 0;
  const std::string text = qv::ole::AnsiFromBstr(name);
  const uint16_t id = LayerNew(d, text.c_str(), visible, frozen, read_only, colour, static_cast<uint16_t>(line_style), 0);
  // The engine answers 0 when no layer was made. Otherwise the result is the new layer's id, which
  // the other layer functions take, and not its position.
  return id ? id : static_cast<int32_t>(FailHandle(1, kMsgUnknownGraphic));
}

CMDLIB_API HRESULT CMDLIB_CALL QVWLayerDispose(int32_t layer) {
  QVWClearError();
  DrawingRecord* d = ActiveDrawing();
  if (!d) return FailNumbered(1, kMsgNoActiveDrawing, kMsgUnknownGraphic);
  // Tested on the unnarrowed number, so the cast in the next step cannot pick another layer.
  if (!InTable(d, layer)) return Fail(10, kMsgInvalidArguments);
  LayerDispose(d, static_cast<uint16_t>(layer));
  return 0;
}
