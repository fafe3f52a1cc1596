// Registered window messages and broadcasts to the user's other processes.
//
// The rendezvous is a per-user folder (mode 0700, owned by the user): a
// file "messages" holds the registered names with their ids (one "id name"
// line each, read and extended under an exclusive lock, so every process
// gets the same id for a name), and each process with top-level windows
// listens on a datagram socket "b-<pid>" there.  A broadcast of a
// registered message is a fixed 40-byte datagram sent to every other
// socket without waiting; a receiver takes only well-formed datagrams of a
// registered message whose sender is the same user, and hands each to its
// own top-level windows when it next looks at its queue.  Pointers never
// cross: wParam and lParam go as plain numbers.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "wnd_internal.h"
#include "win/system.h"

namespace qv::win::detail {

namespace {

constexpr UINT kFirstRegistered = 0xC000, kLastRegistered = 0xFFFF;
constexpr size_t kMaxNameLength = 255;
constexpr off_t kMaxTableBytes = 1 << 20;

struct Packet {
  char magic[8];
  uint32_t message;
  uint32_t sender;
  uint64_t wparam;
  int64_t lparam;
  uint64_t reserved;
};
static_assert(sizeof(Packet) == 40, "the broadcast datagram");
constexpr char kMagic[8] = {'Q', 'V', 'B', 'C', 'A', 'S', 'T', '1'};

int g_listen = -1;
pid_t g_listen_pid = 0;
int g_send = -1;
pid_t g_send_pid = 0;

std::map<std::string, UINT>& LocalNames() {
  static auto* m = new std::map<std::string, UINT>;
  return *m;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string SocketPath(const std::string& dir, long pid) { return dir + "/b-" + std::to_string(pid); }

bool FitsSocket(const std::string& path) { return path.size() < sizeof(sockaddr_un{}.sun_path); }

}  // namespace

// Looks the name up in the shared table, adding it when missing; 0 when the
// table cannot be used or is full.
UINT SharedMessageId(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/messages";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  UINT id = 0;
  struct stat st;
  if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
      st.st_size <= kMaxTableBytes) {
    std::string text(static_cast<size_t>(st.st_size), '\0');
    ssize_t got = st.st_size ? pread(fd, text.data(), text.size(), 0) : 0;
    if (got == static_cast<ssize_t>(text.size())) {
      const std::string want = Lower(name);
      UINT highest = kFirstRegistered - 1;
      size_t pos = 0;
      while (pos < text.size() && !id) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) break;  // a torn last line is ignored
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0 || space > 4) continue;
        const std::string number = line.substr(0, space);
        char* stop = nullptr;
        const unsigned long v = std::strtoul(number.c_str(), &stop, 16);
        if (!stop || *stop || v < kFirstRegistered || v > kLastRegistered) continue;
        const std::string entry = line.substr(space + 1);
        if (!ValidName(entry)) continue;
        if (v > highest) highest = static_cast<UINT>(v);
        if (Lower(entry) == want) id = static_cast<UINT>(v);
      }
      if (!id && highest < kLastRegistered) {
        char head[8];
        std::snprintf(head, sizeof head, "%04X ", highest + 1);
        // Start the new line on a line of its own even after a torn one.
        std::string line = (text.empty() || text.back() == '\n' ? "" : "\n") + std::string(head) + name + "\n";
        if (pwrite(fd, line.data(), line.size(), st.st_size) == static_cast<ssize_t>(line.size()))
          id = highest + 1;
      }
    }
  }
  close(fd);
  return id;
}

namespace {

void DeliverPacket(const Packet& p) {
  std::vector<HWND> tops;
  for (HWND h : Desktop()->children)
    if (Wnd* w = Find(h); w && !w->destroying) tops.push_back(h);
  for (HWND h : tops) Deliver(h, p.message, static_cast<WPARAM>(p.wparam), static_cast<LPARAM>(p.lparam));
}

}  // namespace

