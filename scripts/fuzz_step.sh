#!/usr/bin/env bash
# One fuzz target as a test of build/fuzz: replay its corpus, then fuzz for
# a few seconds with a fixed seed, so a run of one commit repeats.
#   fuzz_step.sh BINARY NAME MAX_LEN ARTIFACT_DIR [EXTRA_CORPUS_DIR]
# New inputs go to a temporary directory; crash files go under ARTIFACT_DIR.
set -uo pipefail
bin=$1 name=$2 max_len=$3 artifacts=$4 extra=${5:-}
seconds=${QUELMIRE_FUZZ_SECONDS:-5}
corpus=tests/fuzz/corpus/$name
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quelmire-fuzz-$name-XXXXXX")
trap 'rm -rf "$scratch" "$scratch.log"' EXIT
mkdir -p "$artifacts"
# The savefile targets have no committed corpus: their seeds are made at test
# time (EXTRA_CORPUS_DIR).
dirs=("$scratch")
[ -d "$corpus" ] && dirs+=("$corpus")
[ -n "$extra" ] && [ -d "$extra" ] && dirs+=("$extra")
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
"$bin" -seed=1 -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "${dirs[@]}" >"$scratch.log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  tail -n 60 "$scratch.log"
  ls "$artifacts/$name-"* 2>/dev/null | sed 's/^/crash file: /'
  echo "fuzz target $name failed (status $status); replay with: $bin <crash file>"
else
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$scratch.log"
fi
exit $status
