// The data folder in the browser: SDL's preference folder (/libsdl/...) lives in the page's
// memory file system, backed by IndexedDB. It is read back before main starts and copied out
// after every write of the data folder (Module.farmPersist), when the page is hidden, and before
// it goes away. Module.farmStorageIdle() resolves once every copy has finished.
if (typeof ENVIRONMENT_IS_PTHREAD === "undefined" || !ENVIRONMENT_IS_PTHREAD) {
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    var mount = "/libsdl";
    var state = { running: false, again: false, waiters: [], failed: null };
    function settle() {
      if (state.running || state.again) return;
      var waiters = state.waiters;
      state.waiters = [];
      waiters.forEach(function (resolve) { resolve(state.failed); });
    }
    function persist() {
      if (state.running) {
        state.again = true;
        return;
      }
      state.running = true;
      FS.syncfs(false, function (err) {
        state.running = false;
        if (err) {
          state.failed = String(err);
          console.error("farm: cannot save the data folder in the browser's storage: " + err);
        } else {
          state.failed = null;
        }
        if (state.again) {
          state.again = false;
          persist();
        } else {
          settle();
        }
      });
    }
    Module["farmPersist"] = persist;
    Module["farmStorageIdle"] = function () {
      return new Promise(function (resolve) {
        state.waiters.push(resolve);
        settle();
      });
    };
    FS.mkdir(mount);
    try {
      FS.mount(IDBFS, {}, mount);
    } catch (e) {
      console.error("farm: no browser storage; the data folder lasts until the page closes: " + e);
      return;
    }
    addRunDependency("farm-storage");
    FS.syncfs(true, function (err) {
      if (err) console.error("farm: cannot read the data folder from the browser's storage: " + err);
      removeRunDependency("farm-storage");
    });
    if (typeof document !== "undefined") {
      document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "hidden") persist();
      });
      window.addEventListener("pagehide", persist);
    }
  });
}
