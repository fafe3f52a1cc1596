// The members of IGraphic beyond identity, children and vertices: the
// flags, id, index and name, the layer and styles set by name or by object,
// arc and text geometry, drawing into views, copies, deletion, associative
// subjects, distance, regeneration lock, selection, the kind, and the
// Properties collection; the members this server does not offer answer
// E_NOTIMPL ("Method not implemented.") after their checks.
#include <cmath>
#include <string>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/arc.h"
#include "modlx/draw.h"
#include "modlx/handles.h"
#include "modlx/link.h"
#include "modlx/pick.h"
#include "modlx/records.h"
#include "modlx/text.h"
#include "modlx/undo.h"
#include "modlx/viewport.h"
#include "ole/bstr.h"
#include "properties.h"
#include "vertex_object.h"

namespace norvax {
namespace {

// Flag getters answer 0xFF for true, the same value get_Closed gives. Callers should test for
// nonzero and not compare with VARIANT_TRUE, which is -1.
constexpr NORV_BOOL kTrue = 0xFF;
constexpr uint32_t kCosmeticFlag = GRAPHIC_GENERATED;        // 0x80
constexpr uint32_t kFixedFlag = GRAPHIC_NOT_CHANGEABLE;      // 0x400: the graphic may not be edited
constexpr uint32_t kLinkedVertexFlag = 0x20;                 // a vertex a link may name
constexpr double kDistanceAperture = 1.0E11;
constexpr uint32_t kDistanceMask = 0x8FF;
constexpr int16_t kKeepJustification = 0x1000;
// The longest table entry name the engine takes, with its terminator.
constexpr size_t kEntryNameSize = 128;

// {6A481115-...}, {6A481117-...}, {6A481119-...}, {6A481110-...}: the
// Layer, LineStyle, BrushStyle and View objects' interfaces.
constexpr IID IID_LayerObject = {0x6A481115, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
constexpr IID IID_LineStyleObject = {0x6A481117, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
constexpr IID IID_BrushStyleObject = {0x6A481119, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
constexpr IID IID_ViewObject = {0x6A481110, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// A required number: given, numeric and finite.
bool Number(const VARIANT& v, double* out) { return VariantToDouble(v, out, false) && std::isfinite(*out); }

// Reads a long property of an object by name through its IDispatch (the
// object's own type information says where it is).
HRESULT ReadLongProperty(IUnknown* object, const char16_t* name, LONG* out) {
  *out = 0;
  IDispatch* dispatch = nullptr;
  HRESULT hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (FAILED(hr) || !dispatch) return FAILED(hr) ? hr : E_NOINTERFACE;
  // GetIDsOfNames takes an array of non-const names, so the const is cast away. The name is only
  // read.
  LPOLESTR names[1] = {const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(name))};
  DISPID id = 0;
  hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  ScopedVariant result;
  // Invoke runs only when the name was found. Both outcomes fall through to the Release below, so
  // the dispatch reference is given back before any failure is returned.
  if (SUCCEEDED(hr)) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    hr = dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result.v, nullptr, nullptr);
  }
  dispatch->Release();
  if (FAILED(hr)) return hr;
  int32_t value = 0;
  // The property may come back in another numeric type than long, so the result is converted. What
  // cannot be converted is a type mismatch, and *out keeps the zero set at the start.
  if (!VariantToLong(result.v, &value)) return DISP_E_TYPEMISMATCH;
  *out = value;
  return S_OK;
}

// The table entry id of a Layer, LineStyle or BrushStyle object: the
// object is asked for its interface, then its _TableEntryID is read.
HRESULT TableEntryOfObject(IUnknown* object, REFIID iid, LONG* id) {
  *id = 0;
  // A VARIANT of an object type can hold a null pointer, and SetStyle passes that pointer on
  // unchecked, so the null case has to be caught here.
  if (!object) return E_POINTER;
  IUnknown* typed = nullptr;
  // Asking for the exact interface is the type check: an object that does not answer to iid fails
  // here, before its _TableEntryID is read. Without it, the id of a layer could be set as a brush
  // style, since both are plain numbers.
  HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&typed));
  if (FAILED(hr) || !typed) return FAILED(hr) ? hr : E_NOINTERFACE;
  hr = ReadLongProperty(typed, u"_TableEntryID", id);
  typed->Release();
  return hr;
}

// A by-reference dispatch slot that receives an object (its old object,
// if any, is released); false for any other kind of VARIANT.
bool ObjectSlot(VARIANT* slot) {
  // The type must match exactly. A VARIANT that refers to another VARIANT (VT_BYREF | VT_VARIANT)
  // is not followed, and neither is a slot whose address is null.
  return slot && slot->vt == (VT_BYREF | VT_DISPATCH) && slot->ppdispVal != nullptr;
}
// The slot takes over the caller's reference to object; none is added. ObjectSlot must have
// accepted the slot first, because the address in it is used without a check.
void PutObject(VARIANT* slot, IDispatch* object) {
  if (*slot->ppdispVal) (*slot->ppdispVal)->Release();
  *slot->ppdispVal = object;
}

// The callback get_Properties hands to GraphicProperties::Make. A cast from void* adjusts nothing,
// so owner must have been passed as a CGraphicObject*, not as one of its interface pointers.
GraphicRecord* ResolveForProperties(void* owner) { return static_cast<CGraphicObject*>(owner)->Resolve(); }

}  // namespace

