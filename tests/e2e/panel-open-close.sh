#!/usr/bin/env bash
# The product drawer opens from a card and from a vandrell:// link and slides in over the
# page; Escape and a click on the dimmed page close it, a click inside it does not.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/panel.sh"

e2e_start_server
panel_start anna@example.test en
e2e_wait_gone "the drawer before anything opened it" panel_open

# From a link: the drawer slides in over the library with the product.
panel_open_link "vandrell://open/tidewater"
panel_wait_open
e2e_shot link

# A click inside the drawer leaves it open; Escape closes it.
e2e_click $((DRAWER_X + 200)) 360
panel_open || e2e_fail "a click inside the drawer closed it"
e2e_key Escape
panel_wait_closed
e2e_shot closed

# From a card: the first card's picture, left in the library grid.
e2e_click 400 260
panel_wait_open
e2e_shot card

# A click on the dimmed page beside the drawer closes it.
e2e_click 400 600
panel_wait_closed

e2e_pass
