#!/usr/bin/env bash
# The recent messages of VORNA.exe under Wine, driven as a person would: three messages
# fetched through the filter from a loopback POP3 server, the window opened from the
# Options menu, sorted by a click on a column's title, one message marked spam and two
# marked not spam (chosen with Ctrl+click), Del and Enter doing nothing; the next copy of
# the spam is tagged `Learned` (the learning filter acting after one message of each kind:
# MinimumOfEach=1) and shows in the open window at once; the window keeps its size in
# VORNA.INI and speaks Italian. Screenshots go to <shots>.
# Usage: recent_messages_e2e.sh <VORNA.exe> <ui_driver.exe> <shots> <wine>
set -euo pipefail
program="$1"; driver="$2"; shots="$3"; wine="$4"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
folder="$(mktemp -d)"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" recent_messages_e2e)"  # this test's own ports
pop_port=$((offset + 110)); control_port=$((offset + 7000)); filter_port=$((offset + 7501)); version_port=$((offset + 300))
desktop="vorna-recent-$offset"; desktop_size=1000x700
export UI_DESKTOP="$desktop" VORNA_PORT_OFFSET="$offset" VORNA_DNS_PORT=$((offset + 53))
source "$root/tests/e2e/desktop_session.sh"
mkdir -p "$shots" "$folder/mailbox"
cp "$program" "$folder/"
title="Recent messages"
# Control identifiers of the window (its dialog resource).
FIND=162 GRID=163 SPAM=164 NOT_SPAM=165 OUTCOME=167 STATUS=168
server_pid=""; version_pid=""
cleanup() {
  stop_filter
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null
  [[ -n "$version_pid" ]] && kill "$version_pid" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; shot recent-messages-failure || true; [[ -f "$folder/VORNA.LOG" ]] && cat "$folder/VORNA.LOG"; exit 1; }
rows() { drive grid "$1" $GRID | tr -d '\r'; }
senders() { rows "$title" | awk -F' [|] ' '{print $4}' | paste -sd' '; }
fetch() {  # fetch <n>...: the Subject line and the reason line of each message, through the filter
  timeout 30 python3 - "$filter_port" "$@" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
f = s.makefile("rb")
f.readline()
s.sendall(b"USER me\r\nPASS pw\r\n")
f.readline(); f.readline()
for n in sys.argv[2:]:
    s.sendall(b"RETR " + n.encode() + b"\r\n")
    f.readline()
    for line in iter(f.readline, b".\r\n"):
        if line.startswith(b"Subject:") or line.startswith(b"Motivo Scarto:"):
            print(line.decode("latin-1").strip())
s.sendall(b"QUIT\r\n")
PY
}
ctrl_click_row() {  # ctrl_click_row <window> <list view id> <row>: adds the row to the selection
  local x y
  read -r x y <<<"$(drive row-point "$1" "$2" "$3")" || return 1
  xclick "$x" "$y" keydown ctrl click 1 keyup ctrl
  sleep 0.3
}
click_column() {  # click_column <window> <list view id> <column>
  local x y
  read -r x y <<<"$(drive header-point "$1" "$2" "$3")" || return 1
  xclick "$x" "$y" click 1
  sleep 0.3
}

# Three messages none of the fixed rules tags: no keyword, no relay address.
printf 'From: Deals <deals@promo.example.biz>\r\nTo: me@example.net\r\nSubject: Weekend bargains\r\n\r\ncheap replica watches at a discount, luxury casino bonus, guaranteed winner\r\n' \
  >"$folder/mailbox/1.eml"
printf 'From: colleague@work.example.org\r\nTo: me@example.net\r\nSubject: Project notes\r\n\r\nagenda for the review meeting tomorrow, the build and the release notes\r\n' \
  >"$folder/mailbox/2.eml"
printf 'From: Friend <friend@home.example.net>\r\nTo: me@example.net\r\nSubject: Holiday photos\r\n\r\nthe pictures from the lake are in the shared album, see you at lunch\r\n' \
  >"$folder/mailbox/3.eml"
python3 "$root/demo/pop3_server.py" "$pop_port" "$folder/mailbox" >/dev/null 2>&1 &
server_pid=$!
# The version server answers that it knows nothing newer: no question at start-up.
python3 "$root/tests/e2e/version_server.py" "$version_port" 'reply:1|99.99.99|99.99.99' >/dev/null 2>&1 &
version_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$version_port) 2>/dev/null && break; sleep 0.05; done
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n[Learning]\r\nMinimumOfEach=1\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.net\r\n' \
  "$version_port" "$pop_port" >"$folder/VORNA.INI"

