#!/usr/bin/env bash
# Builds the .deb of this build, unpacks it into a scratch root as dpkg would install it, and runs
# what it holds from there: the package must hold exactly what an installed Veilmark needs.
set -euo pipefail
build=$1 version=$2 probe=$3 built_cli=$4 sources=$5

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Packed into the scratch folder, apart from the package a build may have made.
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack could not build the package"
fi
debs=("$scratch"/out/veilmark_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "no veilmark_${version}_*.deb in $(ls "$scratch/out")"
deb=${debs[0]}
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for library in libc6 libstdc++6 libqt6widgets6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Every file, and nothing else: no test, benchmark or build leftover is installed.
expected=(
  usr/bin/veilmark
  usr/bin/veilmark-cli
  usr/share/applications/com.quorrel.veilmark.desktop
  usr/share/bash-completion/completions/veilmark-cli
  usr/share/doc/veilmark/changelog.gz
  usr/share/doc/veilmark/copyright
  usr/share/icons/hicolor/16x16/apps/veilmark.png
  usr/share/icons/hicolor/256x256/apps/veilmark.png
  usr/share/icons/hicolor/32x32/apps/veilmark.png
  usr/share/icons/hicolor/48x48/apps/veilmark.png
  usr/share/icons/hicolor/scalable/apps/veilmark.svg
  usr/share/man/man1/veilmark-cli.1.gz
  usr/share/man/man1/veilmark.1.gz
  usr/share/metainfo/com.quorrel.veilmark.metainfo.xml
  usr/share/veilmark/HAND-M.CUR
  usr/share/veilmark/drag.ico
  usr/share/veilmark/x/o.cjs
)
while IFS= read -r -d '' sample; do
  expected+=("usr/share/veilmark/Samples/$(basename "$sample")")
done < <(find "$sources/resources/Samples" -type f -print0)
diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
  <(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort) ||
  fail "the package holds other files than expected (< expected, > packaged)"

for program in veilmark veilmark-cli; do
  if readelf -S "$root/usr/bin/$program" | grep -Eq '\.(symtab|debug_info)'; then
    fail "$program is not stripped"
  fi
done

cli="$root/usr/bin/veilmark-cli"
[ "$("$cli" --version)" = "veilmark-cli $version" ] || fail "--version says: $("$cli" --version)"

# The installed program masks as the built one does, byte for byte.
mkdir -p "$scratch/installed" "$scratch/built"
for sample in "$root/usr/share/veilmark/Samples"/*; do
  cp "$sample" "$scratch/installed/"
  cp "$sample" "$scratch/built/"
done
"$cli" --quiet "$scratch/installed"
"$built_cli" --quiet "$scratch/built"
results=0
for result in "$scratch/installed"/*_Anonymized.*; do
  name="$(basename "$result")"
  cmp "$result" "$scratch/built/$name" || fail "$name differs from the built program's result"
  input="$scratch/installed/${name/_Anonymized/}"
  if cmp -s "$result" "$input"; then
    fail "$name equals its input: nothing was masked"
  fi
  results=$((results + 1))
done
[ "$results" -gt 0 ] || fail "no result written"

# The window looks beside its executable first, then in ../share/veilmark: placed where the
# installed window stands, the probe finds the installed data; in the build it finds its own.
cp "$probe" "$root/usr/bin/"
found="$("$root/usr/bin/$(basename "$probe")")"
[ "$found" = "$root/usr/share/veilmark" ] || fail "installed, the data folder is $found"
found="$("$probe")"
[ "$found" = "$(dirname "$probe")" ] || fail "in the build, the data folder is $found"

# The installed window starts and stays up until ended. Its samples folder is not the user's to
# write (as root, the window runs as "nobody" for that), so its first start copies the samples
# into the user's data folder and records the copies.
home="$scratch/home"
mkdir -p "$home"
chmod 755 "$scratch"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
else
  chmod a-w "$root/usr/share/veilmark/Samples"
fi
status=0
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  timeout 8 "${as_user[@]}" "$root/usr/bin/veilmark" >"$scratch/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || {
  cat "$scratch/window.log" >&2
  fail "the installed window ended by itself with status $status"
}
grep -q '^Snapshot=.' "$home/config/Quorrel/Veilmark.conf" ||
  fail "the installed window recorded no samples"
diff -r "$root/usr/share/veilmark/Samples" "$home/data/Quorrel/Veilmark/Samples" ||
  fail "the user's copies of the samples differ from the installed ones"

appstreamcli validate --no-net "$root/usr/share/metainfo/com.quorrel.veilmark.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/com.quorrel.veilmark.desktop"
bash -n "$root/usr/share/bash-completion/completions/veilmark-cli"
echo "package: all checks passed"
