#include <iostream>

#include "app/application.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::string error;
  const auto options = fw::parseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "fireworks: " << error << "\n" << fw::usageText();
    return 2;
  }
  if (options->help) {
    std::cout << fw::usageText();
    return 0;
  }
  return fw::runApplication(*options);
}
