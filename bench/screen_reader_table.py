#!/usr/bin/env python3
"""What a listening screen reader costs at 1 ms: the desktop program and the
web page in Chromium and in Firefox, each run with Orca listening and without
any reader, in turns.

screen_reader_table.py DEFAULT_BUILD_DIR WEB_BUILD_DIR [--runs N] [--seconds S]

Each run starts on a virtual display of its own, in a private session bus:
without a reader the bus's accessibility is off, as on a desktop where no
screen reader runs; with one it is on and Orca (Debian's orca, speaking to no
synthesizer) listens. The program is set to 1 ms and started as an operator
does, its steps run 3 s to settle, and then S seconds (10 unless told) are
counted: the CPU of the program's processes (the browser's, all of them), and
Orca's. N runs each (3 unless told); the medians print as one table.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))

TICKS = os.sysconf("SC_CLK_TCK")


def process_tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_seconds(root):
    """User and system time so far of the process and all below it."""
    total = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / TICKS


def counted(roots, seconds):
    """Each root's CPU over the next so many seconds, in % of a core."""
    before = [cpu_seconds(root) for root in roots]
    time.sleep(seconds)
    return [100 * (cpu_seconds(root) - was) / seconds for root, was in zip(roots, before)]


def desktop(build, seconds):
    program = subprocess.Popen([os.path.join(build, "app", "varnolt")], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env={**os.environ, "QT_QPA_PLATFORM": "xcb"})
    try:
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Simulator - Varnolt - vt 2002$"],
                       capture_output=True, timeout=30, check=True)
        time.sleep(1)
        # From the first slider: the speed slider to 1 ms, then back to the box.
        for key in ["Tab"] * 9 + ["Home", "shift+Tab", "space"]:
            subprocess.run(["xdotool", "key", key], check=True)
            time.sleep(0.1)
        time.sleep(3)
        return program.pid, lambda roots: counted(roots, seconds)
    except BaseException:
        program.kill()
        raise


def page(engine, web_build, listening):
    import browser
    import firefox
    from page_program import SHOWN, centre_of, settle
    import site_server
    server = site_server.start(os.path.join(web_build, "site"))
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    if engine == "Chromium":
        opened = browser.Browser(1000, 700, headless=False, extra_arguments=(
            ["--force-renderer-accessibility"] if listening else []))
    else:
        opened = firefox.Firefox(1000, 700, headless=False)
    opened.navigate(url)
    opened.wait_for(SHOWN, 30)
    settle(opened)
    opened.evaluate("document.querySelector('[data-name=TrackBar1] input').focus()")
    opened.key("Home")
    opened.click(*centre_of(opened, "CheckBox1"))
    settle(opened)
    time.sleep(3)
    return opened


def one_run(target, default_build, web_build, listening, seconds):
    """(program CPU, Orca CPU) of one run; Orca's is None without it."""
    orca = None
    if listening:
        orca = subprocess.Popen(["orca", "--replace"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(4)
    try:
        if target == "desktop":
            pid, count = desktop(default_build, seconds)
            try:
                shares = count([pid] + ([orca.pid] if orca else []))
            finally:
                subprocess.run(["kill", str(pid)])
        else:
            with page(target, web_build, listening) as opened:
                shares = counted([opened.process.pid] + ([orca.pid] if orca else []), seconds)
    finally:
        if orca:
            orca.terminate()
            orca.wait(10)
    return shares[0], shares[1] if orca else None


def inside(arguments):
    """In the bus and display the outer call made: one run, printed."""
    target, default_build, web_build, listening, seconds = arguments
    program, orca = one_run(target, default_build, web_build, listening == "1", float(seconds))
    print(f"{program} {orca if orca is not None else '-'}")


def main():
    if sys.argv[1] == "--inside":
        inside(sys.argv[2:])
        return
    default_build, web_build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
    seconds = sys.argv[sys.argv.index("--seconds") + 1] if "--seconds" in sys.argv else "10"
    support = os.path.join(HERE, "..", "tests", "support")
    rows = {}
    for _ in range(runs):
        for target in ("desktop", "Chromium", "Firefox"):
            for listening in (False, True):
                command = [os.path.join(support, "on_display.sh"), sys.executable, os.path.abspath(__file__),
                           "--inside", target, default_build, web_build, "1" if listening else "0", seconds]
                if listening:
                    command = [os.path.join(support, "accessibility_bus.sh")] + command
                else:
                    command = ["dbus-run-session", "--"] + command
                env = dict(os.environ, XDG_RUNTIME_DIR=tempfile.mkdtemp())
                env.pop("VARNOLT_IN_PRIVATE_BUS", None)
                out = subprocess.run(command, capture_output=True, text=True, env=env, timeout=300)
                line = out.stdout.strip().splitlines()[-1:] or ["? ?"]
                program, orca = line[0].split()
                rows.setdefault((target, listening), []).append((float(program), None if orca == "-" else float(orca)))
    print(f"At 1 ms, medians of {runs} runs of {seconds} s, CPU in % of a core:")
    print("| program | without a reader | with Orca listening | ratio | Orca |")
    print("|---|---|---|---|---|")
    for target in ("desktop", "Chromium", "Firefox"):
        alone = statistics.median(program for program, _ in rows[(target, False)])
        heard = statistics.median(program for program, _ in rows[(target, True)])
        orca = statistics.median(orca for _, orca in rows[(target, True)])
        name = "the desktop program (Qt, X11)" if target == "desktop" else f"the page in {target}"
        print(f"| {name} | {alone:.1f} | {heard:.1f} | {heard / alone:.2f} | {orca:.1f} |")


if __name__ == "__main__":
    main()
