// Compound files: IStorage and IStream over the standard structured-storage
// format.  A file opened for reading is parsed by libgsf, which checks its
// sector chains; each stream's bytes are read in full when the stream is
// opened, after its size has been checked against the file's (a file
// opened for writing reads all of them at once).  A storage
// made for writing keeps its tree in memory and hands it to libgsf's writer
// when it is committed or its root released.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "compound_check.h"
#include "ole/guid.h"
#include "ole/storage.h"
#include "stream_bytes.h"

namespace {

using qv::ole::detail::kMaxStreamSize;
// Storages nest at most this deep and a file holds at most this many
// entries; anything beyond is treated as damage.
constexpr int kMaxDepth = 64;
// The limit is 1,048,576 entries for the whole tree, not for each storage: LoadTree carries one
// counter through its recursion.
constexpr size_t kMaxEntries = 1u << 20;
// Counted in UTF-16 units, so a character written as a surrogate pair uses two of the 31.
constexpr size_t kMaxNameChars = 31;

// The entry points that create or open a storage call this before they touch libgsf. call_once
// makes a second thread wait until the first has finished, so no caller goes on with libgsf half
// set up.
void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // libgsf reports damaged files on the GLib log as well as through its
    // result; the result is what callers get, so keep the log quiet.
    g_log_set_handler("libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK),
                      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
}

// Drops one reference instead of freeing, so an object that libgsf still refers to outlives the
// GPtr that held it.
struct GObjectRef {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectRef>;

// Returns false just for a null name, and then leaves `out` untouched. An empty name gives true
// and an empty string, so callers that need a name must test for that themselves.
bool Utf16ToUtf8(const OLECHAR* name, std::string* out) {
  if (!name) return false;
  out->clear();
  for (size_t i = 0; name[i]; ++i) {
    uint32_t c = name[i];
    // Looking one unit ahead stays inside the string: at worst name[i + 1] is the terminator,
    // which is no low surrogate.
    if (c >= 0xD800 && c <= 0xDBFF && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i then steps over the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes, five bits then six: 0xE9 becomes C3 A9.
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Three bytes, split four, six and six bits: 0x20AC becomes E2 82 AC.
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Four bytes, reached just through a joined pair: 0x1F600 becomes F0 9F 98 80.
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

size_t Utf16Length(const OLECHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The string ends up with a COM caller who frees it with CoTaskMemFree, so GLib's result is copied
// into task memory and released here. Null means bad UTF-8 or no memory. `n` leaves out the
// terminator, hence the + 1 and the explicit zero.
LPOLESTR TaskUtf16(const std::string& utf8) {
  glong n = 0;
  gunichar2* w = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &n, nullptr);
  if (!w) return nullptr;
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((static_cast<size_t>(n) + 1) * sizeof(OLECHAR)));
  if (out) {
    std::memcpy(out, w, static_cast<size_t>(n) * sizeof(OLECHAR));
    out[n] = 0;
  }
  g_free(w);
  return out;
}

// Element names compare as the format does: without regard to case.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Bytes from 0x80 up are pieces of multi-byte characters and must be equal; folding one of
    // them alone would have no meaning.
    if (x < 0x80 && y < 0x80) {
      if (std::toupper(x) != std::toupper(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// A null pointer gets its own code, apart from STG_E_INVALIDNAME. OpenStream and OpenStorage
// depend on the difference: they turn a bad name into "not found" but pass the null error on.
HRESULT CheckName(const OLECHAR* name, std::string* utf8) {
  if (!name) return STG_E_INVALIDPOINTER;
  size_t n = Utf16Length(name);
  if (n == 0 || n > kMaxNameChars) return STG_E_INVALIDNAME;
  for (size_t i = 0; i < n; ++i)
    if (name[i] == '/' || name[i] == '\\' || name[i] == ':' || name[i] == '!') return STG_E_INVALIDNAME;
  return Utf16ToUtf8(name, utf8) ? S_OK : STG_E_INVALIDNAME;
}

// One element of the tree, either a storage with children or a stream with bytes. Nodes are shared
// because open StorageStream and CompoundStorage objects hold them too: an element taken out of
// the tree stays usable for those holders, but it is no longer written.
struct Node {
  std::string name;
  bool storage = false;
  std::vector<std::shared_ptr<Node>> children;
  // A stream's bytes; while reading, loaded on first open from `source`.
  std::shared_ptr<std::vector<uint8_t>> data;
  // Set by LoadTree and dropped by LoadStream once the bytes are in `data`. A stream with neither
  // is treated as empty.
  GPtr<GsfInput> source;
  CLSID clsid{};
  DWORD state_bits = 0;

  // Looks at direct children only and returns the first match, or null.
  std::shared_ptr<Node> Find(const std::string& n) const {
    for (auto& c : children)
      if (SameName(c->name, n)) return c;
    return nullptr;
  }
};

// The state shared by a root storage and the storages and streams opened from it. They all hold it
// by shared_ptr, so a stream may outlive the storage it came from. `dirty` is set by changes to
// the tree or its bytes and cleared by a successful save.
struct Document {
  bool writable = false;
  bool to_file = false;
  std::string path;
  // Upper bound for a stream's claimed size when reading. It stays zero in a newly made document,
  // whose streams get their `data` at creation and so never reach the check.
  uint64_t file_size = 0;
  bool dirty = false;
  std::shared_ptr<Node> root;
  GPtr<GsfInfile> infile;  // kept while streams may still be loaded
};

// Works depth first: each child is opened, filled and closed before the next one starts, and the
// first failure ends the walk. The parent is left open for the caller to close.
HRESULT WriteNode(GsfOutfile* parent, const Node& node) {
  for (auto& c : node.children) {
    GPtr<GsfOutput> out(gsf_outfile_new_child(parent, c->name.c_str(), c->storage));
    if (!out) return STG_E_WRITEFAULT;
    HRESULT hr = S_OK;
    if (c->storage) {
      if (c->clsid != CLSID{}) {
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), reinterpret_cast<const guint8*>(&c->clsid));
      }
      hr = WriteNode(GSF_OUTFILE(out.get()), *c);
    } else if (c->data && !c->data->empty()) {
      // An empty stream skips the write but still appears in the file, because
      // gsf_outfile_new_child has already made its entry.
      if (!gsf_output_write(out.get(), c->data->size(), c->data->data())) hr = STG_E_WRITEFAULT;
    }
    // The child is closed even after a failed write; the earlier error is the one that is kept.
    if (!gsf_output_close(out.get()) && hr == S_OK) hr = STG_E_WRITEFAULT;
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Serves both SaveDocument, with a file as sink, and StorageToBytes, with memory. The root's class
// id is set here because WriteNode sets ids for children only. `dirty` is left alone, since just a
// save to the document's own file may clear it.
HRESULT WriteDocument(Document& doc, GsfOutput* sink) {
  GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink));
  if (!ole) return STG_E_WRITEFAULT;
  if (doc.root->clsid != CLSID{})
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), reinterpret_cast<const guint8*>(&doc.root->clsid));
  HRESULT hr = WriteNode(ole.get(), *doc.root);
  if (!gsf_output_close(GSF_OUTPUT(ole.get())) && hr == S_OK) hr = STG_E_WRITEFAULT;
  return hr;
}

// Does nothing, successfully, for read-only and memory-only documents, which lets NewWritable,
// Commit and Release call it without asking first. `dirty` survives a failure, so the root's
// release tries the save again.
HRESULT SaveDocument(Document& doc) {
  if (!doc.writable || !doc.to_file) return S_OK;
  GError* err = nullptr;
  GPtr<GsfOutput> sink(gsf_output_stdio_new(doc.path.c_str(), &err));
  if (!sink) {
    HRESULT hr = STG_E_ACCESSDENIED;
    if (err && err->domain == G_FILE_ERROR && err->code == G_FILE_ERROR_NOENT) hr = STG_E_PATHNOTFOUND;
    if (err) g_error_free(err);
    return hr;
  }
  // Closing the compound file closes the sink, which puts the file in place;
  // a failure leaves the old file as it was.
  HRESULT hr = WriteDocument(doc, sink.get());
  if (!gsf_output_is_closed(sink.get()) && !gsf_output_close(sink.get()) && hr == S_OK) hr = STG_E_WRITEFAULT;
  if (hr == S_OK) doc.dirty = false;
  return hr;
}

// `entries` is one count for the whole tree, passed by reference. The root is read at depth 0, so
// storages nested 64 deep still load and the 65th level is refused, which also bounds the
// recursion here, in LoadAll and in WriteNode for a loaded tree.
HRESULT LoadTree(GsfInfile* dir, Node& node, int depth, size_t& entries, uint64_t file_size) {
  if (depth > kMaxDepth) return STG_E_DOCFILECORRUPT;
  int n = gsf_infile_num_children(dir);
  for (int i = 0; i < n; ++i) {
    if (++entries > kMaxEntries) return STG_E_DOCFILECORRUPT;
    GPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
    if (!child) return STG_E_DOCFILECORRUPT;
    auto c = std::make_shared<Node>();
    const char* name = gsf_input_name(child.get());
    c->name = name ? name : "";
    // The object's type alone does not tell a stream from a storage, because libgsf hands out both
    // as infile objects. The child count does: -1 for a stream, 0 or more for a storage, so an
    // empty storage is still recognised.
    int sub = GSF_IS_INFILE(child.get()) ? gsf_infile_num_children(GSF_INFILE(child.get())) : -1;
    if (sub >= 0) {
      c->storage = true;
      if (GSF_IS_INFILE_MSOLE(child.get()))
        gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), reinterpret_cast<guint8*>(&c->clsid));
      HRESULT hr = LoadTree(GSF_INFILE(child.get()), *c, depth + 1, entries, file_size);
      if (hr != S_OK) return hr;
    } else {
      gsf_off_t size = gsf_input_size(child.get());
      // No stream can be larger than the file that holds it. A 4096-byte file claiming a 1 GB
      // stream is refused here, before any memory is set aside for it.
      if (size < 0 || static_cast<uint64_t>(size) > file_size) return STG_E_DOCFILECORRUPT;
      // The node takes over the reference and `child` is null from here on. No stream bytes have
      // been read yet.
      c->source = std::move(child);
    }
    node.children.push_back(std::move(c));
  }
  return S_OK;
}

// Does its work once per node; later calls return at once, so all streams open on an element share
// one vector. `data` is set only after a complete read, so a failed load leaves no partial
// contents behind and can be tried again.
HRESULT LoadStream(Node& node, uint64_t file_size) {
  if (node.data) return S_OK;
  if (!node.source) {
    node.data = std::make_shared<std::vector<uint8_t>>();
    return S_OK;
  }
  gsf_off_t size = gsf_input_size(node.source.get());
  if (size < 0 || static_cast<uint64_t>(size) > file_size) return STG_E_DOCFILECORRUPT;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  try {
    bytes->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  // gsf_input_seek returns TRUE on failure, the reverse of gsf_input_read below.
  if (gsf_input_seek(node.source.get(), 0, G_SEEK_SET)) return STG_E_READFAULT;
  size_t done = 0;
  while (done < bytes->size()) {
    // Reads in pieces of at most 64 KB: a stream of 150000 bytes takes reads of 65536, 65536 and
    // 18928.
    size_t chunk = std::min<size_t>(bytes->size() - done, 65536);
    if (!gsf_input_read(node.source.get(), chunk, bytes->data() + done)) return STG_E_DOCFILECORRUPT;
    done += chunk;
  }
  node.data = std::move(bytes);
  node.source.reset();
  return S_OK;
}

// Stops at the first stream that cannot be read, and OpenInput then refuses the whole file instead
// of opening it for writing with a part missing.
HRESULT LoadAll(Node& node, uint64_t file_size) {
  for (auto& c : node.children) {
    HRESULT hr = c->storage ? LoadAll(*c, file_size) : LoadStream(*c, file_size);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Clearing the structure first makes the fields not filled here, such as the times, read as zero.
// The size of a stream not yet loaded comes from libgsf, so asking for it does not read the bytes.
void FillStat(STATSTG* stat, const Node& node, DWORD flags, DWORD mode) {
  std::memset(stat, 0, sizeof *stat);
  stat->type = node.storage ? STGTY_STORAGE : STGTY_STREAM;
  if (!node.storage) {
    if (node.data) {
      stat->cbSize.QuadPart = node.data->size();
    } else if (node.source) {
      stat->cbSize.QuadPart = static_cast<uint64_t>(gsf_input_size(node.source.get()));
    }
  }
  stat->grfMode = mode;
  stat->clsid = node.clsid;
  stat->grfStateBits = node.state_bits;
  // The name is allocated for the caller, who must free it. With STATFLAG_NONAME it stays null and
  // there is nothing to free.
  if (!(flags & STATFLAG_NONAME)) stat->pwcsName = TaskUtf16(node.storage && node.name.empty() ? "Root Entry" : node.name);
}

// A position and a mode over a node's bytes; the bytes belong to the node. Streams open on the
// same element therefore see each other's writes at once while each keeps its own place. The
// node's `data` must be set before one is built, because the methods use it without a test.
class StorageStream final : public IStream {
 public:
  StorageStream(std::shared_ptr<Document> doc, std::shared_ptr<Node> node, DWORD mode)
      : doc_(std::move(doc)), node_(std::move(node)), mode_(mode) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  HRESULT Read(void* data, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!data && count) return STG_E_INVALIDPOINTER;
    auto& bytes = *node_->data;
    // The position may lie past the end, after a Seek or after another stream has shrunk the
    // bytes. The test keeps the unsigned subtraction from wrapping. With 10 bytes, position 8 and
    // count 5, two bytes are read and the result is still S_OK.
    uint64_t available = position_ < bytes.size() ? bytes.size() - position_ : 0;
    uint64_t n = std::min<uint64_t>(count, available);
    if (n) std::memcpy(data, bytes.data() + position_, n);
    position_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return S_OK;
  }

  HRESULT Write(const void* data, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!Writable()) return STG_E_ACCESSDENIED;
    if (!data && count) return STG_E_INVALIDPOINTER;
    // Position and count are added as 64-bit values, and the position never exceeds
    // kMaxStreamSize, so the sum cannot wrap.
    if (position_ + count > kMaxStreamSize) return STG_E_MEDIUMFULL;
    auto& bytes = *node_->data;
    // A write of zero bytes neither extends the stream nor marks the document dirty, even with the
    // position past the end.
    if (count) {
      try {
        // Only ever grows the bytes, and resize fills any gap with zeros: writing 5 bytes at
        // position 20 of a 10-byte stream gives 25 bytes, of which 10 to 19 are zero.
        if (bytes.size() < position_ + count) bytes.resize(position_ + count);
      } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
      }
      std::memcpy(bytes.data() + position_, data, count);
      doc_->dirty = true;
    }
    position_ += count;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    uint64_t target = 0;
    // The result goes to `target` first, so a refused seek leaves position_ where it was. Seeking
    // past the current end is allowed up to the size limit.
    const HRESULT hr = qv::ole::detail::SeekTarget(position_, node_->data->size(), move, origin, &target);
    if (hr != S_OK) return hr;
    position_ = target;
    if (position) position->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (!Writable()) return STG_E_ACCESSDENIED;
    if (size.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
    try {
      // Growth is filled with zeros. Positions are not adjusted when the stream shrinks; Read and
      // Write both cope with one beyond the end.
      node_->data->resize(size.QuadPart);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    doc_->dirty = true;
    return S_OK;
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    return qv::ole::detail::CopyBytesTo(*node_->data, &position_, target, count, read, written);
  }

  // Writes go straight into the node's bytes, so a stream has nothing of its own to commit or
  // revert. They reach the file through the storage's Commit or the root's release.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    FillStat(stat, *node_, flags, mode_);
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (!copy) return STG_E_INVALIDPOINTER;
    auto* c = new (std::nothrow) StorageStream(doc_, node_, mode_);
    if (!c) return E_OUTOFMEMORY;
    // The clone starts at the same place, then moves on its own; the bytes stay shared.
    c->position_ = position_;
    *copy = c;
    return S_OK;
  }

 private:
  // Private, so these objects can live only on the heap and end only through Release.
  ~StorageStream() = default;
  // Both the document and this stream's mode must allow writing. CreateStream adds STGM_WRITE to
  // the mode it is given, so a stream it returns can be written whatever the caller passed.
  bool Writable() const { return doc_->writable && (mode_ & (STGM_WRITE | STGM_READWRITE)); }

  // Starts at 1 for the caller who receives the object, which is why the methods that hand one out
  // do not call AddRef. The count is a plain integer, so one object's AddRef and Release must not
  // run on two threads at once.
  ULONG refs_ = 1;
  std::shared_ptr<Document> doc_;
  std::shared_ptr<Node> node_;
  DWORD mode_;
  uint64_t position_ = 0;
};

// A handle on one storage node. Changes made through any handle mark the same Document dirty, but
// only the handle with root_ set saves when it is released; letting go of an inner storage writes
// nothing.
class CompoundStorage final : public IStorage {
 public:
  CompoundStorage(std::shared_ptr<Document> doc, std::shared_ptr<Node> node, DWORD mode, bool root)
      : doc_(std::move(doc)), node_(std::move(node)), mode_(mode), root_(root) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IStorage) {
      *object = static_cast<IStorage*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) {
      // The root writes its file when it goes away, as a direct-mode
      // storage does; a caller that wants the result commits first.
      if (root_ && doc_->dirty) SaveDocument(*doc_);
      delete this;
    }
    return left;
  }

