#include "run/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

struct HeldLock {
  std::string folder;  // canonical folder
  int fd = -1;
};
std::vector<HeldLock> held;

// Errors of the command line come before the log exists: console only, then the fatal stop.
[[noreturn]] void lock_error(const std::string& first, const std::string& second, const std::string& third) {
  console_free("ERROR: " + first);
  console_free(second);
  if (!third.empty()) console_free(third);
  throw FatalError(first);
}

std::string canonical_folder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  return ec ? folder : p.string();
}

// What the holder wrote into the lock file: "pid N, control file F, started T".
std::string holder_text(int fd) {
  char buf[512];
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return "";
  std::string s(buf, static_cast<std::size_t>(n));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

void run_lock_folder(const std::string& folder, const std::string& control_file) {
  const std::string key = canonical_folder(folder);
  for (const HeldLock& h : held)
    if (h.folder == key) return;
  const std::string name = (folder.empty() ? std::string() : folder) + kRunLockName;
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder that takes no file is reported where the log would have been created.
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    const std::string who = holder_text(fd);
    close(fd);
    if (err == EWOULDBLOCK)
      lock_error("Another TAV run is using the folder " + key,
                 "  Lock file: " + (std::filesystem::path(key) / kRunLockName).string(),
                 who.empty() ? std::string("  Wait for it to end, or run this case in another folder")
                             : "  Running: " + who);
    // A file system without locks (some network mounts): the run goes on unguarded.
    return;
  }
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  const std::string text = "process " + std::to_string(getpid()) + " (" + control_file + "), started " + when + "\n";
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t w = pwrite(fd, text.data(), text.size(), 0);
  }
  held.push_back({key, fd});
}

void run_unlock_folders() {
  for (const HeldLock& h : held) close(h.fd);
  held.clear();
}

}  // namespace tav
