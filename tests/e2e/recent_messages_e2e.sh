#!/usr/bin/env bash
# The recent messages of VORNA.exe under Wine, driven as a person would: three messages
# fetched through the filter from a loopback POP3 server, the window opened from the
# Options menu, sorted by a click on a column's title, one message marked spam and two
# marked not spam (chosen with Ctrl+click), Del and Enter doing nothing; the next copy of
# the spam is tagged `Learned` (the learning filter acting after one message of each kind:
# MinimumOfEach=1) and shows in the open window at once; the window keeps its size in
# VORNA.INI and speaks Italian. Screenshots go to build/windows/tests/screenshots.
# Usage: recent_messages_e2e.sh <VORNA.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test recent_messages_e2e
begin_desktop 1000x700
install_program "$1"
mkdir -p "$folder/mailbox"
title="Recent messages"
rows() { drive grid "$1" $IDC_RECENT_GRID; }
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
start_pop3_server "$folder/mailbox"
start_version_server
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Learning]' MinimumOfEach=1 \
  '[Accounts]' Detected=1 RegKey01=00000000 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net \
  >"$folder/VORNA.INI"
start_filter
wait_for 60 listening $filter_port || fail "the filter does not serve $filter_port"
echo "--- three messages through the filter, none tagged"
fetched="$(fetch 1 2 3)"
[[ "$fetched" == $'Subject: Weekend bargains\nSubject: Project notes\nSubject: Holiday photos' ]] || fail "fetched: $fetched"

echo "--- Options, Recent messages: newest first"
drive tray-dblclick
drive keys main alt+o r
opened_in_front "$title" "the window did not open"
senders_are() { [[ "$(senders)" == "$1" ]]; }
wait_for 10 senders_are "friend@home.example.net colleague@work.example.org deals@promo.example.biz" ||
  fail "rows: $(rows "$title")"
rows "$title" | head -n 1 | grep -q '^3 | 20[0-9-]* [0-9:]* | 1 | friend@home.example.net | Holiday photos | [0-9]* | not spam | [0-9.]* | $' ||
  fail "the newest row: $(rows "$title" | head -n 1)"
[[ "$(control_text "$title" $IDC_RECENT_STATUS)" == "Learned 0 spam and 0 good messages: the learning filter acts from 1 of each kind." ]] ||
  fail "status: $(control_text "$title" $IDC_RECENT_STATUS)"
shot recent-messages-english

echo "--- a click on Sender sorts by it; the find box keeps the matching rows"
click_column "$title" $IDC_RECENT_GRID 3
[[ "$(senders)" == "colleague@work.example.org deals@promo.example.biz friend@home.example.net" ]] || fail "sorted: $(senders)"
type_into "$title" $IDC_RECENT_FIND "PROMO"
[[ "$(senders)" == "deals@promo.example.biz" ]] || fail "found: $(senders)"
type_into "$title" $IDC_RECENT_FIND ""
[[ "$(senders)" == "colleague@work.example.org deals@promo.example.biz friend@home.example.net" ]] || fail "all again: $(senders)"

echo "--- Spam on one row, Not spam on two chosen with Ctrl+click"
click_row "$title" $IDC_RECENT_GRID 1
click_control "$title" $IDC_RECENT_SPAM
[[ "$(control_text "$title" $IDC_RECENT_OUTCOME)" == "Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0." ]] ||
  fail "outcome: $(control_text "$title" $IDC_RECENT_OUTCOME)"
click_row "$title" $IDC_RECENT_GRID 0
ctrl_click_row "$title" $IDC_RECENT_GRID 2
click_control "$title" $IDC_RECENT_NOT_SPAM
[[ "$(control_text "$title" $IDC_RECENT_OUTCOME)" == "Marked: 2 (learned: 2, moved: 0, already known: 0); already marked so: 0." ]] ||
  fail "outcome: $(control_text "$title" $IDC_RECENT_OUTCOME)"
[[ "$(rows "$title" | awk -F' [|] ' '{print $9}' | paste -sd,)" == "not spam,spam,not spam" ]] || fail "marks: $(rows "$title")"
[[ "$(control_text "$title" $IDC_RECENT_STATUS)" == "Learned 1 spam and 2 good messages: the learning filter is active." ]] ||
  fail "status: $(control_text "$title" $IDC_RECENT_STATUS)"
shot recent-messages-marked

echo "--- Del and Enter in the list change nothing"
before="$(rows "$title")"
click_row "$title" $IDC_RECENT_GRID 1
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
shows_reason() { rows "$title" | grep -qF "| $reason |"; }
wait_for 10 shows_reason || fail "the window did not follow: $(rows "$title")"
shot recent-messages-learned

