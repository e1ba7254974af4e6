#!/usr/bin/env bash
# Usage: check_help_links.sh HELP_PAGE
# Every relative link of the help page must name a file that exists beside it.
set -uo pipefail
page=$1
dir=$(dirname "$page")
failures=0
links=$(grep -oE 'href="[^"#:]+' "$page" | sed 's/^href="//')
[ -n "$links" ] || { echo "FAIL: the help page links to no document"; exit 1; }
grep -q 'metrics\.md' <<<"$links" || { echo "FAIL: the help page does not link the metrics document"; exit 1; }
while read -r link; do
  if [ ! -f "$dir/$link" ]; then
    echo "FAIL: $link does not exist beside $page"
    failures=$((failures + 1))
  fi
done <<<"$links"
[ "$failures" -eq 0 ] && echo "help links resolve" || exit 1
