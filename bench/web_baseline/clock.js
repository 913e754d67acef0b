// The yardstick's clock: it waits for each absolute deadline and ticks there,
// ticks that fell due while the thread was busy merging into one. A tick only
// counts. Runs on the page's thread or in a worker, on one of these clocks:
// - "wait": a worker blocks in Atomics.wait until the deadline, and goes back
//   to its event loop for a moment every BLOCK_MILLISECONDS, right after a
//   tick; the cheapest clock where memory is shared (a worker only);
// - "waitAsync": Atomics.waitAsync on shared memory;
// - "echo": setTimeouts, every fourth set from the answer of a nested worker
//   that echoes each message, so that no nesting of timers stretches them to
//   4 ms; the cheapest where memory is not shared and workers start workers;
// - "message": the same, every fourth set from a message of a channel of the
//   thread's own (slower to arrive in WebKit than a nested worker's answer);
// - "timeout": a setTimeout set from the last, as a plain page does.
// Without a clock named, the cheapest the thread has.
var BLOCK_MILLISECONDS = 50;

function sharedMemory() {
    return self.crossOriginIsolated && typeof SharedArrayBuffer !== 'undefined';
}

function cheapestClock(inWorker) {
    if (sharedMemory()) return inWorker ? 'wait' : 'waitAsync';
    return inWorker && typeof Worker !== 'undefined' ? 'echo' : 'message';
}

// A wait of the non-blocking clocks: after(delay, then).
function baselineWait(clock) {
    if (clock === 'timeout') return function(delay, then) { setTimeout(then, delay); };
    if (clock === 'waitAsync') {
        var cell = new Int32Array(new SharedArrayBuffer(4));
        return function(delay, then) {
            var wait = Atomics.waitAsync(cell, 0, 0, delay);
            (wait.async ? wait.value : Promise.resolve()).then(then);
        };
    }
    // Every fourth wait goes through a message: a timer set from a message
    // task is never stretched, one nested five deep in timers is.
    var waits = [], nested = 0, post;
    var answered = function() {
        var wait = waits.shift();
        setTimeout(wait.then, wait.delay);
    };
    if (clock === 'echo') {
        var echo = new Worker(URL.createObjectURL(new Blob(['onmessage = function(e) { postMessage(0); };'])));
        echo.onmessage = answered;
        post = function() { echo.postMessage(0); };
    } else {
        var channel = new MessageChannel();
        channel.port1.onmessage = answered;
        post = function() { channel.port2.postMessage(0); };
    }
    return function(delay, then) {
        if (nested < 3) {
            ++nested;
            setTimeout(then, delay);
            return;
        }
        nested = 0;
        waits.push({delay: delay, then: then});
        post();
    };
}

// onTick gets the tick's time, in ms since the epoch on this thread's clock.
function startBaselineClock(interval, clock, onTick) {
    var deadline = performance.now() + interval;
    function tickIfDue(now) {
        if (now < deadline) return false;
        deadline += interval * (Math.floor((now - deadline) / interval) + 1);
        onTick(performance.timeOrigin + now);
        return true;
    }
    if (clock === 'wait') {
        var cell = new Int32Array(new SharedArrayBuffer(4));
        var back = new MessageChannel();  // a message task: no nesting of timers to stretch
        back.port1.onmessage = function() { block(); };
        var block = function() {
            var until = performance.now() + BLOCK_MILLISECONDS;
            for (;;) {
                var now = performance.now();
                if (tickIfDue(now) && now >= until) break;
                Atomics.wait(cell, 0, 0, Math.max(0, deadline - performance.now()));
            }
            back.port2.postMessage(0);
        };
        block();
        return;
    }
    var after = baselineWait(clock);
    function wake() {
        tickIfDue(performance.now());
        after(Math.max(0, deadline - performance.now()), wake);
    }
    wake();
}

if (typeof document === 'undefined') {
    // In a worker: the page's message starts the clock, and the count goes to
    // the page at most every 40 ms, as the simulator's page draws, with the
    // time of its last tick and the clock it runs on.
    onmessage = function(event) {
        var ticks = 0, told = 0, clock = event.data.clock || cheapestClock(true);
        startBaselineClock(event.data.interval, clock, function(at) {
            ++ticks;
            var now = performance.now();
            if (now - told < 40) return;
            told = now;
            postMessage({ticks: ticks, at: at, clock: clock});
        });
    };
}
