// A test program in its worker: its arguments and settings from the query the
// test page started it with (?arg=...&env=NAME=VALUE...), its output, its exit
// code and an abort sent to the page.
(function () {
    var query = new URLSearchParams(self.location.search);
    Module.arguments = query.getAll('arg');
    Module.print = function (text) { postMessage({output: text}); };
    Module.printErr = Module.print;
    Module.onExit = function (code) { postMessage({exit: code}); };
    Module.onAbort = function (what) { postMessage({abort: String(what)}); };
    Module.preRun = [function () {
        if (typeof ENV === 'undefined') return;  // a program that reads no settings
        query.getAll('env').forEach(function (setting) {
            var equals = setting.indexOf('=');
            ENV[setting.slice(0, equals)] = setting.slice(equals + 1);
        });
    }];
})();
