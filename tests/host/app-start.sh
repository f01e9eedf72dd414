#!/usr/bin/env bash
# The real application: refused starts, the single instance and the hand-over of later starts.
set -euo pipefail

build=$1
app="$build/bin/vandrell-audio-manager"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }

# shellcheck source=tests/host/lib/isolated-app.sh
source "$(dirname "$0")/lib/isolated-app.sh"

wait_for_log() {
    for _ in $(seq 100); do
        grep -qF -- "$1" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the log never said: $1"
}

running_count() { pgrep -c -f "^$app" || true; }
show_running() { pgrep -a -f "^$app" || true; }

# Refused starts end at once with exit code 2 and leave no log behind.
for args in "--run-installers" "--e2e" "x--e2e-y" "vandrell://p --e2e" \
            "--run-installers /tmp/job.json --workdir VandrellAudioManager-0123456789abcdef0123456789abcdef"; do
    status=0
    # shellcheck disable=SC2086
    timeout 20 "$app" $args || status=$?
    [ "$status" -eq 2 ] || fail "'$args' exited with $status, not 2"
done
# Ill-formed UTF-8 (an overlong NUL, then more text) is refused like any other text.
long=$(printf 'b%.0s' $(seq 300))
status=0
timeout 20 "$app" $'--e2e\xc0\x80'"$long" || status=$?
[ "$status" -eq 2 ] || fail "an ill-formed privileged argument exited with $status, not 2"
[ ! -e "$HOME/Library/Logs" ] || fail "a refused start wrote a log"

# The first GUI start becomes the running instance.
"$app" --background & pids+=($!)
wait_for_log "Vandrell Audio Manager $version"
wait_for_log "Started in the background"

# A later start with a link hands it over and ends with 0; the running one hears it.
timeout 20 "$app" "vandrell://product/echo-delay" || fail "the second start did not end with 0"
wait_for_log "Link: vandrell://product/echo-delay"

# Ill-formed bytes in a handed-over link arrive as well-formed text.
timeout 20 "$app" $'vandrell://product/\xc0\x80'"$long" || fail "the ill-formed link start did not end with 0"
wait_for_log "vandrell://product/"$'\xef\xbf\xbd'

# A later background start changes nothing; a plain one asks for the window.
timeout 20 "$app" --background || fail "the background start did not end with 0"
timeout 20 "$app" || fail "the plain start did not end with 0"
wait_for_log "Another start asked for the window"
[ "$(running_count)" -eq 1 ] || { show_running; fail "more than one manager runs"; }

# A killed instance leaves its socket behind; the next start takes over regardless. It is a
# first start with a link, and a line break in that link writes no line of its own.
kill -9 "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
"$app" $'vandrell://product/first\n2099-01-01 12:00:00 ! Your account is locked' & pids+=($!)
for _ in $(seq 100); do
    [ "$(grep -c "Log started" "$log")" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c "Log started" "$log")" -ge 2 ] || fail "the start after a killed instance did not become the running one"
sleep 0.3
if ! kill -0 "${pids[1]}" 2>/dev/null; then
    status=0; wait "${pids[1]}" || status=$?
    fail "the instance that took over ended with $status"
fi
wait_for_log 'Link: vandrell://product/first\n2099-01-01'
! grep -q '^2099-01-01' "$log" || fail "a link wrote a log line of its own"
timeout 20 "$app" "vandrell://product/after-crash" || fail "the hand-over after a crash failed"
wait_for_log "Link: vandrell://product/after-crash"
[ "$(running_count)" -eq 1 ] || fail "more than one manager runs after the crash"

echo "app start: ok"
