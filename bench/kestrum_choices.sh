#!/usr/bin/env bash
# Usage: kestrum_choices.sh KESTRUM [TREE] [GIT_TREE] [RUNS]
# Prints the median processor time (user + system) and wall time of kestrum
# on one thread over TREE for a plain run, the function list, and, over
# GIT_TREE (a git work tree of the same files), the ignore rules and the
# tracked-only choice against --no-ignore. Each figure is the median of RUNS
# runs (5), so a busy machine disturbs it less.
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
