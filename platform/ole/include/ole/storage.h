// Structured storage: the IStream and IStorage interfaces, compound files
// in the standard on-disk format (read and written through libgsf), and
// memory streams, one of which can be told to fail for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ole/types.h"
#include "ole/unknown.h"

union LARGE_INTEGER {
  struct {
    uint32_t LowPart;
    int32_t HighPart;
  };
  int64_t QuadPart;
};
union ULARGE_INTEGER {
  struct {
    uint32_t LowPart;
    uint32_t HighPart;
  };
  uint64_t QuadPart;
};
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

// Access and creation modes.
#define STGM_DIRECT 0x00000000u
#define STGM_READ 0x00000000u
#define STGM_WRITE 0x00000001u
#define STGM_READWRITE 0x00000002u
#define STGM_SHARE_DENY_NONE 0x00000040u
#define STGM_SHARE_DENY_READ 0x00000030u
#define STGM_SHARE_DENY_WRITE 0x00000020u
#define STGM_SHARE_EXCLUSIVE 0x00000010u
#define STGM_PRIORITY 0x00040000u
#define STGM_CREATE 0x00001000u
#define STGM_CONVERT 0x00020000u
#define STGM_FAILIFTHERE 0x00000000u
#define STGM_TRANSACTED 0x00010000u
#define STGM_DELETEONRELEASE 0x04000000u

enum STREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
enum STATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum STGC { STGC_DEFAULT = 0, STGC_OVERWRITE = 1, STGC_ONLYIFCURRENT = 2 };

// Structured-storage results.
#define STG_E_INVALIDFUNCTION static_cast<HRESULT>(0x80030001u)
#define STG_E_FILENOTFOUND static_cast<HRESULT>(0x80030002u)
#define STG_E_PATHNOTFOUND static_cast<HRESULT>(0x80030003u)
#define STG_E_ACCESSDENIED static_cast<HRESULT>(0x80030005u)
#define STG_E_INSUFFICIENTMEMORY static_cast<HRESULT>(0x80030008u)
#define STG_E_INVALIDPOINTER static_cast<HRESULT>(0x80030009u)
#define STG_E_SEEKERROR static_cast<HRESULT>(0x80030019u)
#define STG_E_WRITEFAULT static_cast<HRESULT>(0x8003001Du)
#define STG_E_READFAULT static_cast<HRESULT>(0x8003001Eu)
#define STG_E_FILEALREADYEXISTS static_cast<HRESULT>(0x80030050u)
#define STG_E_INVALIDPARAMETER static_cast<HRESULT>(0x80030057u)
#define STG_E_MEDIUMFULL static_cast<HRESULT>(0x80030070u)
#define STG_E_INVALIDHEADER static_cast<HRESULT>(0x800300FBu)
#define STG_E_INVALIDNAME static_cast<HRESULT>(0x800300FCu)
#define STG_E_UNIMPLEMENTEDFUNCTION static_cast<HRESULT>(0x800300FEu)
#define STG_E_INVALIDFLAG static_cast<HRESULT>(0x800300FFu)
#define STG_E_REVERTED static_cast<HRESULT>(0x80030102u)
#define STG_E_DOCFILECORRUPT static_cast<HRESULT>(0x80030109u)

struct STATSTG {
  LPOLESTR pwcsName;  // CoTaskMemAlloc block, null with STATFLAG_NONAME
  DWORD type;         // STGTY
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

using SNB = OLECHAR**;

extern const IID IID_ISequentialStream;  // {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
extern const IID IID_IStream;            // {0000000C-0000-0000-C000-000000000046}
extern const IID IID_IStorage;           // {0000000B-0000-0000-C000-000000000046}

struct ISequentialStream : IUnknown {
  virtual HRESULT Read(void* data, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* data, ULONG count, ULONG* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                         ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;

 protected:
  ~IStream() = default;
};

struct IEnumSTATSTG;

struct IStorage : IUnknown {
  virtual HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                               IStream** stream) = 0;
  virtual HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2,
                             IStream** stream) = 0;
  virtual HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                IStorage** storage) = 0;
  virtual HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude,
                              DWORD reserved, IStorage** storage) = 0;
  virtual HRESULT CopyTo(DWORD exclude_count, const IID* exclude_iids, SNB exclude_names, IStorage* target) = 0;
  virtual HRESULT MoveElementTo(const OLECHAR* name, IStorage* target, const OLECHAR* new_name, DWORD flags) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** elements) = 0;
  virtual HRESULT DestroyElement(const OLECHAR* name) = 0;
  virtual HRESULT RenameElement(const OLECHAR* old_name, const OLECHAR* new_name) = 0;
  virtual HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* ctime, const FILETIME* atime,
                                  const FILETIME* mtime) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

 protected:
  ~IStorage() = default;
};

