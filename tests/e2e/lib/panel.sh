# Helpers for the product drawer's scenarios; source after lib/e2e.sh, with $window set.
#
# They read the window's own pixels (a capture of the main window only), so they do not
# depend on where the window sits on the screen.
# shellcheck shell=bash

panel_capture="$MAC_HOST_STATE/panel-capture.png"

# Captures the main window's content into $panel_capture.
panel_capture()
{
    import -window "${window:?no window}" "$panel_capture" 2>/dev/null || e2e_fail "cannot capture the window"
}

# panel_count X Y W H RGB TOLERANCE: how many pixels of that rectangle of the last capture
# lie within TOLERANCE of the colour RRGGBB in every channel.
panel_count()
{
    convert "$panel_capture" -crop "$3x$4+$1+$2" +repage -depth 8 rgb:- 2>/dev/null |
        python3 -c '
import sys
data = sys.stdin.buffer.read()
want = bytes.fromhex(sys.argv[1])
tol = int(sys.argv[2])
print(sum(1 for i in range(0, len(data) - 2, 3)
          if all(abs(data[i + k] - want[k]) <= tol for k in range(3))))' "$5" "$6"
}

# panel_rows_with X Y0 Y1 RGB TOLERANCE: the rows y in [Y0, Y1) whose pixel at column X lies
# within TOLERANCE of RRGGBB, one a line.
panel_rows_with()
{
    convert "$panel_capture" -crop "1x$(($3 - $2))+$1+$2" +repage -depth 8 rgb:- 2>/dev/null |
        python3 -c '
import sys
data = sys.stdin.buffer.read()
want = bytes.fromhex(sys.argv[1])
tol, top = int(sys.argv[2]), int(sys.argv[3])
for y in range(len(data) // 3):
    if all(abs(data[3 * y + k] - want[k]) <= tol for k in range(3)):
        print(top + y)' "$4" "$5" "$2"
}

# panel_box_of X Y W H RGB TOLERANCE: "CX CY" the centre of the pixels of that colour in
# the rectangle, or nothing when there are none.
panel_box_of()
{
    convert "$panel_capture" -crop "$3x$4+$1+$2" +repage -depth 8 rgb:- 2>/dev/null |
        python3 -c '
import sys
data = sys.stdin.buffer.read()
want = bytes.fromhex(sys.argv[1])
tol, x0, y0, w = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
xs, ys = [], []
for i in range(len(data) // 3):
    if all(abs(data[3 * i + k] - want[k]) <= tol for k in range(3)):
        xs.append(i % w); ys.append(i // w)
if xs:
    print(x0 + (min(xs) + max(xs)) // 2, y0 + (min(ys) + max(ys)) // 2)' "$5" "$6" "$1" "$2" "$3"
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
    panel_capture
    local edge
    edge=$(panel_count "$DRAWER_X" 0 1 "$HEIGHT" 2b313a 6)
    [ "$edge" -ge $((HEIGHT * 9 / 10)) ]
}

panel_wait_open() { e2e_wait "the product drawer to open" panel_open; }
panel_wait_closed() { e2e_wait_gone "the product drawer to close" panel_open; }

# Opens a vandrell:// link the way the system does: a second start of the program, which
# hands the link to the running manager and ends.
panel_open_link()
{
    "$app" "$1" > "$MAC_HOST_STATE/link.out" 2>&1 || e2e_fail "the start with $1 failed"
}

# Copper pixels of the drawer's primary button (an Install or Update button).
panel_primary_copper()
{
    panel_capture
    panel_count $((DRAWER_X + 34)) 436 150 44 f28c38 40
}
