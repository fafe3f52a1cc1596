// Layers and Layer: the drawing's "_Layers_" table.  Layers.Add makes a
// layer or updates the one of that name; a Layer reads and sets its
// visibility, frozen and editable flags, colour and drawing order, and
// walks the graphics on it.  The Layer's members pass its entry id to the
// engine as it is, 0 too once the layer is deleted: the engine answers 0
// for an id without a layer and changes nothing.
#include "layer.h"

#include <string>

#include "convert.h"
#include "drawing.h"
#include "graphic_object.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "style_collections.h"
#include "style_interfaces.h"

namespace norvax {
namespace {

// Passed to the TableCollection base by the constructor below; it names the table and says that a
// drawing owns it.
const TableParams kLayersParams = {"_Layers_", TableOwnerKind::kDrawing, 0, &IID_IDispatch,
                                   NoOwnerApplication::kTableInvalid};

// The line-style type every layer Layers.Add makes or updates gets.
constexpr uint16_t kLayerType = 1;

// The flag getters answer this value or 0, while the setters take any non-zero value as true.
constexpr NORV_BOOL kTrue = 255;

// The Drawing object a collection link's owner is (no reference added).
DrawingObject* OwnerOf(TableCollectionLink* collection) {
  // OwnerAs hands back a counted reference. It is given up below once the object pointer is worked
  // out, so callers have nothing to release.
  void* drawing = nullptr;
  if (FAILED(collection->OwnerAs(IID_IDrawing, &drawing)) || !drawing) return nullptr;
  // The void pointer holds an IDrawing, so it is cast to that first. Going straight to
  // DrawingObject would skip any pointer adjustment between the interface and the class.
  auto* object = static_cast<DrawingObject*>(static_cast<IDrawing*>(drawing));
  // The collection's owner outlives this call: it clears the collection's
  // pointer before it goes.
  static_cast<IDrawing*>(drawing)->Release();
  return object;
}

// Clones of a layer's enumerator are made by the layer again.
HRESULT LayerEnumeratorMaker(IUnknown* collection, IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The query checks that the collection is a layer and keeps it alive while the enumerator is
  // built. The reference goes back whether or not that succeeds, and hr keeps the enumerator's own
  // result.
  void* layer = nullptr;
  HRESULT hr = collection->QueryInterface(IID_ILayer, &layer);
  if (FAILED(hr)) return hr;
  hr = NewLayerEnumerator(static_cast<LayerObject*>(static_cast<ILayer*>(layer)), out);
  static_cast<ILayer*>(layer)->Release();
  return hr;
}

// TableCollection does the general table work. This class adds what is particular to layers: Add,
// the interface answered, and the LayerObject that stands for an entry. Each instance counts as
// one use of the shared type information, given back in the destructor.
class LayersCollection final : public TableCollection<ILayers> {
 public:
  explicit LayersCollection(DrawingObject* owner) : TableCollection(kLayersParams, nullptr, owner) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(ILayers, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ILayers)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_ILayers};
    return holder;
  }

  HRESULT Add(BSTR name, VARIANT visible, VARIANT editable, VARIANT frozen, VARIANT color, VARIANT, VARIANT,
              VARIANT, VARIANT z_order, IDispatch** out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    // A null name becomes an empty string here, yet LayerNew below still gets a null pointer, so
    // the engine can tell no name from an empty one.
    const std::string ansi = name ? qv::ole::AnsiFromWideBstr(name) : std::string();
    // Only a VT_BOOL changes a flag, only a number the colour or order.
    int32_t is_visible = 1, is_editable = 1, is_frozen = 0, colour = 0, order = 0;
    // Scratch value, read only after VariantToBool reports success, so an omitted flag keeps its
    // default. With frozen alone given as true, LayerNew gets visible 1, frozen 1 and read-only 0.
    int32_t given = 0;
    if (VariantToBool(visible, &given)) is_visible = given != 0;
    if (VariantToBool(editable, &given)) is_editable = given != 0;
    if (VariantToBool(frozen, &given)) is_frozen = given != 0;
    VariantToLong(color, &colour);
    VariantToLong(z_order, &order);
    DrawingObject* owner = OwnerOf(this);
    // A missing owner or drawing leaves the id at 0 and so ends in the same engine failure report
    // as a refused LayerNew.
    DrawingRecord* drawing = owner ? owner->Engine() : nullptr;
    // The engine keeps read-only where callers say editable, hence the negation. The order is cut
    // to 16 bits: 65537 arrives as 1, and -1 as 65535.
    const uint16_t id = drawing ? LayerNew(drawing, name ? ansi.c_str() : nullptr, is_visible, is_frozen,
                                           !is_editable, colour, kLayerType, static_cast<uint16_t>(order))
                                : 0;
    if (id == 0) return Report(kMsgEngineFailure, E_FAIL);
    // ILayer begins with IDispatch's slots, so the pointer asked for as IID_ILayer can be handed
    // out as an IDispatch.
    return ObjectFromId(id, IID_ILayer, reinterpret_cast<void**>(out));
  }

