// Put before zest.js's own code (--pre-js). The drawn art of this build is kept in the browser between
// visits (IndexedDB "zest-art", one entry named after the build the page says it is): a later visit
// reads it while zest.wasm downloads and compiles, and the game takes it instead of drawing the art
// again. Missing, unreadable, slow (2 s) or damaged, the game draws the art and keeps it anew.
(function () {
  var build = document.documentElement.getAttribute("data-build") || "";
  var art = (Module.zestArt = { build: /^[0-9a-f]{8,}$/.test(build) ? build : "", bytes: null, parts: null });
  if (!art.build || typeof indexedDB === "undefined") return;
  art.open = function () {
    return new Promise(function (ok, fail) {
      var r = indexedDB.open("zest-art", 1);
      r.onupgradeneeded = function () { r.result.createObjectStore("art"); };
      r.onsuccess = function () {
        var db = r.result;
        if (db.objectStoreNames.contains("art")) { ok(db); return; }
        db.close();  // made by something else without the store: start it again
        indexedDB.deleteDatabase("zest-art");
        fail(new Error("no store"));
      };
      r.onerror = function () { fail(r.error); };
      r.onblocked = function () { fail(new Error("blocked")); };
    });
  };
  var reading = art.open().then(function (db) {
    return new Promise(function (ok) {
      var q = db.transaction("art", "readonly").objectStore("art").get(art.build);
      q.onsuccess = function () { db.close(); ok(q.result instanceof ArrayBuffer ? new Uint8Array(q.result) : null); };
      q.onerror = function () { db.close(); ok(null); };
    });
  }).catch(function () { return null; });
  var late = new Promise(function (ok) { setTimeout(function () { ok(null); }, 2000); });
  Module.preRun = [].concat(Module.preRun || [], function () {
    addRunDependency("zest-art");
    Promise.race([reading, late]).then(function (bytes) {
      art.bytes = bytes;
      removeRunDependency("zest-art");
    });
  });
  // Keeps the pieces the game handed over as this build's one entry (older builds' go).
  art.keep = function () {
    var parts = art.parts, size = 0, at = 0;
    art.parts = null;
    if (!parts) return;
    for (var i = 0; i < parts.length; i++) size += parts[i].length;
    var whole = new Uint8Array(size);
    for (var i = 0; i < parts.length; i++) { whole.set(parts[i], at); at += parts[i].length; }
    art.open().then(function (db) {
      var t = db.transaction("art", "readwrite"), store = t.objectStore("art");
      store.clear();
      store.put(whole.buffer, art.build);
      t.oncomplete = t.onerror = t.onabort = function () { db.close(); };
    }).catch(function () {});
  };
})();
