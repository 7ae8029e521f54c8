#include "platform/core/idle_memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace fw {

namespace {

// One mapping of /proc/self/smaps: its range, whether it is code read from a file, and how
// much of it is resident and how much has become the process's own (changed copies).
struct Mapping {
  uintptr_t begin = 0, end = 0;
  bool fileCode = false;
  long residentKb = 0;
  long ownKb = -1;  // unknown until its Anonymous line is read
};

// A mapping's header line: "begin-end perms offset dev inode [path]".
bool readHeader(const std::string& line, Mapping& m) {
  unsigned long begin = 0, end = 0;
  char perms[5] = {};
  if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) != 3) return false;
  m = Mapping{};
  m.begin = begin;
  m.end = end;
  // Private, readable and executable, never writable, and backed by a file (a path, unlike
  // [vdso] or the anonymous pages a JIT compiler writes its code into).
  m.fileCode = std::strcmp(perms, "r-xp") == 0 && line.find(" /") != std::string::npos;
  return true;
}

}  // namespace

IdleCodeReleased releaseCodePages() {
  IdleCodeReleased out;
  auto consider = [&](const Mapping& m) {
    // Only code pages nobody wrote to (none turned into an anonymous copy, as a relocation or a
    // debugger's breakpoint would make it) may go: their next read brings back the file's
    // bytes, which they still are.
    if (!m.fileCode || m.ownKb != 0 || m.residentKb <= 0) return;
    if (madvise(reinterpret_cast<void*>(m.begin), m.end - m.begin, MADV_DONTNEED) != 0) return;
    out.bytes += size_t(m.residentKb) * 1024;
    ++out.mappings;
  };
  std::ifstream smaps("/proc/self/smaps");
  Mapping current;
  bool have = false;
  std::string line;
  while (std::getline(smaps, line)) {
    // Field lines are a name and a colon ("Rss:   12 kB"); headers start with an address range.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon > line.find(' ')) {
      Mapping next;
      if (!readHeader(line, next)) continue;
      if (have) consider(current);
      current = next;
      have = true;
    } else if (line.rfind("Rss:", 0) == 0) {
      current.residentKb = std::atol(line.c_str() + 4);
    } else if (line.rfind("Anonymous:", 0) == 0) {
      current.ownKb = std::atol(line.c_str() + 10);
    }
  }
  if (have) consider(current);
  return out;
}

}  // namespace fw
