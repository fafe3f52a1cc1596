// BrushStyles and BrushStyle: the drawing's "_BrushStyles_" table.  A brush
// style is made from a hatch number or a bitmap file; its kind is read
// back as NorvBrushType, and its description lives in the automation
// object alone.
#include "brush_style_add.h"
#include "convert.h"
#include "enumtbl.h"
#include "modlx40.h"
#include "style_collections.h"
#include "style_interfaces.h"

namespace norvax {
namespace {

// Exposes a drawing's brush styles as a collection and its entry objects, both built on shared
// table templates. Add has AddBrushStyleEntry make the table entry, turns the returned id into an
// object through ObjectFromId, and then gives that object its description. An entry object holds
// no table pointer; it asks its collection to resolve the table when the type is read, and reports
// errors through the collection too. Many of the style's properties answer E_NOTIMPL.
const TableParams kBrushStylesParams = {"_BrushStyles_", TableOwnerKind::kDrawing, 0, &IID_IDrawing,
                                        NoOwnerApplication::kTableInvalid};

// NorvBrushType of a style's flag word; -1 for none.
LONG BrushTypeOf(uint16_t flags) {
  // The whole flag word is compared, so a word with further bits set matches no case and gives -1.
  switch (flags) {
    case MODLX_BRUSHSTYLE_BITMAP: return 1;  // norvBrushWinBitmap
    case MODLX_BRUSHSTYLE_HATCH: return 0;   // norvBrushWinHatch
    case MODLX_BRUSHSTYLE_VECTOR: return 2;  // norvBrushVectorHatch
    default: return -1;
  }
}

// One brush style, tied to its collection. The description is the only data it adds to the shared
// entry base, and it never reaches the table, so another object for the same entry would not see
// it.
class BrushStyleObject final : public TableEntryObject<IBrushStyle> {
 public:
  explicit BrushStyleObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

  NORVAX_DISPATCH_MEMBERS(IBrushStyle, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IBrushStyle)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IBrushStyle};
    return holder;
  }

  HRESULT get_Application(IDispatch** out) override { return EntryApplication(out); }
  HRESULT get_Bitmap(LONG* out) override { return NotImplemented(out, 0); }
  HRESULT put_Bitmap(LONG) override { return NotImplemented(); }
  HRESULT get_Color(LONG* out) override { return NotImplemented(out, 0); }
  HRESULT put_Color(LONG) override { return NotImplemented(); }
  HRESULT get_Description(BSTR* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    // Null means that no description was ever set, which is an error. An empty text that was set
    // is a real string and is returned normally.
    if (!description_) return Report(kMsgUnexpected, E_UNEXPECTED);
    *out = SysAllocStringLen(description_, SysStringLen(description_));
    return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  HRESULT put_Description(BSTR value) override {
    // The text up to its first zero character.
    BSTR copy = SysAllocString(value ? value : u"");
    if (!copy) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
    // The old text is freed only after the copy exists, so running out of memory leaves the former
    // description in place. A null value is stored as an empty string, after which reading
    // succeeds.
    SysFreeString(description_);
    description_ = copy;
    return S_OK;
  }
  HRESULT get_Drawing(IDispatch** out) override {
    if (out) *out = nullptr;
    return NotImplemented();
  }
  HRESULT get_HatchStyle(LONG* out) override {
    // The null check comes first because the helper would accept a null pointer and answer
    // E_NOTIMPL instead of E_POINTER.
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    return NotImplemented(out, -1);
  }
  HRESULT put_HatchStyle(LONG) override { return NotImplemented(); }
  HRESULT get_Index(LONG* out) override { return EntryIndex(out); }
  HRESULT get_Name(BSTR* out) override { return EntryName(out); }
  HRESULT get_Parent(IDispatch** out) override { return EntryParent(out); }
  HRESULT get_Patterns(IDispatch** out) override {
    if (out) *out = nullptr;
    return NotImplemented();
  }
  HRESULT get_Type(LONG* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = -1;
    // An id of 0 stands for no entry, so the table is not consulted.
    if (EntryId() == 0) return Report(kMsgUnexpected, E_UNEXPECTED);
    // The table is resolved on each call rather than remembered, so a table that is no longer
    // there gives OLE_E_BLANK instead of a read through an old pointer.
    TableRecord* table = Collection()->ResolveTable();
    if (!table) return Report(kMsgTableInvalid, OLE_E_BLANK);
    const LONG type = BrushTypeOf(BrushStyleGetFlags(table, static_cast<int16_t>(EntryId())));
    // -1 is an internal answer for an unknown kind; it becomes an error, though *out holds the
    // same -1 from the preset.
    if (type < 0) return Report(kMsgUnexpected, E_UNEXPECTED);
    *out = type;
    return S_OK;
  }
  HRESULT get__TableEntryID(LONG* out) override { return EntryID(out); }
  HRESULT Delete() override { return EntryDelete(); }

 protected:
  ~BrushStyleObject() override {
    SysFreeString(description_);
    TypeInfo().ReleaseUse();
  }
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_IBrushStyle); }

 private:
  HRESULT Report(UINT message, HRESULT result) { return Collection()->Report(message, result); }
  HRESULT NotImplemented() { return Report(kMsgNotImplemented, E_NOTIMPL); }
  HRESULT NotImplemented(LONG* out, LONG value) {
    if (out) *out = value;
    return NotImplemented();
  }

  BSTR description_ = nullptr;  // the object's own; null: none
};

class BrushStylesCollection final : public TableCollection<IBrushStyles> {
 public:
  explicit BrushStylesCollection(DrawingObject* owner) : TableCollection(kBrushStylesParams, nullptr, owner) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(IBrushStyles, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IBrushStyles)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_IBrushStyles};
    return holder;
  }

  // The entry is made before its object, since the object is looked up by the new id. A null table
  // needs no check here: AddBrushStyleEntry reports it.
  HRESULT Add(BSTR name, VARIANT hatch_style, VARIANT bitmap_file_name, VARIANT patterns, VARIANT description,
              IDispatch** out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    int16_t id = 0;
    HRESULT hr = AddBrushStyleEntry(ResolveTable(), name, hatch_style, bitmap_file_name, patterns, &id);
    if (FAILED(hr)) return hr;
    // The cast to unsigned stops a negative 16-bit id from being sign-extended: -1 would pass as
    // 65535.
    hr = ObjectFromId(static_cast<uint16_t>(id), IID_IBrushStyle, reinterpret_cast<void**>(out));
    if (FAILED(hr)) return hr;
    BSTR text = nullptr;
    // An omitted or non-text description leaves the object without one, so reading it back fails.
    // put_Description makes its own copy, so the converted text is freed here, and its result is
    // not passed on: the style counts as added even if the text could not be stored.
    if (*out && VariantToBstr(description, &text)) {
      static_cast<IBrushStyle*>(*out)->put_Description(text);
      SysFreeString(text);
    }
    return S_OK;
  }

 protected:
  ~BrushStylesCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_IBrushStyles); }
  // Gives null when memory runs out, as the allocation does not throw.
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) BrushStyleObject(this); }
};

}  // namespace

HRESULT MakeBrushStyles(DrawingObject* owner, IUnknown** out) {
  return MakeDrawingTableCollection<BrushStylesCollection>(owner, out);
}

}  // namespace norvax
