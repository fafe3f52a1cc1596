// A broadcast of a registered message reaches a window of another process.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "window_fixture.h"

extern char** environ;

using namespace wintest;

namespace {

// Reads one line from the descriptor, waiting at most the given time.
std::string ReadLine(int fd, int timeout_ms) {
  std::string line;
  char c;
  while (line.empty() || line.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) break;
    if (read(fd, &c, 1) != 1) break;
    line += c;
  }
  return line;
}

}  // namespace

TEST_F(WindowTest, BroadcastReachesAWindowOfASecondProcess) {
  const char* name = "WinTest.Broadcast";
  const UINT id = RegisterWindowMessage(name);
  ASSERT_NE(id, 0u);
  HWND mine = Make(WS_POPUP);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string peer = QV_BROADCAST_PEER;
  char* args[] = {peer.data(), const_cast<char*>(name), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, peer.c_str(), &actions, nullptr, args, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  EXPECT_EQ(ReadLine(out[0], 10000), "ready\n");

  Log().clear();
  EXPECT_TRUE(SendNotifyMessage(HWND_BROADCAST, id, 7, -42));
  // Here at once; there without waiting for the other process.
  ASSERT_EQ(MessagesOf(mine), (std::vector<UINT>{id}));
  EXPECT_EQ(ReadLine(out[0], 10000), "got 7 -42\n");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(out[0]);
}
