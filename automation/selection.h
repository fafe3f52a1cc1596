// The Selection object of a Drawing object: the automation face of what is
// selected in the drawing.  It keeps no list: its graphics are the normal
// selected direct children of the drawing's root graphic, looked at afresh
// at every call.  It holds no reference to its Drawing object (which keeps
// it for its own life) and forgets it when told (IKeptChild); from then on
// the members that need the drawing answer OLE_E_BLANK "Parent object has
// been deleted.".
#pragma once

#include "application.h"
#include "graphics_owner.h"

struct GraphicRecord;

namespace norvax {

class DrawingObject;

// {6A48110B-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_ISelection = {0x6A48110B, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

struct ISelection : IGraphics {
  virtual HRESULT PrintOut(VARIANT from, VARIANT to, VARIANT copies, VARIANT active_printer, VARIANT output_file_name,
                           VARIANT fit_to_page, VARIANT collate) = 0;  // 115
  virtual HRESULT SaveAs(BSTR file_name, VARIANT filter) = 0;  // 116

 protected:
  ~ISelection() = default;
};

class SelectionObject final : public qv::ole::ComObject,
                              public ISelection,
                              public IKeptChild,
                              public ISupportErrorInfo {
 public:
  SelectionObject(IUnknown* outer, DrawingObject* drawing);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ISelection, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_ISelection)

  static TypeInfoHolder& TypeInfo();
  // The kept-child maker of the Drawing object's Selection row.
  static HRESULT Make(DrawingObject* owner, IUnknown** out);

  void ForgetOwner() override { drawing_ = nullptr; }

  NORVAX_GRAPHICS_MEMBERS_DECLARED

  HRESULT PrintOut(VARIANT from, VARIANT to, VARIANT copies, VARIANT active_printer, VARIANT output_file_name,
                   VARIANT fit_to_page, VARIANT collate) override;
  HRESULT SaveAs(BSTR file_name, VARIANT filter) override;

 protected:
  ~SelectionObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  // The drawing's root graphic: OLE_E_BLANK without a Drawing object,
  // E_UNEXPECTED without a root (both reported).
  HRESULT Root(GraphicRecord** out);
  // Selects the graphic and makes it the root's child (Add, AddGraphic).
  HRESULT Adopt(GraphicRecord* root, GraphicRecord* graphic);

  AppLink app_;
  DrawingObject* drawing_ = nullptr;
};

}  // namespace norvax
