#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the analyzers' for the
# given number of seconds (default 60) and the git index reader's for a
# quarter of that. Any crash, sanitizer report or leak fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTRUM_FUZZ=ON -DKESTRUM_GUI=OFF -DKESTRUM_TESTS=OFF
cmake --build build/fuzz --target fuzz_analyze fuzz_git_index

mkdir -p build/fuzz/corpus
cp -n fuzz/seeds/* build/fuzz/corpus/ 2>/dev/null || true
./build/fuzz/bin/fuzz_analyze -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 build/fuzz/corpus

mkdir -p build/fuzz/corpus_git_index
cp -n fuzz/seeds_git_index/* build/fuzz/corpus_git_index/ 2>/dev/null || true
./build/fuzz/bin/fuzz_git_index -max_total_time="$((seconds / 4 + 1))" -max_len=65536 \
  -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 build/fuzz/corpus_git_index
echo "fuzzing: no crash in ${seconds}s and $((seconds / 4 + 1))s"