  // With STGM_CREATE an existing stream keeps its node and gets a new, empty vector, so streams
  // already open on it see it emptied. A storage of that name is never replaced by a stream.
  HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** stream) override {
    if (!stream) return STG_E_INVALIDPOINTER;
    *stream = nullptr;
    std::string n;
    HRESULT hr = CheckName(name, &n);
    if (hr != S_OK) return hr;
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    auto existing = node_->Find(n);
    if (existing) {
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      if (existing->storage) return STG_E_FILEALREADYEXISTS;
    }
    try {
      auto node = existing ? existing : std::make_shared<Node>();
      node->name = n;
      node->data = std::make_shared<std::vector<uint8_t>>();
      node->source.reset();
      if (!existing) node_->children.push_back(node);
      *stream = new StorageStream(doc_, node, mode | STGM_WRITE);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    doc_->dirty = true;
    return S_OK;
  }

  HRESULT OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** stream) override {
    if (!stream) return STG_E_INVALIDPOINTER;
    *stream = nullptr;
    std::string n;
    HRESULT hr = CheckName(name, &n);
    if (hr != S_OK) return hr == STG_E_INVALIDNAME ? STG_E_FILENOTFOUND : hr;
    auto node = node_->Find(n);
    if (!node || node->storage) return STG_E_FILENOTFOUND;
    if ((mode & (STGM_WRITE | STGM_READWRITE)) && !doc_->writable) return STG_E_ACCESSDENIED;
    // The bytes must be in place before the stream object exists, since it uses node_->data
    // without a test.
    hr = LoadStream(*node, doc_->file_size);
    if (hr != S_OK) return hr;
    auto* s = new (std::nothrow) StorageStream(doc_, node, mode);
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    *stream = s;
    return S_OK;
  }

  // With STGM_CREATE an existing element of either kind gives way to a fresh, empty node in the
  // same place in the list. Handles open on the old one keep it alive, but what they change no
  // longer reaches the file.
  HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStorage** storage) override {
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    std::string n;
    HRESULT hr = CheckName(name, &n);
    if (hr != S_OK) return hr;
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    auto existing = node_->Find(n);
    if (existing && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    try {
      auto node = std::make_shared<Node>();
      node->name = n;
      node->storage = true;
      if (existing) {
        *std::find(node_->children.begin(), node_->children.end(), existing) = node;
      } else {
        node_->children.push_back(node);
      }
      *storage = new CompoundStorage(doc_, node, mode, false);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    doc_->dirty = true;
    return S_OK;
  }

  // Reads no stream data; the streams inside load when they are opened themselves.
  HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB, DWORD, IStorage** storage) override {
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (priority) return STG_E_INVALIDFUNCTION;
    std::string n;
    HRESULT hr = CheckName(name, &n);
    if (hr != S_OK) return hr == STG_E_INVALIDNAME ? STG_E_FILENOTFOUND : hr;
    auto node = node_->Find(n);
    if (!node || !node->storage) return STG_E_FILENOTFOUND;
    if ((mode & (STGM_WRITE | STGM_READWRITE)) && !doc_->writable) return STG_E_ACCESSDENIED;
    auto* s = new (std::nothrow) CompoundStorage(doc_, node, mode, false);
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    *storage = s;
    return S_OK;
  }

  HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
  HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
    return STG_E_UNIMPLEMENTEDFUNCTION;
  }

  // Saves the whole document, whichever storage it is called on, and does so even if nothing has
  // changed.
  HRESULT Commit(DWORD) override {
    if (!doc_->writable) return S_OK;
    return SaveDocument(*doc_);
  }
  HRESULT Revert() override { return S_OK; }
  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** elements) override {
    if (elements) *elements = nullptr;
    return STG_E_UNIMPLEMENTEDFUNCTION;
  }

  HRESULT DestroyElement(const OLECHAR* name) override {
    std::string n;
    HRESULT hr = CheckName(name, &n);
    if (hr != S_OK) return hr;
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    auto node = node_->Find(n);
    if (!node) return STG_E_FILENOTFOUND;
    // std::find cannot miss here, because `node` has just come from this same list. Removing a
    // storage takes everything below it out of the tree.
    node_->children.erase(std::find(node_->children.begin(), node_->children.end(), node));
    doc_->dirty = true;
    return S_OK;
  }

  HRESULT RenameElement(const OLECHAR* old_name, const OLECHAR* new_name) override {
    std::string from, to;
    HRESULT hr = CheckName(old_name, &from);
    if (hr == S_OK) hr = CheckName(new_name, &to);
    if (hr != S_OK) return hr;
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    auto node = node_->Find(from);
    if (!node) return STG_E_FILENOTFOUND;
    if (node_->Find(to)) return STG_E_FILEALREADYEXISTS;
    // The node is renamed in place, so handles already open on it report the new name from Stat.
    node->name = to;
    doc_->dirty = true;
    return S_OK;
  }

  // Node keeps no times, so they are accepted and dropped, and Stat goes on reporting zero.
  HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override { return S_OK; }

  HRESULT SetClass(REFCLSID clsid) override {
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    node_->clsid = clsid;
    doc_->dirty = true;
    return S_OK;
  }

  HRESULT SetStateBits(DWORD bits, DWORD mask) override {
    // Only bits under the mask change: with 0xC stored, bits 0x3 and mask 0x6 give (0xC & ~0x6) |
    // 0x2 = 0xA.
    node_->state_bits = (node_->state_bits & ~mask) | (bits & mask);
    return S_OK;
  }

  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    FillStat(stat, *node_, flags, mode_);
    if (root_ && doc_->to_file && !(flags & STATFLAG_NONAME)) {
      // The root of a file reports its path as its name. FillStat has already allocated a name,
      // which must be freed before it is replaced.
      CoTaskMemFree(stat->pwcsName);
      stat->pwcsName = TaskUtf16(doc_->path);
    }
    return S_OK;
  }

  Document& Doc() { return *doc_; }

 private:
  ~CompoundStorage() = default;

  ULONG refs_ = 1;
  std::shared_ptr<Document> doc_;
  std::shared_ptr<Node> node_;
  DWORD mode_;
  bool root_;
};

