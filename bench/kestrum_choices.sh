#!/usr/bin/env bash
# Usage: kestrum_choices.sh KESTRUM [TREE] [GIT_TREE] [RUNS]
# Prints the median processor time (user + system) and wall time of kestrum
# on one thread over TREE for a plain run, the function list and the limits,
# each with its cost over the plain run; over GIT_TREE (a git work tree of the
# same files) the ignore rules and the tracked-only choice against
# --no-ignore; and last the wall time of a plain run on one thread against
# two, with the ratio (of the medians, and of the best runs). Each figure is
# the median of RUNS runs (5). The runs of one group are taken in turn, one of
# each choice a round, so that a change in the machine's load falls on all of
# them alike.
set -euo pipefail
kestrum=$1
tree=${2:-/work/kernel/linux-source-6.1}
git_tree=${3:-/work/kernel/linux-git}
runs=${4:-5}
times=$(mktemp)
trap 'rm -f "$times" "$times.one"' EXIT

median() {
  sort -n | sed -n "$(((runs + 1) / 2))p"
}

# One run: appends "label cpu wall" to the times file.
run_once() {
  local label=$1
  shift
  /usr/bin/time -o "$times.one" -f "%U %S %e" "$kestrum" -q -o /dev/null "$@" \
    >/dev/null 2>&1 || true
  # A non-zero exit puts a line before the figures: the figures are last.
  tail -1 "$times.one" | awk -v l="$label" '{ print l, $1 + $2, $3 }' >>"$times"
}

# Prints the medians of a label; with a base label, the processor time's
# cost over it.
report() {
  local label=$1 base=${2:-}
  local cpu wall
  cpu=$(awk -v l="$label" '$1 == l { print $2 }' "$times" | median)
  wall=$(awk -v l="$label" '$1 == l { print $3 }' "$times" | median)
  local name=${label//_/ }
  if [ -n "$base" ]; then
    local b
    b=$(awk -v l="$base" '$1 == l { print $2 }' "$times" | median)
    printf '%-40s %6s s processor  %6s s wall  (%s)\n' "$name" "$cpu" "$wall" \
      "$(awk -v a="$cpu" -v b="$b" 'BEGIN { printf "%+.1f %%", (b > 0 ? 100 * (a - b) / b : 0) }')"
  else
    printf '%-40s %6s s processor  %6s s wall\n' "$name" "$cpu" "$wall"
  fi
}

"$kestrum" -j 1 -q -o /dev/null "$tree" || true # warm the page cache
for _ in $(seq "$runs"); do
  run_once plain_run -j 1 "$tree"
  run_once --list_functions -j 1 --list functions "$tree"
  run_once --max-cc_15_--max-lines_200 -j 1 --max-cc 15 --max-lines 200 "$tree"
done
report plain_run
report --list_functions plain_run
report --max-cc_15_--max-lines_200 plain_run

if [ -d "$git_tree/.git" ]; then
  "$kestrum" -j 1 -q -o /dev/null --no-ignore "$git_tree" || true
  for _ in $(seq "$runs"); do
    run_once git_tree,_--no-ignore -j 1 --no-ignore "$git_tree"
    run_once git_tree,_ignore_rules_\(the_default\) -j 1 "$git_tree"
    run_once git_tree,_--git-tracked -j 1 --git-tracked "$git_tree"
  done
  report git_tree,_--no-ignore
  report git_tree,_ignore_rules_\(the_default\) git_tree,_--no-ignore
  report git_tree,_--git-tracked git_tree,_--no-ignore
fi

# One thread against two: wall time. The tree is read once more first: a
# system that pages out what has not been used for a minute may have dropped
# it from the cache while the git tree's runs went on.
"$kestrum" -j 1 -q -o /dev/null "$tree" || true
for _ in $(seq "$runs"); do
  run_once plain_run,_-j_1 -j 1 "$tree"
  run_once plain_run,_-j_2 -j 2 "$tree"
done
m1=$(awk '$1 == "plain_run,_-j_1" { print $3 }' "$times" | median)
m2=$(awk '$1 == "plain_run,_-j_2" { print $3 }' "$times" | median)
# The best runs too: the machine's load only ever slows a run down, so the
# best of each is the figure least moved by it.
b1=$(awk '$1 == "plain_run,_-j_1" { print $3 }' "$times" | sort -n | head -1)
b2=$(awk '$1 == "plain_run,_-j_2" { print $3 }' "$times" | sort -n | head -1)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
printf '%-40s %6s s wall  (best %s s)\n' "plain run, -j 1" "$m1" "$b1"
printf '%-40s %6s s wall  (%s x one thread; best %s s, %s x)\n' "plain run, -j 2" "$m2" \
  "$(ratio "$m1" "$m2")" "$b2" "$(ratio "$b1" "$b2")"
