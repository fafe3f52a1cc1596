// CObject and run-time classes.  A class's record is a static member of the
// class, exported by the library that defines the class, so the record of a
// base class in one library serves classes derived in another and exact
// compares (`GetRuntimeClass() == RUNTIME_CLASS(X)`) hold across modules.
#pragma once

#include "mfc/defs.h"
#include "mfc/msgmap.h"

class CObject;
class CArchive;
class CDumpContext;

struct QV_MFC_API CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class; null when the class is not creatable.
  CObject* CreateObject() const;
  // True when this class is `base` or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                  \
 public:                                             \
  static const CRuntimeClass class##class_name;      \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define QV_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, create)                                \
  const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                       schema, create, RUNTIME_CLASS(base_name)};          \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) QV_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                   \
  CObject* class_name::CreateObject() { return new class_name; }     \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_name, schema)              \
  CObject* class_name::CreateObject() { return new class_name; }     \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject)

class QV_MFC_API CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();
  virtual void Serialize(CArchive& archive);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& context) const;

  BOOL IsKindOf(const CRuntimeClass* c) const;
  BOOL IsSerializable() const;

  static const CRuntimeClass classCObject;

 protected:
  CObject();

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// The base of the classes that take commands: the root of the message maps
// and the command lookup; the wait cursor lives here.
class QV_MFC_API CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  ~CCmdTarget() override;
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // Runs the map's handler of command `id` with notification `code`; for a
  // WM_NOTIFY entry `extra` is the AFX_NOTIFY the handler writes to.  TRUE
  // when a handler ran.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler_info);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The first entry of the maps (most derived first) for the message, code
  // and id; null when none.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

// What OnCmdMsg's `extra` holds for a notification.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};
// Codes of OnCmdMsg beside the notification codes: a command.
#define CN_COMMAND 0
