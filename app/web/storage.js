// Runs before the program (emcc --pre-js): the settings store's folder is kept in the browser's
// IndexedDB (IDBFS). It is read in before main starts, and copied out after every save the store makes
// (Module.hmSaved, from Settings::OnSaved), so closing the tab loses nothing already shown as saved.
// Copies never overlap: a save made while one is under way is copied by one more copy after it.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  // Where the program's default data folder is ($HOME/.local/share/hollowmere; HOME is emscripten's).
  var dataDir = '/home/web_user/.local/share/hollowmere';
  var copying = false;
  var again = false;
  Module.hmSavesCopied = 0;

  function copyOut() {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.error('hollowmere: the saves could not be written to the browser storage: ' + err);
      else Module.hmSavesCopied++;
      if (again) {
        again = false;
        copyOut();
      }
    });
  }
  Module.hmSaved = copyOut;
  // Whether a copy is under way or due (a test waits for none before it reloads the page).
  Module.hmSavesInFlight = function () {
    return copying || again;
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('hollowmere-saves');
    FS.syncfs(true, function (err) {
      if (err) console.error('hollowmere: the saves could not be read from the browser storage: ' + err);
      removeRunDependency('hollowmere-saves');
    });
  });
})();