// What a file that fails the structural check gives: damaged compound
// files STG_E_DOCFILECORRUPT, anything else STG_E_FILEALREADYEXISTS.
HRESULT Refusal(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // Size is tested first, so memcmp never reads past a buffer shorter than the signature.
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0 ? STG_E_DOCFILECORRUPT : STG_E_FILEALREADYEXISTS;
}

// An empty `path` marks a storage held in memory, which SaveDocument then never writes. The write
// bits in `mode` decide whether streams are all loaded now or one by one as they are opened.
HRESULT OpenInput(GPtr<GsfInput> input, uint64_t size, std::string path, DWORD mode, IStorage** storage) {
  GError* err = nullptr;
  GPtr<GsfInfile> infile(gsf_infile_msole_new(input.get(), &err));
  if (err) g_error_free(err);
  if (!infile) {
    // Not a compound file at all, or one whose header or tables are damaged.
    gsf_off_t n = gsf_input_size(input.get());
    guint8 sig[8] = {};
    static const guint8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    bool signed_file = n >= 8 && gsf_input_seek(input.get(), 0, G_SEEK_SET) == FALSE &&
                       gsf_input_read(input.get(), 8, sig) && std::memcmp(sig, kSignature, 8) == 0;
    return signed_file ? STG_E_DOCFILECORRUPT : STG_E_FILEALREADYEXISTS;
  }
  auto doc = std::make_shared<Document>();
  doc->path = std::move(path);
  doc->to_file = !doc->path.empty();
  doc->file_size = size;
  doc->root = std::make_shared<Node>();
  doc->root->storage = true;
  gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile.get()), reinterpret_cast<guint8*>(&doc->root->clsid));
  size_t entries = 0;
  HRESULT hr = LoadTree(infile.get(), *doc->root, 0, entries, size);
  if (hr != S_OK) return hr;
  if (mode & (STGM_WRITE | STGM_READWRITE)) {
    // Opened for writing: every stream is read now, and the whole file is
    // written again from memory when the root is committed or released.
    hr = LoadAll(*doc->root, size);
    if (hr != S_OK) return hr;
    // Set only once every stream is in memory. WriteNode writes a stream without loaded bytes as
    // an empty one, so saving any earlier would lose contents.
    doc->writable = true;
  } else {
    doc->infile = std::move(infile);
  }
  auto* s = new (std::nothrow) CompoundStorage(doc, doc->root, mode, true);
  if (!s) return STG_E_INSUFFICIENTMEMORY;
  *storage = s;
  return S_OK;
}

