// The document and view architecture: CDocument (the data, its title and
// modified flag, its views), CView (a child window of a frame that shows a
// document and paints through OnDraw), CDocTemplate and CSingleDocTemplate
// (which make a document, its frame and view from one resource id whose
// string's first field is the caption), and CCreateContext.  Commands
// reach the view first, then its document and the document's template.
#pragma once

#include <vector>

#include "mfc/cmdui.h"
#include "mfc/cstring.h"
#include "mfc/wnd.h"

class CDC;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

// What a frame's creation needs to make its view.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class QV_MFC_API CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  // Also names the document after the file and, when asked, adds the file
  // to the application's recent-file list.
  virtual void SetPathName(LPCTSTR path, BOOL add_to_mru = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified();
  virtual void SetModifiedFlag(BOOL modified = TRUE);

  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& pos) const;
  // OnUpdate of every view but the sender, with the hint and hint object.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hint_object = nullptr);

  // A fresh document: contents deleted, no path, not modified.
  virtual BOOL OnNewDocument();
  // The file opened for reading (a file that does not open fails with the
  // framework's message), the contents deleted and read by Serialize.
  virtual BOOL OnOpenDocument(LPCTSTR path);
  virtual BOOL OnSaveDocument(LPCTSTR path);
  // Closes every frame of the document's views, then the document itself
  // (deleted when m_bAutoDelete).
  virtual void OnCloseDocument();
  virtual void DeleteContents();
  // Asks whether to save a modified document: Yes saves (FALSE when that
  // fails), No goes on, Cancel answers FALSE.  TRUE when it may close.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Reads and writes nothing; documents that keep data override it.
  void Serialize(CArchive& archive) override;

  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler_info) override;

  BOOL m_bAutoDelete;
  CDocTemplate* m_pDocTemplate;

 protected:
  CString m_strTitle;
  CString m_strPathName;
  BOOL m_bModified;
  std::vector<CView*> m_viewList;
  void OnFileClose();
  void OnFileSave();
  DECLARE_MESSAGE_MAP()
};

class QV_MFC_API CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const { return CWnd::GetParentFrame(); }

  // Paints the view; the device context is the paint's (or a printer's).
  virtual void OnDraw(CDC* dc) = 0;
  // After the frame is made: OnUpdate without a hint.
  virtual void OnInitialUpdate();
  // The document changed: the whole view is invalidated.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hint_object);
  virtual void OnActivateView(BOOL activate, CView* activate_view, CView* deactive_view);

  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler_info) override;
  BOOL Create(LPCTSTR class_name, LPCTSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* param = nullptr) override;

  CDocument* m_pDocument;

 protected:
  int OnCreate(CREATESTRUCTA* create);
  void OnPaint();
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  void PostNcDestroy() override;  // views delete themselves
  DECLARE_MESSAGE_MAP()
};

class QV_MFC_API CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // The fields of the template's string, separated by '\n'.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  ~CDocTemplate() override;
  virtual BOOL GetDocString(CString& out, DocStringIndex index) const;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL make_visible = TRUE);
  // A new document (null path) or the file opened; null on failure.
  virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL make_visible = TRUE) = 0;
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  virtual void SetDefaultTitle(CDocument* doc);
  // Closes every document (asking nothing).
  virtual void CloseAllDocuments(BOOL ending);
  virtual BOOL SaveAllModified();

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;

 protected:
  CDocTemplate(UINT id, CRuntimeClass* doc_class, CRuntimeClass* frame_class, CRuntimeClass* view_class);
};

class QV_MFC_API CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT id, CRuntimeClass* doc_class, CRuntimeClass* frame_class, CRuntimeClass* view_class);
  ~CSingleDocTemplate() override;
  // The one document is reused: the first call makes it with its frame
  // and view, later ones ask SaveModified and load it anew.
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL make_visible = TRUE) override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& pos) const override;
  void AddDocument(CDocument* doc) override;
  void RemoveDocument(CDocument* doc) override;

  CDocument* m_pOnlyDoc;
};
