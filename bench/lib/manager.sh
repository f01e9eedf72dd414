# Shared by the benchmarks that run the real manager against the bare window
# (build/bin/vandrell-bench-bare): a library of many products, a signed-in home with that
# library cached, and small readers of a process's costs. Sourced inside tools/mac-host --xvfb.
# shellcheck shell=bash

bench_app=${VANDRELL_BENCH_MANAGER:-$build/bin/vandrell-audio-manager} # another build of it, to compare
bench_bare="$build/bin/vandrell-bench-bare"
bench_log="$HOME/Library/Logs/Vandrell Audio/Manager/Logs/manager.log"
bench_cache="$HOME/Library/Application Support/Vandrell Audio/Manager/library.json"
bench_server_state="$MAC_HOST_STATE/server"

# The demo catalog grown to COUNT products by copies of its own (new codes, the same
# releases), in FOLDER; every copy has a picture of its own (960 x 600, as the originals),
# made here; with "no-pictures" no product names a picture; with "few-releases" only the
# originals keep their releases (the server checks every package it offers before it
# answers, which for thousands takes longer than it is given to start).
bench_make_catalog()
{
    local count=$1 folder=$2 options=${3:-}
    rm -rf "$folder" # else the copy lands inside an earlier one
    cp -r "$root/.cache/demo-catalog" "$folder"
    python3 - "$folder/catalog.json" "$count" "$options" << 'PY'
import copy, json, os, struct, sys, zlib
path, count, options = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(",")

def picture(name, i):
    """A 960 x 600 PNG of its own for product i: bands of colours from its number."""
    width, height = 960, 600
    rows = []
    for band in range(6):
        r, g, b = (i * 37 + band * 71) % 256, (i * 91 + band * 23) % 256, (i * 53 + band * 151) % 256
        row = b"\0" + bytes((r, g, b)) * width
        rows.append(row * (height // 6))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 1)) + chunk(b"IEND", b"")
    with open(os.path.join(os.path.dirname(path), "pictures", name), "wb") as out:
        out.write(png)
catalog = json.load(open(path))
originals = [p for p in catalog["products"] if p.get("status") != "hidden"]
products = []
for i in range(count):
    p = copy.deepcopy(originals[i % len(originals)])
    if i >= len(originals):
        p["code"] = p["slug"] = "%s-%d" % (p["code"], i)
        p["name"] = "%s %d" % (p["name"], i)
    if "no-pictures" in options:
        p.pop("picture", None)
    elif i >= len(originals):
        p["picture"] = "bench-%d.png" % i
        picture(p["picture"], i)
    if "few-releases" in options and i >= len(originals):
        p.pop("releases", None)
    products.append(p)
catalog["products"] = products
json.dump(catalog, open(path, "w"))
PY
}

bench_wait()
{
    local what=$1 tenths=1200
    shift
    until "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || { echo "bench: gave up waiting for $what" >&2; return 1; }
        sleep 0.1
    done
}

# True once the library cache holds COUNT products.
bench_cached()
{
    [ -s "$bench_cache" ] && python3 -c 'import json, sys; sys.exit(len(json.load(open(sys.argv[1]))["catalog"]["products"]) != int(sys.argv[2]))' "$bench_cache" "$1" 2> /dev/null
}

# Starts the reference server on a catalog of COUNT products (OPTIONS as bench_make_catalog),
# signs a user in and lets the manager run once with its window shown, so the library (and
# its pictures) are cached.
bench_prepare_library()
{
    local count=$1 options=${2:-}
    rm -f "$bench_cache" # a library of an earlier catalog would pass for this one
    # Receipts an earlier round wrote: the refresh names every installed product in its query,
    # which the server refuses past a few hundred, so no library would be cached.
    rm -rf "$HOME/Library/Application Support/Vandrell Audio/Installed"
    bench_make_catalog "$count" "$MAC_HOST_STATE/catalog" "$options"
    "$root/scripts/server" start --state "$bench_server_state" --fixtures "$MAC_HOST_STATE/catalog" --build "$build" > /dev/null
    "$build/bin/e2e-sign-in" "$bench_server_state/mail.jsonl" bench@example.test
    "$bench_app" > /dev/null 2>&1 &
    local pid=$!
    bench_wait "the cached library" bench_cached "$count"
    sleep 3 # its pictures
    kill "$pid"
    wait "$pid" 2> /dev/null || true
}

# A receipt in the user's folder for every product of the catalog in FOLDER, so that a start
# reads as many receipts as it shows products.
bench_write_receipts()
{
    local folder="$HOME/Library/Application Support/Vandrell Audio/Installed"
    mkdir -p "$folder"
    python3 - "$1/catalog.json" "$folder" << 'PY'
import json, os, sys
for p in json.load(open(sys.argv[1]))["products"]:
    with open(os.path.join(sys.argv[2], p["code"] + ".json"), "w") as out:
        json.dump({"product": p["code"], "name": p["name"], "version": "1.0.0", "installed_at": "2026-12-01T10:00:00Z"}, out)
PY
}

bench_stop_server() { "$root/scripts/server" stop --state "$bench_server_state" > /dev/null 2>&1 || true; }

# User and system CPU time of process PID so far, in clock ticks.
bench_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Context switches of every thread of PID so far: how often it woke up.
bench_wakeups() { cat /proc/"$1"/task/*/status 2> /dev/null | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

# Resident memory of PID in KiB.
bench_rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# The median of the numbers given.
bench_median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
