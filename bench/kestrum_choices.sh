#!/usr/bin/env bash
# Usage: kestrum_choices.sh KESTRUM [TREE] [GIT_TREE] [RUNS]
# Prints the median processor time (user + system) and wall time of kestrum
# on one thread over TREE for a plain run, the function list, and, over
# GIT_TREE (a git work tree of the same files), the ignore rules and the
# tracked-only choice against --no-ignore, and last the wall time of a plain
# run on one thread against two, taken in turn, with the ratio. Each figure
# is the median of RUNS runs (5), so a busy machine disturbs it less.
set -euo pipefail
kestrum=$1
tree=${2:-/work/kernel/linux-source-6.1}
git_tree=${3:-/work/kernel/linux-git}
runs=${4:-5}

measure() {
  local label=$1
  shift
  local cpu=() wall=()
  for _ in $(seq "$runs"); do
    local t
    t=$({ /usr/bin/time -f "%U %S %e" "$kestrum" -j 1 -q -o /dev/null "$@" 2>&1 >/dev/null || true; } | tail -1)
    read -r user sys elapsed <<<"$t"
    cpu+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
    wall+=("$elapsed")
  done
  local mc mw
  mc=$(printf '%s\n' "${cpu[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  mw=$(printf '%s\n' "${wall[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%-40s %6s s processor  %6s s wall\n' "$label" "$mc" "$mw"
}

"$kestrum" -j 1 -q -o /dev/null "$tree" || true # warm the page cache
measure "plain run" "$tree"
measure "--list functions" --list functions "$tree"
measure "--max-cc 15 --max-lines 200" --max-cc 15 --max-lines 200 "$tree"
if [ -d "$git_tree/.git" ]; then
  "$kestrum" -j 1 -q -o /dev/null --no-ignore "$git_tree" || true
  measure "git tree, --no-ignore" --no-ignore "$git_tree"
  measure "git tree, ignore rules (the default)" "$git_tree"
  measure "git tree, --git-tracked" --git-tracked "$git_tree"
fi

# One thread against two: wall time, the runs taken in turn so that a change
# in the machine's load falls on both alike.
wall1=() wall2=()
for _ in $(seq "$runs"); do
  for jobs in 1 2; do
    t=$({ /usr/bin/time -f "%e" "$kestrum" -j "$jobs" -q -o /dev/null "$tree" 2>&1 >/dev/null || true; } | tail -1)
    if [ "$jobs" = 1 ]; then wall1+=("$t"); else wall2+=("$t"); fi
  done
done
m1=$(printf '%s\n' "${wall1[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
m2=$(printf '%s\n' "${wall2[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
printf '%-40s %6s s wall\n' "plain run, -j 1" "$m1"
printf '%-40s %6s s wall  (%s x one thread)\n' "plain run, -j 2" "$m2" \
  "$(awk -v a="$m1" -v b="$m2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
