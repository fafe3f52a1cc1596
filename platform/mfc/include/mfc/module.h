// Module resources: extension modules and the resource chain along which
// strings, dialog templates and other resources are found.
#pragma once

#include "mfc/object.h"

// Name of the dialog-template resource type in the resource tables.
#ifndef RT_DIALOG
#define RT_DIALOG "DIALOG"
#endif

struct AFX_EXTENSION_MODULE {
  BOOL bInitialized;
  HMODULE hModule;
  HMODULE hResource;
  CRuntimeClass* pFirstSharedClass;
};

// Records the module's handles (its resources are its own); true.
QV_MFC_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Unlinks and deletes the module's CDynLinkLibrary objects.
QV_MFC_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// A link of the resource chain for one extension module.  A module has at
// most one link: a second object for a module already linked adds nothing
// and leaves the first link in place.
class QV_MFC_API CDynLinkLibrary : public CCmdTarget {
  DECLARE_DYNAMIC(CDynLinkLibrary)
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
  ~CDynLinkLibrary() override;
  // True when this object holds its module's link.
  BOOL IsLinked() const;

  HMODULE m_hModule;
  HMODULE m_hResource;
  BOOL m_bSystem;

 private:
  BOOL linked_;
};

// The application's instance (the program module when there is no
// application object) and its resource module.
QV_MFC_API HINSTANCE AfxGetInstanceHandle();
QV_MFC_API HINSTANCE AfxGetResourceHandle();
QV_MFC_API void AfxSetResourceHandle(HINSTANCE module);
// The first module of the chain holding the resource; the application's
// resource module when none does.
QV_MFC_API HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type);
// The first module of the chain holding string `id`; null when none does.
QV_MFC_API HINSTANCE AfxFindStringResourceHandle(UINT id);
// Loads string `id` through the chain (Win32 truncation); 0 when absent.
QV_MFC_API int AfxLoadString(UINT id, LPTSTR buffer, UINT max_length);

namespace qv::mfc {
// Number of links on the resource chain (tests).
QV_MFC_API int ResourceChainLinks();
}  // namespace qv::mfc