// E_POINTER for a null result, then E_NOTIMPL: the members this server
// does not offer.
#define NORVAX_GRAPHIC_NOT_OFFERED(member, type)             \
  HRESULT CGraphicObject::member(type* out) {                \
    if (!out) return Report(kMsgBadPointer, E_POINTER);      \
    *out = {};                                               \
    GraphicRecord* g = nullptr;                              \
    HRESULT hr = Live(&g);                                   \
    if (FAILED(hr)) return hr;                               \
    return Report(kMsgNotImplemented, E_NOTIMPL);            \
  }
// The empty braces clear each result according to its type: 0 for the numbers and the NORV_BOOL
// values, and a zeroed VARIANT, which is VT_EMPTY, for get_Style.
NORVAX_GRAPHIC_NOT_OFFERED(get_Builtin, NORV_BOOL)
NORVAX_GRAPHIC_NOT_OFFERED(get_RegenType, LONG)
NORVAX_GRAPHIC_NOT_OFFERED(get_Style, VARIANT)
NORVAX_GRAPHIC_NOT_OFFERED(get_Type, LONG)
NORVAX_GRAPHIC_NOT_OFFERED(get_Visible, NORV_BOOL)
NORVAX_GRAPHIC_NOT_OFFERED(get_ZOrder, LONG)
#undef NORVAX_GRAPHIC_NOT_OFFERED

// The puts and methods this server does not offer, after the liveness
// check.
#define NORVAX_GRAPHIC_PUT_NOT_OFFERED(member, type)  \
  HRESULT CGraphicObject::member(type) {              \
    GraphicRecord* g = nullptr;                       \
    HRESULT hr = Live(&g);                            \
    if (FAILED(hr)) return hr;                        \
    return Report(kMsgNotImplemented, E_NOTIMPL);     \
  }
NORVAX_GRAPHIC_PUT_NOT_OFFERED(put_RegenType, LONG)
NORVAX_GRAPHIC_PUT_NOT_OFFERED(put_Root, NORV_BOOL)
NORVAX_GRAPHIC_PUT_NOT_OFFERED(put_Style, VARIANT)
NORVAX_GRAPHIC_PUT_NOT_OFFERED(put_Visible, NORV_BOOL)
#undef NORVAX_GRAPHIC_PUT_NOT_OFFERED