HRESULT NewWritable(std::string path, DWORD mode, IStorage** storage) {
  auto doc = std::make_shared<Document>();
  doc->writable = true;
  doc->path = std::move(path);
  doc->to_file = !doc->path.empty();
  doc->root = std::make_shared<Node>();
  doc->root->storage = true;
  // The file exists (empty) from the start, as callers expect of a create.
  HRESULT hr = SaveDocument(*doc);
  // A path that cannot be written shows up here, while the caller can still be told, and not first
  // when the root is released. For a memory storage the save does nothing.
  if (hr != S_OK) return hr;
  auto* s = new (std::nothrow) CompoundStorage(doc, doc->root, mode, true);
  if (!s) return STG_E_INSUFFICIENTMEMORY;
  *storage = s;
  return S_OK;
}

}  // namespace

namespace qv::ole {

HRESULT CreateStorageFile(const char* path, DWORD mode, IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (!path || !*path) return STG_E_INVALIDNAME;
  if (mode & STGM_TRANSACTED) return STG_E_INVALIDFLAG;
  InitGsf();
  struct stat st;
  // A failed stat is taken to mean there is no such file; any other trouble with the path comes
  // out when NewWritable saves.
  if (::stat(path, &st) == 0) {
    if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    if (S_ISDIR(st.st_mode)) return STG_E_ACCESSDENIED;
  }
  return NewWritable(path, mode | STGM_WRITE, storage);
}

HRESULT OpenStorageFile(const char* path, DWORD mode, IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (!path || !*path) return STG_E_INVALIDNAME;
  if (mode & (STGM_CREATE | STGM_TRANSACTED)) return STG_E_INVALIDFLAG;
  if ((mode & STGM_WRITE) && (mode & STGM_READWRITE)) return STG_E_INVALIDFLAG;
  InitGsf();
  struct stat st;
  if (::stat(path, &st) != 0) return STG_E_FILENOTFOUND;
  if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
  // Checked now because the file itself is next written at commit or release, when the caller's
  // changes would already be at stake.
  if ((mode & (STGM_WRITE | STGM_READWRITE)) && ::access(path, W_OK) != 0) return STG_E_ACCESSDENIED;
  FILE* f = std::fopen(path, "rb");
  if (!f) return STG_E_ACCESSDENIED;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    return STG_E_INSUFFICIENTMEMORY;
  }
  size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Fewer bytes than stat promised, as when the file shrank in between, is an error and not a
  // shorter file.
  if (got != bytes.size()) return STG_E_READFAULT;
  // The file is read whole, so a damaged one cannot make libgsf read from
  // a file that changes under it.
  auto* copy = static_cast<guint8*>(g_try_malloc(bytes.empty() ? 1 : bytes.size()));
  if (!copy) return STG_E_INSUFFICIENTMEMORY;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  // TRUE gives `copy` to libgsf, which releases it with g_free; that is why it comes from
  // g_try_malloc and why only a failed construction frees it here. The vector stays behind for the
  // structural check.
  GPtr<GsfInput> input(gsf_input_memory_new(copy, static_cast<gsf_off_t>(bytes.size()), TRUE));
  if (!input) {
    g_free(copy);
    return STG_E_INSUFFICIENTMEMORY;
  }
  // Runs before OpenInput, so libgsf never parses bytes that failed the check.
  if (!qv::ole::CompoundFileIsSound(bytes.data(), bytes.size())) return Refusal(bytes.data(), bytes.size());
  return OpenInput(std::move(input), bytes.size(), path, mode, storage);
}

