// LineStyles and LineStyle: the drawing's "_LineStyles_" table.  A line
// style is made from an array of dash lengths and hands its dashes back as
// an array of doubles; its description lives in the automation object
// alone (the engine's line style has none).
#include "dash_array.h"
#include "enumtbl.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "convert.h"
#include "style_collections.h"
#include "style_interfaces.h"

namespace norvax {
namespace {

const TableParams kLineStylesParams = {"_LineStyles_", TableOwnerKind::kDrawing, 0, &IID_IDispatch,
                                       NoOwnerApplication::kTableInvalid};

// The alignment the server gives the line styles it makes.
constexpr int32_t kLineStyleAlignment = 1;

class LineStyleObject final : public TableEntryObject<ILineStyle> {
 public:
  explicit LineStyleObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

  NORVAX_DISPATCH_MEMBERS(ILineStyle, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ILineStyle)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_ILineStyle};
    return holder;
  }

  HRESULT get_Application(IDispatch** out) override { return EntryApplication(out); }
  HRESULT get_Description(BSTR* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    // No description is a plain failure, without error information.
    if (!description_) return E_FAIL;
    *out = SysAllocStringLen(description_, SysStringLen(description_));
    return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  HRESULT put_Description(BSTR value) override {
    // The text up to its first zero character.
    BSTR copy = SysAllocString(value ? value : u"");
    if (!copy) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
    SysFreeString(description_);
    description_ = copy;
    return S_OK;
  }
  HRESULT get_Drawing(IDispatch** out) override {
    if (out) *out = nullptr;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  HRESULT get_Index(LONG* out) override { return EntryIndex(out); }
  HRESULT get_Name(BSTR* out) override { return EntryName(out); }
  HRESULT get_Parent(IDispatch** out) override { return EntryParent(out); }
  HRESULT get_PatternLength(double* out) override {
    if (out) *out = 0.0;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  HRESULT get__TableEntryID(LONG* out) override { return EntryID(out); }
  HRESULT Delete() override { return EntryDelete(); }
  HRESULT SetDashes(VARIANT) override { return Report(kMsgNotImplemented, E_NOTIMPL); }
  HRESULT GetDashes(VARIANT* out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    VariantInit(out);
    if (EntryId() == 0) return E_FAIL;
    TableRecord* table = Collection()->ResolveTable();
    if (!table) return Report(kMsgTableInvalid, OLE_E_BLANK);
    return DashesToVariant(table, EntryId(), out);
  }
  HRESULT Duplicate(IDispatch** out) override {
    if (out) *out = nullptr;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }

 protected:
  ~LineStyleObject() override {
    SysFreeString(description_);
    TypeInfo().ReleaseUse();
  }
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_ILineStyle); }

 private:
  HRESULT Report(UINT message, HRESULT result) { return Collection()->Report(message, result); }

  BSTR description_ = nullptr;  // the object's own; null: none
};

class LineStylesCollection final : public TableCollection<ILineStyles> {
 public:
  explicit LineStylesCollection(DrawingObject* owner) : TableCollection(kLineStylesParams, nullptr, owner) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(ILineStyles, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ILineStyles)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_ILineStyles};
    return holder;
  }

  HRESULT Add(BSTR name, VARIANT dashes, VARIANT description, IDispatch** out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    // The array is read in place: its shape is checked before its data is
    // touched, and no more than the engine keeps is copied.
    DashList list;
    HRESULT hr = ReadDashes(dashes, &list);
    if (hr == DISP_E_TYPEMISMATCH) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
    if (FAILED(hr)) return hr;
    TableRecord* table = ResolveTable();
    if (!table) return Report(kMsgUnexpected, E_UNEXPECTED);
    const std::string ansi = name ? qv::ole::AnsiFromWideBstr(name) : std::string();
    const int16_t id = LineStyleNew(table, name ? ansi.c_str() : nullptr, 0, kLineStyleAlignment, list.count,
                                    list.items);
    if (id == 0) return Report(kMsgUnexpected, E_UNEXPECTED);
    hr = ObjectFromId(static_cast<uint16_t>(id), IID_ILineStyle, reinterpret_cast<void**>(out));
    BSTR text = nullptr;
    if (SUCCEEDED(hr) && *out && VariantToBstr(description, &text)) {
      static_cast<ILineStyle*>(*out)->put_Description(text);
      SysFreeString(text);
    }
    return hr;
  }

 protected:
  ~LineStylesCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_ILineStyles); }
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) LineStyleObject(this); }
};

}  // namespace

HRESULT MakeLineStyles(DrawingObject* owner, IUnknown** out) {
  return MakeDrawingTableCollection<LineStylesCollection>(owner, out);
}

}  // namespace norvax