HRESULT CGraphicObject::CheckSpelling(VARIANT, VARIANT) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// There is no liveness check here, so the answer is E_NOTIMPL even when the graphic is gone. Only
// a null out gives a different code.
HRESULT CGraphicObject::get_Callbacks(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The copy and transformation members: E_NOTIMPL without any check, the
// result cleared.
#define NORVAX_GRAPHIC_COPY_NOT_OFFERED(member, params, ...)  \
  HRESULT CGraphicObject::member params {                     \
    if (out) *out = nullptr;                                  \
    return Report(kMsgNotImplemented, E_NOTIMPL);             \
  }
// The parameter list is passed in its own parentheses so that its commas stay within one macro
// argument. It must name its result out, because the macro body clears it by that name. A null out
// is passed over here and does not turn into E_POINTER.
NORVAX_GRAPHIC_COPY_NOT_OFFERED(ConvertType, (VARIANT, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(Explode, (IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(LinearCopyAbsolute, (double, double, double, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(LinearCopyRelative, (double, double, double, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(LinearCopyAngle, (double, double, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(RadialCopyAbsolute, (double, double, double, double, double, double, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(RadialCopyAngle, (double, double, double, double, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(ArrayCopyAbsolute, (double, double, double, LONG, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(ArrayCopyRelative, (double, double, double, LONG, LONG, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(MirrorCopyLine, (double, double, double, double, double, double, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(MirrorCopyAngle, (double, double, double, double, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(Scale, (double, double, double, double, VARIANT, VARIANT, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(RotateAxis, (double, double, double, double, double, double, double, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(RotateAbsolute, (double, double, double, double, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(MoveAbsolute, (double, double, double, IDispatch** out))
NORVAX_GRAPHIC_COPY_NOT_OFFERED(MoveRelative, (double, double, double, IDispatch** out))
#undef NORVAX_GRAPHIC_COPY_NOT_OFFERED

HRESULT CGraphicObject::Transform(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CGraphicObject::BringToFront() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT CGraphicObject::SendToBack() { return Report(kMsgNotImplemented, E_NOTIMPL); }

// --- Flags ------------------------------------------------------------------

// The getter of a flag: result check, liveness, then `read` of the graphic.
#define NORVAX_GRAPHIC_FLAG_GET(member, expression)       \
  HRESULT CGraphicObject::member(NORV_BOOL* out) {        \
    if (!out) return Report(kMsgBadPointer, E_POINTER);   \
    *out = 0;                                             \
    GraphicRecord* g = nullptr;                           \
    HRESULT hr = Live(&g);                                \
    if (FAILED(hr)) return hr;                            \
    const uint32_t flags = prGraphicGetFlags(g);          \
    (void)flags;                                          \
    *out = (expression) ? kTrue : 0;                      \
    return S_OK;                                          \
  }
// Each expression may use flags and g, which the macro body declares. Deleted and Editable are the
// opposite of their bits. With flags 0x480, Cosmetic reads 0xFF because 0x80 is set, and Editable
// reads 0 because 0x400 is set. Root is also true for a graphic without a parent, even if its
// GRAPHIC_ROOT bit is clear.
NORVAX_GRAPHIC_FLAG_GET(get_Cosmetic, flags & kCosmeticFlag)
NORVAX_GRAPHIC_FLAG_GET(get_Deleted, !(flags & GRAPHIC_NORMAL))
NORVAX_GRAPHIC_FLAG_GET(get_Editable, !(flags & kFixedFlag))
NORVAX_GRAPHIC_FLAG_GET(get_Unbounded, flags & GRAPHIC_UNLIMITED)
NORVAX_GRAPHIC_FLAG_GET(get_Root, (flags & GRAPHIC_ROOT) || !GraphicGetParent(g))
#undef NORVAX_GRAPHIC_FLAG_GET

namespace {
// Changes one bit and writes the other flags back as they were read. With flags 0x480, switching
// 0x400 off leaves 0x080, and switching it on leaves 0x480.
void SetFlag(GraphicRecord* g, uint32_t bit, bool on) {
  const uint32_t flags = prGraphicGetFlags(g);
  prGraphicSetFlags(g, on ? flags | bit : flags & ~bit);
}
}  // namespace

HRESULT CGraphicObject::put_Cosmetic(NORV_BOOL value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  SetFlag(g, kCosmeticFlag, value != 0);
  return S_OK;
}

// Marks the graphic without disposing of it, unlike Delete. A nonzero value takes the normal state
// away, which get_Deleted reads as a clear GRAPHIC_NORMAL bit, and zero gives it back. This object
// keeps its record in both cases.
HRESULT CGraphicObject::put_Deleted(NORV_BOOL value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  GraphicSetNormal(g, value == 0);
  return S_OK;
}

HRESULT CGraphicObject::put_Editable(NORV_BOOL value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  // The bit stores the opposite of the property: Editable 0 sets 0x400, and any nonzero value
  // clears it. get_Editable turns it round in the same way.
  SetFlag(g, kFixedFlag, value == 0);
  return S_OK;
}

HRESULT CGraphicObject::put_Unbounded(NORV_BOOL value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  GraphicSetUnlimited(g, value != 0);
  return S_OK;
}

// --- Id, index, name, kind ------------------------------------------------

HRESULT CGraphicObject::get_ID(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  *out = GraphicGetID(g);
  return S_OK;
}

HRESULT CGraphicObject::put_ID(LONG value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  // Links refer to their subjects by id: GetSubjectLink takes the id from the link and looks the
  // graphic up by it. An id that a link names should therefore not be changed without thought for
  // that link.
  GraphicSetID(g, value);
  return S_OK;
}

HRESULT CGraphicObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  IDispatch* parent = nullptr;
  // A graphic's index is its place among its parent's graphics, so the parent's collection is
  // fetched and asked to find this graphic by its handle, the value get__Handle returns.
  hr = GetParentGraphics(&parent);
  if (FAILED(hr)) return hr;
  // The pointer is declared as IDispatch but is used as IGraphics without a QueryInterface. This
  // holds only as long as GetParentGraphics returns the collection's IGraphics pointer.
  hr = reinterpret_cast<IGraphics*>(parent)->_FindIndex(static_cast<LONG>(HandleFromGraphic(g)), out);
  // The reference from GetParentGraphics is released before the result of the search is returned,
  // so a failed search does not leak it.
  parent->Release();
  return hr;
}

HRESULT CGraphicObject::put_Name(BSTR value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  // A null BSTR counts as an empty string in COM, so it sets an empty name. The engine gets a C
  // string, so a name with a zero character inside ends there.
  const std::string text = value ? qv::ole::AnsiFromWideBstr(value) : std::string();
  GraphicSetInfoString(g, text.c_str());
  return S_OK;
}

// Gives the engine's own kind number, the same one that Delete compares with GRAPHIC_KIND_ROOT and
// GetSubjectLink with GRAPHIC_KIND_TEXT. get_Type is a separate member and answers E_NOTIMPL.
HRESULT CGraphicObject::get_TypeByValue(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  *out = GraphicGetKind(g);
  return S_OK;
}

// --- Layer and styles -----------------------------------------------------

// The getters return no object: E_UNEXPECTED after their checks.
#define NORVAX_GRAPHIC_STYLE_GET(member)                  \
  HRESULT CGraphicObject::member(VARIANT* out) {          \
    if (!out) return Report(kMsgBadPointer, E_POINTER);   \
    VariantInit(out);                                     \
    GraphicRecord* g = nullptr;                           \
    HRESULT hr = Live(&g);                                \
    if (FAILED(hr)) return hr;                            \
    return Report(kMsgUnexpected, E_UNEXPECTED);          \
  }
// VariantInit marks the result as VT_EMPTY without freeing what it held before, as suits an out
// parameter. A caller that reuses a VARIANT must clear it first.
NORVAX_GRAPHIC_STYLE_GET(get_BrushStyle)
NORVAX_GRAPHIC_STYLE_GET(get_Layer)
NORVAX_GRAPHIC_STYLE_GET(get_LineStyle)
#undef NORVAX_GRAPHIC_STYLE_GET

namespace {
// Tells SetStyle which look-up, which interface and which engine setter belong together. A new
// value needs a branch in all three places.
enum class StyleTable { kBrush, kLayer, kLine };
}  // namespace

// The setters take a name of the drawing's table or an object of that
// table; an unknown name sets nothing.
static HRESULT SetStyle(CGraphicObject* self, StyleTable table, const VARIANT& value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = self->Live(&g);
  if (FAILED(hr)) return hr;
  // Names are looked up in the tables of the graphic's drawing, so a graphic without one cannot be
  // given a style. This also holds when the value is an object.
  DrawingRecord* drawing = self->DrawingOf();
  if (!drawing) return self->Report(kMsgUnexpected, E_UNEXPECTED);
  ScopedVariant copy;
  // Script callers often pass variables by reference. VariantCopyInd follows the reference, so the
  // tests below see plain VT_BSTR, VT_DISPATCH or VT_UNKNOWN.
  hr = VariantCopyInd(&copy.v, &value);
  if (FAILED(hr)) return hr;
  LONG id = 0;
  if (copy.v.vt == VT_BSTR) {
    std::string name = qv::ole::AnsiFromWideBstr(copy.v.bstrVal);
    // With the terminator a name may take 128 bytes, so a longer one is cut to fit: of 130 bytes
    // the first 127 are kept and looked up.
    if (name.size() >= kEntryNameSize) name.resize(kEntryNameSize - 1);
    if (table == StyleTable::kLayer) {
      id = LayerGetID(drawing, name.c_str());
    } else {
      TableRecord* t = table == StyleTable::kBrush ? BrushStyleGetHandle(drawing) : LineStyleGetHandle(drawing);
      if (!t) return self->Report(kMsgUnexpected, E_UNEXPECTED);
      id = static_cast<uint16_t>(table == StyleTable::kBrush ? BrushStyleGetID(t, name.c_str())
                                                              : LineStyleGetID(t, name.c_str()));
    }
  } else if (copy.v.vt == VT_DISPATCH || copy.v.vt == VT_UNKNOWN) {
    const IID& iid = table == StyleTable::kBrush   ? IID_BrushStyleObject
                     : table == StyleTable::kLayer ? IID_LayerObject
                                                   : IID_LineStyleObject;
    // punkVal is read for both object types. It shares its place in the VARIANT with pdispVal, and
    // IDispatch derives from IUnknown, so the pointer is good for either.
    hr = TableEntryOfObject(copy.v.punkVal, iid, &id);
    if (FAILED(hr)) return hr;
  } else {
    return self->Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  }
  // Zero is the answer for a name that was not found. Only the low 16 bits are tested because only
  // they are stored: an id of 0x10000 from an object would become 0 and is refused too.
  if (static_cast<uint16_t>(id) == 0) return self->Report(kMsgUnexpected, E_UNEXPECTED);
  // The setters take a signed 16-bit entry, so ids above 32767 turn negative but keep their bits:
  // 40000 is passed as -25536.
  const auto entry = static_cast<int16_t>(static_cast<uint16_t>(id));
  // The graphic is changed only here, after every check has passed, so a failed call leaves its
  // style as it was.
  switch (table) {
    case StyleTable::kBrush: GraphicSetBrushStyle(g, entry); break;
    case StyleTable::kLayer: GraphicSetLayer(g, entry); break;
    case StyleTable::kLine: GraphicSetPenStyle(g, entry); break;
  }
  return S_OK;
}

HRESULT CGraphicObject::put_BrushStyle(VARIANT value) { return SetStyle(this, StyleTable::kBrush, value); }
HRESULT CGraphicObject::put_Layer(VARIANT value) { return SetStyle(this, StyleTable::kLayer, value); }
HRESULT CGraphicObject::put_LineStyle(VARIANT value) { return SetStyle(this, StyleTable::kLine, value); }

// --- Properties -------------------------------------------------------------

HRESULT CGraphicObject::get_Properties(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  // kept is a reference to the object's own slot, so the assignment below stores the collection
  // for later calls. Every call after the first finds it there and makes nothing new.
  IUnknown*& kept = PropertiesSlot();
  if (!kept) {
    GraphicProperties* made = nullptr;
    // The two uses of this differ: the first is passed as the IGraphic interface, the second as
    // the plain CGraphicObject* that ResolveForProperties casts back to. The collection reaches
    // the record through that callback and is not given the record's address here.
    hr = GraphicProperties::Make(static_cast<IGraphic*>(this), &ResolveForProperties, this, App(), &made);
    if (FAILED(hr)) return hr;
    kept = static_cast<IProperties*>(made);
  }
  // The slot keeps its own reference, and QueryInterface adds another for the caller. Releasing
  // the result therefore does not empty the slot.
  return kept->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// --- Geometry -----------------------------------------------------------------

HRESULT CGraphicObject::ArcSet(VARIANT xcenter, VARIANT ycenter, VARIANT zcenter, VARIANT major_axis,
                               VARIANT minor_axis, VARIANT start_angle, VARIANT end_angle, VARIANT rotation_angle) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  double x = 0, y = 0, z = 0, major = 0;
  // The centre and the major axis are needed in every form. A missing, non-numeric or infinite
  // value ends the call before the graphic is touched.
  if (!Number(xcenter, &x) || !Number(ycenter, &y) || !Number(zcenter, &z) || !Number(major_axis, &major))
    return E_FAIL;
  double minor = 0, start = 0, end = 0, rotation = 0;
  int32_t done = 0;
  // The arguments left out choose the form. Without a minor axis and start angle, major is the
  // radius of a full circle. A start angle without a minor axis makes a circular arc and requires
  // the end angle. A minor axis makes both angles required, and the rotation may still be left
  // out. Thus centre 0, 0, 0 with major 5 and nothing more goes to ArcSetXYR with radius 5. The
  // rotation is read only when a minor axis is given.
  if (IsMissing(minor_axis)) {
    if (IsMissing(start_angle)) {
      done = ArcSetXYR(g, x, y, z, major);
    } else {
      if (!Number(start_angle, &start) || !Number(end_angle, &end)) return E_FAIL;
      done = ArcSetXYRSE(g, x, y, z, major, start, end);
    }
  } else {
    if (!Number(minor_axis, &minor) || !Number(start_angle, &start) || !Number(end_angle, &end)) return E_FAIL;
    if (IsMissing(rotation_angle)) {
      done = ArcSetXYRRSE(g, x, y, z, major, minor, start, end);
    } else {
      if (!Number(rotation_angle, &rotation)) return E_FAIL;
      done = ArcSetXYRRSERot(g, x, y, z, major, minor, start, end, rotation);
    }
  }
  // The engine's setters answer zero on failure, which becomes E_FAIL.
  return done ? S_OK : E_FAIL;
}

HRESULT CGraphicObject::TextSet(VARIANT text, VARIANT x, VARIANT y, VARIANT z, VARIANT width, VARIANT height,
                                VARIANT angle) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  double px = 0, py = 0, pz = 0, w = 0, h = 0, a = 0;
  if (!Number(x, &px) || !Number(y, &py) || !Number(z, &pz) || !Number(width, &w) || !Number(height, &h))
    return E_FAIL;
  // The angle is the only number that may be left out, and it then stays 0. If it is given, it
  // must be a finite number like the others.
  if (!IsMissing(angle) && !Number(angle, &a)) return E_FAIL;
  std::string string;
  // A missing text is set as an empty string; the text the graphic had before is not kept.
  if (!IsMissing(text)) {
    BSTR b = nullptr;
    if (!VariantToBstr(text, &b)) return E_FAIL;
    string = qv::ole::AnsiFromWideBstr(b);
    // The BSTR made by VariantToBstr belongs to this method and is freed once its text has been
    // converted.
    SysFreeString(b);
  }
  // The engine takes the position as a vertex, so a temporary one is made for the call. It is
  // disposed of before the result is tested, so that success and failure both free it.
  VertexRecord* at = VertexNewEx(px, py, pz);
  if (!at) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  const int32_t done = TextSetVWHAEx(g, at, w, h, a, string.c_str(), kKeepJustification);
  VertexDispose(&at);
  return done ? S_OK : E_FAIL;
}

// --- Drawing, copies, deletion --------------------------------------------------

HRESULT CGraphicObject::Draw(VARIANT view) {
  GraphicRecord* g = Resolve();
  // Draw uses Resolve and reports OLE_E_BLANK itself when the graphic is gone.
  if (!g) return Report(kMsgObjectGone, OLE_E_BLANK);
  DrawingRecord* own = GraphicGetDrawing(g);
  Viewport* viewport = nullptr;
  DrawingRecord* drawing = nullptr;
  if (!IsMissing(view)) {
    ScopedVariant copy;
    HRESULT hr = VariantCopyInd(&copy.v, &view);
    if (FAILED(hr)) return hr;
    if ((copy.v.vt != VT_DISPATCH && copy.v.vt != VT_UNKNOWN) || !copy.v.punkVal)
      return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
    IUnknown* typed = nullptr;
    // The View interface is asked for to make sure that the object is a view before its _Handle is
    // trusted to name a viewport.
    hr = copy.v.punkVal->QueryInterface(IID_ViewObject, reinterpret_cast<void**>(&typed));
    if (FAILED(hr) || !typed) return FAILED(hr) ? hr : E_NOINTERFACE;
    LONG handle = 0;
    hr = ReadLongProperty(typed, u"_Handle", &handle);
    typed->Release();
    if (FAILED(hr)) return hr;
    // The number is turned back into a record as a viewport handle. If no such viewport is found,
    // nothing is drawn.
    viewport = static_cast<Viewport*>(HandleToRecord(static_cast<uint32_t>(handle), HANDLE_KIND_VIEWPORT));
    if (!viewport) return E_FAIL;
    drawing = ViewportGetDrawing(viewport);
    // A graphic that belongs to a drawing can only be drawn in a view of that same drawing. One
    // that belongs to none may go to any view and is attached below.
    if (own && own != drawing) return E_FAIL;
  } else {
    drawing = own ? own : DrawingOf();
    if (!drawing) return E_FAIL;
  }
  uintptr_t it = 0;
  // Without a given view, drawing starts at the drawing's first viewport, and it keeps the place
  // for DrawingViewportNext. A drawing with no viewport fails here, before the graphic is
  // attached.
  if (!viewport && !(viewport = DrawingViewportFirst(drawing, &it))) return E_FAIL;
  // A free graphic joins the view's drawing for the drawing only.
  const bool attach = !own && drawing;
  // From here to the detaching below there must be no early return, or a free graphic would stay
  // in a drawing it was only lent to.
  if (attach) GraphicAttach(g, drawing);
  // The argument is tested again because viewport is set in both cases by now. A missing view
  // means every viewport of the drawing, a given one means just that view.
  if (IsMissing(view)) {
    for (; viewport; viewport = DrawingViewportNext(drawing, &it)) GraphicDrawEx2(g, nullptr, viewport, 3, 1);
  } else {
    GraphicDrawEx2(g, nullptr, viewport, 3, 1);
  }
  if (attach) GraphicAttach(g, nullptr);
  return S_OK;
}

HRESULT CGraphicObject::Duplicate(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 4);
  if (!copy) return Report(kMsgEngineFailure, E_FAIL);
  // The copy joins the parent of its original. A root's copy gets no parent, even if the root has
  // one, and so stays free, like the copy of a graphic without a parent.
  GraphicRecord* parent = (prGraphicGetFlags(g) & GRAPHIC_ROOT) ? nullptr : GraphicGetParent(g);
  if (parent) GraphicAdd(parent, copy);
  CGraphicObject* object = nullptr;
  hr = GetGraphicObject(copy, &object, true, App());
  // Without an object nobody could reach the copy through this call, so it is disposed of, even
  // when it has already been added to the parent.
  if (FAILED(hr)) {
    GraphicDispose(&copy);
    return hr;
  }
  // A copy left free goes with its object.
  if (!parent) object->CarryFreeGraphic();
  *out = static_cast<IGraphic*>(object);  // the look-up's reference
  return S_OK;
}

// Disposes of the graphic for good, where put_Deleted only marks it. A graphic outside any drawing
// skips the undo step, since the ring is looked up through the drawing.
HRESULT CGraphicObject::Delete() {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  // A drawing's root stays: its drawing and its pick entries hold it.
  if ((prGraphicGetFlags(g) & GRAPHIC_ROOT) || GraphicGetKind(g) == GRAPHIC_KIND_ROOT)
    return Report(kMsgUnexpected, E_UNEXPECTED);
  // Out of the undo ring first, so that no record touches it afterwards.
  if (DrawingRecord* drawing = GraphicGetDrawing(g)) UndoForgetGraphic(drawing, g);
  GraphicDispose(&g);  // tells this object (Attach(0)): it is empty now
  return S_OK;
}

// --- Links and distance -------------------------------------------------------------

HRESULT CGraphicObject::GetSubjectLink(VARIANT vertex_index, VARIANT link_index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  DrawingRecord* drawing = DrawingOf();
  if (!drawing) return Report(kMsgUnexpected, E_UNEXPECTED);
  // A null match stands for no vertex condition, so every link of the graphic counts. With a
  // vertex index it becomes the record that the subjects' vertices are compared with.
  VertexRecord* match = nullptr;
  if (!IsMissing(vertex_index)) {
    IDispatch* vertex = nullptr;
    CVerticesCollection* vertices = VertexCollection();
    if (!vertices) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
    hr = static_cast<IVertices*>(vertices)->get_Item(vertex_index, &vertex);
    if (FAILED(hr)) return hr;
    hr = GetVertexHandle(vertex, &match);
    // The vertex object was only needed to reach its record. It is released before the result of
    // GetVertexHandle is tested, so the failure path frees it as well.
    vertex->Release();
    if (FAILED(hr)) return hr;
  }
  int32_t counter = 0;
  if (!VariantToLong(link_index, &counter, true)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  GraphicRecord* found = nullptr;
  uintptr_t it = 0;
  // Walks the drawing's links that belong to g, with it holding the place between calls.
  for (uint16_t link = LinkGetFirst(drawing, &it, nullptr, g); link; link = LinkGetNext(drawing, &it, nullptr, g)) {
    GraphicRecord* subject = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, link));
    // A link whose subject id leads to no graphic ends the whole search with E_FAIL; it is not
    // passed over.
    if (!subject) return E_FAIL;
    bool matches = match == nullptr;
    if (!matches) {
      // For a text every vertex may match. For other kinds a vertex must carry the 0x20 flag
      // besides being equal to match. The inner loop stops at the first vertex that fits, so a
      // subject counts once per link.
      const bool every_vertex = GraphicGetKind(subject) == GRAPHIC_KIND_TEXT;
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(subject, &vi, 0, -1); v && !matches;
           v = GraphicVertexNext(subject, &vi, 0, -1))
        matches = (every_vertex || (VertexGetFlags(v) & kLinkedVertexFlag)) && VertexEqual(v, match);
    }
    // The link index counts the subjects that match, so that a vertex and
    // an index together pick the index-th link at that vertex.
    if (!matches) continue;
    // The index starts at zero. With index 1 and subjects A, B and C of which only B and C match,
    // A is skipped, B lowers the counter to 0, and C is found.
    if (counter == 0) {
      found = subject;
      break;
    }
    --counter;
  }
  // An index beyond the last match is not an error: the caller gets S_OK and a null object, so the
  // result has to be tested before use.
  if (!found) return S_OK;
  return GetGraphicDispatch(found, out, true, App());
}

HRESULT CGraphicObject::GetDistance(double x, double y, double z, VARIANT* closest_vertex, VARIANT* closest_child,
                                    double* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  GraphicRecord* g = Resolve();
  // A graphic that is gone or has no drawing answers S_FALSE, which still passes SUCCEEDED.
  // Callers must compare with S_OK before they use the distance.
  if (!g || !DrawingOf()) return S_FALSE;
  // The engine reads point and writes its findings into nearest and scratch, so all three must
  // exist before the call. If one cannot be made, the others are freed, and the distance is not
  // computed.
  VertexRecord* point = VertexNewEx(x, y, z);
  VertexRecord* nearest = VertexNewFromEx(nullptr);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!point || !nearest || !scratch) {
    VertexDispose(&point);
    VertexDispose(&nearest);
    GraphicDispose(&scratch);
    return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  GraphicRecord* hit = nullptr;
  *out = GraphicGetDistanceEx(g, nullptr, point, nullptr, nearest, scratch, &hit, kDistanceAperture, kDistanceMask,
                              0, 0);
  VertexDispose(&point);
  // The nearest point's vertex and the scratch graphic go to the slots
  // that can take an object; what is not handed out is freed.
  if (ObjectSlot(closest_vertex)) {
    CVertexObject* object = nullptr;
    // If no object can be made, the slot keeps its old content and nearest stays set, so the
    // disposal at the end frees it. The distance is still returned with S_OK.
    if (SUCCEEDED(GetVertexObject(nearest, &object, true, App()))) {
      PutObject(closest_vertex, reinterpret_cast<IDispatch*>(static_cast<IVertex*>(object)));
      nearest = nullptr;  // the object owns it now
    }
  }
  if (ObjectSlot(closest_child)) {
    CGraphicObject* object = nullptr;
    if (SUCCEEDED(GetGraphicObject(scratch, &object, true, App()))) {
      // The scratch graphic was made without a parent, so nothing else would free it. The object
      // is told to carry it before it goes to the caller.
      object->CarryFreeGraphic();
      PutObject(closest_child, static_cast<IGraphic*>(object));
      // Clearing the pointer leaves nothing for GraphicDispose below to free. Otherwise the
      // caller's object would hold a graphic that is already gone.
      scratch = nullptr;
    }
  }
  VertexDispose(&nearest);
  GraphicDispose(&scratch);
  return S_OK;
}

// --- Regeneration lock and selection -------------------------------------------------

HRESULT CGraphicObject::RegenLock(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  *out = GraphicRegenLock(g);
  return S_OK;
}

HRESULT CGraphicObject::RegenUnlock(VARIANT lock_count) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  // A missing count is passed to the engine as -1. A count that is given but cannot be converted
  // is a type mismatch, and the lock stays as it was.
  int32_t count = -1;
  if (!IsMissing(lock_count) && !VariantToLong(lock_count, &count))
    return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  GraphicRegenUnlock(g, count);
  return S_OK;
}

// Select and Unselect share this path. The engine's state changes first and the application is
// told afterwards, so whoever reacts to the notice finds the new selection. The notice is sent
// even when the graphic was already in the wanted state, and it is left out when the object has no
// application.
static HRESULT SetSelection(CGraphicObject* self, bool on) {
  GraphicRecord* g = nullptr;
  HRESULT hr = self->Live(&g);
  if (FAILED(hr)) return hr;
  GraphicSetSelected(g, on ? 1 : 0);
  if (ApplicationObject* app = self->App()) app->NotifySelectionChanged();  // its answer does not matter
  return S_OK;
}

HRESULT CGraphicObject::Select() { return SetSelection(this, true); }
HRESULT CGraphicObject::Unselect() { return SetSelection(this, false); }

}  // namespace norvax
