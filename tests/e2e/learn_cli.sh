#!/usr/bin/env bash
# Teaching the filter from the command line (`vorna learn`, or VORNA.exe /learn under
# Wine): an mbox file, a maildir and .eml files learned, a message learned twice and as
# the other kind, an unreadable path, a damaged store refused and left as it was; then
# the filter tags a message the fixed rules let through, with the reason line carrying
# the score `classify` gives it. The running filter follows each change of the store,
# and says once at start when it cannot read it. Last, the history of the messages
# fetched (`vorna history`, VORNA.exe /history) and a message learned by its ID.
# Usage: learn_cli.sh <vorna or VORNA.exe>
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test learn_cli
install_program "$1"
# teach <learn|classify> <arguments...>: the command's output in $work/out and $work/err, its status returned
teach() {
  local command="$1"; shift
  local words=("$command" "$@")
  ((windows)) && words=("/$command" "$@")
  run_program "${words[@]}" </dev/null >"$work/out" 2>"$work/err"
}
first_line() { head -n 1 "$work/out" | tr -d '\r'; }
retrieve() { pop3_retrieve "$filter_port"; }  # the reply to RETR 1 through the filter

# The mail: spam in an mbox file and .eml files, good mail in a maildir, and one new spam
# to fetch, none with a relay address or a word of the fixed rules.
mkdir -p "$work/mail" "$work/incoming"
python3 - "$work/mail" "$work/incoming" <<'PY'
import os, random, sys
mail, incoming = sys.argv[1], sys.argv[2]
spam_words = "cheap pills loan approved winner bonus casino discount pharmacy credit guaranteed limited offer luxury replica watches".split()
good_words = "meeting agenda review patch build release notes minutes thanks tomorrow schedule compiler branch merge lunch report".split()
random.seed(7)
def message(words, sender, subject, n):
    body = " ".join(random.choice(words) for _ in range(30))
    return f"From: {sender}\nSubject: {subject} {n}\nMessage-ID: <{n}.{sender}>\n\n{body}\n"
with open(f"{mail}/Junk", "w") as mbox:  # as Thunderbird keeps a folder
    for n in range(12):
        mbox.write("From - Mon Jan  1 00:00:00 2024\n" + message(spam_words, f"deals{n}@promo.example.biz", "Special offer", n) + "\n")
open(f"{mail}/Junk.msf", "w").write("// <!-- <mdb:mork:z v=\"1.4\"/> -->\n")
for folder in ("cur", "new", "tmp"):
    os.makedirs(f"{mail}/Maildir/{folder}")
for n in range(25):
    folder = "cur" if n % 2 else "new"
    open(f"{mail}/Maildir/{folder}/{1000 + n}.M1P1.host", "w").write(message(good_words, "colleague@work.example.org", "Project notes", n))
open(f"{mail}/Maildir/tmp/half-written", "w").write("Subject: not yet\n")
for n in range(10):
    open(f"{mail}/spam-{n}.eml", "w").write(message(spam_words, f"promo{n}@promo.example.biz", "Limited offer", 100 + n))
open(f"{incoming}/1-new.eml", "w").write(
    "From: win@promo.example.biz\nTo: me@example.net\nSubject: Exclusive offer\n\n"
    "cheap replica watches at a discount, luxury casino bonus, guaranteed winner\n")
PY

start_pop3_server "$work/incoming"
start_version_server
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' Detected=1 \
  RegKey01=00000000 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net >"$folder/VORNA.INI"
damaged_text="The file VORNA.LRN, with what VORNA has learned, cannot be read: VORNA goes on with its fixed rules alone."

echo "--- a damaged store: refused by the command and left as it was; the filter goes on without it"
printf 'VORNALRN but not a store' >"$folder/VORNA.LRN"
if teach learn spam "$(program_path "$work/mail/spam-0.eml")"; then fail "learning into a damaged store succeeded"; fi
grep -qF "$damaged_text" "$work/err" || fail "no word on the damaged store: $(cat "$work/err")"
[[ "$(cat "$folder/VORNA.LRN")" == "VORNALRN but not a store" ]] || fail "the damaged store was changed"
start_filter
wait_for_filter
if ((windows)); then
  shown="$(drive box VORNA ok 30)" || fail "no box for the damaged store"
  [[ "$(tr -d '\r' <<<"$shown")" == "$damaged_text"$'\n'"Rename or delete it to start teaching VORNA again." ]] ||
    fail "the box said: $shown"
else
  wait_for 10 grep -qF "$damaged_text" "$filter_out" || fail "the filter did not say the store is damaged"
fi
retrieve | grep -q 'VORNA:' && fail "tagged without a store"
rm "$folder/VORNA.LRN"

echo "--- learning from an mbox file, .eml files and a maildir"
spam_files=()
for n in $(seq 0 9); do spam_files+=("$(program_path "$work/mail/spam-$n.eml")"); done
teach learn spam "$(program_path "$work/mail/Junk")" "${spam_files[@]}" || fail "learn spam: $(cat "$work/err")"
[[ "$(first_line)" == "Learned: 22, already known: 0, moved: 0, unreadable: 0." ]] || fail "learn spam said: $(cat "$work/out")"
teach learn ham "$(program_path "$work/mail/Maildir")" || fail "learn ham: $(cat "$work/err")"
[[ "$(first_line)" == "Learned: 25, already known: 0, moved: 0, unreadable: 0." ]] || fail "learn ham said: $(cat "$work/out")"
[[ "$(sed -n 2p "$work/out" | tr -d '\r')" == "Messages learned: 22 spam and 25 good. VORNA uses them once it has at least 20 of each kind." ]] ||
  fail "the counts: $(cat "$work/out")"

