#!/usr/bin/env bash
# Usage: check_options.sh KESTRUM MANPAGE BASH_COMPLETION ZSH_COMPLETION
# Every option of `kestrum --help` must be described in the manual page and
# offered by both completions; the bash completion must offer the values of
# the options that take a fixed set of them.
set -uo pipefail
kestrum=$1 man=$2 bash_completion=$3 zsh_completion=$4
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mapfile -t options < <("$kestrum" --help | grep -oE '(^|[ ,])--?[a-zA-Z][a-z-]*' | tr -d ' ,' | sort -u)
[ ${#options[@]} -ge 20 ] || fail "found only ${#options[@]} options in kestrum --help"

# The manual page writes a dash as \-.
man_text=$(sed 's/\\-/-/g' "$man")
for option in "${options[@]}"; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$man_text" || fail "$option is not in the manual page"
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$bash_completion" ||
    fail "$option is not in the bash completion"
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$zsh_completion" ||
    fail "$option is not in the zsh completion"
done

complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kestrum
           echo "${COMPREPLY[*]}"' _ "$bash_completion" "$@"
}
while IFS='|' read -r words expected; do
  read -r -a argv <<<"$words"
  [ "${words: -1}" = " " ] && argv+=("")
  got=$(complete_words "${argv[@]}")
  [ "$got" = "$expected" ] || fail "completing '$words': got '$got', expected '$expected'"
done <<'CASES'
kestrum --la|--lang
kestrum --no|--no-subdirs --no-ignore
kestrum -l |cpp c vb ext
kestrum --lang v|vb
kestrum --default-lang |cpp c vb
kestrum -f |text csv json sarif checkstyle
kestrum --sort |cc lines name file
kestrum --list |functions
kestrum --format j|json
kestrum --exts |
kestrum --max-cc |
CASES

if command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || fail "the zsh completion does not parse"
fi
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"
fi

[ "$failures" -eq 0 ] && echo "all options documented and completed" || exit 1