 protected:
  ~LayersCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_ILayers); }
  // Gives null when memory runs out, so no C++ exception starts here and crosses the COM boundary.
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) LayerObject(this); }
};

}  // namespace

HRESULT MakeLayers(DrawingObject* owner, IUnknown** out) {
  return MakeDrawingTableCollection<LayersCollection>(owner, out);
}

// ---- The Layer object ----------------------------------------------------------

TypeInfoHolder& LayerObject::TypeInfo() {
  // Built on the first call and shared by all Layer objects; the constructor and destructor below
  // must stay paired on its use count.
  static TypeInfoHolder holder{IID_ILayer};
  return holder;
}

LayerObject::LayerObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

LayerObject::~LayerObject() { TypeInfo().ReleaseUse(); }

// IGraphics is a base of ILayer, so both interfaces are answered from one pointer and one table of
// operations. Everything else is left to the helper for table items.
void* LayerObject::FindInterface(REFIID iid) {
  if (iid == IID_IGraphics) return static_cast<IGraphics*>(static_cast<ILayer*>(this));
  return ItemInterfaceOf(iid, IID_ILayer);
}

DrawingObject* LayerObject::Owner() { return OwnerOf(Collection()); }

DrawingRecord* LayerObject::EngineDrawing() {
  DrawingObject* owner = Owner();
  return owner ? owner->Engine() : nullptr;
}

ApplicationObject* LayerObject::App() {
  DrawingObject* owner = Owner();
  return owner ? owner->App() : nullptr;
}

// Either out pointer may be null. Both are cleared first and filled only after every check, so a
// failure never leaves one of them set. A missing owner or a failing GetRootGraphic gives E_FAIL;
// success without a root or its object gives E_UNEXPECTED. Nothing is reported here, so callers
// choose the error information.
HRESULT LayerObject::RootGraphic(GraphicRecord** graphic, CGraphicObject** object) {
  if (graphic) *graphic = nullptr;
  if (object) *object = nullptr;
  DrawingObject* owner = Owner();
  if (!owner) return E_FAIL;
  GraphicRecord* root = nullptr;
  HRESULT hr = owner->GetRootGraphic(&root);
  if (FAILED(hr)) return E_FAIL;
  if (!root || !owner->RootGraphicObject()) return E_UNEXPECTED;
  if (graphic) *graphic = root;
  if (object) *object = owner->RootGraphicObject();
  return S_OK;
}

HRESULT LayerObject::Drawing(DrawingRecord** out) {
  *out = EngineDrawing();
  // Getters and setters return this failure at once, so no engine call below is made with a null
  // drawing.
  return *out ? S_OK : Report(kMsgUnexpected, E_UNEXPECTED);
}

// The enumerator walks from the root's object and is told the layer's id as it stands now. The
// maker passed along lets a clone come back through this function.
HRESULT NewLayerEnumerator(LayerObject* layer, IEnumVARIANT** out) {
  *out = nullptr;
  CGraphicObject* root = nullptr;
  HRESULT hr = layer->RootGraphic(nullptr, &root);
  if (FAILED(hr)) return hr;
  return CGraphicEnumerator::Create(root, static_cast<ILayer*>(layer), LayerEnumeratorMaker, false, layer->LayerId(),
                                    out);
}

