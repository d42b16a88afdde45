#!/usr/bin/env bash
# Times veilmark-cli on generated texts against cp of the same file and against a perl one-liner
# that applies the full mask with a regular expression, and measures peak memory.
#
#   bench/run/cli_bench.sh [BIN_DIR]
#
# BIN_DIR holds veilmark-cli and veilmark_textgen (default: build/default/bin; build both targets
# with an optimised preset first). Environment: VEILMARK_BENCH_MIB (default 256),
# VEILMARK_BENCH_BIG_MIB (default 1024), VEILMARK_BENCH_RUNS (default 3, best run counts),
# TMPDIR (where the texts go; they are deleted at the end).
set -euo pipefail

bin="${1:-build/default/bin}"
cli="$bin/veilmark-cli"
gen="$bin/veilmark_textgen"
size="${VEILMARK_BENCH_MIB:-256}"
big="${VEILMARK_BENCH_BIG_MIB:-1024}"
runs="${VEILMARK_BENCH_RUNS:-3}"
for tool in "$cli" "$gen"; do
  [[ -x "$tool" ]] || { echo "cli_bench: $tool is missing; build it first" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/veilmark-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Room for the largest case: the 16-bit input and its copy, or the big input and its copy.
need_mib=$(( size * 4 + 64 > big * 2 + 64 ? size * 4 + 64 : big * 2 + 64 ))
avail_mib="$(df -Pm "$work" | awk 'NR == 2 { print $4 }')"
if (( avail_mib < need_mib )); then
  echo "cli_bench: $need_mib MiB needed in $work, $avail_mib MiB free" >&2
  exit 2
fi

# The full mask as a regular expression: x for the local part and the first domain label.
perl_mask='s/(?<![A-Za-z0-9_.\-])([A-Za-z0-9_\-][A-Za-z0-9_.\-]*)@([A-Za-z0-9\-]+)((?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})(?![A-Za-z0-9\-])/("x" x length $1)."@".("x" x length $2).$3/ge'

now() { date +%s%N; }

# Best wall time in seconds of a command over $runs runs; before each run "$reset" removes the
# previous run's output, outside the timing.
best_of() {
  local reset="$1"; shift
  local best=""
  for (( i = 0; i < runs; i++ )); do
    eval "$reset"
    local start end
    start="$(now)"
    "$@"
    end="$(now)"
    local took=$(( end - start ))
    if [[ -z "$best" ]] || (( took < best )); then best="$took"; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# Peak resident memory in MiB and processor time (user + system) in seconds of one run of a
# command; the processor time says more than the wall time on a busy machine.
peak_and_cpu() {
  /usr/bin/time -f "%M %U %S" -o "$work/peak" "$@" > /dev/null
  awk '{ printf "%.1f %.2f\n", $1 / 1024, $2 + $3 }' "$work/peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v limit="$2" -v dir="$3" \
  'BEGIN { ok = (dir == "max") ? v <= limit : v >= limit; print ok ? "ok" : "MISSED" }'; }

declare -A cp_limit=([sparse]=1.2 [typical]=1.5 [dense]=3.0)
printf "%-8s %9s %9s %9s %9s %9s %8s %9s %9s  %s\n" profile "size MiB" "cp s" "cli s" \
  "cli cpu s" "perl s" "cli/cp" "perl/cli" "peak MiB" "targets"
declare -A cli_time
for profile in sparse typical dense; do
  input="$work/$profile.txt"
  output="$work/${profile}_Anonymized.txt"
  "$gen" "$profile" "$size" 8 "$input"
  cat "$input" > /dev/null  # warm: every tool reads from memory
  bytes_mib="$(( $(stat -c %s "$input") >> 20 ))"
  t_cp="$(best_of "rm -f '$work/copy'" cp "$input" "$work/copy")"
  rm -f "$work/copy"
  t_cli="$(best_of "rm -f '$output'" "$cli" --quiet "$input")"
  cli_time[$profile]="$t_cli"
  [[ "$(stat -c %s "$output")" == "$(stat -c %s "$input")" ]] || echo "cli_bench: $output has the wrong size" >&2
  rm -f "$output"
  read -r peak cpu < <(peak_and_cpu "$cli" --quiet "$input")
  rm -f "$output"
  start="$(now)"; perl -pe "$perl_mask" "$input" > "$work/perl.out"; end="$(now)"
  t_perl="$(awk -v ns="$(( end - start ))" 'BEGIN { printf "%.3f", ns / 1e9 }')"
  rm -f "$work/perl.out"
  r_cp="$(ratio "$t_cli" "$t_cp")"
  r_perl="$(ratio "$t_perl" "$t_cli")"
  printf "%-8s %9s %9s %9s %9s %9s %8s %9s %9s  cli/cp<=%s %s, perl/cli>=15 %s\n" "$profile" \
    "$bytes_mib" "$t_cp" "$t_cli" "$cpu" "$t_perl" "$r_cp" "$r_perl" "$peak" "${cp_limit[$profile]}" \
    "$(verdict "$r_cp" "${cp_limit[$profile]}" max)" "$(verdict "$r_perl" 15 min)"
  rm -f "$input"
done

# 16-bit: the typical text's characters as UTF-16LE, twice the bytes; at most twice the time.
input="$work/typical16.txt"
"$gen" typical "$size" 16 "$input"
cat "$input" > /dev/null
mib16="$(( $(stat -c %s "$input") >> 20 ))"
t_cp16="$(best_of "rm -f '$work/copy'" cp "$input" "$work/copy")"
rm -f "$work/copy"
t16="$(best_of "rm -f '$work/typical16_Anonymized.txt'" "$cli" --quiet "$input")"
rm -f "$work/typical16_Anonymized.txt" "$input"
r16="$(ratio "$t16" "${cli_time[typical]}")"
echo "16-bit typical: $mib16 MiB, cp $t_cp16 s, cli $t16 s, 16-bit/8-bit $r16 (<=2 $(verdict "$r16" 2 max))"

# Peak memory on a big input.
input="$work/big.txt"
"$gen" typical "$big" 8 "$input"
read -r peak_big _ < <(peak_and_cpu "$cli" --quiet "$input")
rm -f "$work/big_Anonymized.txt" "$input"
echo "peak resident memory, $big MiB typical input: $peak_big MiB (<64 $(verdict "$peak_big" 64 max))"
