# A virtual display of the test's own, for the tests that put windows on the
# screen. Sourced; start_display [WIDTHxHEIGHT] starts an Xvfb (1024x768 unless
# told) on a free display number, waits until it takes clients, exports DISPLAY
# and leaves its process id in display_server for the test's exit trap. On a loaded machine the server can
# take many seconds to come up; one that never does fails the test by name.
# The server never resets: by default it does when its last client leaves, and
# a client that comes meanwhile (the program, after a screen reader's library
# has read the root window and gone) is turned away.
start_display() {
    local ready number="" size=${1:-1024x768}
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
    display_server=$!
    for _ in $(seq 600); do
        number=$(head -n 1 "$ready")
        [[ -n $number ]] && break
        kill -0 "$display_server" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$ready"
    if [[ -z $number ]]; then
        echo "the virtual display did not start" >&2
        return 1
    fi
    DISPLAY=:$number
    export DISPLAY
}
