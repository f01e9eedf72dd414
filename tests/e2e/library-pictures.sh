#!/usr/bin/env bash
# Product pictures: a card shows its picture once it has arrived; a picture that is missing
# or does not decode leaves the card on its initials, and is not asked for again in the run.
source "$(dirname "$0")/lib/e2e.sh"
# Installs and pictures take their time when every test of the suite runs at once.
E2E_TIMEOUT=900

# The demo catalog with Tidewater's picture damaged and Loom's gone.
catalog="$MAC_HOST_STATE/catalog"
cp -r "$e2e_root/.cache/demo-catalog" "$catalog"
printf 'this is not a picture' > "$catalog/pictures/tidewater.png"
rm "$catalog/pictures/loom.png"
access="$server_state/nginx/access.jsonl"
asked() { grep -c "\"uri\":\"/pictures/$1\"" "$access" 2>/dev/null || echo 0; }

e2e_start_server --fixtures "$catalog"
e2e_sign_in "library-pictures@example.com"
e2e_start_app
e2e_wait_window
e2e_wait "the three pictures asked for" bash -c "grep -q aurora.png '$access' && grep -q tidewater.png '$access' && grep -q loom.png '$access'"
e2e_geometry

# The middle of a card's artwork, in the content: cards are 456 x 439, the first at (280, 168).
pixel_at()
{
    import -window root png:- 2>/dev/null | convert - -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'
}
aurora_picture()
{
    local p
    p=$(pixel_at $((280 + 228)) $((168 + 127)))
    [ -n "$p" ] && [ $((16#${p:5:2} - 16#${p:1:2})) -gt 40 ]
}
export -f pixel_at aurora_picture
export X Y
e2e_wait "Aurora's picture" bash -c aurora_picture
e2e_shot

# Tidewater draws its initial: the stem of the "T" crosses the middle, in light grey.
p=$(pixel_at $((742 + 228)) $((168 + 127)))
[ $((16#${p:1:2})) -gt 150 ] && [ $((16#${p:1:2} - 16#${p:5:2})) -lt 30 ] ||
    e2e_fail "Tidewater's artwork is $p in the middle, not its initial"
# Loom's picture is orange; its "L" leaves the middle dark.
p=$(pixel_at $((280 + 228)) $((613 + 127)))
[ $((16#${p:1:2} - 16#${p:5:2})) -lt 40 ] || e2e_fail "Loom's artwork is $p in the middle, not its initial"

# The refresh button, until the catalog has been asked for more than COUNT times: a click can
# be lost while a busy desktop catches up, so it clicks again after ten seconds without one.
catalogs_beyond() { [ "$(grep -c '"catalog' "$requests")" -gt "$1" ]; }
refresh_beyond()
{
    local i
    for ((i = 0; i < 6; i++)); do
        e2e_click 1180 56
        e2e_within 100 catalogs_beyond "$1" && return 0
    done
    e2e_fail "no refresh after six clicks on the refresh button"
}

# A refresh re-reads the catalog; the failed pictures are not asked for again.
before=$(grep -c '"catalog' "$requests")
refresh_beyond "$before"
refresh_beyond $((before + 1))
for name in aurora.png tidewater.png loom.png; do
    [ "$(asked "$name")" = 1 ] || e2e_fail "$name was asked for $(asked "$name") times"
done
e2e_pass
