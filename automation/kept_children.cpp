// The makers of the Application and Drawing objects' kept children.
#include "kept_children.h"

#include <atomic>

namespace norvax {
namespace {

// Holds one atomic maker slot for each child row and carries out the release of a kept child. The
// Set functions swap a slot and the Get functions read it; both turn a null slot into the
// E_NOTIMPL maker, so their result can be called without a null check.
HRESULT NoAppChild(ApplicationObject*, IUnknown** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT NoDrawingChild(DrawingObject*, IUnknown** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

constexpr int kAppRows = static_cast<int>(AppChild::kCount);
constexpr int kDrawingRows = static_cast<int>(DrawingChild::kCount);

// Constant-initialised (null: the row's E_NOTIMPL maker), so nothing is
// left behind when the library is unloaded.
constinit std::atomic<AppChildMaker> g_app_makers[kAppRows] = {};
constinit std::atomic<DrawingChildMaker> g_drawing_makers[kDrawingRows] = {};

}  // namespace

AppChildMaker SetAppChildMaker(AppChild row, AppChildMaker maker) {
  AppChildMaker old = g_app_makers[static_cast<int>(row)].exchange(maker);
  return old ? old : NoAppChild;
}

DrawingChildMaker SetDrawingChildMaker(DrawingChild row, DrawingChildMaker maker) {
  DrawingChildMaker old = g_drawing_makers[static_cast<int>(row)].exchange(maker);
  return old ? old : NoDrawingChild;
}

AppChildMaker GetAppChildMaker(AppChild row) {
  AppChildMaker m = g_app_makers[static_cast<int>(row)].load();
  return m ? m : NoAppChild;
}

DrawingChildMaker GetDrawingChildMaker(DrawingChild row) {
  DrawingChildMaker m = g_drawing_makers[static_cast<int>(row)].load();
  return m ? m : NoDrawingChild;
}

void ReleaseKeptChild(IUnknown*& child) {
  IUnknown* c = child;
  // The owner's slot is emptied before any call into the child, so code that re-enters during
  // ForgetOwner or Release finds null and cannot release it twice.
  child = nullptr;
  if (!c) return;
  void* kept = nullptr;
  if (SUCCEEDED(c->QueryInterface(IID_IKeptChild, &kept)) && kept) {
    // This must precede the last Release below: a client's own reference may keep the child alive
    // after its owner.
    static_cast<IKeptChild*>(kept)->ForgetOwner();
    static_cast<IKeptChild*>(kept)->Release();
  }
  c->Release();
}

}  // namespace norvax
