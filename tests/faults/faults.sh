#!/usr/bin/env bash
# Drives the real veilmark-cli into one fault and checks what users rely on afterwards: the
# output folder holds the earlier result or the complete new one (byte-equal to a clean run) and
# nothing else, the inputs are unchanged, and the exit status says what happened.
#
#   tests/faults/faults.sh FAULT CLI
#
# FAULT is a row of the table below. Exit 0: the promise held; 1: it did not; 77: the row cannot
# run here (said why). VEILMARK_SANITIZED=1 marks a sanitizer build, which cannot run under
# `ulimit -v`.
set -uo pipefail

fault="${1:?fault}"
cli="$(realpath "${2:?veilmark-cli}")"
self="$(realpath "$0")"

# The table of faults: each row sets up its files, brings on its fault and states the outcome.
#   kill        SIGKILL at 30 random moments (6 in sanitizer builds) during runs over a 32 MiB
#               file, half of them with an earlier result present
#   memory      a 60 MB address under a sweep of ulimit -v limits: a complete result, or a
#               failure (exit 1) and no result
#   changed     the input changes in place, same size, while the result is written: no result
#   full        the results' file system is full: no result, no temporary, the earlier one kept
#   collision   two inputs of the same name into one folder: the first result stays, exit 1
#   empty-path  an empty PATH (an unset variable): bad usage, nothing touched
# A sanitizer build runs many times slower and adds nothing to what a kill can show: fewer kills.
if [[ "${VEILMARK_SANITIZED:-0}" == 1 ]]; then
  readonly kill_runs=6
else
  readonly kill_runs=30
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/veilmark-faults.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL [$fault]: $*" >&2
  failures=$((failures + 1))
}
skip() {
  echo "SKIP [$fault]: $*"
  exit 77
}

# The one checker of the promise.
#   promise OUT NAME ACCEPTED... -- INPUT PRISTINE
# OUT holds nothing but NAME (or nothing at all when "absent" is accepted), and NAME's bytes are
# those of one of the ACCEPTED files; INPUT's folder holds nothing new and INPUT has PRISTINE's
# bytes.
promise() {
  local out="$1" name="$2"
  shift 2
  local accepted=()
  while [[ "$1" != "--" ]]; do
    accepted+=("$1")
    shift
  done
  local input="$2" pristine="$3"
  local found
  found="$(ls -A "$out")"
  if [[ -z "$found" ]]; then
    [[ " ${accepted[*]} " == *" absent "* ]] || fail "no result in $out"
  elif [[ "$found" != "$name" ]]; then
    fail "$out holds $(printf '%q ' $found)instead of $name alone"
  else
    local match=0 candidate
    for candidate in "${accepted[@]}"; do
      [[ "$candidate" != absent ]] && cmp -s "$out/$name" "$candidate" && match=1
    done
    ((match)) || fail "$out/$name is neither complete nor the earlier result ($(stat -c %s "$out/$name") bytes)"
  fi
  if [[ "$(ls -A "$(dirname "$input")")" != "$(basename "$input")" ]]; then
    fail "the input's folder holds $(ls -A "$(dirname "$input")" | tr '\n' ' ')"
  fi
  cmp -s "$input" "$pristine" || fail "the input $input changed"
}

expect_exit() {
  [[ "$1" == "$2" ]] || fail "exit status $1, expected $2"
}

# A text of about size bytes with addresses all through it.
make_text() {
  yes 'To: John.Doe@mails.com, cc ann@example.org; the quarterly plan is attached here.' |
    head -c "$2" >"$1"
}

