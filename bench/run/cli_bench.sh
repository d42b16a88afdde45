#!/usr/bin/env bash
# Times veilmark-cli against the floors that any program with its job pays, each pair of commands
# alternating in the same run, and measures its peak memory:
#   large   one large file per profile against `cat IN > OUT` of it (and cp)
#   perl    64 MiB texts against a perl one-liner that applies the full mask
#   files   a tree of many small files into one output folder against `cp -r` of the tree
#   memory  peak resident memory on many distinct addresses, a big typical text, a long run of
#           letters without a separator, and one very long address
#   check   --check of a large typical text against masking it (plain and --extended)
#   budget  peak resident memory and time on more distinct addresses than --memory holds, and the
#           result checked against the one made in memory
#
#   bench/run/cli_bench.sh [BIN_DIR]
#
# BIN_DIR holds veilmark-cli and veilmark_textgen (default: build/default/bin; build both targets
# with an optimised preset first). Every time is the fastest of VEILMARK_BENCH_RUNS runs (default
# 5), with the median beside it. Smaller sizes make a quick run:
#   VEILMARK_BENCH_ONLY        sections to run, comma-separated (default
#                              large,perl,files,memory,check,budget)
#   VEILMARK_BENCH_MIB         large-file size (256)
#   VEILMARK_BENCH_PERL_MIB    size of the texts against perl (64)
#   VEILMARK_BENCH_FILES       files in the tree (10000), of VEILMARK_BENCH_FILE_KIB KiB (20)
#   VEILMARK_BENCH_DISTINCT    distinct addresses of 34 characters in one file (2000000)
#   VEILMARK_BENCH_BIG_MIB     big typical text (1024)
#   VEILMARK_BENCH_LETTERS_MB  letters without a separator, in MB (250)
#   VEILMARK_BENCH_ADDRESS_MB  length of the one long address, in MB (100)
#   VEILMARK_BENCH_BUDGET_DISTINCT  distinct addresses past the budget (20000000)
#   VEILMARK_BENCH_BUDGET      --memory for them (256M)
#   VEILMARK_BENCH_JOBS        --jobs for veilmark-cli (default: its own, one per core)
#   TMPDIR                     where texts and results go (default /dev/shm, so that writes cost
#                              the same from run to run); everything is deleted at the end
set -euo pipefail

bin="${1:-build/default/bin}"
cli="$bin/veilmark-cli"
gen="$bin/veilmark_textgen"
runs="${VEILMARK_BENCH_RUNS:-5}"
only=",${VEILMARK_BENCH_ONLY:-large,perl,files,memory,check,budget},"
size="${VEILMARK_BENCH_MIB:-256}"
perl_size="${VEILMARK_BENCH_PERL_MIB:-64}"
file_count="${VEILMARK_BENCH_FILES:-10000}"
file_kib="${VEILMARK_BENCH_FILE_KIB:-20}"
distinct="${VEILMARK_BENCH_DISTINCT:-2000000}"
big="${VEILMARK_BENCH_BIG_MIB:-1024}"
letters_mb="${VEILMARK_BENCH_LETTERS_MB:-250}"
address_mb="${VEILMARK_BENCH_ADDRESS_MB:-100}"
budget_distinct="${VEILMARK_BENCH_BUDGET_DISTINCT:-20000000}"
budget="${VEILMARK_BENCH_BUDGET:-256M}"
cli_options="--quiet"
[[ -n "${VEILMARK_BENCH_JOBS:-}" ]] && cli_options+=" --jobs ${VEILMARK_BENCH_JOBS}"
for tool in "$cli" "$gen"; do
  [[ -x "$tool" ]] || { echo "cli_bench: $tool is missing; build it first" >&2; exit 2; }
done
if [[ ! -x /usr/bin/time ]]; then
  echo "cli_bench: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 2
fi
wanted() { [[ "$only" == *",$1,"* ]]; }

tmp_root="${TMPDIR:-}"
if [[ -z "$tmp_root" ]]; then
  tmp_root=/tmp
  [[ -d /dev/shm && -w /dev/shm ]] && tmp_root=/dev/shm
fi
work="$(mktemp -d "$tmp_root/veilmark-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Room for the largest case: a text and its result, with a copy beside them.
need_mib=$(( (size > big ? size : big) * 3 + 64 ))
avail_mib="$(df -Pm "$work" | awk 'NR == 2 { print $4 }')"
if (( avail_mib < need_mib )); then
  echo "cli_bench: $need_mib MiB needed in $work, $avail_mib MiB free" >&2
  exit 2
