#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fw {

// Whether `program` is an executable file in a folder of PATH.
bool onPath(const std::string& program);

// A file's path as a program's argument: a relative one is led by "./", so that a name which
// begins with "-" is not taken for an option, nor one with a colon for a protocol.
std::string pathArgument(const std::filesystem::path& file);

// A program run with arguments (no shell): its output goes to `log`, and what is written to it
// arrives on its standard input. finish() closes the input, waits, and tells whether it
// succeeded.
class ExternalProgram {
 public:
  ExternalProgram() = default;
  ~ExternalProgram();
  ExternalProgram(const ExternalProgram&) = delete;
  ExternalProgram& operator=(const ExternalProgram&) = delete;

  // `withInput`: a pipe to its standard input (else /dev/null).
  bool start(const std::vector<std::string>& args, const std::string& log, bool withInput);
  // False once the program no longer reads (it failed or ended).
  bool write(const uint8_t* data, size_t size);
  bool finish();

 private:
  int pid_ = -1;
  int input_ = -1;
};

// Runs a program to its end; whether it succeeded.
bool runProgram(const std::vector<std::string>& args, const std::string& log);

}  // namespace fw
