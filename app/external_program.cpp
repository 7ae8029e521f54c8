/*
 * Runs other programs directly, without a shell, and can feed them through a pipe. start() spawns
 * the child and keeps its process id and the pipe's write end, write() pushes bytes down that
 * pipe, and finish() closes it and collects the exit status. Both members go back to -1 when there
 * is nothing left to close or wait for, so the destructor may call finish() again.
 */
#include "app/external_program.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace fw {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    // With PATH set to /usr/bin::/bin the pieces are /usr/bin, an empty one that is skipped, and
    // /bin.
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

std::string pathArgument(const std::filesystem::path& file) {
  return file.is_relative() ? (std::filesystem::path(".") / file).string() : file.string();
}

ExternalProgram::~ExternalProgram() { finish(); }

bool ExternalProgram::start(const std::vector<std::string>& args, const std::string& log, bool withInput) {
  std::vector<char*> argv;
  // The pointers lead into args, which must hold at least the program's name and stay unchanged
  // until the spawn returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps the child from inheriting the write end, with which it would never see its
  // input end.
  if (withInput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (withInput)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
#ifdef __EMSCRIPTEN__
  const int rc = ENOSYS;  // a web page starts no programs
#else
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
#endif
  posix_spawn_file_actions_destroy(&actions);
  // With this copy of the read end closed, writing fails once the child has gone.
  if (withInput) ::close(pipeFds[0]);
  if (rc != 0) {
    if (withInput) ::close(pipeFds[1]);
    return false;
  }
  pid_ = pid;
  input_ = withInput ? pipeFds[1] : -1;
  return true;
}

bool ExternalProgram::write(const uint8_t* data, size_t size) {
  if (input_ < 0) return false;
  // A program that stops reading must fail the write, not end this process: SIGPIPE is held
  // back on this thread and a pending one taken away again.
  sigset_t pipeOnly, previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  bool ok = true;
  while (size > 0) {
    const ssize_t n = ::write(input_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    size -= size_t(n);
  }
  if (!ok) {
    // The zero timeout makes this a poll: a failure that raised no SIGPIPE does not wait.
    const timespec now{0, 0};
    sigtimedwait(&pipeOnly, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

bool ExternalProgram::finish() {
  // The input is closed before the wait, since a program that reads to the end of its input would
  // otherwise never exit.
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ < 0) return false;
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return r >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runProgram(const std::vector<std::string>& args, const std::string& log) {
  ExternalProgram program;
  return program.start(args, log, false) && program.finish();
}

}  // namespace fw
