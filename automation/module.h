// The module frame of the automation server: module state and lock count,
// the object map with its instance makers, the class factories, the
// registry replacements and registration.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ole/ole.h"

namespace norvax {

// {6A481801-E531-11CF-A115-00A024158DAF} and its siblings.
inline constexpr CLSID CLSID_XApplication = {0x6A481801, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
inline constexpr CLSID CLSID_XDrawing = {0x6A481802, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
inline constexpr CLSID CLSID_XGraphic = {0x6A481803, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
inline constexpr CLSID CLSID_XVertex = {0x6A481804, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
inline constexpr CLSID CLSID_XMatrix = {0x6A481805, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
inline constexpr CLSID CLSID_QuovalenApplication = {0x6A481001, 0xE531, 0x11CF,
                                                    {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
// The type library NORVAXLib, version 4.0.
inline constexpr GUID LIBID_NORVAXLib = {0x6A481400, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// Resource ids of the module.
inline constexpr UINT kRegistryScriptId = 102;
inline constexpr UINT kNameMapId = 101;
inline constexpr UINT kProfileFileString = 23;  // "Qvw40.ini"
inline constexpr UINT kHostProgramString = 24;  // "Qvw40.exe"

// The module's lock count: live objects, outside references to class
// factories and LockServer locks.
long ModuleLockCount();
void ModuleLock();
void ModuleUnlock();
// The module that holds the server's resources.
HMODULE ModuleInstance();
// VT_ERROR / DISP_E_PARAMNOTFOUND: what stands for an omitted argument.
const VARIANT& MissingArgument();

// Rows of the object map, in map order.
enum class MapRow { kApplication, kDrawing, kGraphic, kVertex, kCount };

// Makes an object of a row's class (outer: the controlling unknown when
// aggregated; the factory has already refused a non-IUnknown request with
// an outer object).  Until a class is built its row answers E_NOTIMPL.
using InstanceMaker = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);
// Installs the maker of a row (null puts back the E_NOTIMPL one) and
// returns the one it replaces.
InstanceMaker SetInstanceMaker(MapRow row, InstanceMaker maker);

// How many class factories the module has made so far (for tests of the
// cache).
long FactoriesMade();
// Releases the cached class factories (what process detach does).
void ReleaseCachedFactories();

// The replacement values of the registry script.  module_path: the module's
// own file path; app_override: a host program path used for APP instead of
// the one beside the module (null for none).
using Replacements = std::vector<std::pair<std::string, std::string>>;
Replacements BuildRegistryReplacements(const std::string& module_path, const char* app_override = nullptr);
// The module's own file path, whole.
std::string ModulePath();

// Registration of a module at module_path (the running module's path in
// DllRegisterServer): every row's registry update in map order (the first
// failure returned at once), then the type library from the module or the
// ".tlb" beside it.
HRESULT RegisterModuleAt(const std::string& module_path);
HRESULT UnregisterModuleAt(const std::string& module_path);

// Replaces the registry update of a row (tests make one fail); null puts
// back the built-in one.  Returns the one it replaces.
using RegistryUpdate = HRESULT (*)(bool do_register, const Replacements& replacements, const std::string& module_path);
RegistryUpdate SetRegistryUpdate(MapRow row, RegistryUpdate update);

}  // namespace norvax
