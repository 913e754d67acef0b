#!/usr/bin/env python3
"""The window benchmark: runs the built programs and prints one table.

window_table.py BUILD_DIR              step rate, CPU and step cost at 1, 2, 10 and 100 ms
                                       on Xvfb and offscreen; a step's parts; the real program's CPU at 1 ms
                                       seen from outside, alone and with a listening
                                       screen reader (and the events it hears); start-up to the first paint and
                                       peak RSS against the bare Qt baseline window
window_table.py BUILD_DIR WINDOWS_BUILD_DIR
                                       the same, with the Windows program's rows under
                                       Wine beside the Qt rows
window_table.py BUILD_DIR --soak MIN   MIN minutes at 1 ms on Xvfb, RSS every minute
window_table.py --yardsticks BUILD_DIR [WINDOWS_BUILD_DIR]
                                       only the 1 ms rows beside their yardsticks: the
                                       least program that shows the same on Qt (Xvfb)
                                       and under Wine, the two taking turns
window_table.py --compare NAME BUILD_DIR WINDOWS_BUILD_DIR NAME BUILD_DIR WINDOWS_BUILD_DIR
                                       the 1, 10 and 100 ms rows of Qt (Xvfb, offscreen) and of Wine for
                                       two builds, each measured twice, the builds taking
                                       turns, so that a difference can be set against the
                                       spread of one build's two runs

The rates come from window_bench inside the process; the X server's own CPU share
is read from /proc beside it. Start-up is timed from outside: from the exec until
a pixel of the window's surface shows its final colour on the virtual screen.
"""
import contextlib
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

INTERVALS = (1, 2, 10, 100)
SECONDS = 5
RATE_RUNS = 3
YARDSTICK_RUNS = 5
STARTUP_RUNS = 15
# A pixel of the form's own surface, between the window's edge and its first group box.
SURFACE_PIXEL = (247 + 8, 261 + 8)

HERE = os.path.dirname(os.path.abspath(__file__))
# The libX11 bindings of the operator test.
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from x11 import x as x11  # noqa: E402


def cpu_seconds(pid):
    """User and system time of a process, from /proc."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_kib(pid, field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


class VirtualScreen:
    """A private Xvfb with a black root, for as long as the benchmark runs."""

    def __enter__(self):
        for number in range(140, 200):
            if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
                break
        self.display = f":{number}"
        self.server = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24", "-br",
                                        "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            connection = x11.XOpenDisplay(self.display.encode())
            if connection:
                self.connection = connection
                return self
            time.sleep(0.05)
        raise SystemExit("Xvfb did not start")

    def __exit__(self, *_):
        x11.XCloseDisplay(self.connection)
        self.server.terminate()
        self.server.wait()

    def pixel(self, x, y):
        image = x11.XGetImage(self.connection, x11.XDefaultRootWindow(self.connection), x, y, 1, 1, 0xFFFFFFFF, 2)
        value = x11.XGetPixel(image, 0, 0) & 0xFFFFFF
        x11.XDestroyImage(image)
        return value


RUNTIME_DIR = tempfile.mkdtemp(prefix="varnolt-bench-")


def environment(**changes):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_RUNTIME_DIR"] = RUNTIME_DIR
    env.update(changes)
    return env


def step_rates(build, screen):
    """One row per platform and interval, each figure the median of RATE_RUNS runs."""
    rows = []
    for platform, env in (("Xvfb", environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb")),
                          ("offscreen", environment(QT_QPA_PLATFORM="offscreen"))):
        for interval in INTERVALS:
            runs = []
            for _ in range(RATE_RUNS):
                server_start = cpu_seconds(screen.server.pid)
                wall_start = time.monotonic()
                out = subprocess.run([f"{build}/bench/window_bench", "rate", str(interval), str(SECONDS)],
                                     env=env, check=True, capture_output=True, text=True).stdout
                server_share = (cpu_seconds(screen.server.pid) - server_start) / (time.monotonic() - wall_start)
                run = json.loads(out.strip().splitlines()[-1])
                run["server_percent"] = 100 * server_share
                runs.append(run)
            row = {key: statistics.median(run[key] for run in runs) for key in runs[0]}
            row["platform"] = platform
            if platform != "Xvfb":
                row["server_percent"] = None
            rows.append(row)
    return rows


def first_paint(screen, command):
    """Seconds from the exec to the window's surface showing on the screen, and peak RSS in KiB."""
    background = screen.pixel(*SURFACE_PIXEL)
    start = time.monotonic()
    process = subprocess.Popen(command, env=environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = []
    while time.monotonic() - start < 10:
        seen.append((time.monotonic() - start, screen.pixel(*SURFACE_PIXEL)))
        if seen[-1][1] != background and time.monotonic() - start > 0.2 and len(seen) > 3 \
                and seen[-1][1] == seen[-2][1] == seen[-3][1]:
            break
        time.sleep(0.001)
    time.sleep(1.0)
    final = screen.pixel(*SURFACE_PIXEL)
    peak = status_kib(process.pid, "VmHWM")
    process.terminate()
    process.wait()
    painted = next((t for t, value in seen if value == final), None)
    if painted is None or final == background:
        raise SystemExit(f"{command[0]}: the window never showed")
    return painted, peak


def start_up(build, screen):
    program = f"{build}/app/varnolt"
    baseline = f"{build}/bench/baseline_window"
    times = {program: [], baseline: []}
    peaks = {program: [], baseline: []}
    for _ in range(STARTUP_RUNS):
        for command in (program, baseline):
            painted, peak = first_paint(screen, [command])
            times[command].append(painted)
            peaks[command].append(peak)
    return [(label, statistics.median(times[path]) * 1000, statistics.median(times[baseline]) * 1000,
             statistics.median(peaks[path]), statistics.median(peaks[baseline]))
            for label, path in (("simulator", program),)]


class AccessibilityBus:
    """A private session bus with accessibility switched on, as a screen reader
    leaves the desktop when it starts."""

    def __enter__(self):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             check=True, capture_output=True, text=True).stdout.split()
        self.address, self.pid = out[0], int(out[1])
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                        "variant:boolean:true"], env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
                       check=True, capture_output=True)
        return self

    def __exit__(self, *_):
        os.kill(self.pid, signal.SIGTERM)


