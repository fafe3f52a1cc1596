// The host's private interfaces through the engine: the recording fake host
// of the test support answers at the slots callers use, and slots it does
// not serve answer E_NOTIMPL.
#include "cmdlib_fixture.h"
#include "support/fake_host.h"

namespace cmdlib_test {
namespace {

class HostInterfaceTest : public CommandTest {};

// Calls the virtual slot n (counted from 0, IUnknown's 0 to 2) of an interface.
template <typename... A>
HRESULT CallSlot(void* iface, int n, A... args) {
  using Fn = HRESULT (*)(void*, A...);
  return reinterpret_cast<Fn>((*static_cast<void***>(iface))[n])(iface, args...);
}

TEST_F(HostInterfaceTest, SlotsSitWhereCallersLookForThem) {
  qvtest::FakeHost host;
  AppSetCustomInterface(host_->app, &host);
  IHostApplication* app = AppGetCustomInterface(host_->app);
  ASSERT_EQ(app, &host);
  EXPECT_EQ(CallSlot(app, 46, int32_t{1}), S_OK);
  EXPECT_EQ(CallSlot(app, 25, int32_t{0x3005}), S_OK);
  int32_t state = 0;
  EXPECT_EQ(CallSlot(app, 26, &state), S_OK);
  EXPECT_EQ(state, 0x3005);
  IHostDrawing* drawing = nullptr;
  EXPECT_EQ(CallSlot(app, 3, static_cast<DrawingRecord*>(nullptr), int32_t{2}, &drawing, int32_t{1}), S_OK);
  ASSERT_EQ(drawing, &host.drawing);
  host.origin[0] = 4;
  VertexRecord* v = VertexNewEx(0, 0, 0);
  EXPECT_EQ(CallSlot(drawing, 8, v), S_OK);
  EXPECT_EQ(VertexGetX(v), 4);
  VertexDispose(&v);
  EXPECT_EQ(CallSlot(drawing, 4, int32_t{1}), S_OK);
  host.answer = E_FAIL;
  EXPECT_EQ(CallSlot(app, 9), E_FAIL);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Refresh 1", "SetStateWord 12293", "GetStateWord 12293",
                                                  "DrawingObject 2 1", "RelativeOrigin 0", "Close 1", "Exit 0"}));
  // Slots the host leaves alone answer E_NOTIMPL: listed ones and reserved ones.
  EXPECT_EQ(app->LoadCommandBars(nullptr, 0), E_NOTIMPL);
  EXPECT_EQ(CallSlot(app, 48, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)), E_NOTIMPL);
  EXPECT_EQ(CallSlot(app, 10), E_NOTIMPL);
  EXPECT_EQ(CallSlot(drawing, 7), E_NOTIMPL);
  drawing->Release();
  app->Release();
  AppSetCustomInterface(host_->app, nullptr);
  EXPECT_EQ(host.refs, 1u);
}

}  // namespace
}  // namespace cmdlib_test
