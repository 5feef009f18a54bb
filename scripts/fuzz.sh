#!/usr/bin/env bash
# A long fuzz run of one target on all cores with a random seed:
#   scripts/fuzz.sh TARGET [SECONDS]      (default 600 seconds)
# TARGET is a file name of tests/fuzz/ without .cpp (savefile_fields, ...).
# Builds build/fuzz when needed. The corpus grows in build/fuzz/corpus/TARGET
# (the committed tests/fuzz/corpus/TARGET and the made seeds are read too);
# crash files go to build/fuzz/artifacts/TARGET-*. QUELMIRE_FUZZ_JOBS sets
# how many processes fuzz (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "tests/fuzz/$1.cpp" ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS]; targets:" $(ls tests/fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$//') >&2
  exit 2
fi
name=$1 seconds=${2:-600}
jobs=${QUELMIRE_FUZZ_JOBS:-$(nproc)}
source scripts/setup.sh
quelmire_setup
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMIRE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$jobs" --target "fuzz_$name" fuzz_savefile_seeds
build/fuzz/fuzz_savefile_seeds build/fuzz/fuzz-seeds
max_len=65536
[[ $name == savefile_* ]] && max_len=1048576
corpus=build/fuzz/corpus/$name
mkdir -p "$corpus" build/fuzz/artifacts
# Only folders that exist: the savefile targets have no committed corpus.
dirs=("$corpus")
[ -d "tests/fuzz/corpus/$name" ] && dirs+=("tests/fuzz/corpus/$name")
[ -d "build/fuzz/fuzz-seeds/$name" ] && dirs+=("build/fuzz/fuzz-seeds/$name")
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
exec "build/fuzz/fuzz_$name" -fork="$jobs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
  -max_total_time="$seconds" -artifact_prefix="build/fuzz/artifacts/$name-" "${dirs[@]}"
