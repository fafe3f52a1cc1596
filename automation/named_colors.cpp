// NamedColors and NamedColor: the application's "_NamedColors_" table (the
// colour palette read from the INI file).  Only the template's members
// work; the colour values and Add are not offered.
#include "table_collections.h"
#include "table_interfaces.h"

namespace norvax {

// Exposes a table of named colours to automation clients through a collection class and an entry
// class. MakeNamedColors builds the collection for an application object, and the collection makes
// its entries in NewEntryObject, handing each a link back to itself. Name, index, id, parent and
// delete calls go to the base template's Entry helpers, while colour calls end in an E_NOTIMPL
// report sent through that link.
const TableParams kNamedColorsParams = {"_NamedColors_", TableOwnerKind::kApplication, 0, &IID_IDispatch,
                                        NoOwnerApplication::kTableInvalid};

namespace {

class NamedColorObject final : public TableEntryObject<INamedColor> {
 public:
  // The use taken here is given back in the destructor, so the two must stay paired.
  explicit NamedColorObject(TableCollectionLink* collection) : TableEntryObject(collection) { TypeInfo().AddUse(); }

  NORVAX_DISPATCH_MEMBERS(INamedColor, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_INamedColor)

  static TypeInfoHolder& TypeInfo() {
    // Built on the first call and shared by all objects of this class, so the constructor,
    // dispatch members and destructor reach the same holder.
    static TypeInfoHolder holder{IID_INamedColor};
    return holder;
  }

  HRESULT get_Application(IDispatch** out) override { return EntryApplication(out); }
  HRESULT get_Blue(double* out) override { return Component(out); }
  HRESULT put_Blue(double) override { return NotImplemented(); }
  HRESULT get_Brightness(double* out) override { return Component(out); }
  HRESULT put_Brightness(double) override { return NotImplemented(); }
  HRESULT get_Color(LONG* out) override {
    // Unlike the component getters, a null pointer here gives E_POINTER: get_Color(null) reports
    // kMsgBadPointer, get_Red(null) reports kMsgNotImplemented.
    if (!out) return Collection()->Report(kMsgBadPointer, E_POINTER);
    *out = 0;
    return NotImplemented();
  }
  HRESULT put_Color(LONG) override { return NotImplemented(); }
  HRESULT get_Green(double* out) override { return Component(out); }
  HRESULT put_Green(double) override { return NotImplemented(); }
  HRESULT get_Hue(double* out) override { return Component(out); }
  HRESULT put_Hue(double) override { return NotImplemented(); }
  HRESULT get_Index(LONG* out) override { return EntryIndex(out); }
  HRESULT get_Name(BSTR* out) override { return EntryName(out); }
  HRESULT put_Name(BSTR value) override { return EntryPutName(value); }
  HRESULT get_Parent(IDispatch** out) override { return EntryParent(out); }
  HRESULT get_Red(double* out) override { return Component(out); }
  HRESULT put_Red(double) override { return NotImplemented(); }
  HRESULT get_Saturation(double* out) override { return Component(out); }
  HRESULT put_Saturation(double) override { return NotImplemented(); }
  HRESULT get__TableEntryID(LONG* out) override { return EntryID(out); }
  HRESULT Delete() override { return EntryDelete(); }
  // The result is cleared before failing, so a caller that releases it regardless finds null, not
  // a stray pointer.
  HRESULT Duplicate(BSTR, IDispatch** out) override {
    if (out) *out = nullptr;
    return NotImplemented();
  }

 protected:
  ~NamedColorObject() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return ItemInterfaceOf(iid, IID_INamedColor); }

 private:
  HRESULT NotImplemented() { return Collection()->Report(kMsgNotImplemented, E_NOTIMPL); }
  // A colour component: 0.0 and E_NOTIMPL.
  HRESULT Component(double* out) {
    if (out) *out = 0.0;
    return NotImplemented();
  }
};

class NamedColorsCollection final : public TableCollection<INamedColors> {
 public:
  // The owner goes in the application slot and the drawing slot stays null, matching kApplication
  // in the parameters.
  explicit NamedColorsCollection(ApplicationObject* owner) : TableCollection(kNamedColorsParams, owner, nullptr) {
    TypeInfo().AddUse();
  }

  NORVAX_DISPATCH_MEMBERS(INamedColors, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_INamedColors)

  static TypeInfoHolder& TypeInfo() {
    static TypeInfoHolder holder{IID_INamedColors};
    return holder;
  }

  // The name and colour are ignored; a null out is refused first because the next step writes
  // through it.
  HRESULT Add(BSTR, LONG, IDispatch** out) override {
    if (!out) return Report(kMsgBadPointer, E_POINTER);
    *out = nullptr;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }

 protected:
  ~NamedColorsCollection() override { TypeInfo().ReleaseUse(); }
  void* FindInterface(REFIID iid) override { return CollectionInterfaceOf(iid, IID_INamedColors); }
  // With nothrow, running out of memory yields null instead of an exception crossing the
  // automation call.
  TableEntryLink* NewEntryObject() override { return new (std::nothrow) NamedColorObject(this); }
};

}  // namespace

HRESULT MakeNamedColors(ApplicationObject* owner, IUnknown** out) {
  return MakeTableCollection<NamedColorsCollection>(owner, out);
}

}  // namespace norvax
