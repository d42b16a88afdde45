#!/usr/bin/env bash
# The README's recipes that spread a tree over hosts with GNU parallel, run here with local job
# slots (":" is this machine): their results equal those of one plain veilmark-cli run.
set -euo pipefail
cli="$(realpath "$1")"

parallel --version 2>/dev/null | grep -q '^GNU parallel' ||
  { echo "FAIL: GNU parallel is missing (scripts/setup installs it)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export PATH="$(dirname "$cli"):$PATH"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Names with spaces, a dotted folder, a name without extension or ending in a dot, three formats.
tree="$scratch/tree"
mkdir -p "$tree/letters" "$tree/logs.2026/deep"
printf 'Dear ann@example.com, cc Bob.Smith@Example.org\r\nCaf\xe9 \xab m.muller@example.net \xbb\r\n' \
  >"$tree/letters/to ann.txt"
printf '\xef\xbb\xbfFrom: z\xc3\xb6e@example.com <zoe.l@example.com>\n' >"$tree/logs.2026/mail"
{
  printf '\xff\xfe'
  printf 'Digest for list@example.org\nreply to joe@example.com\n' | iconv -f UTF-8 -t UTF-16LE
} >"$tree/logs.2026/deep/digest.txt"
printf 'x@example.com.' >"$tree/letters/a.b."
for i in $(seq 1 24); do
  printf 'user%d@example.com and USER%d@EXAMPLE.COM\n' "$i" "$i" >"$tree/letters/n$i.csv"
done

cp -r "$tree" "$scratch/plain"
veilmark-cli --quiet "$scratch/plain"

# Shared storage: every host sees the tree at the same path and writes each result beside its
# input. Here "2/:" gives this machine two job slots.
cp -r "$tree" "$scratch/shared"
find "$scratch/shared" -type f ! -name '*_Anonymized*' -print0 |
  parallel -0 -X --sshlogin 2/: veilmark-cli --quiet || fail "the shared-storage recipe failed"
diff -r "$scratch/plain" "$scratch/shared" || fail "the shared-storage recipe differs from a plain run"

# Files sent to each host and the results fetched back. parallel moves nothing for ":", so this
# runs the same command line here and checks that each name fetched back is a result.
cp -r "$tree" "$scratch/sent"
masked='{masked} s/(\.[^.\/]*)?$/_Anonymized$1/'
(cd "$scratch" && find sent -type f ! -name '*_Anonymized*' ! -name '.*' -print0 |
  parallel -0 --sshlogin 2/: --rpl "$masked" --transferfile {} --return {masked} --cleanup \
    veilmark-cli --quiet {}) 2> >(grep -v -- '--transferfile ignored' >&2) ||
  fail "the sending recipe failed"
diff -r "$scratch/plain" "$scratch/sent" || fail "the sending recipe differs from a plain run"
diff <(cd "$scratch/plain" && find . -type f -name '*_Anonymized*' | LC_ALL=C sort) \
  <(cd "$scratch/sent" && find . -type f ! -name '*_Anonymized*' -print0 |
    parallel -0 --rpl "$masked" echo {masked} | LC_ALL=C sort) ||
  fail "the names the sending recipe fetches back are not the results (< results, > fetched)"
echo "recipes: both equal a plain run"
