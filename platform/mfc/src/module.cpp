// Extension modules and CDynLinkLibrary, the links of the resource chain.
#include "mfc/module.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "internal.h"
#include "mfc/app.h"
#include "win/module.h"
#include "win/resource_registry.h"

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Every CDynLinkLibrary alive, so that a module's can be found at its end.
std::vector<CDynLinkLibrary*>& Libraries() {
  // Allocated once and not deleted at exit, so a library object with static lifetime can still
  // take itself off the list in its destructor.
  static auto* v = new std::vector<CDynLinkLibrary*>;
  return *v;
}

}  // namespace

// Until AfxTermExtensionModule clears bInitialized, a repeated call returns TRUE and leaves the
// recorded handles as they are, even if another module is passed.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  if (state.bInitialized) return TRUE;
  state.hModule = module;
  state.hResource = module;
  state.pFirstSharedClass = nullptr;
  state.bInitialized = TRUE;
  return TRUE;
}

// The module's libraries are collected under the lock but deleted after it is released. Each
// destructor takes the same non-recursive mutex and erases from the same vector, so deleting
// inside the loop would deadlock.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
  std::vector<CDynLinkLibrary*> mine;
  {
    std::lock_guard<std::mutex> g(Lock());
    for (CDynLinkLibrary* l : Libraries())
      if (l->m_hModule == state.hModule) mine.push_back(l);
  }
  for (CDynLinkLibrary* l : mine) delete l;
  state.bInitialized = FALSE;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system), linked_(FALSE) {
  // Remembers whether a link was really added, so that the destructor takes out no link this
  // object did not make.
  linked_ = m_hResource && qv::mfc::AddChainLink(m_hResource);
  std::lock_guard<std::mutex> g(Lock());
  Libraries().push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
  if (linked_) qv::mfc::RemoveChainLink(m_hResource);
  std::lock_guard<std::mutex> g(Lock());
  auto& v = Libraries();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

BOOL CDynLinkLibrary::IsLinked() const { return linked_; }

HINSTANCE AfxGetInstanceHandle() {
  if (CWinApp* app = AfxGetApp())
    if (app->m_hInstance) return app->m_hInstance;
  return GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return qv::mfc::ResourceHandle(); }
void AfxSetResourceHandle(HINSTANCE module) { qv::mfc::SetResourceHandle(module); }

// Falls back to the current resource handle, so a non-null result does not prove that the resource
// exists.
HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type) {
  HMODULE m = qv::mfc::FindResourceInChain(name, type);
  return m ? m : AfxGetResourceHandle();
}

// Has no such fallback: null means that no module of the chain holds the string.
HINSTANCE AfxFindStringResourceHandle(UINT id) {
  for (HMODULE m : qv::mfc::ChainModules())
    if (qv::res::FindString(qv::win::ModuleBase(m), id)) return m;
  return nullptr;
}

int AfxLoadString(UINT id, LPTSTR buffer, UINT max_length) {
  if (!buffer || max_length == 0) return 0;
  const char* text = nullptr;
  int length = 0;
  if (!qv::mfc::FindStringInChain(id, &text, &length)) {
    buffer[0] = 0;
    return 0;
  }
  // max_length counts the terminator. A 10-character string with max_length 5 is cut to 4
  // characters, buffer[4] gets the zero and 4 is returned.
  if (static_cast<UINT>(length) > max_length - 1) length = static_cast<int>(max_length - 1);
  std::memcpy(buffer, text, static_cast<size_t>(length));
  buffer[length] = 0;
  return length;
}

namespace qv::mfc {
int ResourceChainLinks() { return ChainLinkCount(); }
}  // namespace qv::mfc
