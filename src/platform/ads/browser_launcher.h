#pragma once
#include <functional>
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
  // Why an opener that had started could not open its address.
  using FailureReport = std::function<void(const std::string& message)>;

  explicit BrowserLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;
  ~BrowserLauncher() {
    for (Opener& o : children_) o.onFailure = nullptr;  // no one is left to tell
    poll();
  }

  struct Result {
    bool started = false;
    std::string message;  // why not, for the user
    pid_t pid = -1;
  };
  // An opener that starts and then fails (it finds no browser, say) is told to `onFailure` by a
  // later poll().
  Result open(const std::string& url, FailureReport onFailure = {});
  // Collects the openers that have ended, so that none lingers as a zombie, and reports those
  // that failed. Does nothing while none runs.
  void poll();
  // Whether an opener started here has not been collected yet.
  bool busy() const { return !children_.empty(); }

 private:
  struct Opener {
    pid_t pid = -1;
    std::string url;
    FailureReport onFailure;
  };
  std::string program_;
  std::vector<Opener> children_;
};

}  // namespace fw