start_filter
wait_for 60 listening $filter_port || fail "the filter does not serve $filter_port"
echo "--- three messages through the filter, none tagged"
fetched="$(fetch 1 2 3)"
[[ "$fetched" == $'Subject: Weekend bargains\nSubject: Project notes\nSubject: Holiday photos' ]] || fail "fetched: $fetched"

echo "--- Options, Recent messages: newest first"
drive tray-dblclick
drive keys main alt+o r
drive wait "$title" 10 || fail "the window did not open"
wait_for 10 test "$(senders)" == "friend@home.example.net colleague@work.example.org deals@promo.example.biz" ||
  fail "rows: $(rows "$title")"
rows "$title" | head -n 1 | grep -q '^3 | 20[0-9-]* [0-9:]* | 1 | friend@home.example.net | Holiday photos | [0-9]* | not spam | [0-9.]* | $' ||
  fail "the newest row: $(rows "$title" | head -n 1)"
[[ "$(control_text "$title" $STATUS)" == "Learned 0 spam and 0 good messages: the learning filter acts from 1 of each kind." ]] ||
  fail "status: $(control_text "$title" $STATUS)"
shot recent-messages-english

echo "--- a click on Sender sorts by it; the find box keeps the matching rows"
click_column "$title" $GRID 3
[[ "$(senders)" == "colleague@work.example.org deals@promo.example.biz friend@home.example.net" ]] || fail "sorted: $(senders)"
type_into "$title" $FIND "PROMO"
[[ "$(senders)" == "deals@promo.example.biz" ]] || fail "found: $(senders)"
type_into "$title" $FIND ""
[[ "$(senders)" == "colleague@work.example.org deals@promo.example.biz friend@home.example.net" ]] || fail "all again: $(senders)"

echo "--- Spam on one row, Not spam on two chosen with Ctrl+click"
click_row "$title" $GRID 1
click_control "$title" $SPAM
[[ "$(control_text "$title" $OUTCOME)" == "Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0." ]] ||
  fail "outcome: $(control_text "$title" $OUTCOME)"
click_row "$title" $GRID 0
ctrl_click_row "$title" $GRID 2
click_control "$title" $NOT_SPAM
[[ "$(control_text "$title" $OUTCOME)" == "Marked: 2 (learned: 2, moved: 0, already known: 0); already marked so: 0." ]] ||
  fail "outcome: $(control_text "$title" $OUTCOME)"
[[ "$(rows "$title" | awk -F' [|] ' '{print $9}' | paste -sd,)" == "not spam,spam,not spam" ]] || fail "marks: $(rows "$title")"
[[ "$(control_text "$title" $STATUS)" == "Learned 1 spam and 2 good messages: the learning filter is active." ]] ||
  fail "status: $(control_text "$title" $STATUS)"
shot recent-messages-marked

echo "--- Del and Enter in the list change nothing"
before="$(rows "$title")"
click_row "$title" $GRID 1
xdotool key Delete
xdotool key Return
sleep 0.5
drive wait "$title" 2 || fail "Enter or Del closed the window"
[[ "$(rows "$title")" == "$before" ]] || fail "rows changed: $(rows "$title")"
if drive box VORNA ok 1 >/dev/null 2>&1; then fail "a box opened"; fi

echo "--- the next copy of the spam is tagged Learned, and shows in the open window"
fetched="$(fetch 1)"
[[ "$fetched" == $'Subject: VORNA: Weekend bargains\nMotivo Scarto: Learned   '* ]] || fail "fetched: $fetched"
reason="${fetched#*Motivo Scarto: }"
wait_for 10 bash -c "$(declare -f drive); wine='$wine' driver='$driver'; drive grid '$title' $GRID | tr -d '\r' | grep -qF '| $reason |'" ||
  fail "the window did not follow: $(rows "$title")"
shot recent-messages-learned

echo "--- Escape closes it; its size is kept"
xdotool key Escape
drive gone "$title" 10 || fail "Escape did not close the window"
grep -q '^Width=[0-9]' "$folder/VORNA.INI" || fail "no size in VORNA.INI: $(cat "$folder/VORNA.INI")"

echo "--- in Italian"
drive keys main alt+o l i
drive keys main alt+o r
drive wait "Messaggi recenti" 10 || fail "no Italian window"
drive columns "Messaggi recenti" $GRID | tr -d '\r' | cut -d'|' -f1 | paste -sd, | grep -q '^N\. ,Data e ora ,Account ,Mittente ,Oggetto ,' ||
  fail "columns: $(drive columns "Messaggi recenti" $GRID)"
[[ "$(control_text "Messaggi recenti" $SPAM)" == "&Spam" && "$(control_text "Messaggi recenti" $NOT_SPAM)" == "&Non spam" ]] ||
  fail "buttons: $(control_text "Messaggi recenti" $NOT_SPAM)"
shot recent-messages-italian
stop_filter
echo "recent messages: OK"