// The bytes are copied, so the caller may free its buffer once this returns. The storage is always
// read-only.
HRESULT OpenStorageOnMemory(const void* data, size_t size, IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (!data && size) return STG_E_INVALIDPOINTER;
  InitGsf();
  if (!CompoundFileIsSound(static_cast<const uint8_t*>(data), size))
    return Refusal(static_cast<const uint8_t*>(data), size);
  auto* copy = static_cast<guint8*>(g_try_malloc(size ? size : 1));
  if (!copy) return STG_E_INSUFFICIENTMEMORY;
  if (size) std::memcpy(copy, data, size);
  GPtr<GsfInput> input(gsf_input_memory_new(copy, static_cast<gsf_off_t>(size), TRUE));
  if (!input) {
    g_free(copy);
    return STG_E_INSUFFICIENTMEMORY;
  }
  return OpenInput(std::move(input), size, std::string(), STGM_READ, storage);
}

HRESULT NewMemoryStorage(IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  InitGsf();
  return NewWritable(std::string(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage);
}

// Writes the whole document, whichever of its storages is passed. A read-only one is refused, as
// is another implementation of IStorage: its streams may not be loaded, and WriteNode would write
// those as empty.
HRESULT StorageToBytes(IStorage* storage, std::vector<uint8_t>* bytes) {
  if (!storage || !bytes) return STG_E_INVALIDPOINTER;
  auto* s = dynamic_cast<CompoundStorage*>(storage);
  if (!s || !s->Doc().writable) return STG_E_INVALIDFUNCTION;
  GPtr<GsfOutput> sink(gsf_output_memory_new());
  if (!sink) return STG_E_INSUFFICIENTMEMORY;
  HRESULT hr = WriteDocument(s->Doc(), sink.get());
  if (hr != S_OK) return hr;
  const guint8* p = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
  gsf_off_t n = gsf_output_size(sink.get());
  // The buffer belongs to `sink`, so it has to be copied out before `sink` is released on return.
  bytes->assign(p, p + n);
  return S_OK;
}

}  // namespace qv::ole

