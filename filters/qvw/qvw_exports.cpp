// The exports of QVWPORT40: the QVW and SYM families over compound files
// and the QVX family over text exchange files.  Every call builds its
// archive and file context, runs the drawing-file reader or writer and
// releases all it opened.  A save by path goes to a temporary file in the same folder that
// replaces the target only once everything reached it, so a failed save
// leaves the existing file as it was.
#include "qvw_exports.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "archive.h"
#include "filters/descriptor.h"
#include "native_file.h"
#include "ole/safearray.h"
#include "ole/storage.h"
#include "table_sections.h"
#include "text_archive.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/ui.h"

namespace qvw {

namespace {

constexpr UINT kDescriptorIds[kDescriptorCount] = {12544, 12546, 12547, 12548, 12545, 12549, 12550};
constexpr uint32_t kWriteFlagSymbol = 0x80000000u;
// Marks an extra word whose other bits are meant for the settings. AdjustWriteSettings ignores an
// extra without this bit and strips the bit itself, so it never reaches the settings from there.
constexpr uint32_t kExtraSettingsApply = 0x8000;
// The marker 0x8000 plus 0x10. Once the marker is stripped, 0x10 is left, which lies inside
// kSettingSymbolBits (0x4010), so IsSymbolForm answers true for a SYM save.
constexpr uint32_t kSymbolExtra = 0x8010;
// The other bit of kSettingSymbolBits. It is added to the settings of a single save and is not
// stored in the INI file.
constexpr uint32_t kSettingOneWriteSymbol = 0x4000;
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kWriteMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
const OLECHAR kContents[] = u"Contents";

HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// Empty when there is no application or no name was filled in; LoadSettings then falls back to the
// defaults.
std::string IniFile(AppRecord* app) {
  char name[260] = {};
  if (app) AppGetINIFileName(app, name, sizeof name);
  return name;
}

// Called after failed and aborted runs as well as complete ones, so that a host which was shown
// progress also hears of its end. The slot is optional.
void ProgressEnd(AppRecord* app) {
  HostCallbacks slots{};
  if (app && AppGetHostCallbacks(app, &slots) && slots.progress_end) slots.progress_end();
}

// The stream of a call: the engine's, or "Contents" of a compound file
// opened here (released by the destructor).
struct OpenedStream {
  // A storage set here is always one this code opened, so it needs no flag. The stream may be the
  // engine's, and only `own` tells whether it must be released.
  IStorage* storage = nullptr;
  IStream* stream = nullptr;
  bool own = false;
  ~OpenedStream() {
    if (own && stream) stream->Release();
    if (storage) storage->Release();
  }
};

// A given stream wins over the path, which is then not looked at. On failure `out` may already
// hold the storage; the caller's OpenedStream releases it.
bool OpenForReading(const char* path, IStream* given, OpenedStream& out) {
  if (given) {
    out.stream = given;
    return true;
  }
  if (!path || !*path) return false;
  if (FAILED(qv::ole::OpenStorageFile(path, kReadMode, &out.storage)) || !out.storage) return false;
  if (FAILED(out.storage->OpenStream(kContents, nullptr, kReadMode, 0, &out.stream)) || !out.stream) {
    out.stream = nullptr;
    return false;
  }
  out.own = true;
  return true;
}

// The context borrows everything it points to, so the archive must outlive it. Readers keep the
// settings loaded here; the writers replace them with the adjusted word.
NativeFileContext MakeContext(NativeArchive* archive, AppRecord* app, DrawingRecord* drawing, GraphicRecord* graphic) {
  NativeFileContext c;
  c.archive = archive;
  c.app = app;
  c.drawing = drawing;
  c.container = graphic;
  c.settings = LoadSettings(app);
  c.sections = &DrawingFileSections();
  return c;
}

// A temporary name beside the target, unique to this process.
std::string TemporaryPath(const std::string& path) {
  // For "plan.qvw" in process 812 this gives "plan.qvw.~812.tmp". Staying in the target's folder
  // keeps both names on one file system, which rename needs.
  return path + ".~" + std::to_string(static_cast<long>(getpid())) + ".tmp";
}

// The common body of QVWWRITE and SYMWRITE, which differ only in `extra`. With a given stream the
// drawing is written straight into it; otherwise the stages are temporary file, commit, rename,
// and any failure removes the temporary file.
int32_t WriteRoutine(const char* path, IStream* given, GraphicRecord* graphic, DrawingRecord* drawing,
                     AppRecord* app, uint32_t flags, uint32_t extra) {
  if (!given && (!path || !*path)) return kResultStreamNull;
  // This also clears the symbol bit in `flags`, so it must run before WriteNativeFile gets them.
  // The real path is passed, not the temporary one, because its extension decides the settings.
  uint32_t settings = AdjustWriteSettings(LoadSettings(app), path, &flags, extra);

  OpenedStream opened;
  std::string temporary;
  if (given) {
    opened.stream = given;
  } else {
    temporary = TemporaryPath(path);
    if (FAILED(qv::ole::CreateStorageFile(temporary.c_str(), kWriteMode, &opened.storage)) || !opened.storage)
      return kResultStreamNull;
    if (FAILED(opened.storage->CreateStream(kContents, kWriteMode, 0, 0, &opened.stream)) || !opened.stream) {
      // Fields are set to null after a manual release, here and below, because the destructor of
      // `opened` would otherwise release them a second time.
      opened.stream = nullptr;
      opened.storage->Revert();
      opened.storage->Release();
      opened.storage = nullptr;
      std::remove(temporary.c_str());
      return kResultStreamNull;
    }
    opened.own = true;
  }
  int32_t result;
  {
    // The inner block ends the archive's life before the stream under it is released.
    StreamArchive archive(opened.stream);
    NativeFileContext c = MakeContext(&archive, app, drawing, graphic);
    c.settings = settings;
    result = WriteNativeFile(c, flags);
    ProgressEnd(app);
    if (opened.own) {
      // A file opened by path ends with an extra long 0, which QVWREAD reads back for its own
      // files. An engine stream gets none, since the engine may go on writing behind the drawing.
      archive.WriteLong(0);
      archive.Flush();
      // Tested after the flush, so that bytes still held by the archive count too. An earlier
      // section error or abort is kept as the more telling result.
      if (result == 0 && !archive.IsGood()) result = kResultStreamNotStoring;
    }
  }
  // The engine's stream is neither committed nor released here; that stays with its owner.
  if (!opened.own) return result;
  // The stream goes first, then the storage is committed and released, and only then is the file
  // renamed, so that the target name never stands for a file still being written.
  opened.stream->Release();
  opened.stream = nullptr;
  if (result == 0 && FAILED(opened.storage->Commit(0))) result = kResultStreamNotStoring;
  if (result != 0) opened.storage->Revert();
  opened.storage->Release();
  opened.storage = nullptr;
  if (result == 0 && std::rename(temporary.c_str(), path) != 0) result = kResultStreamNotStoring;
  if (result != 0) std::remove(temporary.c_str());
  return result;
}

// A descriptor opened here and closed when the call ends.
struct OpenedFile {
  int fd = -1;
  ~OpenedFile() {
    if (fd >= 0) ::close(fd);
  }
};

int OpenText(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

int32_t WriteText(const char* path, GraphicRecord* graphic, DrawingRecord* drawing, AppRecord* app,
                  uint32_t flags) {
  uint32_t settings = AdjustWriteSettings(LoadSettings(app), path, &flags, 0);
  const std::string temporary = TemporaryPath(path);
  OpenedFile file;
  file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file.fd < 0) return kResultStreamNull;
  int32_t result;
  {
    TextArchive archive(file.fd);
    NativeFileContext c = MakeContext(&archive, app, drawing, graphic);
    c.settings = settings;
    // Only a structured-storage file can hold OLE graphics.
    c.ole_enabled = AppIsStorageFile(app, path);
    result = WriteNativeFile(c, flags);
    ProgressEnd(app);
    archive.Flush();
    if (result == 0 && !archive.IsGood()) result = kResultStreamNotStoring;
  }
  // The descriptor is taken from `file` before closing, so that its destructor does not close the
  // same number again. The close is done by hand because it can still report a write error, which
  // must stop the rename.
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0 && result == 0) result = kResultStreamNotStoring;
  if (result == 0 && std::rename(temporary.c_str(), path) != 0) result = kResultStreamNotStoring;
  if (result != 0) std::remove(temporary.c_str());
  return result;
}

int32_t Explain(int32_t code, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (code >= 0) return 0;
  // -4097 ... -4102 are the result codes; any other is a section's
  // progress text under the negated code.
  const uint32_t id = static_cast<uint32_t>(-static_cast<int64_t>(code));
  // For example -8194 loads string 8194, which is LoadingString(2), the header's progress text,
  // and -4102 loads string 4102. Widening to 64 bits first keeps the negation defined even for the
  // lowest 32-bit value.
  int n = LoadString(Module(), id, buffer, size);
  return n > 0 ? n : 0;
}

}  // namespace