echo "--- the same message again, then as the other kind and back"
teach learn spam "$(program_path "$work/mail/spam-0.eml")" || fail "learn again"
[[ "$(first_line)" == "Learned: 0, already known: 1, moved: 0, unreadable: 0." ]] || fail "again: $(cat "$work/out")"
teach learn ham "$(program_path "$work/mail/spam-0.eml")" || fail "learn as the other kind"
[[ "$(first_line)" == "Learned: 0, already known: 0, moved: 1, unreadable: 0." ]] || fail "moved: $(cat "$work/out")"
teach learn spam "$(program_path "$work/mail/spam-0.eml")" || fail "learn back"
[[ "$(first_line)" == "Learned: 0, already known: 0, moved: 1, unreadable: 0." ]] || fail "moved back: $(cat "$work/out")"

echo "--- an unreadable path and a misused command"
if teach learn spam "$(program_path "$work/mail/missing.eml")"; then fail "a missing file was learned"; fi
grep -qF "Unreadable: $(program_path "$work/mail/missing.eml")" "$work/err" || fail "unreadable: $(cat "$work/err")"
set +e; teach learn junk "$(program_path "$work/mail/spam-1.eml")"; status=$?; set -e
((status == 2)) || fail "a misused command ended with $status"

echo "--- classify, and the filter tags what the rules let through with that score"
teach classify "$(program_path "$work/incoming/1-new.eml")" || fail "classify: $(cat "$work/err")"
read -r score verdict _ <"$work/out"
[[ "$verdict" == "spam" ]] || fail "classify said: $(cat "$work/out")"
tagged=""
for _ in $(seq 30); do  # the running filter follows the store within moments
  if retrieve >"$work/fetched" && grep -q '^Subject: VORNA: Exclusive offer' "$work/fetched"; then tagged=1; break; fi
  sleep 0.1
done
[[ -n "$tagged" ]] || fail "not tagged: $(cat "$work/fetched")"
[[ "$(tail -n 2 "$work/fetched" | head -n 1 | tr -d '\r')" == "Motivo Scarto: Learned   $score" ]] ||
  fail "the reason line: $(tail -n 2 "$work/fetched")"

echo "--- the history: every message fetched, newest first with its ID; learned by ID"
history_command=(history); ((windows)) && history_command=(/history)
show_history() {  # show_history [--last N]: the rows in $work/history
  run_program "${history_command[@]}" "$@" >"$work/out" 2>"$work/err" || return 1
  tr -d '\r' <"$work/out" >"$work/history"
}
newest_is_tagged() { show_history --last 1 && grep -q "Learned   $score" "$work/history"; }
wait_for 20 newest_is_tagged || fail "the tagged message is not the newest in the history: $(cat "$work/history")"
show_history || fail "history: $(cat "$work/err")"
head -n 1 "$work/history" | grep -q '^No\.  *When  *Account  *Sender  *Subject  *Bytes  *Verdict  *Score  *Learned$' ||
  fail "the history's header: $(head -n 1 "$work/history")"
read -r newest _ < <(sed -n 2p "$work/history")
sed -n 2p "$work/history" | grep -q "win@promo.example.biz  *Exclusive offer  .*Learned   $score" ||
  fail "the newest row: $(sed -n 2p "$work/history")"
grep -q "not spam" "$work/history" || fail "no message let through in the history: $(cat "$work/history")"
[[ -f "$folder/History/$newest.txt" ]] || fail "no text kept for message $newest"
teach learn ham "$newest" || fail "learn ham $newest: $(cat "$work/err")"
tr -d '\r' <"$work/out" | grep -qxF "Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0." ||
  fail "learn by ID said: $(cat "$work/out")"
((windows)) || grep -qF "Add win@promo.example.biz to the safe addresses" "$work/out" || fail "no safe-address offer: $(cat "$work/out")"
[[ ! -f "$folder/VORNA.TXT" ]] || fail "the offer was taken with nobody to answer it"
teach learn ham "$newest" || fail "learn ham $newest again"
tr -d '\r' <"$work/out" | grep -qxF "Marked: 0 (learned: 0, moved: 0, already known: 0); already marked so: 1." ||
  fail "marking twice said: $(cat "$work/out")"
if teach learn spam 99999; then fail "a message never recorded was learned"; fi
grep -qF "Message 99999 is no longer in the history." "$work/err" || fail "the missing message: $(cat "$work/err")"
show_history --last 1 || fail "history --last 1"
[[ "$(sed -n 2p "$work/history")" == *"Learned   $score"*"not spam" ]] || fail "the row is not marked: $(cat "$work/history")"
kill -0 "$filter_pid" || fail "the filter ended"
echo "teaching from the command line, followed by the filter: OK"
