# The control ids of our windows by the names the resource headers give them, so that a
# test clicks $IDC_ACC_ADD where the dialog has it: every "#define ID... <number>" line of
# the headers becomes a shell variable of that name. Sourced (by harness.sh).

# read_resource_ids <header>...: a header without ids, or a name given two numbers, is an
# error (a header changed its form: this reader is to follow it).
read_resource_ids() {
  local header line count pattern='^#define[[:space:]]+(ID[A-Z0-9_]*)[[:space:]]+([0-9]+)[[:space:]]*(//.*)?$'
  for header in "$@"; do
    count=0
    while IFS= read -r line || [[ -n "$line" ]]; do
      [[ "$line" =~ $pattern ]] || continue
      local name="${BASH_REMATCH[1]}" value="${BASH_REMATCH[2]}"
      if [[ -n "${!name:-}" && "${!name}" != "$value" ]]; then
        echo "resource_ids.sh: $name is ${!name} and $value ($header)" >&2
        return 1
      fi
      printf -v "$name" '%s' "$value"
      count=$((count + 1))
    done <"$header"
    if ((count == 0)); then
      echo "resource_ids.sh: no control ids in $header" >&2
      return 1
    fi
  done
}

read_resource_ids "$(dirname "${BASH_SOURCE[0]}")/../../filter/win32/resource_ids.h" \
                  "$(dirname "${BASH_SOURCE[0]}")/../../updater/win32/resource_ids.h"
