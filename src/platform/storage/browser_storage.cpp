#include "platform/storage/browser_storage.h"

#include <emscripten/emscripten.h>

namespace fw {
namespace {

// IndexedDB writes of one FS.syncfs are one transaction, and a store starts only after the
// one before it has finished, so the stored folder moves from one whole state to the next.
EM_JS(void, fw_store_user_folder, (), {
  var s = Module.fwStorage || (Module.fwStorage = {busy: false, again: false, waiters: []});
  if (s.busy) {
    s.again = true;
    return;
  }
  var store = function() {
    s.busy = true;
    s.again = false;
    FS.syncfs(false, function(e) {
      if (e) err("fireworks: cannot save to the browser's storage: " + e);
      if (s.again) return store();
      s.busy = false;
      var waiters = s.waiters;
      s.waiters = [];
      waiters.forEach(function(w) { w(); });
    });
  };
  store();
});

}  // namespace

void persistBrowserStorage() { fw_store_user_folder(); }

}  // namespace fw
