// The PageSetup object: a drawing's page layout for printing, loaded once
// when the Drawing object first hands it out, changed member by member and
// written back after every change (to the host's page-setup slot when a
// host aggregates the drawing, else into the drawing's variables).
#pragma once

#include "application.h"
#include "page_layout.h"
#include "view_interfaces.h"

namespace norvax {

class DrawingObject;

// The kept-child maker of the Drawing object's PageSetup row.
HRESULT MakePageSetup(DrawingObject* owner, IUnknown** out);

class PageSetupObject final : public qv::ole::ComObject,
                              public IPageSetup,
                              public IKeptChild,
                              public ISupportErrorInfo {
 public:
  PageSetupObject(IUnknown* outer, DrawingObject* owner, ApplicationObject* app);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IPageSetup, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IPageSetup)

  static TypeInfoHolder& TypeInfo();

  const PageSetupRecord& Layout() const { return layout_; }
  void ForgetOwner() override { owner_ = nullptr; }

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_BottomMargin(double* out) override;
  HRESULT put_BottomMargin(double value) override;
  HRESULT get_Columns(int16_t* out) override;
  HRESULT put_Columns(int16_t value) override;
  HRESULT get_Drawing(IDispatch** out) override;
  HRESULT get_LeftMargin(double* out) override;
  HRESULT put_LeftMargin(double value) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_PrinterHeight(double* out) override;
  HRESULT put_PrinterHeight(double value) override;
  HRESULT get_PrinterOrientation(LONG* out) override;
  HRESULT put_PrinterOrientation(LONG value) override;
  HRESULT put_PrinterSize(BSTR value) override;
  HRESULT get_PrinterWidth(double* out) override;
  HRESULT put_PrinterWidth(double value) override;
  HRESULT get_RightMargin(double* out) override;
  HRESULT put_RightMargin(double value) override;
  HRESULT get_Rows(int16_t* out) override;
  HRESULT put_Rows(int16_t value) override;
  HRESULT get_Scale(double* out) override;
  HRESULT put_Scale(VARIANT value) override;
  HRESULT get_SheetHeight(double* out) override;
  HRESULT put_SheetHeight(double value) override;
  HRESULT get_SheetOrientation(LONG* out) override;
  HRESULT put_SheetOrientation(LONG value) override;
  HRESULT get_SheetWidth(double* out) override;
  HRESULT put_SheetWidth(double value) override;
  HRESULT get_TopMargin(double* out) override;
  HRESULT put_TopMargin(double value) override;
  HRESULT FitOnOnePage(double width, double height) override;
  HRESULT GetPrinterSizes(VARIANT* sizes) override;

 protected:
  ~PageSetupObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  HRESULT WriteBack();
  HRESULT PutMargin(double* margin, double value);
  HRESULT PutPages(int32_t* count, int16_t value);
  HRESULT PutPrinterLength(bool width, double value);
  HRESULT PutSheetLength(bool width, double value);

  AppLink app_;
  DrawingObject* owner_;
  PageSetupRecord layout_;
};

}  // namespace norvax
