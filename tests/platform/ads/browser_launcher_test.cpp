#include "platform/ads/browser_launcher.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "args").string() << "\"\n";
  ::chmod(opener.c_str(), 0755);

  const std::string url = "https://example.org/p?a=1&b=$(touch${IFS}" + (dir / "pwned").string() + ");x=`id`";
  BrowserLauncher launcher(opener.string());
  const auto r = launcher.open(url);
  ASSERT_TRUE(r.started) << r.message;
  int status = 0;
  ASSERT_EQ(::waitpid(r.pid, &status, 0), r.pid);
  std::stringstream args;
  args << std::ifstream(dir / "args").rdbuf();
  EXPECT_EQ(args.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fw
