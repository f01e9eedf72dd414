#!/usr/bin/env bash
# A download that stalls after a few seconds of bytes, in English and in Polish: while bytes
# come, the card shows the speed and the time left; once nothing has come for a few seconds,
# it says the transfer is stalled, with neither a speed nor a time left.
source "$(dirname "$0")/lib/e2e.sh"
E2E_TIMEOUT=900

faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }
primary() { e2e_click $((280 + 26 + 50)) $((168 + 439 - 42)); }

# The first card's text below its artwork, read off the screen.
card_text()
{
    e2e_geometry
    import -window root -crop "430x170+$((X + 286))+$((Y + 168 + 250))" -colorspace gray -negate -resize 300% png:- 2>/dev/null |
        tesseract - - -l pol+eng --psm 6 2>/dev/null | tr '\n' ' '
}
card_says() { card_text | grep -qiF -- "$1"; }

command -v tesseract >/dev/null || e2e_fail "tesseract not found (scripts/setup installs it)"
e2e_start_server
e2e_sign_in "library-stalled@example.com"

for language in en pl; do
    e2e_settings "{\"language\": \"$language\"}"
    faults '{"files": "stall:1000000"}'
    e2e_start_app
    e2e_wait_window
    e2e_wait_request '"catalog'
    primary
    e2e_wait "the transfer" bash -c "[ -n \"\$(find '$HOME/Library/Caches' -name '*.part')\" ]"

    if [ "$language" = en ]; then left="left" stalled="stalled"; else left="zosta" stalled="brak danych"; fi

    e2e_wait "the speed and the time left" card_says "$left"
    e2e_shot "flowing-$language"

    # The server's bytes stop after five seconds; the card must say so within a few more,
    # long before the manager gives the silent connection up and tries again.
    e2e_wait "the card to say the transfer stalled" card_says "$stalled"
    card_says "$left" && e2e_fail "a stalled transfer still shows its time left: $(card_text)"
    card_says "/s" && e2e_fail "a stalled transfer still shows a speed: $(card_text)"
    e2e_shot "stalled-$language"

    e2e_stop_app_and_downloads
done
e2e_pass
