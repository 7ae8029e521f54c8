#include "platform/storage/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "platform/storage/browser_storage.h"
#endif

namespace fw {
namespace {

// Always returns false, so a caller can report and return in one statement; a null `error` drops
// the details.
bool failWith(FileError* error, const std::string& action, int code) {
  if (error) *error = {action, std::strerror(code)};
  return false;
}

// The file a chain of symbolic links ends at (the path itself when it is no link). Relative
// targets are taken from the link's own folder.
std::optional<std::filesystem::path> followLinks(std::filesystem::path path, FileError* error) {
  // The hop limit ends cycles: with a pointing to b and b back to a, the loop gives up after 40
  // hops and reports ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    // A path that does not exist is no link either, so it is returned as it is and the write can
    // create it.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) {
      failWith(error, "cannot follow the link " + path.string(), ec.value());
      return std::nullopt;
    }
    // For example, /data/link pointing to "real/prefs" becomes /data/real/prefs.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  failWith(error, "cannot follow the link " + path.string(), ELOOP);
  return std::nullopt;
}

// An exclusive hold on a folder while a file in it is replaced: the temporary file goes by the
// file's name, so two processes saving one file at once (two windows of the app) would write
// into each other's. A folder that cannot be opened or locked is written unlocked, as before.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& dir) {
#ifndef __EMSCRIPTEN__  // the page's files belong to that page alone
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
#endif
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Writes all of `bytes` to `fd` in chunks, calling `progress` after each.
bool writeAll(int fd, std::span<const uint8_t> bytes, const AtomicWriteHooks& hooks, int& code, bool& abandoned) {
  // With full writes, 10000 bytes go out as 4096, 4096 and 1808, and `progress` sees 4096, 8192
  // and 10000. Empty input never enters the loop, so neither hook runs here.
  constexpr size_t kChunk = 4096;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t n = std::min(kChunk, bytes.size() - done);
    const int injected = hooks.fault ? hooks.fault(AtomicWriteStep::Write) : 0;
    const ssize_t w = injected ? -1 : ::write(fd, bytes.data() + done, n);
    if (w < 0) {
      // A real write interrupted by a signal is tried again with nothing counted; an injected code
      // always fails, even EINTR.
      if (!injected && errno == EINTR) continue;
      code = injected ? injected : errno;
      return false;
    }
    // The system may accept fewer bytes than asked; the next round carries on from there.
    done += size_t(w);
    if (hooks.progress && !hooks.progress(done)) {
      abandoned = true;
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeFileAtomic(const std::filesystem::path& requested, std::span<const uint8_t> bytes, FileError* error,
                     const AtomicWriteHooks& hooks) {
  const std::optional<std::filesystem::path> resolved = followLinks(requested, error);
  if (!resolved) return false;
  const std::filesystem::path& path = *resolved;
  const auto fault = [&](AtomicWriteStep step) { return hooks.fault ? hooks.fault(step) : 0; };
  const std::filesystem::path tmp = path.string() + ".tmp";
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const FolderLock lock(dir);

  int code = fault(AtomicWriteStep::Create);
  const int fd = code ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failWith(error, "cannot create " + tmp.string(), code ? code : errno);

  bool abandoned = false;
  if (!writeAll(fd, bytes, hooks, code, abandoned)) {
    ::close(fd);
    if (abandoned) {
      if (error) *error = {"write of " + path.string() + " abandoned", "stopped on purpose"};
      return false;
    }
    ::unlink(tmp.c_str());
    return failWith(error, "cannot write " + tmp.string(), code);
  }
  code = fault(AtomicWriteStep::Flush);
  if (code || ::fsync(fd) != 0) {
    if (!code) code = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return failWith(error, "cannot flush " + tmp.string(), code);
  }
  // Some file systems report a failed write only when the file is closed.
  code = fault(AtomicWriteStep::Close);
  if (::close(fd) != 0 || code) {
    if (!code) code = errno;
    ::unlink(tmp.c_str());
    return failWith(error, "cannot close " + tmp.string(), code);
  }
  code = fault(AtomicWriteStep::Replace);
  if (code || std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (!code) code = errno;
    ::unlink(tmp.c_str());
    return failWith(error, "cannot replace " + path.string(), code);
  }
#ifdef __EMSCRIPTEN__
  // The page's files are in memory: the browser's storage is what lasts.
  persistBrowserStorage();
#else
  // Make the rename itself durable. The new contents are in place whatever this gives.
  if (lock.fd() >= 0) ::fsync(lock.fd());
#endif
  return true;
}

// A call with just a path and bytes lands here, since the FileError overload has no default for
// `error`.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error) {
  FileError failure;
  const bool ok = writeFileAtomic(path, bytes, &failure);
  if (!ok && error) *error = failure.text();
  return ok;
}

bool writeNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, FileError* error) {
  // O_EXCL makes the existence check and the creation one step. When the file is already there
  // this returns before any unlink, so the existing file survives.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return failWith(error, "cannot create " + path.string(), errno);
  int code = 0;
  bool abandoned = false;
  if (!writeAll(fd, bytes, {}, code, abandoned) || ::fsync(fd) != 0) {
    // The code is still zero when fsync was what failed, so the reason is then taken from errno.
    if (!code) code = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return failWith(error, "cannot write " + path.string(), code);
  }
  if (::close(fd) != 0) {
    code = errno;
    ::unlink(path.c_str());
    return failWith(error, "cannot write " + path.string(), code);
  }
  return true;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, size_t maxBytes,
                                                  FileError* error) {
  const std::string action = "cannot read " + path.string();
  // Non-blocking, so that a pipe or device where the file should be cannot stall the app.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failWith(error, action, errno);
    return std::nullopt;
  }
  struct stat info {};
  // The first match wins, and `info` is looked at only after fstat succeeded. A file of exactly
  // `maxBytes` is accepted.
  int code = ::fstat(fd, &info) != 0    ? errno
             : S_ISDIR(info.st_mode)    ? EISDIR
             : !S_ISREG(info.st_mode)   ? EINVAL
             : uint64_t(info.st_size) > maxBytes ? EFBIG
                                                 : 0;
  if (code) {
    ::close(fd);
    failWith(error, action, code);
    return std::nullopt;
  }
  // The size is fixed here: bytes appended later are not read, and an empty file gives an empty
  // vector rather than nullopt.
  std::vector<uint8_t> data(size_t(info.st_size));
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t r = ::read(fd, data.data() + done, data.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {  // an I/O error, or the file shrank while being read
      code = r < 0 ? errno : EIO;
      ::close(fd);
      failWith(error, action, code);
      return std::nullopt;
    }
    done += size_t(r);
  }
  ::close(fd);
  return data;
}

}  // namespace fw
