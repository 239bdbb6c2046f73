#include "platform/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace quarlent {

namespace fs = std::filesystem;

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

// ---- Signals ----------------------------------------------------------------------

// The signals that would end the program are held back while a new file is
// written and put in place or removed, and come once that is done: so no
// signal ends the program between the making of the new file and its
// rename or removal, and none is lost. SIGXFSZ is among them: a write past
// the file-size limit then fails with "File too large", the new file is
// removed, and only then does the signal act. They are held in the
// writing thread; the batch commands write their files with no other
// thread running. (Writes in place are not held: a FIFO's reader may never
// read, and a signal must still end that.)
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ,
                       SIGVTALRM, SIGPROF, SIGIO, SIGPWR}) {
      sigaddset(&held, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~TerminatingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// ---- Writing ---------------------------------------------------------------------

// Gives 0, or the errno of the first write that failed.
int writeAll(int fd, std::string_view content) {
  const char* at = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t wrote = ::write(fd, at, left);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;  // a device that takes nothing more
    at += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

// A device, FIFO or terminal: written where it is. Opened without waiting,
// so that a FIFO nobody reads is refused instead of holding the program.
std::optional<std::string> writeInPlace(const fs::path& target, std::string_view content) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reasonOf(errno);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int error = writeAll(fd, content);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return reasonOf(error);
  return std::nullopt;
}

// The file that `path` leads to through any symbolic links: the name that
// the rename replaces, so that the links stay as they are. A name that does
// not exist (yet) is itself the answer.
std::optional<fs::path> followLinks(fs::path path, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      error = errno;
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return path;
    std::array<char, PATH_MAX> link{};
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
    if (length < 0) {
      error = errno;
      return std::nullopt;
    }
    const fs::path next(std::string(link.data(), static_cast<std::size_t>(length)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return std::nullopt;
}

// A name for the new file beside `file`: hidden, and unlikely to be taken
// (the exclusive create settles it).
fs::path newFileName(const fs::path& file) {
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(1, '.');
  name.append(file.filename().string(), 0, 200);
  name.push_back('.');
  for (int i = 0; i < 8; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  fs::path directory = file.parent_path();
  return directory.empty() ? fs::path(name) : directory / name;
}

std::optional<std::string> replaceFile(const fs::path& file, std::string_view content, std::optional<mode_t> mode) {
  // A file that could not be written over in place is not replaced either.
  if (mode && ::access(file.c_str(), W_OK) != 0) return reasonOf(errno);
  const TerminatingSignalsHeld held;
  fs::path partial;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    partial = newFileName(file);
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return reasonOf(errno);
  }
  if (fd < 0) return reasonOf(EEXIST);

  int error = 0;
  if (mode && ::fchmod(fd, *mode) != 0) error = errno;
  if (error == 0) error = writeAll(fd, content);
  // On the disk before it takes the name, so that even a crash cannot leave
  // a short file under the target's name.
  while (error == 0 && ::fsync(fd) != 0) {
    if (errno != EINTR) error = errno;
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && ::rename(partial.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(partial.c_str());
  if (error != 0) return reasonOf(error);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> writeFileAtomically(const fs::path& target, std::string_view content) {
  if (target.empty()) return reasonOf(ENOENT);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return writeInPlace(target, content);
  int error = 0;
  const std::optional<fs::path> file = followLinks(target, error);
  if (!file) return reasonOf(error);
  return replaceFile(*file, content, exists ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt);
}

}  // namespace quarlent
