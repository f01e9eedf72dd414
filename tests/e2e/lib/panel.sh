# Helpers for the product drawer's scenarios; source after lib/e2e.sh, with $window set.
#
# They read the main window's own pixels, so they do not depend on where the window sits on
# the screen, and they read them with od and awk: a condition polled ten times a second
# must be cheap.
# shellcheck shell=bash

# panel_pixels X Y W H: the pixels of that rectangle of the window, one "x y r g b" a line.
panel_pixels()
{
    import -window "${window:?no window}" -crop "$3x$4+$1+$2" +repage -depth 8 rgb:- 2>/dev/null |
        od -An -v -tu1 -w3 |
        awk -v x0="$1" -v y0="$2" -v w="$3" '{ print x0 + (NR - 1) % w, y0 + int((NR - 1) / w), $1, $2, $3 }'
}

# panel_matching X Y W H RRGGBB TOLERANCE: the pixels of the rectangle whose every channel
# lies within TOLERANCE of the colour, one "x y" a line.
panel_matching()
{
    panel_pixels "$1" "$2" "$3" "$4" |
        awk -v r=$((16#${5:0:2})) -v g=$((16#${5:2:2})) -v b=$((16#${5:4:2})) -v t="$6" '
            function near(a, c) { return a - c <= t && c - a <= t }
            near($3, r) && near($4, g) && near($5, b) { print $1, $2 }'
}

# panel_count X Y W H RRGGBB TOLERANCE: how many pixels of the rectangle match.
panel_count() { panel_matching "$@" | wc -l; }

# panel_centre_of X Y W H RRGGBB TOLERANCE: "CX CY", the centre of the matching pixels, or
# nothing when none match.
panel_centre_of()
{
    panel_matching "$@" | awk '
        NR == 1 { x0 = x1 = $1; y0 = y1 = $2 }
        { if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
        END { if (NR) print int((x0 + x1) / 2), int((y0 + y1) / 2) }'
}

# Sets DRAWER_X, the left edge of the open drawer in the window: the pages start right of
# the 248-pixel sidebar, and the drawer is 540 wide there (60 less than a narrow page).
panel_geometry()
{
    e2e_geometry
    local page=$((WIDTH - 248)) drawer=540
    [ "$page" -lt 600 ] && drawer=$((page - 60))
    DRAWER_X=$((WIDTH - drawer))
}

# True when the drawer is fully open: its one-pixel edge runs down the whole window.
panel_open()
{
    [ "$(panel_count "$DRAWER_X" 0 1 "$HEIGHT" 2b313a 6)" -ge $((HEIGHT * 9 / 10)) ]
}

# True when the sidebar's status dot is green: signed in, online and no refresh in flight,
# so the catalog has arrived and a link can find its product.
panel_synced() { [ "$(panel_count 72 $((HEIGHT - 45)) 7 7 4cc38f 40)" -gt 10 ]; }
panel_wait_synced() { e2e_wait "the catalog to arrive" panel_synced; }

panel_wait_open() { e2e_wait "the product drawer to open" panel_open; }
panel_wait_closed() { e2e_wait_gone "the product drawer to close" panel_open; }

# panel_start EMAIL LANGUAGE: signs EMAIL in, starts the manager in that language and waits
# until its window shows the catalog; the reference server must run already.
panel_start()
{
    e2e_sign_in "$1"
    e2e_settings "{\"language\": \"$2\"}"
    e2e_start_app
    e2e_wait_window
    panel_geometry
    panel_wait_synced
}

# panel_preinstall CODE: installs the newest demo package of CODE before the manager
# starts, as the product's own installer would.
panel_preinstall()
{
    local package
    package=$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(next(p for p in c["products"] if p["code"] == sys.argv[2])["releases"]["mac"][0]["file"])' \
        "$e2e_root/.cache/demo-catalog/catalog.json" "$1") || e2e_fail "no demo package for $1"
    /usr/sbin/installer -pkg "$e2e_root/.cache/demo-catalog/files/$package" -target / > /dev/null ||
        e2e_fail "the package $package did not install"
}

# Opens a vandrell:// link the way the system does: a second start of the program, which
# hands the link to the running manager and ends.
panel_open_link()
{
    "$app" "$1" > "$MAC_HOST_STATE/link.out" 2>&1 || e2e_fail "the start with $1 failed"
}

# Copper pixels of the drawer's primary button (an Install or Update button).
panel_primary_copper() { panel_count $((DRAWER_X + 34)) 436 150 44 f28c38 40; }
