# Shared by the self-update scenarios (sourced after lib/e2e.sh): the staff account, to which
# the demo catalog offers the next manager; the sidebar's update button; and the manager that
# runs once the update is in place.
# shellcheck shell=bash

staff=staff@vandrell-audio.test
next_version=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["hub"]["releases"]["mac"][0]["version"])' \
    "$e2e_root/server/fixtures/catalog.json")
new_app="/Applications/Vandrell Audio Manager.app/Contents/MacOS/Vandrell Audio Manager"
updates="$HOME/Library/Caches/Vandrell Audio/Manager/Updates"
next_installer="$updates/Vandrell Audio Manager $next_version.pkg"

# The sidebar's update button, in window coordinates: the middle of its left half.
su_button_x() { echo 70; }
su_button_y() { e2e_geometry; echo $((HEIGHT - 133)); }

# True when the pixel at X Y of the window's content is a copper fill.
su_copper_at()
{
    e2e_geometry
    local rgb
    rgb=$(import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1)
    [ -n "$rgb" ] || return 1
    local r=$((16#${rgb:1:2})) g=$((16#${rgb:3:2})) b=$((16#${rgb:5:2}))
    [ "$r" -gt 170 ] && [ "$r" -gt $((g + 40)) ] && [ "$g" -gt "$b" ]
}

su_button_shown() { su_copper_at "$(su_button_x)" "$(su_button_y)"; }

# Signs the staff account in, starts the manager and waits for the sidebar's update button.
su_start_with_update_offered()
{
    e2e_start_server
    e2e_sign_in "$staff"
    e2e_start_app
    e2e_wait_window
    e2e_wait "the sidebar's update button" su_button_shown
}

# The installs and the new manager's start take longer on a busy machine than the harness's
# default wait.
[ "$E2E_TIMEOUT" -ge 900 ] || E2E_TIMEOUT=900

su_downloads_asked() { grep -c '"resource": *"download"' "$requests" 2>/dev/null || true; }

# Clicks an update button at X Y until the manager asks the server for the download: a click
# that lands while the window still settles is lost, and a further click while the update is
# under way changes nothing.
su_click_until_download()
{
    local before i j
    before=$(su_downloads_asked)
    for i in 1 2 3; do
        e2e_click "$1" "$2"
        for j in $(seq 50); do
            [ "$(su_downloads_asked)" -gt "$before" ] && return 0
            sleep 0.1
        done
    done
    e2e_fail "clicking the update button at $1 $2 started no download"
}

su_click_update() { su_click_until_download "$(su_button_x)" "$(su_button_y)"; }

su_new_manager_running() { pgrep -f "^$new_app" >/dev/null; }

# How many managers run, old and new.
su_managers() { { pgrep -f "^$app" ; pgrep -f "^$new_app"; } | wc -l; }

# Waits until the old manager has quit with 0 and the new one runs and shows its window;
# the new one becomes $app_pid, so the scenario's end stops it.
su_wait_for_new_manager()
{
    e2e_wait_log "Starting the Hub update $next_version"
    e2e_wait_app_exit
    e2e_wait_log "Vandrell Audio Manager $next_version"
    e2e_wait "the new manager's process" su_new_manager_running
    app_pid=$(pgrep -f "^$new_app" | head -n 1)
    window=
    e2e_wait_window
    ! e2e_log_has "Another start asked for the window" || e2e_fail "the new manager handed its start to the old one"
    [ "$(su_managers)" = 1 ] || e2e_fail "$(su_managers) managers run after the update"
}

# How many times the web server served the manager's installer.
su_installer_served()
{
    python3 - "$server_state/nginx/access.jsonl" "$(basename "$next_installer")" <<'PY'
import json, sys, urllib.parse
count = 0
try:
    for line in open(sys.argv[1], encoding='utf-8'):
        try:
            uri = urllib.parse.unquote(json.loads(line).get('uri', ''))
        except ValueError:
            continue
        count += uri.endswith('/' + sys.argv[2])
except OSError:
    pass
print(count)
PY
}

# True once the server has had a catalog request from the manager of the next version.
su_new_manager_synced()
{
    python3 - "$requests" "$next_version" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding='utf-8'):
    try:
        r = json.loads(line)
    except ValueError:
        continue
    headers = {k.lower(): v for k, v in (r.get('headers') or {}).items()}
    if r.get('resource') == 'catalog' and headers.get('x-hub-version') == sys.argv[2]:
        sys.exit(0)
sys.exit(1)
PY
}

# Opens the settings page from the sidebar and scrolls it to its end, where the version card is.
su_open_settings_end()
{
    e2e_click 130 284
    e2e_geometry
    e2e_hover $((WIDTH / 2 + 124)) $((HEIGHT / 2))
    xdotool click --repeat 12 --delay 30 5
}

# Prints "X Y" of the settings page's update button, in window coordinates: the widest run of
# copper fill on a row of the version card just below the buttons' top edge, above their
# labels (the other copper there is the support link's text). Fails while there is none.
su_settings_update_button()
{
    e2e_geometry
    # The help card (136 high, 18 apart) follows the version card at the page's end.
    local y=$((HEIGHT - 106 - 154)) row
    [ "$y" -le 932 ] || y=932
    # Beside the version line, or in a row of their own under it when the line needs the room.
    for row in "$y" $((y + 24)); do
        su_copper_run_centre "$row" && return 0
    done
    return 1
}

# The middle of the longest copper run on the content's row Y right of the sidebar, as "X Y".
su_copper_run_centre()
{
    import -window root -crop "$((WIDTH - 248))x1+$((X + 248))+$((Y + $1 - 12))" -depth 8 txt:- 2>/dev/null |
        python3 -c '
import re, sys
best, start, run, x = (0, 0), None, 0, -1
for line in sys.stdin:
    m = re.match(r"\d+,\d+: \((\d+),(\d+),(\d+)", line)
    if not m:
        continue
    x += 1
    r, g, b = map(int, m.groups())
    copper = r > 170 and r > g + 40 and g > b
    run = run + 1 if copper else 0
    if run == 1:
        start = x
    if run > best[0]:
        best = (run, start)
if best[0] < 30:
    sys.exit(1)
print(248 + best[1] + best[0] // 2, sys.argv[1])' "$1"
}