// Creates a compound file (STGM_CREATE replaces an existing file, else an
// existing file gives STG_E_FILEALREADYEXISTS).  The file is written when
// the root storage is committed or released; until then nothing on disk
// changes.  A null name is refused (STG_E_INVALIDNAME).
HRESULT StgCreateDocfile(const OLECHAR* name, DWORD mode, DWORD reserved, IStorage** storage);
// Opens a compound file: for reading, or with STGM_WRITE or STGM_READWRITE
// for writing too (every stream is read at the open; the file is written
// anew, all or nothing, when the root is committed or released after a
// change).  STGM_CREATE and STGM_TRANSACTED give STG_E_INVALIDFLAG.
// A file that is no compound file gives STG_E_FILEALREADYEXISTS, as on the
// original platform; a damaged one STG_E_DOCFILECORRUPT.
HRESULT StgOpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                       IStorage** storage);
// S_OK when the file starts with the compound-file signature, S_FALSE when
// not, STG_E_FILENOTFOUND when it cannot be read.
HRESULT StgIsStorageFile(const OLECHAR* name);

// A stream over a global memory block (win/memory.h): an existing block
// (its whole size is the stream's) or, for null, a new moveable one.  The
// block grows with the stream (keep it moveable so that its handle stays);
// with delete_on_release it is freed when the stream and its clones are
// released.  E_INVALIDARG for a handle that is no global block.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// any other stream.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory);

namespace qv::ole {

// The same over UTF-8 paths.
HRESULT CreateStorageFile(const char* path, DWORD mode, IStorage** storage);
HRESULT OpenStorageFile(const char* path, DWORD mode, IStorage** storage);
// Opens compound-file bytes held in memory (copied) for reading.
HRESULT OpenStorageOnMemory(const void* data, size_t size, IStorage** storage);
// Builds the whole compound file of a storage made by CreateStorageFile
// or NewMemoryStorage without writing it anywhere.
HRESULT StorageToBytes(IStorage* storage, std::vector<uint8_t>* bytes);
// A compound storage that lives only in memory (written with StorageToBytes).
HRESULT NewMemoryStorage(IStorage** storage);

// A growable stream over memory.  Reads and writes move one cursor; seeking
// past the end is allowed and a write there fills the gap with zeros.  The
// fault settings make it misbehave in the ways real media do: a write limit
// accepts only that many bytes in total and then answers STG_E_MEDIUMFULL
// with a short count; a read limit delivers only that many bytes in total
// and then reads nothing (S_OK, count 0, like an end of file); failing
// seeks answer STG_E_SEEKERROR.
class MemoryStream : public IStream {
 public:
  // A new stream holding a copy of the bytes, with one reference.
  static MemoryStream* Create(const void* data = nullptr, size_t size = 0);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Read(void* data, ULONG count, ULONG* read) override;
  HRESULT Write(const void* data, ULONG count, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** copy) override;

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  uint64_t Position() const { return position_; }

  // Fault injection (negative: no limit).
  void SetWriteLimit(int64_t total_bytes) { write_limit_ = total_bytes; }
  void SetReadLimit(int64_t total_bytes) { read_limit_ = total_bytes; }
  void SetFailSeeks(bool fail) { fail_seeks_ = fail; }
  // What callers asked of the stream: one entry per Read or Write call, the
  // byte count asked for.
  const std::vector<ULONG>& WriteCalls() const { return write_calls_; }
  const std::vector<ULONG>& ReadCalls() const { return read_calls_; }
  int SeekCalls() const { return seek_calls_; }

 protected:
  MemoryStream() = default;
  virtual ~MemoryStream() = default;

 private:
  ULONG refs_ = 1;
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
  int64_t write_limit_ = -1;
  int64_t read_limit_ = -1;
  int64_t written_total_ = 0;
  int64_t read_total_ = 0;
  bool fail_seeks_ = false;
  std::vector<ULONG> write_calls_;
  std::vector<ULONG> read_calls_;
  int seek_calls_ = 0;
};

}  // namespace qv::ole
