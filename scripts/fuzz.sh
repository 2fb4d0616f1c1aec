#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $VORLIX_FUZZ_BUILD_DIR), replays every seed and
# regression input, then fuzzes:
#
#   scripts/fuzz.sh TARGET SECONDS   one target for SECONDS
#   scripts/fuzz.sh all SECONDS      every target, SECONDS in all, shared equally
#   scripts/fuzz.sh list             the targets' names
#
# Any crash, leak, timeout, out-of-memory or sanitizer report fails the run; the input that
# caused it is printed and left in build-fuzz/artifacts/TARGET/. Each target's corpus grows in
# build-fuzz/corpus/TARGET from one run to the next. Keep an input that found a fault as a
# regression case: copy it into tests/fuzz/regressions/TARGET/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
fuzz_dir="$root/tests/fuzz"

usage() {
    echo "usage: scripts/fuzz.sh TARGET|all SECONDS, or scripts/fuzz.sh list" >&2
    exit 2
}
[ $# -ge 1 ] || usage
what="$1"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DVORLIX_FUZZ=ON -DVORLIX_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=($(sed -n 's/^VORLIX_FUZZ_TARGETS:INTERNAL=//p' "$build/CMakeCache.txt" | tr ';' ' '))

if [ "$what" = list ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
[ $# -eq 2 ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -gt 0 ] || usage
seconds="$2"
if [ "$what" = all ]; then
    chosen=("${targets[@]}")
    share=$(( seconds / ${#chosen[@]} ))
    [ "$share" -gt 0 ] || share=1
else
    printf '%s\n' "${targets[@]}" | grep -qxF -- "$what" || { echo "no fuzz target $what; there are: ${targets[*]}" >&2; exit 2; }
    chosen=("$what")
    share="$seconds"
fi

cmake --build "$build" -j"$(nproc)"

export UBSAN_OPTIONS="print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1"

# Every kept input once: a fault that was fixed must stay fixed.
ctest --test-dir "$build" --output-on-failure -R "^fuzz\\.($(IFS='|'; echo "${chosen[*]}"))\$"

# Prints an input that made a target fail: its size, its bytes, and how to replay it.
show_input() {
    local target="$1" input="$2"
    echo "--- input $input ($(stat -c %s "$input") bytes):"
    od -A x -t x1z -v "$input" | head -n 64
    echo "--- replay: $build/tests/fuzz/fuzz-$target $input"
    echo "--- keep it: cp $input $fuzz_dir/regressions/$target/"
}

failed=()
for target in "${chosen[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    log="$build/fuzz-$target.log"
    options=(-max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$artifacts/")
    [ -f "$fuzz_dir/$target.dict" ] && options+=(-dict="$fuzz_dir/$target.dict")
    if [ -f "$fuzz_dir/$target.options" ]; then
        while read -r option; do
            [ -n "$option" ] && options+=("$option")
        done <"$fuzz_dir/$target.options"
    fi
    kept=("$fuzz_dir/seeds/$target")
    [ -d "$fuzz_dir/regressions/$target" ] && kept+=("$fuzz_dir/regressions/$target")
    echo "fuzz $target for ${share}s"
    if "$build/tests/fuzz/fuzz-$target" "${options[@]}" "$corpus" "${kept[@]}" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tr '\n' ' ' | sed 's/^/  /'
        echo
    else
        failed+=("$target")
        echo "FAILED: fuzz $target (log: $log)"
        tail -n 60 "$log"
        written=$(sed -n 's/.*Test unit written to //p' "$log")
        for input in $written; do
            show_input "$target" "$input"
        done
        [ -n "$written" ] || echo "--- no input was kept; see the log above"
    fi
done

echo "fuzz: $(( ${#chosen[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
