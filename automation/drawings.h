// The Drawings collection of the Application object (the engine
// application's drawing list, in list order) and its enumerator.
#pragma once

#include "application.h"
#include "interfaces.h"
#include "ole/enum_variant.h"

namespace norvax {

// Closes every drawing of the engine application: a host's drawing through
// the host (without saving), any other disposed; the active drawing is
// cleared.  S_OK, or the first failure of a host's close.
HRESULT CloseAllDrawings(AppRecord* app);

class DrawingsCollection final : public qv::ole::ComObject,
                                 public IDrawings,
                                 public IKeptChild,
                                 public ISupportErrorInfo {
 public:
  explicit DrawingsCollection(IUnknown* outer, ApplicationObject* owner);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IDrawings, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IDrawings)

  static TypeInfoHolder& TypeInfo();
  // The kept-child maker of the Application object's Drawings row.
  static HRESULT Make(ApplicationObject* owner, IUnknown** out);

  ApplicationObject* Owner() const { return owner_.Get(); }
  // Closes every drawing (through the host for a host's drawing).
  HRESULT CloseAll();

  void ForgetOwner() override { owner_.Clear(); }

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(VARIANT template_name, IDispatch** out) override;
  HRESULT Close() override;
  HRESULT Open(BSTR file_name, VARIANT read_only, VARIANT filter, IDispatch** out) override;
  HRESULT _FindIndex(LONG handle, LONG* out) override;

 protected:
  ~DrawingsCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  AppLink owner_;
};

}  // namespace norvax
