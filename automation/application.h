// The Application object: the process's one automation object of an
// engine application, made in client mode (it then owns an engine
// application of its own) or aggregated into the host's application
// object (host mode, through AppHook).  Other objects keep it without a
// reference as an AppLink, which answers it only while it is still the
// process's Application object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kept_children.h"
#include "modlx/automation.h"
#include "modlx/host.h"
#include "modlx/wrapper.h"
#include "ole/error_info.h"
#include "ole/object.h"
#include "type_info.h"

struct AppRecord;

namespace norvax {

class ApplicationObject;
class DrawingsCollection;

// A plain pointer to an Application object with the generation it had:
// Get() answers it only while it is the process's Application object (a
// later one may reuse the address), else null.
class AppLink {
 public:
  AppLink() = default;
  explicit AppLink(ApplicationObject* object);
  ApplicationObject* Get() const;
  void Clear() { object_ = nullptr; }

 private:
  ApplicationObject* object_ = nullptr;
  uint64_t generation_ = 0;
};

// The process's Application object, no reference added; with `create` one
// is made in client mode when there is none (its reference is then kept
// for the rest of the process).  Null when there is none.
ApplicationObject* GetApplicationObject(bool create);
// The creator behind AppHook, the XApplication class factory and
// GetApplicationObject.
HRESULT CreateApplicationObject(IUnknown* outer, REFIID iid, void** out, AppRecord* app);
// Writes the module's INI_FILE resource to `path` when no file of that
// name exists; true when the whole text was written.
bool WriteDefaultIni(const char* path);
// The build (the text after the last ".", or all of it) or the version
// (the text before the last ".", or all of it) of a "FileVersion" text.
std::string FileVersionPart(const std::string& file_version, bool build);
// Installs the Application and Drawing classes' makers (the object map's
// rows, AppHook's and DwgHook's); the module's start-up calls it.
void InstallObjectMakers();

class ApplicationObject final : public qv::ole::ComObject,
                                public IApplication,
                                public IWrapperLink,
                                public ISupportErrorInfo {
 public:
  explicit ApplicationObject(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IApplication, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IApplication)

  static TypeInfoHolder& TypeInfo();

  // Fields the other objects read.
  AppRecord* Engine() const { return app_; }
  const std::string& IniPath() const { return ini_path_; }
  uint64_t Generation() const { return generation_; }
  // The host's application interface (a reference for the caller), or null
  // in client mode.
  IHostApplication* Host();
  // Refresh (slot 46) of the host after a selection change; the failed
  // query's code without a host.
  HRESULT NotifySelectionChanged();
  // The pending template of the next Drawing object made without drawing.
  void SetPendingTemplate(const char* path, int32_t load_ini);
  // Hands over the path (empty for none) and the flag, and resets the
  // pending state to no template and flag 1.
  void TakePendingTemplate(std::string* path, int32_t* load_ini);
  // The kept Drawings collection (made on first use), no reference added;
  // null when it cannot be made.
  DrawingsCollection* KeptDrawings();
  // The default stacks of PushVertexDefaults and PushGraphicDefaults (the
  // last entry is the top).
  const std::vector<uint32_t>& VertexDefaults() const { return vertex_defaults_; }
  const std::vector<uint32_t>& GraphicDefaults() const { return graphic_defaults_; }

  // IWrapperLink
  HRESULT Notify(int32_t code, intptr_t argument) override;
  HRESULT Attach(void* engine_object) override;

  HRESULT InitApplicationObject(AppRecord* app);

  // IApplication
  HRESULT get_ActiveDrawing(IDispatch** out) override;
  HRESULT get_ActivePrinter(BSTR* out) override;
  HRESULT put_ActivePrinter(BSTR value) override;
  HRESULT get_ActiveWindow(IDispatch** out) override;
  HRESULT get_AddIns(IDispatch** out) override;
  HRESULT get_Application(IDispatch** out) override;
  HRESULT get_Build(BSTR* out) override;
  HRESULT get_Callbacks(IDispatch** out) override;
  HRESULT get_Caption(BSTR* out) override;
  HRESULT put_Caption(BSTR value) override;
  HRESULT get_DisplayBlocksWindow(NORV_BOOL* out) override;
  HRESULT put_DisplayBlocksWindow(NORV_BOOL value) override;
  HRESULT get_DisplayEditBar(NORV_BOOL* out) override;
  HRESULT put_DisplayEditBar(NORV_BOOL value) override;
  HRESULT get_DisplayFullScreen(NORV_BOOL* out) override;
  HRESULT put_DisplayFullScreen(NORV_BOOL value) override;
  HRESULT get_DisplayInfoWindow(NORV_BOOL* out) override;
  HRESULT put_DisplayInfoWindow(NORV_BOOL value) override;
  HRESULT get_DisplayRulers(NORV_BOOL* out) override;
  HRESULT put_DisplayRulers(NORV_BOOL value) override;
  HRESULT get_DisplayScrollBars(NORV_BOOL* out) override;
  HRESULT put_DisplayScrollBars(NORV_BOOL value) override;
  HRESULT get_DisplayStatusBar(NORV_BOOL* out) override;
  HRESULT put_DisplayStatusBar(NORV_BOOL value) override;
  HRESULT get_DisplayStatusDialog(NORV_BOOL* out) override;
  HRESULT put_DisplayStatusDialog(NORV_BOOL value) override;
  HRESULT get_DisplaySymbolWindow(NORV_BOOL* out) override;
  HRESULT put_DisplaySymbolWindow(NORV_BOOL value) override;
  HRESULT get_Drawings(IDispatch** out) override;
  HRESULT get_Filters(IFilters** out) override;
  HRESULT get_Height(double* out) override;
  HRESULT put_Height(double value) override;
  HRESULT get_Interactive(NORV_BOOL* out) override;
  HRESULT put_Interactive(NORV_BOOL value) override;
  HRESULT get_KeyBindings(IDispatch** out) override;
  HRESULT get_Left(double* out) override;
  HRESULT put_Left(double value) override;
  HRESULT get_LibraryPath(BSTR* out) override;
  HRESULT put_LibraryPath(BSTR value) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT get_NamedColors(IDispatch** out) override;
  HRESULT get_OperatingSystem(BSTR* out) override;
  HRESULT get_Options(IDispatch** out) override;
  HRESULT get_OrganizationName(BSTR* out) override;
  HRESULT get_Parent(IDispatch** out) override;
  HRESULT get_Path(BSTR* out) override;
  HRESULT get_ProfileName(BSTR* out) override;
  HRESULT put_ProfileName(BSTR value) override;
  HRESULT MessageBox(BSTR message, VARIANT flags, LONG* answer) override;
  HRESULT put_Dummy(LONG value) override;
  HRESULT get_Properties(IDispatch** out) override;
  HRESULT get_RegenMethods(IRegenMethods** out) override;
  HRESULT get_ScaleSystems(IDispatch** out) override;
  HRESULT get_ScreenUpdating(NORV_BOOL* out) override;
  HRESULT put_ScreenUpdating(NORV_BOOL value) override;
  HRESULT get_Selection(IDispatch** out) override;
  HRESULT get_ShowToolTips(NORV_BOOL* out) override;
  HRESULT put_ShowToolTips(NORV_BOOL value) override;
  HRESULT get_SnapModes(LONG* out) override;
  HRESULT put_SnapModes(LONG value) override;
  HRESULT put_StatusBar(BSTR value) override;
  HRESULT put_StatusDialogText(BSTR value) override;
  HRESULT get_Tables(IDispatch** out) override;
  HRESULT get_TemplatesPath(BSTR* out) override;
  HRESULT put_TemplatesPath(BSTR value) override;
  HRESULT get_CommandBars(IDispatch** out) override;
  HRESULT get_Tools(IDispatch** out) override;
  HRESULT get_Top(double* out) override;
  HRESULT put_Top(double value) override;
  HRESULT get_UsableHeight(double* out) override;
  HRESULT get_UsableWidth(double* out) override;
  HRESULT get_UserControl(NORV_BOOL* out) override;
  HRESULT put_UserControl(NORV_BOOL value) override;
  HRESULT get_UserName(BSTR* out) override;
  HRESULT put_UserName(BSTR value) override;
  HRESULT get_Version(BSTR* out) override;
  HRESULT get_Visible(NORV_BOOL* out) override;
  HRESULT put_Visible(NORV_BOOL value) override;
  HRESULT get_Width(double* out) override;
  HRESULT put_Width(double value) override;
  HRESULT get_WindowState(LONG* out) override;
  HRESULT put_WindowState(LONG value) override;
  HRESULT get_Windows(IDispatch** out) override;
  HRESULT BuildKeyCode(LONG key, VARIANT modifier1, VARIANT modifier2, VARIANT modifier3, LONG* out) override;
  HRESULT CheckSpelling(BSTR word, VARIANT custom_dictionary, VARIANT ignore_uppercase, NORV_BOOL* out) override;
  HRESULT GetOpenFilename(VARIANT filter, VARIANT title, VARIANT button_text, VARIANT multi_select, BSTR* out) override;
  HRESULT GetSaveAsFilename(VARIANT initial_filename, VARIANT filter, VARIANT title, VARIANT button_text,
                            BSTR* out) override;
  HRESULT Help(VARIANT help_file, VARIANT help_context) override;
  HRESULT InputBox(BSTR prompt, VARIANT title, VARIANT default_text, VARIANT left, VARIANT top, VARIANT type,
                   VARIANT* out) override;
  HRESULT KeyString(LONG key_code, BSTR* out) override;
  HRESULT PopGraphicDefaults(VARIANT prev_defaults) override;
  HRESULT PopVertexDefaults(VARIANT prev_defaults) override;
  HRESULT PushGraphicDefaults(VARIANT editable, VARIANT visible, VARIANT cosmetic, VARIANT unbounded,
                              VARIANT* default_level) override;
  HRESULT PushVertexDefaults(VARIANT pen_down, VARIANT selectable, VARIANT snappable, VARIANT editable,
                             VARIANT linkable, VARIANT calculated, VARIANT* default_level) override;
  HRESULT Quit() override;
  HRESULT Redo(VARIANT times) override;
  HRESULT Repeat() override;
  HRESULT RunMacro(BSTR macro, VARIANT arguments, VARIANT* result) override;
  HRESULT SaveWorkspace(VARIANT file_name) override;
  HRESULT Undo(VARIANT times) override;
  HRESULT _GDispatch(uint32_t graphic, IDispatch** graphic_object, IDispatch** graphics) override;
  HRESULT _TDispatch(LONG family_index, LONG tool_index, IDispatch** tool) override;
  HRESULT _VDispatch(uint32_t viewport, IDispatch** view, IDispatch** drawing) override;
  HRESULT ConnectEvents(IUnknown* event_sink, VARIANT event_mask, LONG* connection_id) override;
  HRESULT DisconnectEvents(LONG connection_id) override;

 protected:
  ~ApplicationObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  HRESULT KeptChild(AppChild which, bool check_attached, IDispatch** out);
  HRESULT VersionPart(bool build, BSTR* out);
  HRESULT ResolveIniPath(AppRecord* app);
  HRESULT ResolveAppName(AppRecord* app);
  HRESULT BindEngineApplication(AppRecord* app);

  AppRecord* app_ = nullptr;
  HWND main_window_ = nullptr;
  HWND message_bar_ = nullptr;
  IUnknown* children_[static_cast<int>(AppChild::kCount)] = {};
  std::string ini_path_;
  std::string app_name_;
  std::string pending_template_;
  int32_t pending_load_ini_ = 1;
  uint64_t generation_ = 0;
  std::vector<uint32_t> vertex_defaults_;
  std::vector<uint32_t> graphic_defaults_;
};

}  // namespace norvax
