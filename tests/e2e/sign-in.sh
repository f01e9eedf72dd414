#!/usr/bin/env bash
# Signing in as a user does: Return waits for an address with an at sign, "Send the code"
# mails a code, a wrong code shows the error in red and empties the boxes, a pasted code
# signs in and the library appears; an address that asked too often gets the rate-limit
# message.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"

requests_to() { grep -c "\"path\": *\"/api/hub/v1/$1\"" "$requests" 2>/dev/null || true; }
requests_reach() { [ "$(requests_to "$1")" -ge "$2" ]; }
# The form's message box sits under its button; red there is an error.
wait_error() { views_wait_colour "$1" signin.send -250 24 500 260 '#e8605a'; }

e2e_start_server
e2e_start_app
e2e_wait_window
views_layout

# Without an at sign neither Return nor the button sends anything, and the button stays dark.
views_click signin.email
e2e_type "lena"
e2e_key Return
views_click signin.send
views_lit signin.send '#f28c38' && e2e_fail "the send button is lit for an address without an at sign"
e2e_shot without-at-sign

# The rest of the address lights the button; the code goes to the whole address, so the
# first part was in the field all along, and no request went out before this one.
e2e_type "@example.com"
e2e_wait "the send button to light" views_lit signin.send '#f28c38'
views_click signin.send
e2e_wait "the code's mail" test -s "$mail_sink"
[ "$(requests_to code)" = 1 ] || e2e_fail "$(requests_to code) code requests: Return or the button sent one without an at sign"
code=$(e2e_mailed_code lena@example.com)
[ ${#code} = 6 ] || e2e_fail "no code mailed to lena@example.com"
e2e_wait_gone "the code step (the send button gone)" views_lit signin.send '#f28c38'
e2e_shot code-step

# A wrong code: the sixth digit sends it at once; the error shows in red, the boxes empty.
wrong=$(printf '%06d' $(((10#$code + 1) % 1000000)))
e2e_type "$wrong"
e2e_wait "the wrong code's sign-in" requests_reach sign-in 1
wait_error "the wrong code's error"
e2e_shot wrong-code

# The right code pasted: only its digits count, and boxes still holding digits would refuse it.
printf '%s %s' "${code:0:3}" "${code:3:3}" | xclip -selection clipboard 2>/dev/null
e2e_wait "the clipboard" bash -c 'xclip -selection clipboard -o 2>/dev/null | grep -q .'
e2e_key ctrl+v
e2e_wait "the second sign-in request" requests_reach sign-in 2
e2e_wait "the library's catalog" e2e_request_has '"path": *"/api/hub/v1/catalog"'
e2e_wait "the stored session" e2e_session_stored
e2e_wait "the library page" views_page_shown
e2e_shot library

# Quit, and start again signed out to meet the rate limit on another address.
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit
for _ in 1 2 3 4 5; do
    curl -s -o /dev/null -H 'Content-Type: application/json' \
        -d '{"email": "busy@example.com", "lang": "en"}' "https://vandrell-audio.test/api/hub/v1/code"
done
[ "$(grep -c '"to": *"busy@example.com"' "$mail_sink")" = 5 ] || e2e_fail "the five codes for busy@example.com were not mailed"
secret-tool clear service audio.vandrell.manager 2>/dev/null
e2e_start_app
e2e_wait_window
views_layout
views_click signin.email
e2e_key ctrl+a
e2e_type "busy@example.com"
before=$(requests_to code)
e2e_key Return
e2e_wait "the refused request" requests_reach code $((before + 1))
wait_error "the rate-limit message"
[ "$(grep -c '"to": *"busy@example.com"' "$mail_sink")" = 5 ] || e2e_fail "a sixth code was mailed"
e2e_shot rate-limited
e2e_pass
