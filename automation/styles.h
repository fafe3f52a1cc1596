// The drawing's graphic styles: the Styles collection, which keeps its one
// item, the default style "Normal", itself, and the Style object, which
// stands for the drawing's default text property tree.  The Drawing object
// makes the collection on its first Styles request and keeps it.
#pragma once

#include <cstdint>

#include "kept_children.h"
#include "ole/ole.h"
#include "type_info.h"

namespace norvax {

class DrawingObject;

// {6A48113A-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IStyle = {0x6A48113A, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// {6A48113B-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IStyles = {0x6A48113B, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

struct IStyle : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_BasedOn(IDispatch** out) = 0;  // 8
  virtual HRESULT put_BasedOn(IDispatch* value) = 0;  // 9
  virtual HRESULT get_Index(LONG* out) = 0;  // 10
  virtual HRESULT get_Name(BSTR* out) = 0;  // 11
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 12
  virtual HRESULT get_Properties(IDispatch** out) = 0;  // 13
  // The style's defaults graphic as a 32-bit handle-table value.
  virtual HRESULT get__Defaults(LONG* out) = 0;  // 14
  virtual HRESULT get__TableEntryID(LONG* out) = 0;  // 15
  virtual HRESULT AddGraphicProperties(IDispatch* graphic) = 0;  // 16
  virtual HRESULT Delete() = 0;  // 17
  virtual HRESULT Duplicate(BSTR name, IDispatch** out) = 0;  // 18

 protected:
  ~IStyle() = default;
};

struct IStyles : IDispatch {
  virtual HRESULT get_Application(IDispatch** out) = 0;  // 7
  virtual HRESULT get_Count(LONG* out) = 0;  // 8
  virtual HRESULT get_Item(VARIANT index, IDispatch** out) = 0;  // 9 (dispatch id 0)
  virtual HRESULT get_Parent(IDispatch** out) = 0;  // 10
  virtual HRESULT get__NewEnum(IUnknown** out) = 0;  // 11 (dispatch id -4)
  virtual HRESULT Add(BSTR name, VARIANT based_on, VARIANT properties, IDispatch** out) = 0;  // 12

 protected:
  ~IStyles() = default;
};

class StyleObject;

class StylesCollection final : public qv::ole::ComObject,
                               public IStyles,
                               public IKeptChild,
                               public ISupportErrorInfo {
 public:
  explicit StylesCollection(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IStyles, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IStyles)

  static TypeInfoHolder& TypeInfo();
  // The kept-child maker of the Drawing object's Styles row: a new
  // collection attached to `owner`.
  static HRESULT Make(DrawingObject* owner, IUnknown** out);

  // Stores the owner and makes the default style as item 0.
  HRESULT AttachTo(DrawingObject* owner);
  // Null once the Drawing object is gone.
  DrawingObject* Owner() const { return owner_; }

  void ForgetOwner() override { owner_ = nullptr; }

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(VARIANT index, IDispatch** out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get__NewEnum(IUnknown** out) override;
  HRESULT Add(BSTR name, VARIANT based_on, VARIANT properties, IDispatch** out) override;

 protected:
  ~StylesCollection() override;
  void* FindInterface(REFIID iid) override;

 private:
  static constexpr int kItems = 1;
  DrawingObject* owner_ = nullptr;  // not counted
  VARIANT items_[kItems] = {};
  LONG count_ = 0;
};

class StyleObject final : public qv::ole::ComObject, public IStyle, public ISupportErrorInfo {
 public:
  // `name` is copied; `is_default` marks the style the collection makes.
  StyleObject(IUnknown* outer, StylesCollection* owner, const char* name, bool is_default);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IStyle, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IStyle)

  static TypeInfoHolder& TypeInfo();

  // The collection is going: the style answers as without owner.
  void ForgetOwner() { owner_ = nullptr; }

  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_BasedOn(IDispatch** out) override;
  HRESULT put_BasedOn(IDispatch* value) override;
  HRESULT get_Index(LONG* out) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Properties(IDispatch** out) override;
  HRESULT get__Defaults(LONG* out) override;
  HRESULT get__TableEntryID(LONG* out) override;
  HRESULT AddGraphicProperties(IDispatch* graphic) override;
  HRESULT Delete() override;
  HRESULT Duplicate(BSTR name, IDispatch** out) override;

 protected:
  ~StyleObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  DrawingObject* Drawing() const;

  StylesCollection* owner_;  // not counted; cleared by the collection when it goes
  char* name_ = nullptr;     // engine string buffer (MODLXStrDup); null: ""
  char* name_block_ = nullptr;
  int32_t default_ = 0;
};

}  // namespace norvax
