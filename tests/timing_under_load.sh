#!/usr/bin/env bash
# Runs the timing tests of each backend that is built (Qt in build/default,
# Win32 in build/windows-x64 under Wine, the page in build/web) RUNS times in a
# row, while two processes keep both cores busy: the tests that wait on the
# clock must hold on a machine that is doing something else. Prints how many
# runs of each program held, and ends with "N passed, N failed" over all runs.
# Usage: tests/timing_under_load.sh [RUNS [BACKEND...]]
#   RUNS: 30 unless given; BACKEND: qt, win32 or web (every one that is built
#   unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
shift || true
backends=${*:-qt win32 web}
chosen() { [[ " $backends " == *" $1 "* ]]; }
timing='*Tick*:*Timer*:*Frame*:*HalfPainted*:*Faster*:*HeldPress*:*HeldKey*'

busy=()
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT

passed=0 failed=0
# One program's timing tests, RUNS times in a row, each a start of its own as
# CI starts it; the tests that failed are named with how often.
run() {
    local name=$1 held=0 failed_tests=""
    shift
    for ((i = 0; i < runs; ++i)); do
        local output
        if output=$("$@" --gtest_filter="$timing" --gtest_color=no 2>&1); then
            held=$((held + 1))
        else
            failed_tests+=$(grep '^\[  FAILED  \] [A-Za-z]' <<<"$output" || echo "(the program failed)")$'\n'
        fi
    done
    echo "$name: $held of $runs runs held"
    [[ -z $failed_tests ]] || sort <<<"${failed_tests%$'\n'}" | uniq -c
    passed=$((passed + held))
    failed=$((failed + runs - held))
}

if chosen qt && [[ -x build/default/tests/platform_test ]]; then
    for program in platform_test window_test window_qt_test; do
        run "Qt $program" env QT_QPA_PLATFORM=offscreen "build/default/tests/$program"
    done
fi
if chosen win32 && [[ -x build/windows-x64/wine-run ]]; then
    for program in platform_test window_test win32_test msaa_test; do
        run "Win32 $program" tests/support/on_display.sh build/windows-x64/wine-run \
            "build/windows-x64/tests/$program.exe"
    done
fi
if chosen web && [[ -f build/web/tests/platform_test.wasm ]]; then
    for program in platform_test window_test; do
        run "web $program" /usr/bin/python3 tests/web/run_test.py build/web/tests "$program"
    done
fi
echo "$passed passed, $failed failed"
((failed == 0))
