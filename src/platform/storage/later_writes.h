#pragma once
#include <cstdint>
#include <string>

#include "platform/storage/atomic_file.h"

namespace fw {

// Writes that finish after the call that made them has returned: in the browser build a saved
// file reaches the browser's storage a moment after the save. What the user was told at the
// save is checked against what became of it here.
struct LaterWriteStatus {
  uint64_t finished = 0;  // such writes finished so far, stored or not
  bool stored = true;     // whether the latest was
  FileError failure;      // why the latest was not
  // The latest was refused for a reason no later save can mend (the browser's copy is newer
  // or could not be read): saves keep being refused until the page is loaded again.
  bool untilReload = false;
};

const LaterWriteStatus& laterWriteStatus();

// Called, on the main thread, as each such write finishes: with nullptr when it was stored, else
// with why not, which goes to the log, and whether saves stay refused until a reload.
void finishLaterWrite(const FileError* failure, bool untilReload = false);

}  // namespace fw