void ListenForBroadcasts() {
  if (g_listen >= 0 && g_listen_pid == getpid()) return;
  if (g_listen >= 0) close(g_listen);  // inherited across fork: not ours
  g_listen = -1;
  const std::string dir = qv::win::RuntimeDirectory();
  if (dir.empty()) return;
  const std::string path = SocketPath(dir, getpid());
  if (!FitsSocket(path)) return;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  unlink(path.c_str());  // a socket left by an earlier process of this id
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return;
  }
  chmod(path.c_str(), 0600);
  g_listen = fd;
  g_listen_pid = getpid();
  // The socket goes with the process.
  static const bool cleanup = [] {
    std::atexit([] {
      if (g_listen >= 0 && g_listen_pid == getpid()) {
        const std::string d = qv::win::RuntimeDirectory();
        if (!d.empty()) unlink(SocketPath(d, getpid()).c_str());
      }
    });
    return true;
  }();
  (void)cleanup;
}

bool BroadcastListening() { return g_listen >= 0 && g_listen_pid == getpid(); }

void BroadcastToOthers(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message < kFirstRegistered || message > kLastRegistered) return;
  const std::string dir = qv::win::RuntimeDirectory();
  if (dir.empty()) return;
  if (g_send < 0 || g_send_pid != getpid()) {
    if (g_send >= 0) close(g_send);
    g_send = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    g_send_pid = getpid();
    if (g_send < 0) return;
  }
  Packet p{};
  std::memcpy(p.magic, kMagic, sizeof kMagic);
  p.message = message;
  p.sender = static_cast<uint32_t>(getpid());
  p.wparam = static_cast<uint64_t>(wparam);
  p.lparam = static_cast<int64_t>(lparam);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (n[0] != 'b' || n[1] != '-' || !n[2]) continue;
    char* stop = nullptr;
    const long pid = std::strtol(n + 2, &stop, 10);
    if (!stop || *stop || pid <= 0 || pid == getpid()) continue;
    const std::string path = SocketPath(dir, pid);
    if (!FitsSocket(path)) continue;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (sendto(g_send, &p, sizeof p, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr),
               sizeof addr) < 0 &&
        errno == ECONNREFUSED && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink(path.c_str());  // its process has gone
  }
  closedir(d);
}

}  // namespace qv::win::detail

using namespace qv::win::detail;

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name) || !ValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string key = Lower(name);
  auto& local = LocalNames();
  if (auto it = local.find(key); it != local.end()) return it->second;
  UINT id = 0;
  const std::string dir = qv::win::RuntimeDirectory();
  if (!dir.empty()) id = SharedMessageId(dir, name);
  if (!id) {
    // Without the shared table the ids hold for this process alone.
    UINT highest = kFirstRegistered - 1;
    for (auto& [n, v] : local) highest = std::max(highest, v);
    if (highest >= kLastRegistered) return 0;
    id = highest + 1;
  }
  local[key] = id;
  return id;
}

namespace qv::win {

std::string RuntimeDirectory() {
  std::string dir;
  if (const char* v = std::getenv("QV_RUNTIME_DIR"); v && *v) {
    dir = v;
  } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
    dir = std::string(x) + "/quovalen";
  } else {
    dir = "/tmp/quovalen-" + std::to_string(getuid());
  }
  mkdir(dir.c_str(), 0700);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return "";
  return dir;
}

int PumpBroadcasts() {
  if (!BroadcastListening()) return 0;
  int delivered = 0;
  for (int i = 0; i < 64; ++i) {
    Packet p;
    iovec io{&p, sizeof p};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(g_listen, &m, MSG_DONTWAIT);
    if (n < 0) break;
    bool same_user = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
          c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
        ucred cred;
        std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
        same_user = cred.uid == getuid();
      }
    }
    if (!same_user || n != static_cast<ssize_t>(sizeof p) || (m.msg_flags & MSG_TRUNC) ||
        std::memcmp(p.magic, kMagic, sizeof kMagic) != 0 || p.message < kFirstRegistered ||
        p.message > kLastRegistered || p.reserved != 0)
      continue;
    DeliverPacket(p);
    ++delivered;
  }
  return delivered;
}

}  // namespace qv::win
