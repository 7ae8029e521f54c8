// Runs in the page before the app's main(): reads the user folder (presets, preferences,
// consent) back from the browser's IndexedDB, so the app starts with what the last visit saved.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/user");
  FS.mount(IDBFS, {}, "/user");
  addRunDependency("user-folder");
  FS.syncfs(true, function (e) {
    // The app says so at its first save, and stores nothing over what it could not read.
    if (e) Module.fwStorageUnread = String(e);
    removeRunDependency("user-folder");
  });
});

// Another tab of this page that stores its folder leaves this tab's copy out of date: storing
// it then would put back, over what that tab saved, what this one read at its start.
if (typeof BroadcastChannel === "function") {
  Module.fwStorageChannel = new BroadcastChannel("fireworks-user-folder");
  Module.fwStorageChannel.onmessage = function () { Module.fwStorageStale = true; };
}

// Resolves once every save has reached the browser's storage.
Module.storageSettled = function () {
  return new Promise(function (resolve) {
    var s = Module.fwStorage;
    if (!s || !s.busy) resolve();
    else s.waiters.push(resolve);
  });
};
