// The yardstick's clock, as the simulator's page keeps its own: it waits for
// each absolute deadline and ticks there, ticks that fell due while the thread
// was busy merging into one. It waits with Atomics.waitAsync on shared memory
// where the engine gives it, else with setTimeouts, every fourth set from a
// message task, so that no nesting of timers stretches them to 4 ms. With clock "timeout" it waits
// with a setTimeout set from the last, as a plain page does: what the message
// clock is held against where there is no shared memory. A tick only counts.
// Runs on the page's thread or in a worker.
function baselineWait(clock) {
    if (clock === 'timeout') return function(delay, then) { setTimeout(then, delay); };
    if (self.crossOriginIsolated && typeof SharedArrayBuffer !== 'undefined' && Atomics.waitAsync) {
        var cell = new Int32Array(new SharedArrayBuffer(4));
        return function(delay, then) {
            var wait = Atomics.waitAsync(cell, 0, 0, delay);
            (wait.async ? wait.value : Promise.resolve()).then(then);
        };
    }
    // Every fourth wait goes through a message: a timer set from a message
    // task is never stretched, one nested five deep in timers is.
    var channel = new MessageChannel(), waits = [], nested = 0;
    channel.port1.onmessage = function() {
        var wait = waits.shift();
        setTimeout(wait.then, wait.delay);
    };
    return function(delay, then) {
        if (nested < 3) {
            ++nested;
            setTimeout(then, delay);
            return;
        }
        nested = 0;
        waits.push({delay: delay, then: then});
        channel.port2.postMessage(0);
    };
}

// onTick gets the tick's time, in ms since the epoch on this thread's clock.
function startBaselineClock(interval, clock, onTick) {
    var after = baselineWait(clock);
    var deadline = performance.now() + interval;
    function wake() {
        var now = performance.now();
        if (now >= deadline) {
            deadline += interval * (Math.floor((now - deadline) / interval) + 1);
            onTick(performance.timeOrigin + now);
        }
        after(Math.max(0, deadline - performance.now()), wake);
    }
    wake();
}

if (typeof document === 'undefined') {
    // In a worker: the page's message starts the clock, and the count goes to
    // the page at most every 40 ms, as the simulator's page draws, with the
    // time of its last tick.
    onmessage = function(event) {
        var ticks = 0, told = 0;
        startBaselineClock(event.data.interval, event.data.clock, function(at) {
            ++ticks;
            var now = performance.now();
            if (now - told < 40) return;
            told = now;
            postMessage({ticks: ticks, at: at});
        });
    };
}