def outside_at_1_ms(build, screen, bus=None, seconds=10):
    """The real program, set to 1 ms and started with keys as an operator does, and
    its CPU share and the X server's read from /proc; with a bus, a screen reader
    listens on it and the events it hears are counted."""
    env = environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    process = subprocess.Popen([f"{build}/app/varnolt"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Simulator - Varnolt - vt 2002$"],
                                env=env, check=True, capture_output=True, text=True, timeout=20).stdout.split()[0]
        time.sleep(0.5)
        subprocess.run(["xdotool", "windowfocus", window], env=env, check=True)
        time.sleep(0.2)
        # Focus starts on temp0; nine Tabs reach the speed slider, Home sets 1 ms,
        # and the box before it starts the timer.
        subprocess.run(["xdotool", "key", "--delay", "15"] + ["Tab"] * 9 + ["Home", "shift+Tab", "space"], env=env,
                       check=True)
        time.sleep(1.0)
        listener = None
        if bus:
            listener = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi_listener.py"), str(seconds)],
                                        env=env, stdout=subprocess.PIPE, text=True)
            listener.stdout.readline()
        program_start, server_start = cpu_seconds(process.pid), cpu_seconds(screen.server.pid)
        wall_start = time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - wall_start
        events = int(listener.stdout.read().split()[-1]) / seconds if listener else None
        if listener:
            listener.wait()
        return (100 * (cpu_seconds(process.pid) - program_start) / wall,
                100 * (cpu_seconds(screen.server.pid) - server_start) / wall, events)
    finally:
        process.terminate()
        process.wait()


class WineServer:
    """A Wine server kept running for the prefix of the Windows build, so that its
    CPU share can be read beside the program's."""

    def __init__(self, windows_build, screen):
        windows_build = os.path.abspath(windows_build)
        self.run = f"{windows_build}/wine-run"
        self.env = environment(DISPLAY=screen.display, WINEPREFIX=f"{windows_build}/wine-prefix", WINEDEBUG="-all")

    def __enter__(self):
        # The wrapper makes the prefix on first use; then a server of our own,
        # kept in the foreground and persistent, serves every run.
        subprocess.run([self.run, "cmd", "/c", "exit"], env=self.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env)
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env)
        self.pid = self.server.pid
        time.sleep(0.5)
        return self

    def __exit__(self, *_):
        subprocess.run(["wineserver", "-k"], env=self.env)
        self.server.wait()