uint32_t LoadSettings(AppRecord* app) {
  std::string ini = IniFile(app);
  if (ini.empty()) return kDefaultSettings;
  return GetPrivateProfileInt(kSettingsSection, kSettingsKey, static_cast<INT>(kDefaultSettings), ini.c_str());
}

uint32_t AdjustWriteSettings(uint32_t settings, const char* path, uint32_t* flags, uint32_t extra) {
  uint32_t add = 0;
  if (*flags & kWriteFlagSymbol) {
    *flags &= ~kWriteFlagSymbol;
    add |= kSettingOneWriteSymbol;
  }
  // The length test wants at least one character before the extension: "a.asv" (5) matches in any
  // letter case, a bare ".asv" (4) does not. A match returns 0 and so drops the symbol bits too.
  const size_t n = path ? std::strlen(path) : 0;
  // Autosave files are always the smallest current layout, no options.
  if (n > 4 && strcasecmp(path + n - 4, ".asv") == 0) return 0;
  if (extra & kExtraSettingsApply) add |= extra & ~kExtraSettingsApply;
  return settings | add;
}

}  // namespace qvw

using namespace qvw;

QVW_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  HMODULE module = qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&FilterInit));
  return qv::filters::DescriptorsFilterInit(out, module, kDescriptorIds, kDescriptorCount);
}

