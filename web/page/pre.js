// Compiled into vornex.js ahead of emscripten's runtime (--pre-js): what has to be in place
// before vornex's main runs.

// The directory under which SDL keeps per-user files (its preference path): settings and saves
// live there. It is kept in the browser's storage (IndexedDB) and read back before vornex
// starts; host_user_files_written() (app/host.h) copies it there again.
var vornexUserRoot = '/libsdl';

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir(vornexUserRoot);
  FS.mount(IDBFS, {}, vornexUserRoot);
  addRunDependency('vornex-user-files');
  FS.syncfs(true, function (err) {
    if (err) out('storage: the browser keeps no files for this page (' + err + ')');
    removeRunDependency('vornex-user-files');
  });
});

// Copies the per-user directory to the browser's storage. Writes come one after the other;
// Module.vornexUserFilesSaved counts the copies that are done.
Module['vornexUserFilesSaved'] = 0;
var vornexSaving = Promise.resolve();
Module['vornexSaveUserFiles'] = function () {
  vornexSaving = vornexSaving.then(function () {
    return new Promise(function (resolve) {
      FS.syncfs(false, function (err) {
        if (err) out('storage: cannot keep the settings in the browser (' + err + ')');
        Module['vornexUserFilesSaved']++;
        resolve();
      });
    });
  });
};