# The result of a clean run over input, at reference.
clean_result() {
  local scratch="$work/clean"
  mkdir -p "$scratch"
  "$cli" --quiet --output-dir "$scratch" "$1" || fail "the clean run failed"
  mv "$scratch"/* "$2" && rmdir "$scratch"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

row_kill() {
  mkdir in out
  make_text in/big.txt $((32 << 20))
  cp in/big.txt pristine
  printf 'earlier result\n' >earlier
  local start
  start="$(now_ms)"
  clean_result in/big.txt reference
  local span=$(($(now_ms) - start + 20))
  echo "a clean run takes about $((span - 20)) ms; killing at random moments within $span ms"
  local run delay pid
  for ((run = 1; run <= kill_runs; run++)); do
    rm -rf out && mkdir out
    if ((run % 2 == 0)); then
      cp earlier out/big_Anonymized.txt
    fi
    delay=$((RANDOM % span))
    "$cli" --quiet --output-dir out in/big.txt &
    pid=$!
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if ((run % 2 == 0)); then
      promise out big_Anonymized.txt earlier reference -- in/big.txt pristine
    else
      promise out big_Anonymized.txt absent reference -- in/big.txt pristine
    fi
    ((failures)) && { echo "after a kill at $delay ms, run $run" >&2; return; }
  done
}

row_memory() {
  [[ "${VEILMARK_SANITIZED:-0}" == 1 ]] && skip "sanitizer builds cannot run under ulimit -v"
  mkdir in out
  { printf 'Dear '; head -c 60000000 /dev/zero | tr '\0' a; printf '@mails.com, hello\n'; } >in/h.txt
  cp in/h.txt pristine
  clean_result in/h.txt reference
  # Where the memory runs out moves with every change of the engine: a sweep of limits finds
  # the steps that can fail, and whatever fails must leave no result behind. A long address no
  # longer costs memory by its length, so the lowest limits are those that fail.
  local limit status failed=0
  for limit in 30000 35000 40000 45000 50000 75000 100000 150000 200000 250000 300000; do
    rm -rf out && mkdir out
    (ulimit -v "$limit" && exec "$cli" --quiet --output-dir out in/h.txt) 2>err
    status=$?
    case "$status" in
      0) promise out h_Anonymized.txt reference -- in/h.txt pristine ;;
      1)
        failed=1
        promise out h_Anonymized.txt absent -- in/h.txt pristine
        ;;
      *) fail "exit status $status" ;;
    esac
    ((failures)) && { echo "under ulimit -v $limit: $(cat err)" >&2; return; }
  done
  ((failed)) || fail "no limit made the masking fail"
}

row_changed() {
  mkdir in out
  local size=$((64 << 20)) attempt pid status
  for ((attempt = 1; attempt <= 5; attempt++)); do
    rm -rf out && mkdir out
    make_text in/big.txt "$size"
    "$cli" --quiet --output-dir out in/big.txt 2>err &
    pid=$!
    # The writing pass has begun once the program holds a file of the output folder open.
    local writing=0
    while kill -0 "$pid" 2>/dev/null; do
      if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q -- "$work/out/"; then
        writing=1
        break
      fi
      sleep 0.005
    done
    if ((writing)); then
      printf ' zz new@leak.com zz ' | dd of=in/big.txt bs=1 seek=$((size - 1000)) conv=notrunc status=none
      wait "$pid"
      status=$?
      expect_exit "$status" 1
      [[ -z "$(ls -A out)" ]] || fail "out holds $(ls -A out | tr '\n' ' ')after the input changed"
      grep -q 'new@leak.com' out/* 2>/dev/null && fail "the changed address stands readable"
      return
    fi
    wait "$pid"
    size=$((size * 2))  # ended before it could be caught writing: a larger file takes longer
  done
  fail "never caught the program in its writing pass"
}

row_full() {
  if [[ "${VEILMARK_FULL_INSIDE:-}" != 1 ]]; then
    # Again, inside a private mount namespace where a tiny file system can be mounted.
    unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m refused)"
    VEILMARK_FULL_INSIDE=1 unshare -m bash "$self" full "$cli"
    exit $?
  fi
  mkdir in out
  mount -t tmpfs -o size=1m tmpfs out 2>/dev/null || skip "mounting a tmpfs is refused here"
  make_text in/mid.txt $((2 << 20))
  cp in/mid.txt pristine
  printf 'earlier result\n' >earlier
  cp earlier out/mid_Anonymized.txt
  "$cli" --quiet --output-dir out in/mid.txt 2>err
  expect_exit "$?" 1
  # The result by its name, not the hidden temporary that stood for it (.mid_Anonymized.txt.*).
  grep -q 'mid_Anonymized\.txt' err && ! grep -q '\.mid_Anonymized\.txt\.' err ||
    fail "the report does not name the result: $(cat err)"
  promise out mid_Anonymized.txt earlier -- in/mid.txt pristine
  umount out
}

row_collision() {
  mkdir -p a b out
  printf 'first ann@example.org\n' >a/x.txt
  printf 'second bob@example.org\n' >b/x.txt
  cp a/x.txt pristine
  clean_result a/x.txt reference
  "$cli" --quiet --output-dir out a/x.txt b/x.txt 2>err
  expect_exit "$?" 1
  [[ "$(wc -l <err)" == 1 ]] || fail "expected one report, got: $(cat err)"
  promise out x_Anonymized.txt reference -- a/x.txt pristine
  cmp -s b/x.txt <(printf 'second bob@example.org\n') || fail "b/x.txt changed"
}

row_empty_path() {
  mkdir here
  printf 'keep me\n' >here/_Anonymized
  cp here/_Anonymized pristine
  (cd here && exec "$cli" "") 2>err
  expect_exit "$?" 2
  grep -q 'Usage:' err || fail "no usage text: $(cat err)"
  cmp -s here/_Anonymized pristine || fail "./_Anonymized was touched"
  [[ "$(ls -A here)" == _Anonymized ]] || fail "here holds $(ls -A here | tr '\n' ' ')"
}

case "$fault" in
  kill | memory | changed | full | collision | empty-path) "row_${fault//-/_}" ;;
  *)
    echo "faults.sh: no fault named '$fault'" >&2
    exit 2
    ;;
esac
((failures == 0))
