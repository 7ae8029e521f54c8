// Runs in the page before the app's main(): reads the user folder (presets, preferences,
// consent) back from the browser's IndexedDB, so the app starts with what the last visit saved.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/user");
  FS.mount(IDBFS, {}, "/user");
  addRunDependency("user-folder");
  FS.syncfs(true, function (e) {
    if (e) {
      err("fireworks: the browser keeps no storage for this page (" + e +
          "); presets and preferences last only until it is closed");
    }
    removeRunDependency("user-folder");
  });
});

// Resolves once every save has reached the browser's storage.
Module.storageSettled = function () {
  return new Promise(function (resolve) {
    var s = Module.fwStorage;
    if (!s || !s.busy) resolve();
    else s.waiters.push(resolve);
  });
};