echo "--- the tagged copy marked not spam while the safe-address window is open: the sender offered is kept"
safe="Safe email addresses"
drive keys main alt+o down enter
drive wait "$safe" 10 || fail "the safe-address window did not open"
read -r x y _ <<<"$(drive taskbar | grep -F "[$title]")" || fail "no taskbar button: $(drive taskbar)"
xclick "$x" "$y" click 1
sleep 0.5
row="$(rows "$title" | grep -nF "| $reason |" | cut -d: -f1)"
click_row "$title" $IDC_RECENT_GRID $((row - 1))
click_control "$title" $IDC_RECENT_NOT_SPAM
offer="$(drive box VORNA yes 20)" || fail "no offer of the sender"
[[ "$offer" == "The message from deals@promo.example.biz was not spam."* ]] || fail "offer: $offer"
[[ "$(drive grid "$safe" $IDC_SAFE_GRID)" == deals@promo.example.biz ]] || fail "safe grid: $(drive grid "$safe" $IDC_SAFE_GRID)"
drive keys "$safe" escape
drive gone "$safe" 10 || fail "Escape did not close the safe-address window"
[[ "$(cat "$folder/VORNA.TXT")" == $'deals@promo.example.biz\r' ]] || fail "VORNA.TXT after closing: $(od -c "$folder/VORNA.TXT")"
read -r left top right _ <<<"$(drive rect "$title")"
xclick $(((left + right) / 2)) $((top + 10)) click 1  # its caption: the recent messages in front again
sleep 0.5

echo "--- Learn from a folder: typed into the folder dialog, learned on its own thread, the summary shown"
python3 - "$work/learn" <<'PY'
import os, sys
os.makedirs(sys.argv[1])
for n in range(3000):
    with open(f"{sys.argv[1]}/{n}.eml", "w") as f:
        f.write(f"From: seller{n}@offers.example.biz\nSubject: Offer {n}\n\ncheap replica watches number {n}\n")
PY
click_control "$title" $IDC_RECENT_LEARN_FOLDER
drive wait "Browse for Folder" 10 || fail "no folder dialog"
# Through the tree of folders by keyboard, as a person would: Desktop, /, then down the
# path, each folder found by typing its name.
xdotool key Down Right
IFS=/ read -r -a parts <<<"${work#/}/learn"
for part in "${parts[@]}"; do
  sleep 0.5
  xdotool type --delay 20 "$part"
  xdotool key Right
done
sleep 0.5
shot learn-folder-dialog
xdotool key Return
question="$(drive box VORNA yes 20)" || fail "no question of the kind"
[[ "$question" == "Learn the messages in "*"learn as spam?"* ]] || fail "question: $question"
learned() { [[ "$(control_text "$title" $IDC_RECENT_OUTCOME)" == "Learned: "* ]]; }
if ! learned; then
  shot recent-messages-learning
  outcome="$(control_text "$title" $IDC_RECENT_OUTCOME)"
  [[ "$outcome" == "Learning the messages in "* || "$outcome" == *" messages, "*" a second" || "$outcome" == "Learned: "* ]] ||
    fail "while learning: $outcome"
fi
wait_for 120 learned || fail "no summary: $(control_text "$title" $IDC_RECENT_OUTCOME)"
[[ "$(control_text "$title" $IDC_RECENT_OUTCOME)" == "Learned: 3000, already known: 0, moved: 0, unreadable: 0.  "* ]] ||
  fail "summary: $(control_text "$title" $IDC_RECENT_OUTCOME)"
enabled "$title" $IDC_RECENT_LEARN_FOLDER || fail "Learn from a folder stayed disabled"
[[ "$(control_text "$title" $IDC_RECENT_STATUS)" =~ ^"Learned 300"[01]" spam and "[0-9]+" good messages: the learning filter is active."$ ]] ||
  fail "status: $(control_text "$title" $IDC_RECENT_STATUS)"

echo "--- Escape closes it; its size is kept"
xdotool key Escape
drive gone "$title" 10 || fail "Escape did not close the window"
grep -q '^Width=[0-9]' "$folder/VORNA.INI" || fail "no size in VORNA.INI: $(cat "$folder/VORNA.INI")"

echo "--- in Italian"
drive keys main alt+o l i
drive keys main alt+o r
drive wait "Messaggi recenti" 10 || fail "no Italian window"
drive columns "Messaggi recenti" $IDC_RECENT_GRID | cut -d'|' -f1 | paste -sd, | grep -q '^N\. ,Data e ora ,Account ,Mittente ,Oggetto ,' ||
  fail "columns: $(drive columns "Messaggi recenti" $IDC_RECENT_GRID)"
[[ "$(control_text "Messaggi recenti" $IDC_RECENT_SPAM)" == "&Spam" && "$(control_text "Messaggi recenti" $IDC_RECENT_NOT_SPAM)" == "&Non spam" ]] ||
  fail "buttons: $(control_text "Messaggi recenti" $IDC_RECENT_NOT_SPAM)"
shot recent-messages-italian
stop_filter
echo "recent messages: OK"
