/*
 * Keeps one process-wide record of the latest finished deferred write; each finish replaces the
 * outcome, adds to the count and logs a failure.
 */
#include "platform/storage/later_writes.h"

#include "platform/core/log.h"

namespace fw {
namespace {
LaterWriteStatus status;
}  // namespace

const LaterWriteStatus& laterWriteStatus() { return status; }

void finishLaterWrite(const FileError* failure, bool untilReload) {
  ++status.finished;
  status.stored = !failure;
  status.failure = failure ? *failure : FileError{};
  status.untilReload = failure && untilReload;
  if (failure) logWarning(failure->text());
}

}  // namespace fw
