#include "platform/storage/browser_storage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/storage/later_writes.h"

// Told by the page as each store finishes: null when it was stored, else why not (freed here)
// and whether this page's stores stay refused until it is loaded again.
extern "C" EMSCRIPTEN_KEEPALIVE void fw_browser_store_finished(char* reason, int untilReload) {
  if (!reason) return fw::finishLaterWrite(nullptr);
  const fw::FileError failure{"cannot save to the browser's storage", reason};
  std::free(reason);
  fw::finishLaterWrite(&failure, untilReload != 0);
}

namespace fw {
namespace {

// IndexedDB writes of one FS.syncfs are one transaction, and a store starts only after the
// one before it has finished, so the stored folder moves from one whole state to the next.
// When the folder could not be read in as the page opened, or another tab has stored its own
// since, nothing is stored: this page's copy would replace what the browser holds. Where the
// browser has Web Locks, the tabs of the page store one at a time, each first reading the mark
// the last store left (pre.js) and storing only when it is the one this tab knows, so two tabs
// saving at the same moment cannot both write; elsewhere the other tabs' word on the channel
// is all there is. A store the browser aborts (a full storage) can leave FS.syncfs without an
// answer, so one that has none after 15 s counts as failed.
EM_JS(void, fw_store_user_folder, (), {
  var s = Module.fwStorage || (Module.fwStorage = {busy: false, again: false, waiters: []});
  var finished = function(failure, untilReload) {
    var p = 0;
    if (failure) {
      var n = lengthBytesUTF8(failure) + 1;
      p = _malloc(n);
      stringToUTF8(failure, p, n);
    }
    _fw_browser_store_finished(p, untilReload ? 1 : 0);
  };
  var settle = function() {
    s.busy = false;
    var waiters = s.waiters;
    s.waiters = [];
    waiters.forEach(function(w) { w(); });
  };
  // Short reasons: the constructor screen shows them on one line.
  var kStale = "another tab saved since";
  // Gives the mark the browser holds now to `then`, or null when it cannot be read.
  var storedMark = function(then) {
    IDBFS.getDB("/user", function(error, db) {
      if (error) return then(null);
      try {
        var get = db.transaction([IDBFS.DB_STORE_NAME], "readonly").objectStore(IDBFS.DB_STORE_NAME).get(Module.fwStoreMark);
        get.onsuccess = function() { then(Module.fwStoreMarkIn(get.result ? get.result.contents : null)); };
        get.onerror = function(e) {
          e.preventDefault();
          then(null);
        };
      } catch (e) {
        then(null);
      }
    });
  };
  var store = function() {
    s.again = false;
    // Asked as each store starts: a queued one may meet another tab's save.
    var refusal = Module.fwStorageUnread ? "unreadable at the start: " + Module.fwStorageUnread
        : Module.fwStorageStale ? kStale
        : "";
    if (refusal) {
      finished(refusal, true);
      return settle();
    }
    s.busy = true;
    var answered = false;
    var unlock = null;
    var done = function(failure, untilReload) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      if (unlock) unlock();
      finished(failure, untilReload);
      if (!failure && Module.fwStorageChannel) Module.fwStorageChannel.postMessage("stored");
      if (s.again) return store();
      settle();
    };
    var timer = setTimeout(function() { done("no answer in 15 s"); }, 15000);
    var write = function() {
      var mark = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
      FS.writeFile(Module.fwStoreMark, mark);
      FS.syncfs(false, function(e) {
        if (!e) Module.fwStorageSeen = mark;
        done(e ? (e.name || String(e)) : "");
      });
    };
    var locks = navigator.locks;
    if (!locks || typeof locks.request !== "function") return write();
    locks.request("fireworks-user-folder", function() {
      return new Promise(function(release) {
        unlock = release;
        if (answered) return release();
        storedMark(function(held) {
          if (answered) return;
          if (held === null) return done("its storage cannot be read");
          if (held !== Module.fwStorageSeen) {
            Module.fwStorageStale = true;
            return done(kStale, true);
          }
          write();
        });
      });
    }).catch(function(e) { done("no lock: " + (e.name || String(e))); });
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
