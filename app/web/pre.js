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
    else Module.fwStorageSeen = Module.fwStoreMarkIn(FS.analyzePath(Module.fwStoreMark).exists ?
                                                    FS.readFile(Module.fwStoreMark) : null);
    removeRunDependency("user-folder");
  });
});

// Each store writes a new mark into the folder with it; a tab stores only while the browser
// still holds the mark it read or stored last, so it never puts its own copy over what another
// tab stored since it read the folder.
Module.fwStoreMark = "/user/.store-mark";
Module.fwStoreMarkIn = function (bytes) {
  return bytes ? Array.prototype.map.call(bytes, function (b) { return String.fromCharCode(b); }).join("") : "";
};

// Another tab of this page that stores its folder leaves this tab's copy out of date: storing
// it then would put back, over what that tab saved, what this one read at its start. The
// channel tells at once; the mark (above) is what is checked where the browser can lock.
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

// Leaving the page while a save is still on its way to the browser's storage would lose it, so
// the browser asks first (a store takes a moment; most closes never meet one).
window.addEventListener("beforeunload", function (e) {
  var s = Module.fwStorage;
  if (!s || !s.busy) return;
  e.preventDefault();
  e.returnValue = "";
});
