// A client-mode Application object whose INI file is the server's default
// one (layers, line styles, brush styles and property styles), with one new
// drawing; helpers for the drawing's kept collections and for late-bound
// calls.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "server_fixture.h"

namespace norvaxtest {

class DefaultIniDrawing : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    // The drawing reads the application's INI file when it is made.
    unlink(ini_.c_str());
    ASSERT_TRUE(norvax::WriteDefaultIni(ini_.c_str()));
    drawing_ = AddDrawing();
    ASSERT_NE(drawing_, nullptr);
  }
  void TearDown() override {
    if (drawing_) drawing_->Release();
    drawing_ = nullptr;
    ClientApp::TearDown();
  }
  norvax::DrawingObject* DrawingObjectOf() { return static_cast<norvax::DrawingObject*>(drawing_); }
  DrawingRecord* EngineDrawing() { return DrawingObjectOf()->Engine(); }
  // Lets the Drawing object go (the engine drawing stays with the
  // application).
  void DropDrawingObject() {
    drawing_->Release();
    drawing_ = nullptr;
  }

  norvax::IDrawing* drawing_ = nullptr;
};

// A late-bound call by name; the arguments in call order.
inline HRESULT CallByName(IDispatch* object, const char* name, WORD flags, std::vector<VARIANT> args,
                          VARIANT* result) {
  std::u16string wide(name, name + std::char_traits<char>::length(name));
  LPOLESTR names[] = {const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(wide.c_str()))};
  DISPID id = 0;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 1033, &id);
  if (FAILED(hr)) return hr;
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  if (result) VariantInit(result);
  return object->Invoke(id, IID_NULL, 1033, flags, &params, result, nullptr, nullptr);
}

}  // namespace norvaxtest
