#include "platform/storage/browser_storage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/storage/later_writes.h"

// Told by the page as each store finishes: null when it was stored, else why not (freed here).
extern "C" EMSCRIPTEN_KEEPALIVE void fw_browser_store_finished(char* reason) {
  if (!reason) return fw::finishLaterWrite(nullptr);
  const fw::FileError failure{"cannot save to the browser's storage", reason};
  std::free(reason);
  fw::finishLaterWrite(&failure);
}

namespace fw {
namespace {

// IndexedDB writes of one FS.syncfs are one transaction, and a store starts only after the
// one before it has finished, so the stored folder moves from one whole state to the next.
// When the folder could not be read in as the page opened, or another tab has stored its own
// since, nothing is stored: this page's copy would replace what the browser holds. A store the
// browser aborts (a full storage) can leave FS.syncfs without an answer, so one that has none
// after 15 s counts as failed.
EM_JS(void, fw_store_user_folder, (), {
  var s = Module.fwStorage || (Module.fwStorage = {busy: false, again: false, waiters: []});
  var finished = function(failure) {
    var p = 0;
    if (failure) {
      var n = lengthBytesUTF8(failure) + 1;
      p = _malloc(n);
      stringToUTF8(failure, p, n);
    }
    _fw_browser_store_finished(p);
  };
  var settle = function() {
    s.busy = false;
    var waiters = s.waiters;
    s.waiters = [];
    waiters.forEach(function(w) { w(); });
  };
  var store = function() {
    s.again = false;
    // Asked as each store starts: a queued one may meet another tab's save.
    // Short reasons: the constructor screen shows them on one line.
    var refusal = Module.fwStorageUnread ? "unreadable at the start: " + Module.fwStorageUnread
        : Module.fwStorageStale ? "another tab saved since"
        : "";
    if (refusal) {
      finished(refusal);
      return settle();
    }
    s.busy = true;
    var answered = false;
    var done = function(failure) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      finished(failure);
      if (!failure && Module.fwStorageChannel) Module.fwStorageChannel.postMessage("stored");
      if (s.again) return store();
      settle();
    };
    var timer = setTimeout(function() { done("no answer in 15 s"); }, 15000);
    FS.syncfs(false, function(e) { done(e ? (e.name || String(e)) : ""); });
  };
  if (s.busy) {
    s.again = true;
    return;
  }
  store();
});

}  // namespace

void persistBrowserStorage() { fw_store_user_folder(); }

}  // namespace fw
