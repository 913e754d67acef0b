// The yardstick's clock, as the simulator's page keeps its own: it waits for
// each absolute deadline with Atomics.waitAsync and ticks there, ticks that
// fell due while the thread was busy merging into one. A tick only counts.
// Runs on the page's thread or in a worker.
function startBaselineClock(interval, onTick) {
    var cell = new Int32Array(new SharedArrayBuffer(4));
    var deadline = performance.now() + interval;
    function wake() {
        var now = performance.now();
        if (now >= deadline) {
            deadline += interval * (Math.floor((now - deadline) / interval) + 1);
            onTick();
        }
        var wait = Atomics.waitAsync(cell, 0, 0, Math.max(0, deadline - performance.now()));
        (wait.async ? wait.value : Promise.resolve()).then(wake);
    }
    wake();
}

if (typeof document === 'undefined') {
    // In a worker: the page's message starts the clock, and the count goes to
    // the page at most every 40 ms, as the simulator's page draws.
    onmessage = function(event) {
        var ticks = 0, told = 0;
        startBaselineClock(event.data.interval, function() {
            ++ticks;
            var now = performance.now();
            if (now - told < 40) return;
            told = now;
            postMessage(ticks);
        });
    };
}