def wine_rates(windows_build, server):
    rows = []
    for interval in INTERVALS:
        runs = []
        for _ in range(RATE_RUNS):
            server_start, wall_start = cpu_seconds(server.pid), time.monotonic()
            # Wine's own helper processes outlive the program and would hold a pipe
            # open: the output goes through a file.
            with tempfile.TemporaryFile("w+") as output:
                subprocess.run([server.run, f"{windows_build}/wine_rate.exe", str(interval), str(SECONDS)],
                               env=server.env, check=True, stdout=output, stderr=subprocess.DEVNULL)
                output.seek(0)
                out = output.read()
            run = json.loads(out.strip().splitlines()[-1])
            run["server_percent"] = 100 * (cpu_seconds(server.pid) - server_start) / (time.monotonic() - wall_start)
            runs.append(run)
        rows.append({key: statistics.median(run[key] for run in runs) for key in runs[0]})
    return rows


def print_wine_rates(rows):
    print()
    print(f"Step rate under Wine: wine_rate INTERVAL {SECONDS} (the Windows program's window); medians of {RATE_RUNS}")
    print(f"{'platform':<10} {'interval':>8} {'steps/s':>9} {'of asked':>8} {'CPU':>6} {'wineserver':>10} {'together':>9}")
    for row in rows:
        asked = 1000 / row["interval_ms"]
        print(f"{'Wine':<10} {row['interval_ms']:>5.0f} ms {row['steps_per_s']:>9.1f} "
              f"{100 * row['steps_per_s'] / asked:>6.1f} % {row['cpu_percent']:>4.1f} % {row['server_percent']:>8.1f} % "
              f"{row['cpu_percent'] + row['server_percent']:>7.1f} %")


def wine_outside_at_1_ms(windows_build, server, seconds=10):
    """varnolt.exe under Wine set to 1 ms with keys, its CPU share and the Wine server's from /proc."""
    process = subprocess.Popen([server.run, f"{windows_build}/app/varnolt.exe"], env=server.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Simulator - Varnolt - vt 2002$"],
                                env=server.env, check=True, capture_output=True, text=True,
                                timeout=60).stdout.split()[0]
        time.sleep(1.0)
        subprocess.run(["xdotool", "windowfocus", window], env=server.env, check=True)
        time.sleep(0.2)
        subprocess.run(["xdotool", "key", "--delay", "20"] + ["Tab"] * 9 + ["Home", "shift+Tab", "space"],
                       env=server.env, check=True)
        time.sleep(1.0)
        program = int(subprocess.run(["pgrep", "-n", "-f", "app/varnolt.exe"], check=True, capture_output=True,
                                     text=True).stdout.split()[0])
        program_start, server_start = cpu_seconds(program), cpu_seconds(server.pid)
        wall_start = time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - wall_start
        return (100 * (cpu_seconds(program) - program_start) / wall,
                100 * (cpu_seconds(server.pid) - server_start) / wall)
    finally:
        subprocess.run(["xdotool", "search", "--name", "^Simulator - Varnolt - vt 2002$", "windowclose"],
                       env=server.env, capture_output=True)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()


def print_wine_outside(runs):
    print()
    print("varnolt.exe from outside at 1 ms under Wine (speed slider Home, box ticked, by xdotool; /proc over 10 s)")
    program = ", ".join(f"{run[0]:.1f}" for run in runs)
    print(f"program CPU {statistics.median(run[0] for run in runs):.1f} % (runs: {program}), "
          f"wineserver CPU {statistics.median(run[1] for run in runs):.1f} %, "
          f"together {statistics.median(run[0] + run[1] for run in runs):.1f} %")


def print_rates(rows):
    print(f"Step rate: window_bench rate INTERVAL {SECONDS}; each figure the median of {RATE_RUNS} runs of {SECONDS} s")
    print(f"{'platform':<10} {'interval':>8} {'steps/s':>9} {'of asked':>8} {'CPU':>6} {'X server':>8} "
          f"{'median step':>11} {'p99 step':>9}")
    for row in rows:
        asked = 1000 / row["interval_ms"]
        server = f"{row['server_percent']:.1f} %" if row["server_percent"] is not None else "-"
        print(f"{row['platform']:<10} {row['interval_ms']:>5.0f} ms {row['steps_per_s']:>9.1f} "
              f"{100 * row['steps_per_s'] / asked:>6.1f} % {row['cpu_percent']:>4.1f} % {server:>8} "
              f"{row['median_us']:>8.1f} us {row['p99_us']:>6.1f} us")


