#pragma once
// A really full disk for a test: a small tmpfs mounted in a mount namespace of a child process
// of its own, where the system allows one. The body runs in the child and says why it failed.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace test {

// Runs body(mountPoint, why) in a child with a tmpfs of `size` (e.g. "64k") at mountPoint.
// Skips the calling test when the system refuses the mount; fails it with `why` when the body
// returned false.
inline void onSmallTmpfs(
    const std::filesystem::path& mountPoint, const char* size,
    const std::function<bool(const std::filesystem::path&, std::string&)>& body) {
  constexpr int kHeld = 0, kFailed = 1, kNoTmpfs = 77;
  int messages[2];
  ASSERT_EQ(pipe(messages), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(messages[0]);
    std::string why;
    int code = kHeld;
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      why = std::string("no mount namespace: ") + std::strerror(errno);
      code = kNoTmpfs;
    } else {
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
      const std::string options = std::string("size=") + size;
      if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = std::string("no tmpfs: ") + std::strerror(errno);
        code = kNoTmpfs;
      } else {
        code = body(mountPoint, why) ? kHeld : kFailed;
        umount(mountPoint.c_str());
      }
    }
    [[maybe_unused]] const ssize_t n = write(messages[1], why.data(), why.size());
    _exit(code);
  }
  close(messages[1]);
  std::string why;
  char buffer[512];
  for (ssize_t n; (n = read(messages[0], buffer, sizeof buffer)) > 0;)
    why.append(buffer, size_t(n));
  close(messages[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoTmpfs) GTEST_SKIP() << "cannot mount a small tmpfs here: " << why;
  EXPECT_EQ(WEXITSTATUS(status), kHeld) << why;
}

}  // namespace test