// ---- Graphics members of the layer's own ---------------------------------------

HRESULT LayerObject::get_Application(IDispatch** out) { return EntryApplication(out); }

HRESULT LayerObject::get_Drawing(IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::get_Parent(IDispatch** out) { return EntryParent(out); }

HRESULT LayerObject::get__NewEnum(IUnknown** out) {
  // The application is checked before the out pointer, so a layer without one reports E_UNEXPECTED
  // even when out is null.
  if (!App()) return Report(kMsgUnexpected, E_UNEXPECTED);
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // A local of the exact type receives the enumerator, so the caller's pointer stays null on
  // failure.
  IEnumVARIANT* items = nullptr;
  HRESULT hr = NewLayerEnumerator(this, &items);
  if (FAILED(hr)) return hr;
  *out = items;  // IEnumVARIANT is an IUnknown
  return S_OK;
}

// ---- The layer's own members ---------------------------------------------------

HRESULT LayerObject::get_BrushStyle(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  return NotImplemented();
}

HRESULT LayerObject::put_BrushStyle(VARIANT) { return NotImplemented(); }

HRESULT LayerObject::get_Color(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  *out = LayerGetColor(drawing, LayerId());
  return S_OK;
}

HRESULT LayerObject::put_Color(LONG value) {
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  LayerSetColor(drawing, LayerId(), value);
  return S_OK;
}

// The inverse of the engine's read-only flag. For a deleted layer the engine answers 0, so
// Editable reads 255 while Visible and Frozen read 0.
HRESULT LayerObject::get_Editable(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  *out = LayerGetReadOnly(drawing, LayerId()) == 0 ? kTrue : 0;
  return S_OK;
}

HRESULT LayerObject::put_Editable(NORV_BOOL value) {
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  // Inverted again on the way in: 255 stores read-only 0, and 0 stores read-only 1.
  LayerSetReadOnly(drawing, LayerId(), value == 0);
  return S_OK;
}

HRESULT LayerObject::get_Frozen(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  *out = LayerGetFrozen(drawing, LayerId()) != 0 ? kTrue : 0;
  return S_OK;
}

HRESULT LayerObject::put_Frozen(NORV_BOOL value) {
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  // The comparison turns any non-zero value into 1 before it reaches the engine.
  LayerSetFrozen(drawing, LayerId(), value != 0);
  return S_OK;
}

HRESULT LayerObject::get_Index(LONG* out) { return EntryIndex(out); }

HRESULT LayerObject::get_LineStyle(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::put_LineStyle(VARIANT) { return NotImplemented(); }

HRESULT LayerObject::get_Name(BSTR* out) { return EntryName(out); }

HRESULT LayerObject::put_Name(BSTR value) { return EntryPutName(value); }

HRESULT LayerObject::get_Properties(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::get_Style(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::put_Style(VARIANT) { return NotImplemented(); }

HRESULT LayerObject::get_Visible(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  *out = LayerGetVisible(drawing, LayerId()) != 0 ? kTrue : 0;
  return S_OK;
}

HRESULT LayerObject::put_Visible(NORV_BOOL value) {
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  LayerSetVisible(drawing, LayerId(), value != 0);
  return S_OK;
}

HRESULT LayerObject::get_ZOrder(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  *out = static_cast<LONG>(LayerGetOrder(drawing, LayerId()));
  return S_OK;
}

HRESULT LayerObject::put_ZOrder(LONG value) {
  DrawingRecord* drawing = nullptr;
  HRESULT hr = Drawing(&drawing);
  if (FAILED(hr)) return hr;
  // Only the low 16 bits are kept, as in Layers.Add: 65535 is stored as it is, 65536 becomes 0.
  LayerSetOrder(drawing, LayerId(), static_cast<uint16_t>(value));
  return S_OK;
}

HRESULT LayerObject::get__TableEntryID(LONG* out) { return EntryID(out); }

// Removes the table entry, not this object, which lives on until its last reference is released.
HRESULT LayerObject::Delete() { return EntryDelete(); }

HRESULT LayerObject::Duplicate(BSTR, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

}  // namespace norvax