def print_parts(build, screen):
    print()
    print("A step's parts on Xvfb (window_bench parts: medians of 3000, each timed alone after 1 ms idle)")
    out = subprocess.run([f"{build}/bench/window_bench", "parts"], check=True, capture_output=True, text=True,
                         env=environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb")).stdout
    parts = json.loads(out.strip().splitlines()[-1])
    print(f"form repaint (Invalidate + Update) {parts['repaint_median_us']:.1f} us, "
          f"new counter text {parts['counter_text_median_us']:.1f} us")


def print_outside(quiet, listened):
    print()
    print("The program from outside at 1 ms on Xvfb (speed slider Home, box ticked, by xdotool; /proc over 10 s;")
    print(f"medians of {RATE_RUNS} runs)")
    for label, runs in (("no screen reader", quiet), ("listening screen reader", listened)):
        program = ", ".join(f"{run[0]:.1f}" for run in runs)
        line = (f"{label:<24} program CPU {statistics.median(run[0] for run in runs):>4.1f} % (runs: {program}), "
                f"X server {statistics.median(run[1] for run in runs):.1f} %")
        if runs[0][2] is not None:
            line += f", events heard {statistics.median(run[2] for run in runs):.0f}/s"
        print(line)


def print_start_up(rows):
    print()
    print(f"Start-up to first paint and peak RSS on Xvfb (medians of {STARTUP_RUNS} runs each)")
    print(f"{'':<10} {'start-up':>9} {'baseline':>9} {'ratio':>6} {'peak RSS':>10} {'baseline':>10} {'ratio':>6}")
    for label, time_ms, base_ms, peak, base_peak in rows:
        print(f"{label:<10} {time_ms:>6.1f} ms {base_ms:>6.1f} ms {time_ms / base_ms:>6.2f} "
              f"{peak:>6} KiB {base_peak:>6} KiB {peak / base_peak:>6.2f}")


def soak(build, screen, minutes):
    print(f"Soak: {minutes} minutes at 1 ms on Xvfb")
    subprocess.run([f"{build}/bench/window_bench", "soak", str(minutes)], check=True,
                   env=environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb"))


COMPARED_INTERVALS = (1, 10, 100)


def rows_at(interval, build, windows_build, screen):
    """The rows of one build at one interval: Qt on Xvfb and offscreen, and Wine;
    each the median of RATE_RUNS runs."""
    rows = []
    for platform, env in (("Xvfb", environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb")),
                          ("offscreen", environment(QT_QPA_PLATFORM="offscreen"))):
        runs = []
        for _ in range(RATE_RUNS):
            out = subprocess.run([f"{build}/bench/window_bench", "rate", str(interval), str(SECONDS)], env=env,
                                 check=True, capture_output=True, text=True).stdout
            runs.append(json.loads(out.strip().splitlines()[-1]))
        rows.append((platform, {key: statistics.median(run[key] for run in runs) for key in runs[0]}))
    with WineServer(windows_build, screen) as server:
        runs = []
        for _ in range(RATE_RUNS):
            with tempfile.TemporaryFile("w+") as output:
                subprocess.run([server.run, f"{windows_build}/wine_rate.exe", str(interval), str(SECONDS)],
                               env=server.env, check=True, stdout=output, stderr=subprocess.DEVNULL)
                output.seek(0)
                runs.append(json.loads(output.read().strip().splitlines()[-1]))
        rows.append(("Wine", {key: statistics.median(run[key] for run in runs) for key in runs[0]}))
    return rows


def yardstick_rows(build, windows_build, screen):
    """The simulator at 1 ms beside the least program that shows the same, on Qt
    (Xvfb) and, with a Windows build, under Wine; the two of a platform take
    turns, YARDSTICK_RUNS runs each, and each figure is their median. Under Wine
    a program's CPU is counted with the Wine server's, which does part of its
    work."""
    def run(command, env, server_pid):
        server_start, wall_start = cpu_seconds(server_pid), time.monotonic()
        with tempfile.TemporaryFile("w+") as output:
            subprocess.run(command, env=env, check=True, stdout=output, stderr=subprocess.DEVNULL)
            output.seek(0)
            row = json.loads(output.read().strip().splitlines()[-1])
        row["server_percent"] = 100 * (cpu_seconds(server_pid) - server_start) / (time.monotonic() - wall_start)
        return row

    def medians(runs):
        return {key: statistics.median(run[key] for run in runs) for key in ("steps_per_s", "cpu_percent",
                                                                             "server_percent")}

    rows = []
    xvfb = environment(DISPLAY=screen.display, QT_QPA_PLATFORM="xcb")
    with contextlib.ExitStack() as stack:
        pairs = [("Qt on Xvfb", xvfb, screen.server.pid, [f"{build}/bench/window_bench", "rate", "1"],
                  [f"{build}/bench/qt_yardstick", "1"], False)]
        if windows_build:
            server = stack.enter_context(WineServer(windows_build, screen))
            pairs.append(("Win32 under Wine", server.env, server.pid,
                          [server.run, f"{windows_build}/wine_rate.exe", "1"],
                          [server.run, f"{windows_build}/win32_yardstick.exe", "1"], True))
        for platform, env, server_pid, program, yardstick, counted_together in pairs:
            runs = {"program": [], "yardstick": []}
            for _ in range(YARDSTICK_RUNS):
                runs["program"].append(run(program + [str(SECONDS)], env, server_pid))
                runs["yardstick"].append(run(yardstick + [str(SECONDS)], env, server_pid))
            rows.append((platform, counted_together, medians(runs["program"]), medians(runs["yardstick"])))
    return rows


def print_yardsticks(rows):
    print()
    print(f"At 1 ms beside the yardstick, the least program that shows the same (in turns; medians of "
          f"{YARDSTICK_RUNS} runs of {SECONDS} s)")
    print(f"{'platform':<17} {'program':<10} {'steps/s':>8} {'of its':>7} {'CPU':>6} {'server':>7} {'counted':>8} "
          f"{'over it':>9}")
    for platform, together, program, yardstick in rows:
        def counted(row):
            return row["cpu_percent"] + (row["server_percent"] if together else 0)
        for name, row in (("simulator", program), ("yardstick", yardstick)):
            share = f"{100 * row['steps_per_s'] / yardstick['steps_per_s']:>5.1f} %"
            over = f"{counted(row) - counted(yardstick):>+6.1f} pt" if name == "simulator" else f"{'':>9}"
            print(f"{platform:<17} {name:<10} {row['steps_per_s']:>8.1f} {share:>7} {row['cpu_percent']:>4.1f} % "
                  f"{row['server_percent']:>5.1f} % {counted(row):>6.1f} % {over}")
    print("(server: the X server's or wineserver's CPU; counted: the program's, with wineserver's under Wine)")


def compare(builds):
    print(f"The 1, 10 and 100 ms rows of two builds, each run twice in turns; each figure the median of "
          f"{RATE_RUNS} runs of {SECONDS} s")
    print(f"{'build':<12} {'run':>3} {'platform':<10} {'interval':>8} {'steps/s':>9} {'CPU':>6} {'median step':>11}")
    with VirtualScreen() as screen:
        for interval in COMPARED_INTERVALS:
            for turn in (1, 2):
                for name, build, windows_build in builds:
                    for platform, row in rows_at(interval, build, os.path.abspath(windows_build), screen):
                        step = f"{row['median_us']:>8.1f} us" if "median_us" in row else f"{'-':>11}"
                        print(f"{name:<12} {turn:>3} {platform:<10} {interval:>5} ms {row['steps_per_s']:>9.1f} "
                              f"{row['cpu_percent']:>4.1f} % {step}", flush=True)


def main():
    if len(sys.argv) == 8 and sys.argv[1] == "--compare":
        compare([tuple(sys.argv[2:5]), tuple(sys.argv[5:8])])
        return
    if len(sys.argv) in (3, 4) and sys.argv[1] == "--yardsticks":
        with VirtualScreen() as screen:
            windows_build = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
            print_yardsticks(yardstick_rows(sys.argv[2], windows_build, screen))
        return
    if len(sys.argv) not in (2, 3, 4) or (len(sys.argv) == 4 and sys.argv[2] != "--soak"):
        raise SystemExit(__doc__)
    build = sys.argv[1]
    windows_build = sys.argv[2] if len(sys.argv) == 3 else None
    with VirtualScreen() as screen:
        if len(sys.argv) == 4:
            soak(build, screen, int(sys.argv[3]))
            return
        print_rates(step_rates(build, screen))
        print_parts(build, screen)
        quiet = [outside_at_1_ms(build, screen) for _ in range(RATE_RUNS)]
        with AccessibilityBus() as bus:
            listened = [outside_at_1_ms(build, screen, bus) for _ in range(RATE_RUNS)]
        print_outside(quiet, listened)
        print_start_up(start_up(build, screen))
        print_yardsticks(yardstick_rows(build, windows_build and os.path.abspath(windows_build), screen))
        if windows_build:
            with WineServer(windows_build, screen) as server:
                print_wine_rates(wine_rates(windows_build, server))
                print_wine_outside([wine_outside_at_1_ms(windows_build, server) for _ in range(RATE_RUNS)])


if __name__ == "__main__":
    main()
