// A client application with one new drawing: its Drawing object and the
// engine's drawing behind it, for tests of the drawing's children.
#pragma once

#include "modlx/handles.h"
#include "server_fixture.h"

namespace norvaxtest {

class ClientDrawing : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    drawing_ = AddDrawing();
    ASSERT_NE(drawing_, nullptr);
    LONG handle = 0;
    drawing_->get__Handle(&handle);
    engine_ = DrawingFromHandle(static_cast<uint32_t>(handle));
    ASSERT_NE(engine_, nullptr);
  }
  void TearDown() override {
    if (drawing_) drawing_->Release();
    drawing_ = nullptr;
    ClientApp::TearDown();
  }

  norvax::IDrawing* drawing_ = nullptr;
  DrawingRecord* engine_ = nullptr;
};

}  // namespace norvaxtest