fi
echo "cli_bench: $(nproc) cores, texts and results in $work, fastest and median of $runs runs"

# The full mask as a regular expression: x for the local part and the first domain label.
perl_mask='s/(?<![A-Za-z0-9_.\-])([A-Za-z0-9_\-][A-Za-z0-9_.\-]*)@([A-Za-z0-9\-]+)((?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})(?![A-Za-z0-9\-])/("x" x length $1)."@".("x" x length $2).$3/ge'

# Microseconds that one command (a string for eval) took, in $took.
took=0
time_once() {
  local start="${EPOCHREALTIME/./}"
  eval "$1"
  local end="${EPOCHREALTIME/./}"
  took=$(( end - start ))
}

# "fastest median" in seconds of the microsecond times given.
fastest_and_median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f %.3f", v[1] / 1e6, m / 1e6 }'
}

# Runs the commands after the first argument in turn, $runs rounds, the first argument (a reset
# that removes the results of the round before) ahead of each round, outside the timing;
# ${timing[k]} is then "fastest median" of command k. The last round's results stay.
timing=()
alternate() {
  local reset="$1"; shift
  local -a all=()
  local k
  for (( round = 0; round < runs; round++ )); do
    k=0
    eval "$reset"
    for command in "$@"; do
      time_once "$command"
      all[k]="${all[k]:-} $took"
      k=$(( k + 1 ))
    done
  done
  timing=()
  for (( k = 0; k < $#; k++ )); do
    # shellcheck disable=SC2086
    timing[k]="$(fastest_and_median ${all[k]})"
  done
}

# Peak resident memory in MiB, wall and processor time in seconds of one run of a command.
peak_wall_cpu() {
  /usr/bin/time -f "%M %e %U %S" -o "$work/peak" "$@" > /dev/null
  awk '{ printf "%.1f %.2f %.2f\n", $1 / 1024, $2, $3 + $4 }' "$work/peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v limit="$2" -v dir="$3" \
  'BEGIN { ok = (dir == "max") ? v <= limit : v >= limit; print ok ? "ok" : "MISSED" }'; }
same_size() {
  [[ "$(stat -c %s "$1")" == "$(stat -c %s "$2")" ]] || { echo "cli_bench: $2 has the wrong size" >&2; exit 1; }
}

if wanted large; then
  echo
  echo "One large file against cat IN > OUT (and cp), $size MiB"
  printf "%-9s %15s %15s %15s %7s %9s %8s  %s\n" profile "cli s" "cat s" "cp s" \
    "cli/cat" "cpu s" "peak MiB" "target"
  declare -A cat_limit=([sparse]=1.5 [typical]=2.0 [dense]=4.0)
  declare -A fastest=()
  for profile in sparse typical dense typical16; do
    width=8; kind="$profile"
    [[ "$profile" == typical16 ]] && { width=16; kind=typical; }
    input="$work/$profile.txt"
    output="$work/${profile}_Anonymized.txt"
    "$gen" "$kind" "$size" "$width" "$input"
    cat "$input" > /dev/null  # warm: every tool reads from memory
    alternate "rm -f '$output' '$work/cat.out' '$work/cp.out'" \
      "'$cli' $cli_options '$input'" "cat '$input' > '$work/cat.out'" "cp '$input' '$work/cp.out'"
    same_size "$input" "$output"
    read -r cli_best cli_median <<< "${timing[0]}"
    read -r cat_best cat_median <<< "${timing[1]}"
    read -r cp_best cp_median <<< "${timing[2]}"
    fastest[$profile]="$cli_best"
    rm -f "$output" "$work/cat.out" "$work/cp.out"
    read -r peak _ cpu < <(peak_wall_cpu "$cli" $cli_options "$input")
    rm -f "$output" "$input"
    r_cat="$(ratio "$cli_best" "$cat_best")"
    if [[ -n "${cat_limit[$profile]:-}" ]]; then
      target="cli/cat<=${cat_limit[$profile]} $(verdict "$r_cat" "${cat_limit[$profile]}" max)"
    else
      r16="$(ratio "$cli_best" "${fastest[typical]}")"
      target="16-bit/8-bit $r16 (<=2 $(verdict "$r16" 2 max))"
    fi
    printf "%-9s %7s/%-7s %7s/%-7s %7s/%-7s %7s %9s %8s  %s\n" "$profile" "$cli_best" \
      "$cli_median" "$cat_best" "$cat_median" "$cp_best" "$cp_median" "$r_cat" "$cpu" "$peak" \
      "$target"
  done
  echo "(times: fastest/median in seconds)"
fi

if wanted perl; then
  echo
  echo "Against the perl one-liner, $perl_size MiB"
  printf "%-9s %15s %15s %9s  %s\n" profile "cli s" "perl s" "perl/cli" target
  for profile in sparse typical dense; do
    input="$work/$profile-perl.txt"
    output="$work/$profile-perl_Anonymized.txt"
    "$gen" "$profile" "$perl_size" 8 "$input"
    cat "$input" > /dev/null
    alternate "rm -f '$output' '$work/perl.out'" \
      "'$cli' $cli_options '$input'" "perl -pe '$perl_mask' '$input' > '$work/perl.out'"
    same_size "$input" "$output"
    read -r cli_best cli_median <<< "${timing[0]}"
    read -r perl_best perl_median <<< "${timing[1]}"
    rm -f "$input" "$output" "$work/perl.out"
    r_perl="$(ratio "$perl_best" "$cli_best")"
    target="-"
    [[ "$profile" != sparse ]] && target="perl/cli>=20 $(verdict "$r_perl" 20 min)"
    printf "%-9s %7s/%-7s %7s/%-7s %9s  %s\n" "$profile" "$cli_best" "$cli_median" \
      "$perl_best" "$perl_median" "$r_perl" "$target"
  done
fi

if wanted files; then
  echo
  echo "Many files: $file_count files of $file_kib KiB in a tree, into one output folder"
  tree="$work/tree"
  source_mib=$(( (file_count * file_kib + 1023) / 1024 + 1 ))
  "$gen" typical "$source_mib" 8 "$work/source.txt"
  # 100 files a folder; names unique across the tree, so no result takes another's place.
  perl -e 'my ($source, $count, $kib, $tree) = @ARGV;
    open my $in, "<:raw", $source or die "$source: $!";
    mkdir $tree or die "$tree: $!";
    for my $i (0 .. $count - 1) {
      my $folder = sprintf "%s/d%03d", $tree, int($i / 100);
      -d $folder or mkdir $folder or die "$folder: $!";
      read($in, my $bytes, $kib * 1024) == $kib * 1024 or die "$source is too short";
      open my $out, ">:raw", sprintf("%s/f%05d.txt", $folder, $i) or die "$!";
      print $out $bytes;
      close $out or die "$!";
    }' "$work/source.txt" "$file_count" "$file_kib" "$tree"
  rm -f "$work/source.txt"
  cat "$tree"/*/* > /dev/null
  alternate "rm -rf '$work/out' '$work/tree-copy'; mkdir '$work/out'" \
    "'$cli' $cli_options --output-dir '$work/out' '$tree'" "cp -r '$tree' '$work/tree-copy'"
  results="$(find "$work/out" -type f | wc -l)"
  (( results == file_count )) || { echo "cli_bench: $results results of $file_count" >&2; exit 1; }
  read -r cli_best cli_median <<< "${timing[0]}"
  read -r cp_best cp_median <<< "${timing[1]}"
  rm -rf "$work/out" "$work/tree-copy" "$tree"
  r_cp="$(ratio "$cli_best" "$cp_best")"
  printf "%-9s %15s %15s %9s\n" "" "cli s" "cp -r s" "cli/cp"
  printf "%-9s %7s/%-7s %7s/%-7s %9s  cli/cp<=1.5 %s\n" tree "$cli_best" "$cli_median" \
    "$cp_best" "$cp_median" "$r_cp" "$(verdict "$r_cp" 1.5 max)"
fi

if wanted memory; then
  echo
  echo "Peak resident memory (one run each)"
  printf "%-44s %9s %7s %7s  %s\n" text "peak MiB" "wall s" "cpu s" target
  memory_row() {  # name, limit in MiB, input
    local name="$1" limit="$2" input="$3"
    local output="${input%.txt}_Anonymized.txt"
    cat "$input" > /dev/null
    read -r peak wall cpu < <(peak_wall_cpu "$cli" $cli_options "$input")
    same_size "$input" "$output"
    rm -f "$input" "$output"
    printf "%-44s %9s %7s %7s  <=%s MiB %s\n" "$name" "$peak" "$wall" "$cpu" "$limit" \
      "$(verdict "$peak" "$limit" max)"
  }

  # Addresses of 34 characters, each once, one a line.
  perl -e 'my $n = shift; for my $i (0 .. $n - 1) {
      printf "person.%09d\@mailhst%06d.org\n", $i, $i % 1000000 }' "$distinct" \
    > "$work/distinct.txt"
  # 80 bytes an address, over what the program holds for any text.
  limit="$(awk -v n="$distinct" 'BEGIN { printf "%.1f", 80 * n / 1048576 + 23.4 }')"
  memory_row "$distinct distinct addresses of 34 characters" "$limit" "$work/distinct.txt"

  "$gen" typical "$big" 8 "$work/big.txt"
  memory_row "$big MiB typical text" 32 "$work/big.txt"

  head -c "$(( letters_mb * 1000000 ))" /dev/zero | tr '\0' 'a' > "$work/letters.txt"
  memory_row "$letters_mb MB of letters, no separator" 32 "$work/letters.txt"

  { head -c "$(( address_mb * 1000000 ))" /dev/zero | tr '\0' 'b'; printf '@example.com\n'; } \
    > "$work/address.txt"
  memory_row "one address of $address_mb MB" 32 "$work/address.txt"
fi

if wanted check; then
  echo
  echo "Check against masking, $size MiB typical text"
  input="$work/check.txt"
  output="$work/check_Anonymized.txt"
  "$gen" typical "$size" 8 "$input"
  cat "$input" > /dev/null
  # --check exits 1 on a text with unmasked addresses: that is its answer, not a failure.
  alternate "rm -f '$output'" \
    "'$cli' $cli_options '$input'" "'$cli' $cli_options --extended '$input'" \
    "'$cli' --check --quiet '$input' > /dev/null || [[ \$? == 1 ]]"
  same_size "$input" "$output"
  read -r mask_best mask_median <<< "${timing[0]}"
  read -r extended_best extended_median <<< "${timing[1]}"
  read -r check_best check_median <<< "${timing[2]}"
  rm -f "$input" "$output"
  r_check="$(ratio "$check_best" "$mask_best")"
  printf "%-9s %15s %15s %15s %11s\n" "" "mask s" "--extended s" "--check s" "check/mask"
  printf "%-9s %7s/%-7s %7s/%-7s %7s/%-7s %11s  check/mask<=1 %s\n" typical "$mask_best" \
    "$mask_median" "$extended_best" "$extended_median" "$check_best" "$check_median" "$r_check" \
    "$(verdict "$r_check" 1 max)"
  echo "(times: fastest/median in seconds)"
fi

if wanted budget; then
  echo
  echo "Past the memory budget: $budget_distinct distinct addresses of 34 characters, --memory $budget"
  printf "%-44s %9s %7s %7s  %s\n" text "peak MiB" "wall s" "cpu s" target
  input="$work/over.txt"
  output="$work/over_Anonymized.txt"
  perl -e 'my $n = shift; for my $i (0 .. $n - 1) {
      printf "person.%09d\@mailhst%06d.org\n", $i, $i % 1000000 }' "$budget_distinct" > "$input"
  # The same text masked by a line-by-line rule: every address is distinct and stands alone.
  sed 's/^[^@]*@[^.]*/xxxxxxxxxxxxxxxx@xxxxxxxxxxxxx/' "$input" > "$work/over.expected"
  cat "$input" > /dev/null
  read -r peak wall cpu < <(peak_wall_cpu "$cli" $cli_options --memory "$budget" "$input")
  cmp -s "$output" "$work/over.expected" || { echo "cli_bench: $output differs" >&2; exit 1; }
  rm -f "$input" "$output" "$work/over.expected"
  # The budget, and what the program holds for any text besides its tables.
  budget_mib="$(awk -v b="$budget" 'BEGIN { n = b + 0; u = substr(b, length(b));
    f = (u == "G" || u == "g") ? 1024 : (u == "M" || u == "m") ? 1 : (u == "K" || u == "k") ? 1 / 1024 : 1 / 1048576;
    print n * f }')"
  limit="$(awk -v b="$budget_mib" 'BEGIN { printf "%.1f", b + 23.4 }')"
  printf "%-44s %9s %7s %7s  <=%s MiB %s\n" "$budget_distinct distinct, --memory $budget" "$peak" \
    "$wall" "$cpu" "$limit" "$(verdict "$peak" "$limit" max)"
fi
