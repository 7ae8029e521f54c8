#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <iostream>

#include "app/application.h"
#include "app/options.h"
#include "platform/core/log.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Two heaps shared by all threads: the software renderer's many threads would otherwise each
  // get one of their own, holding megabytes it has freed, for no frame or start-up time that
  // shows.
  mallopt(M_ARENA_MAX, 2);
#endif
  fw::setLogSink([](fw::LogLevel level, const std::string& message) {
    std::cerr << "fireworks: " << (level == fw::LogLevel::Error ? "error: " : "") << message << "\n";
  });
  std::string error;
  const auto options = fw::parseOptions(argc, argv, error);
  if (!options) {
    fw::logError(error);
    std::cerr << fw::usageText();
    return 2;
  }
  if (options->help) {
    std::cout << fw::usageText();
    return 0;
  }
  return fw::runApplication(*options);
}
