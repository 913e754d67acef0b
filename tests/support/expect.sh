# The checks of the shell tests, sourced by them: expect "what" EXPECTED ACTUAL
# prints one line per check; report prints "N passed, N failed" and fails when
# any check did.
passes=0
failures=0

expect() {
    if [[ "$2" == "$3" ]]; then
        echo "ok: $1"
        passes=$((passes + 1))
    else
        echo "FAILED: $1: expected \"$2\", saw \"$3\""
        failures=$((failures + 1))
    fi
}

report() {
    echo "$passes passed, $failures failed"
    ((failures == 0))
}
