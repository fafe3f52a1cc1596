// The makers of the Application and Drawing objects' kept children.
#include "kept_children.h"

#include <atomic>

namespace norvax {
namespace {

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

struct Tables {
  std::atomic<AppChildMaker> app[kAppRows];
  std::atomic<DrawingChildMaker> drawing[kDrawingRows];
};

Tables& Makers() {
  static Tables* tables = [] {
    auto* t = new Tables;
    for (auto& m : t->app) m = NoAppChild;
    for (auto& m : t->drawing) m = NoDrawingChild;
    return t;
  }();
  return *tables;
}

}  // namespace

AppChildMaker SetAppChildMaker(AppChild row, AppChildMaker maker) {
  return Makers().app[static_cast<int>(row)].exchange(maker ? maker : NoAppChild);
}

DrawingChildMaker SetDrawingChildMaker(DrawingChild row, DrawingChildMaker maker) {
  return Makers().drawing[static_cast<int>(row)].exchange(maker ? maker : NoDrawingChild);
}

AppChildMaker GetAppChildMaker(AppChild row) { return Makers().app[static_cast<int>(row)].load(); }

DrawingChildMaker GetDrawingChildMaker(DrawingChild row) { return Makers().drawing[static_cast<int>(row)].load(); }

void ReleaseKeptChild(IUnknown*& child) {
  IUnknown* c = child;
  child = nullptr;
  if (!c) return;
  void* kept = nullptr;
  if (SUCCEEDED(c->QueryInterface(IID_IKeptChild, &kept)) && kept) {
    static_cast<IKeptChild*>(kept)->ForgetOwner();
    static_cast<IKeptChild*>(kept)->Release();
  }
  c->Release();
}

}  // namespace norvax
