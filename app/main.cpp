/*
 * Sets up the heap before anything else, then sends log messages to standard error, so that option
 * errors are printed too; a bad command line exits with 2, help with 0.
 */
#include <iostream>

#include "app/application.h"
#include "app/options.h"
#include "app/process_heap.h"
#include "platform/core/log.h"

int main(int argc, char** argv) {
  fw::setUpProcessHeap();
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
