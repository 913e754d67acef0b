"""The checks of the browser's Python tests: expect prints one line per check,
finish prints the outcome and ends the test, failing when any check did."""

import sys

failures = 0


def expect(what, wanted, got):
    global failures
    if wanted == got:
        print(f"ok: {what}")
    else:
        failures += 1
        print(f"FAILED: {what}\n    wanted: {wanted!r}\n    got:    {got!r}")


def finish():
    print(f"{failures} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)
