#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for SECONDS (default 600), from a
# seed corpus of the real scene files, playtests and small pictures:
#   tools/fuzz.sh [SECONDS]
# A finding stops the run with the crashing input saved in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
out=build-fuzz
cmake -S tests/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}"
mkdir -p "$out/corpus/scene" "$out/corpus/playtest" "$out/corpus/png" "$out/findings"
# Named by their paths: two folders hold a build.json.
for f in assets/scenes/*.json tests/fixtures/scenes/*.json; do cp "$f" "$out/corpus/scene/${f//\//_}"; done
for f in tests/playtests/*.play tests/fixtures/*.play; do cp "$f" "$out/corpus/playtest/${f//\//_}"; done
# Small pictures of every PNG kind (tools/png_fixtures.py) and a hostile header.
cp tests/fixtures/png/*.png tests/fixtures/huge_header.png "$out/corpus/png/"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for f in scene playtest png; do
  echo "fuzz: ${f}_fuzz for ${seconds} s"
  "$out/${f}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$out/findings/${f}-" "$out/corpus/$f" 2>"$out/${f}_fuzz.log" ||
    { tail -40 "$out/${f}_fuzz.log"; exit 1; }
  grep -E "^(Done|stat::number_of_executed_units)" "$out/${f}_fuzz.log" || tail -3 "$out/${f}_fuzz.log"
done
