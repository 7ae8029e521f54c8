/*
 * Vets an address, hands it to an opener process and learns later how that process ended. A failed
 * start is told at once through the Result; a failure after the start is found by a later poll(),
 * which open() also runs first. children_ links the two: open() adds each started process and
 * poll() removes it once collected. The web build has no process to follow, so there poll() is
 * empty and the failure report goes unused.
 */
#include "platform/ads/browser_launcher.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace fw {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool isWebAddress(std::string_view url) {
  // Read as unsigned char so that UTF-8 bytes count as 0x80 and above; as negative chars they
  // would fall under the 0x20 test.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  size_t rest = 0;
  if (startsWithNoCase(url, "https://"))
    rest = 8;
  else if (startsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  // The host ends at the first '/', '?' or '#'; without one, substr clamps the huge count to the
  // end. An '@' is refused in the host only, since text before it can pass for the real host; in a
  // path it is allowed.
  const std::string_view host = url.substr(rest, url.find_first_of("/?#", rest) - rest);
  return !host.empty() && host.find('@') == std::string_view::npos;
}

#ifdef __EMSCRIPTEN__

// In the browser the address opens in a new tab, and the page goes on behind it. A tap a moment
// ago lets the page open one; a popup blocker may still refuse.
BrowserLauncher::Result BrowserLauncher::open(const std::string& url, FailureReport) {
  Result r;
  if (!isWebAddress(url)) {
    r.message = "not opening \"" + url + "\": only http and https addresses are opened";
    return r;
  }
  r.started = EM_ASM_INT(
      {
        var tab = window.open(UTF8ToString($0), "_blank");
        if (!tab) return 0;
        tab.opener = null;
        return 1;
      },
      url.c_str());
  if (!r.started) r.message = "the browser did not open a new tab; open " + url + " yourself";
  return r;
}

void BrowserLauncher::poll() {}

#else

BrowserLauncher::Result BrowserLauncher::open(const std::string& url, FailureReport onFailure) {
  poll();
  Result r;
  if (!isWebAddress(url)) {
    r.message = "not opening \"" + url + "\": only http and https addresses are opened";
    return r;
  }
  std::vector<char*> argv{program_.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawnp returns its error number instead of setting errno, so `err` is what gets compared
  // and printed.
  const int err = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    r.message = err == ENOENT ? program_ + " is not installed; open " + url + " in a browser"
                              : "cannot start " + program_ + ": " + std::strerror(err) + "; open " + url +
                                    " in a browser";
    return r;
  }
  children_.push_back({pid, url, std::move(onFailure)});
  r.started = true;
  r.pid = pid;
  return r;
}

void BrowserLauncher::poll() {
  if (children_.empty()) return;
  std::vector<std::pair<FailureReport, std::string>> failures;
  std::erase_if(children_, [&](Opener& o) {
    int status = 0;
    const pid_t r = waitpid(o.pid, &status, WNOHANG);
    if (r == 0) return false;  // still running
    // r < 0: someone else collected it, and its outcome is theirs to tell.
    if (r == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      const std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                                : "was stopped by signal " + std::to_string(WTERMSIG(status));
      failures.emplace_back(std::move(o.onFailure), program_ + " could not open " + o.url + " (it " + how +
                                                        "); open it in a browser");
    }
    return true;
  });
  // Reported once the list is settled: a report may open another address.
  for (auto& [report, message] : failures)
    if (report) report(message);
}

#endif

}  // namespace fw
