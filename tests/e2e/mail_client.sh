# The mail client's keys in Wine's registry (Outlook Express's), for the tests of the
# accounts it has pointed at the filter and given back. Sourced after harness.sh. A test
# that writes the test prefix's keys gives them back as it found them at its end:
# keep_mail_client_registry.
mail_accounts_key='HKCU\Software\Microsoft\Internet Account Manager\Accounts'
mailto_key='HKCR\mailto\shell\open\command'
forget_mail_accounts() {
  "${runner[@]}" reg delete 'HKCU\Software\Microsoft\Internet Account Manager' /f >/dev/null 2>&1 || true
}
# The mail client is Outlook Express (its mailto handler).
use_mail_client() {
  reg_set "$mailto_key" /ve /d '"C:\Program Files\Outlook Express\msimn.exe" /mailurl:%1' ||
    fail "cannot write the mail client's registry"
}
# The test starts without accounts of the mail client, and leaves none at its end.
keep_mail_client_registry() {
  saved_mailto="$("${runner[@]}" reg query "$mailto_key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p' || true)"
  at_end restore_mail_client_registry
  forget_mail_accounts
}
restore_mail_client_registry() {
  forget_mail_accounts
  if [[ -n "$saved_mailto" ]]; then
    reg_set "$mailto_key" /ve /d "$saved_mailto"
  else
    "${runner[@]}" reg delete "$mailto_key" /ve /f >/dev/null 2>&1
  fi
  return 0
}
mail_account_value() {  # mail_account_value <key number> <value name>
  reg_value "$mail_accounts_key\\$1" "$2"
}
# mail_account <key number> <value name>=<data>...: a value of type REG_DWORD when its
# data is a number, else text.
mail_account() {
  local key="$mail_accounts_key\\$1" pair name data; shift
  for pair in "$@"; do
    name="${pair%%=*}"; data="${pair#*=}"
    if [[ "$data" =~ ^[0-9]+$ ]]; then
      reg_set "$key" /v "$name" /t REG_DWORD /d "$data" || fail "cannot write $name"
    else
      reg_set "$key" /v "$name" /d "$data" || fail "cannot write $name"
    fi
  done
}
