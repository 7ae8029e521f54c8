/*
 * Checks which addresses may go to a browser and how the launcher starts its opener program and
 * follows it. Small shell scripts written to a temporary folder stand in for the opener, so no
 * browser is needed. open() tells at once whether the program started, with its pid or a message.
 * How the program ended is learned later, either by waiting on that pid or by calling poll() until
 * busy() is false, which hands failures to the callback.
 */
#include "platform/ads/browser_launcher.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include "temp_folder.h"

namespace fw {
namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/PrivacyPolicy", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a?b=c#d", true},
      {"https://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"example.org", false},
      {"-https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://user@evil.example/", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(isWebAddress(url), ok) << url;
}

TEST(BrowserLauncher, RefusesWhatIsNotAWebAddress) {
  // The command "true" would start and succeed, so a refusal here can only come from the check of
  // the address.
  BrowserLauncher launcher("true");
  const auto r = launcher.open("file:///etc/passwd");
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.pid, -1);
  EXPECT_NE(r.message.find("only http and https"), std::string::npos);
}

TEST(BrowserLauncher, MissingOpenerIsSaidAndNothingElse) {
  BrowserLauncher launcher("fw-no-such-browser-opener");
  const auto r = launcher.open("https://example.org/PrivacyPolicy");
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.message.find("fw-no-such-browser-opener is not installed"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("https://example.org/PrivacyPolicy"), std::string::npos);
}

// The address reaches the opener as one argument, untouched by any shell.
TEST(BrowserLauncher, AddressIsOneArgumentNoShellSeesIt) {
  const auto dir = fw::test::tempPath("opener");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto opener = dir / "opener";
  // The script writes its argument count and then its first argument, each on a line of its own.
  // The stream must be closed before the script is run, because Linux refuses to execute a file
  // that is open for writing.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "args").string() << "\"\n";
  ::chmod(opener.c_str(), 0755);

  // A shell would expand $(...) and the backticks and create the file "pwned". ${IFS} takes the
  // place of a space, which the address check would refuse.
  const std::string url = "https://example.org/p?a=1&b=$(touch${IFS}" + (dir / "pwned").string() + ");x=`id`";
  BrowserLauncher launcher(opener.string());
  const auto r = launcher.open(url);
  ASSERT_TRUE(r.started) << r.message;
  int status = 0;
  // Waiting for the child ensures that the args file is complete before it is read.
  ASSERT_EQ(::waitpid(r.pid, &status, 0), r.pid);
  std::stringstream args;
  args << std::ifstream(dir / "args").rdbuf();
  EXPECT_EQ(args.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  std::filesystem::remove_all(dir);
}

// An opener that starts and then fails (no browser found, killed) is reported, with how it
// ended; one that succeeds is not.
TEST(BrowserLauncher, AnOpenerThatFailsAfterStartingIsReported) {
  const auto dir = fw::test::freshTempFolder("failing_opener");
  // A null expectation means that no report may arrive. In the last case the script kills itself,
  // so it ends by a signal and has no exit status.
  const std::pair<const char*, const char*> cases[] = {
      {"exit 0", nullptr},
      {"exit 3", "ended with status 3"},
      {"kill -KILL $$", "stopped by signal 9"},
  };
  int n = 0;
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    const auto opener = dir / ("opener" + std::to_string(n++));
    std::ofstream(opener) << "#!/bin/sh\n" << body << "\n";
    ::chmod(opener.c_str(), 0755);
    BrowserLauncher launcher(opener.string());
    std::vector<std::string> reports;
    ASSERT_TRUE(launcher.open("https://example.org/p", [&](const std::string& m) { reports.push_back(m); }).started);
    // Polls up to 2000 times, 5 ms apart, so a stuck opener fails the test after about ten seconds
    // instead of hanging it.
    for (int i = 0; i < 2000 && launcher.busy(); ++i) {
      launcher.poll();
      if (launcher.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(launcher.busy()) << "the opener never ended";
    if (!expected) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    // However many polls it took, the failure is reported once.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(expected), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("https://example.org/p"), std::string::npos) << reports[0];
  }
}

}  // namespace
}  // namespace fw