namespace {
// Converts without CheckName, because a path may hold slashes and run past 31 characters.
bool PathFromName(const OLECHAR* name, std::string* path) { return name && Utf16ToUtf8(name, path) && !path->empty(); }
}  // namespace

HRESULT StgCreateDocfile(const OLECHAR* name, DWORD mode, DWORD, IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  std::string path;
  if (!PathFromName(name, &path)) return STG_E_INVALIDNAME;
  return qv::ole::CreateStorageFile(path.c_str(), mode, storage);
}

HRESULT StgOpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB, DWORD, IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (priority) return STG_E_INVALIDFUNCTION;
  std::string path;
  if (!PathFromName(name, &path)) return STG_E_INVALIDNAME;
  return qv::ole::OpenStorageFile(path.c_str(), mode, storage);
}

HRESULT StgIsStorageFile(const OLECHAR* name) {
  std::string path;
  if (!PathFromName(name, &path)) return STG_E_INVALIDNAME;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return STG_E_FILENOTFOUND;
  unsigned char sig[8] = {};
  size_t n = std::fread(sig, 1, 8, f);
  std::fclose(f);
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // Looks at the first eight bytes only, so S_OK does not promise that the file will open. S_FALSE
  // is itself a success code: callers must compare with S_OK.
  return n == 8 && std::memcmp(sig, kSignature, 8) == 0 ? S_OK : S_FALSE;
}
