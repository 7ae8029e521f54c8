#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace fw {

// Whether `url` may be handed to a browser: http or https, a host, and no spaces or control
// characters. Anything else (file:, javascript:, a command line) is refused.
bool isWebAddress(std::string_view url);

// Opens web addresses in the system browser through an opener program (xdg-open), started
// directly with the address as its one argument: no shell ever sees the address. The web
// build opens them in a new tab of the browser the page runs in.
class BrowserLauncher {
 public:
  explicit BrowserLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;
  ~BrowserLauncher() { reapFinished(); }

  struct Result {
    bool started = false;
    std::string message;  // why not, for the user
    pid_t pid = -1;
  };
  Result open(const std::string& url);

 private:
  // Collects the openers that have exited, so that none lingers as a zombie.
  void reapFinished();

  std::string program_;
  std::vector<pid_t> children_;
};

}  // namespace fw
