#!/usr/bin/env bash
# The updates page while one of three updates downloads, in English and in Polish: it counts
# two updates ready to install and one in progress, and the sidebar's badge says two.
source "$(dirname "$0")/lib/e2e.sh"
E2E_TIMEOUT=900

faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }

# A part of the window read off the screen: X Y WIDTH HEIGHT in the content.
screen_text()
{
    e2e_geometry
    import -window root -crop "${3}x${4}+$((X + $1))+$((Y + $2))" -colorspace gray -negate -resize 300% png:- 2>/dev/null |
        tesseract - - -l pol+eng --psm 6 2>/dev/null | tr '\n' ' '
}
# The Updates item's badge: a dark figure on a copper disc, read as one character.
badge_text()
{
    e2e_geometry
    import -window root png:- 2>/dev/null |
        convert - -crop "22x22+$((X + 197))+$((Y + 177))" +repage -colorspace gray -threshold 40% -resize 500% \
            -bordercolor white -border 20 png:- 2>/dev/null |
        tesseract - - --psm 10 -c tessedit_char_whitelist=0123456789 2>/dev/null | tr -dc '0-9'
}
# OCR may lose a space between a figure and its word: compare without spaces.
summary_says() { screen_text 280 20 900 90 | tr -d ' ' | grep -qF -- "${1// /}"; }

command -v tesseract >/dev/null || e2e_fail "tesseract not found (scripts/setup installs it)"
e2e_start_server
for package in "Aurora 2.0.3.pkg" "Tidewater 1.3.0.pkg" "Vandrell Loom 2.9.5.pkg"; do
    /usr/sbin/installer -pkg "$e2e_root/.cache/demo-catalog/files/$package" -target / >/dev/null ||
        e2e_fail "could not install $package"
done
e2e_sign_in "library-updates-running@example.com"

for language in en pl; do
    e2e_settings "{\"language\": \"$language\"}"
    faults '{"files": "slow:120000"}'
    e2e_start_app
    e2e_wait_window
    e2e_wait_request '"catalog'

    # The sidebar's second item, then the first card's Update.
    e2e_click 100 188
    if [ "$language" = en ]; then ready="3 updates ready to install"; else ready="3 aktualizacje do zainstalowania"; fi
    e2e_wait "the page to count three updates" summary_says "$ready"
    e2e_click $((280 + 26 + 50)) $((128 + 439 - 42))
    e2e_wait "the transfer" bash -c "[ -n \"\$(find '$HOME/Library/Caches' -name '*.part')\" ]"

    if [ "$language" = en ]; then ready="2 updates ready to install" running="1 in progress"; else ready="2 aktualizacje do zainstalowania" running="1 w toku"; fi
    e2e_wait "the page to count two ready and one in progress" summary_says "$ready"
    summary_says "$running" || e2e_fail "the summary reads: $(screen_text 280 20 900 90)"
    e2e_geometry
    badge=$(badge_text)
    [ "$badge" = 2 ] || e2e_fail "the Updates badge reads '$badge' (window at $X $Y)"
    e2e_shot "$language"

    e2e_stop_app_and_downloads
done
e2e_pass