QVW_EXPORT int32_t QVWCHECK(const char* path, IStream* stream) {
  OpenedStream opened;
  if (!OpenForReading(path, stream, opened)) return kResultStreamNull;
  // The engine's stream is given back where it was.
  ULARGE_INTEGER start{};
  LARGE_INTEGER zero{};
  // The position is noted before the archive reads anything. If the stream cannot tell it,
  // `placed` is false and no seek back is tried.
  const bool placed = !opened.own && SUCCEEDED(opened.stream->Seek(zero, STREAM_SEEK_CUR, &start));
  {
    StreamArchive archive(opened.stream);
    NativeFileContext c = MakeContext(&archive, AppGetCurrentApp(), nullptr, nullptr);
    c.suppress_warning = 1;
    if (archive.ReadSectionCode() == kSectionHeader) ReadHeader(c);
    archive.Flush();
  }
  // Done after the archive is gone, so nothing it does can move the stream afterwards.
  if (placed) {
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
    opened.stream->Seek(back, STREAM_SEEK_SET, nullptr);
  }
  // The header's own result is not passed on: 0 says only that the stream could be opened.
  return 0;
}

QVW_EXPORT int32_t QVWREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, void* matrix, int32_t mode) {
  // The read value is the engine's and stays opaque: no graphic is
  // transformed by it.
  (void)matrix;
  OpenedStream opened;
  if (!OpenForReading(path, stream, opened)) return kResultStreamNull;
  StreamArchive archive(opened.stream);
  NativeFileContext c = MakeContext(&archive, app, drawing, container);
  c.iteration_mode = mode != 0 ? 4 : 1;
  // Set only for a file opened here; with an engine stream the path may be given but does not name
  // what is being read.
  if (opened.own) c.file_path = path;
  int32_t result = ReadNativeFile(c);
  ProgressEnd(app);
  // Takes the closing long that WriteRoutine adds to its own files. Its value is not used and
  // cannot change the result.
  if (opened.own) archive.ReadLong();
  return result;
}

QVW_EXPORT int32_t QVWWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags) {
  return WriteRoutine(path, stream, graphic, drawing, app, flags, 0);
}

QVW_EXPORT int32_t QVWEXPLAIN(int32_t code, char* buffer, int32_t size) { return Explain(code, buffer, size); }
QVW_EXPORT int32_t QVWISSTORAGEFILE(const char*) { return 1; }
QVW_EXPORT int32_t SYMCHECK(const char* path, IStream* stream) { return QVWCHECK(path, stream); }
QVW_EXPORT int32_t SYMWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags) {
  return WriteRoutine(path, stream, graphic, drawing, app, flags, kSymbolExtra);
}
QVW_EXPORT int32_t SYMEXPLAIN(int32_t code, char* buffer, int32_t size) { return Explain(code, buffer, size); }
QVW_EXPORT int32_t SYMISSTORAGEFILE(const char*) { return 1; }

QVW_EXPORT int32_t QVXCHECK(const char* path, IStream* stream) {
  // Text files are read by path only, so a call with a stream or without a path ends here before
  // anything is opened.
  if (!path || !*path || stream) return 0;
  OpenedFile file;
  file.fd = OpenText(path);
  if (file.fd < 0) return kResultStreamNull;
  TextArchive archive(file.fd);
  NativeFileContext c = MakeContext(&archive, AppGetCurrentApp(), nullptr, nullptr);
  c.suppress_warning = 1;
  if (archive.ReadSectionCode() == kSectionHeader) ReadHeader(c);
  archive.Flush();
  return 0;
}

QVW_EXPORT int32_t QVXREAD(const char* path, IStream* stream, GraphicRecord* container, DrawingRecord* drawing,
                           AppRecord* app, void* matrix, int32_t mode) {
  (void)matrix;  // the engine's read value, opaque as for QVWREAD
  if (!path || !*path || stream) return kResultStreamNull;
  OpenedFile file;
  file.fd = OpenText(path);
  if (file.fd < 0) return kResultStreamNull;
  TextArchive archive(file.fd);
  NativeFileContext c = MakeContext(&archive, app, drawing, container);
  c.iteration_mode = mode != 0 ? 4 : 1;
  c.file_path = path;
  int32_t result = ReadNativeFile(c);
  ProgressEnd(app);
  return result;
}

QVW_EXPORT int32_t QVXWRITE(const char* path, IStream* stream, GraphicRecord* graphic, DrawingRecord* drawing,
                            AppRecord* app, uint32_t flags) {
  // WriteText relies on this test: it uses the path without checking it again.
  if (!path || !*path || stream) return kResultStreamNull;
  return WriteText(path, graphic, drawing, app, flags);
}

QVW_EXPORT int32_t QVXEXPLAIN(int32_t code, char* buffer, int32_t size) { return Explain(code, buffer, size); }
