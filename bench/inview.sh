#!/usr/bin/env bash
# The message thread's busy share while three downloads run with the library page shown: the
# manager's main thread's CPU time (user + system) over the wall time of the transfer window,
# beside the same share of the bare window shown for the same time, and of the manager at rest
# on the same page just before. A library of 300 products; the three products with releases
# are large files (random bytes: their installer fails after the window, harmlessly), served
# by the reference site's nginx from the server at a set pace, so the three transfers overlap
# for the whole window. The last round's window is kept in BUILD/bench-inview.png for a look.
#   bench/inview.sh [BUILD_FOLDER] [ROUNDS] [SECONDS]     (default: build/, 5 rounds, 10 s)
# VANDRELL_BENCH_PERF=FILE records the message thread of the last window with perf, into FILE.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
seconds=${3:-10}

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target VandrellAudioManager VandrellBenchBare e2e-sign-in vandrell-reference-server > /dev/null
    exec "$root/tools/mac-host" --xvfb -- bash "$0" "$build" "$rounds" "$seconds"
fi

# shellcheck source=bench/lib/manager.sh
source "$root/bench/lib/manager.sh"
trap 'kill $(jobs -p) 2> /dev/null || true; bench_stop_server' EXIT

# Each transfer takes about twice the window, so all three run through all of it.
mib=${VANDRELL_BENCH_MIB:-128}
transfer_ms=$(((seconds + 4) * 2000))

bench_make_catalog 300 "$MAC_HOST_STATE/catalog" few-releases
for name in "Aurora 2.1.0.pkg" "Tidewater 1.4.2.pkg" "Vandrell Loom 3.0.1.pkg"; do
    head -c $((mib * 1024 * 1024)) /dev/urandom > "$MAC_HOST_STATE/catalog/files/$name"
done
"$root/scripts/server" start --state "$bench_server_state" --fixtures "$MAC_HOST_STATE/catalog" --build "$build" > /dev/null
"$build/bin/e2e-sign-in" "$bench_server_state/mail.jsonl" bench@example.test

# A window 1400 wide shows three columns of cards: Aurora, Tidewater and Loom side by side
# in the first row. The card geometry is the library page's (LibraryView::gridFor).
width=1400 height=820
viewport=$((width - 248 - 10)) columns=$(((width - 248 - 10 - 58) / 322))
card_width=$(((viewport - 6 * columns - 58) / columns))
card_height=$(((card_width - 16) * 54 / 100 + 202))
install() { xdotool mousemove --window "$window" --sync $((248 + 32 + (card_width + 6) * $1 + 76)) $((168 + card_height - 42)) click 1; }

downloads="$HOME/Library/Caches/Vandrell Audio/Manager/Downloads"
partials() { find "$HOME/Library/Caches" -name '*.part' -size +1024k 2> /dev/null | wc -l; }
three_under_way() { [ "$(partials)" = 3 ]; }

# Main-thread CPU time of PID so far, in clock ticks: the message thread is the main thread.
main_ticks() { awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat"; }
share() { awk -v t="$1" -v hz="$hz" -v ms="$2" 'BEGIN { printf "%.2f", 100 * t / hz / (ms / 1000) }'; }
now_ms() { date +%s%3N; }

hz=$(getconf CLK_TCK)
busy=() rest=() bare_busy=()
for round in $(seq "$rounds"); do
    printf '{"faults": {"files": "slow:%d"}, "clock_offset": 0}\n' "$transfer_ms" > "$bench_server_state/control.json"
    rm -rf "$downloads" "$bench_log"
    "$bench_app" > /dev/null 2>&1 &
    app=$!
    "$bench_bare" > /dev/null 2>&1 &
    bare=$!
    bench_wait "the library page" grep -qs "Library page painted" "$bench_log"
    window=$(xdotool search --onlyvisible --name '^Vandrell Audio Manager$' | head -n 1)
    xdotool windowsize --sync "$window" "$width" "$height" 2> /dev/null || xdotool windowsize "$window" "$width" "$height"
    xdotool mousemove --window "$window" 600 100 # over the page's title, hovering nothing
    sleep 5                                      # the pictures and the first refresh belong to the start

    t0=$(main_ticks "$app") w0=$(now_ms)
    sleep "$seconds"
    rest+=("$(share $(($(main_ticks "$app") - t0)) $(($(now_ms) - w0)))")

    for card in 0 1 2; do install "$card"; done
    xdotool mousemove --window "$window" 600 100
    bench_wait "three transfers under way" three_under_way

    t0=$(main_ticks "$app") b0=$(main_ticks "$bare") w0=$(now_ms)
    if [ -n "${VANDRELL_BENCH_PERF:-}" ] && [ "$round" = "$rounds" ]; then # where the time goes
        perf record -q --call-graph dwarf,32768 -t "$app" -o "$VANDRELL_BENCH_PERF" -- sleep "$seconds" 2> /dev/null
    else
        sleep "$seconds"
    fi
    t1=$(main_ticks "$app") b1=$(main_ticks "$bare") w1=$(now_ms)
    [ "$(partials)" = 3 ] || echo "bench: a transfer ended inside the window; the share below is of a shorter one" >&2
    busy+=("$(share $((t1 - t0)) $((w1 - w0)))") bare_busy+=("$(share $((b1 - b0)) $((w1 - w0)))")
    [ "$round" = "$rounds" ] && { import -window root "$build/bench-inview.png" 2> /dev/null || true; }

    kill "$app" "$bare"
    wait "$app" "$bare" 2> /dev/null || true
    echo "round $round: message thread busy ${busy[-1]} % with three downloads, ${rest[-1]} % at rest; bare window ${bare_busy[-1]} %; load $(cut -d' ' -f1-3 /proc/loadavg)"
done

m=$(bench_median "${busy[@]}") r=$(bench_median "${rest[@]}") b=$(bench_median "${bare_busy[@]}")
echo "message thread busy with three downloads in view: $m % of the wall time (median of $rounds rounds of $seconds s; goal 5 %)"
echo "at rest on the same page: $r %; the bare window shown: $b %; with downloads / bare window: $(awk -v m="$m" -v b="$b" 'BEGIN { printf "%.2f", m / (b > 0 ? b : 0.01) }')x"
echo "load: $(uptime)"
