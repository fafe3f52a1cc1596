// CObject, run-time class records and CCmdTarget.
#include "mfc/object.h"

#include "mfc/app.h"

// A null base ends the walk in IsDerivedFrom, and schema 0xFFFF is the mark by which
// IsSerializable answers FALSE.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                              nullptr};

// Gives null for a class whose record has no create function, such as CObject's own.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Compares the addresses of the records, not the names, and counts a class as derived from itself.
// A null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

CObject::CObject() = default;
CObject::~CObject() = default;
CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* c) const { return c && GetRuntimeClass()->IsDerivedFrom(c); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

// Passes +1 where EndWaitCursor passes -1 and RestoreWaitCursor 0, so calls must be paired. The
// global function stands in when there is no application object.
void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(1);
  else
    AfxDoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(-1);
  else
    AfxDoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(0);
  else
    AfxDoWaitCursor(0);
}
