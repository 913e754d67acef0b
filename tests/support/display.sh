# A virtual display of the test's own, for the tests that put windows on the
# screen. Sourced; start_display starts an Xvfb on a free display number, waits
# until it takes clients, exports DISPLAY and leaves its process id in
# display_server for the test's exit trap.
start_display() {
    local ready
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    display_server=$!
    for _ in $(seq 100); do [[ -s $ready ]] && break; sleep 0.1; done
    DISPLAY=:$(head -n 1 "$ready")
    export DISPLAY
    rm -f "$ready"
}
