#!/usr/bin/env bash
# Checks scripts/install.sh on the build's own files, without building: a fresh home gets the
# VST3 (with its factory data inside), the VST2, the program and the factory data in the XDG data
# folder; a second run leaves exactly the same files; the user's own controller map survives a
# reinstall and an uninstall; a --prefix install lays out lib/vst3, lib/vst, bin and share; the
# factory data (in the data folder and in the VST3 bundle) is installed read-only, by the script and
# by CMake's install rules.
# Usage: install-test.sh BUILD_DIR VST3_BUNDLE (the build's own bundle)
set -uo pipefail

repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
bundle="$2"
scratch="$(mktemp -d)"
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
failures=0
expect() {
    if ! eval "$1"; then
        echo "FAILED: $2"
        failures=$((failures + 1))
    fi
}
install() { bash "$repo/scripts/install.sh" --no-build --build-dir "$build" "$@" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; false; }; }
# Prints the files below the given places that carry a write permission (factory files should not);
# "missing" when the first place is not there.
writable_factory_files() { [ -e "$1" ] || echo missing; find "$@" -type f -perm /222 2>/dev/null; }
snapshot() { (cd "$1" && find . -exec sh -c 'if [ -f "$1" ]; then md5sum "$1"; else echo "dir $1"; fi' _ {} \; | sort); }

home="$scratch/home"
mkdir -p "$home"
export HOME="$home"
unset XDG_DATA_HOME OSMIRA_HOME
data="$home/.local/share/Halvane/Osmira"

expect 'install' "the first install into a fresh home"
for file in .vst3/Osmira.vst3/Contents/x86_64-linux/Osmira.so .vst3/Osmira.vst3/Contents/Resources/data.cpt5 \
    .vst3/Osmira.vst3/Contents/Resources/Patches/Init.xml .vst/Osmira.so .local/bin/Osmira \
    .local/share/Halvane/Osmira/data.cpt5 .local/share/Halvane/Osmira/Patches/Init.xml; do
    expect "[ -f \"$home/$file\" ]" "~/$file is installed"
done
expect '[ -x "$home/.local/bin/Osmira" ] && [ -x "$home/.vst/Osmira.so" ]' "the program and the VST2 module are executable"
expect '[ "$(ls "$data/Patches/Factory" | wc -l)" -eq "$(ls "$build/share/Halvane/Osmira/Patches/Factory" | wc -l)" ]' \
    "the whole Factory collection is installed"
bundle_data="$home/.vst3/Osmira.vst3/Contents/Resources"
expect '[ -z "$(writable_factory_files "$data/data.cpt5" "$data/Patches" "$bundle_data")" ]' "no write permission is set on the installed factory files"
expect '[ -n "$(find "$data/Patches/Factory" -maxdepth 0 ! -perm /222)" ] && [ -n "$(find "$bundle_data" -maxdepth 0 ! -perm /222)" ]' \
    "no file can be added to the installed factory folders"

mkdir -p "$data/CC" && echo "the user's map" >"$data/CC/Mine.hvcc"
first="$(snapshot "$home")"
expect 'install' "the second install"
expect '[ "$(snapshot "$home")" = "$first" ]' "a second install leaves the same files (no copy inside a copy, nothing left over)"

expect 'install --uninstall' "the uninstall"
for file in .vst3/Osmira.vst3 .vst/Osmira.so .local/bin/Osmira .local/share/Halvane/Osmira/data.cpt5 \
    .local/share/Halvane/Osmira/Patches; do
    expect "[ ! -e \"$home/$file\" ]" "the uninstall removes ~/$file"
done
expect '[ -f "$data/CC/Mine.hvcc" ]' "the user's controller map survives the uninstall"

export XDG_DATA_HOME="$scratch/xdg data"
expect 'install' "an install with XDG_DATA_HOME set"
expect '[ -f "$XDG_DATA_HOME/Halvane/Osmira/data.cpt5" ]' "the factory data goes to XDG_DATA_HOME"
unset XDG_DATA_HOME

prefix="$scratch/prefix"
expect 'install --prefix "$prefix"' "an install under a prefix"
for file in lib/vst3/Osmira.vst3/Contents/Resources/data.cpt5 lib/vst/Osmira.so bin/Osmira \
    share/Halvane/Osmira/data.cpt5 share/Halvane/Osmira/Patches/Init.xml; do
    expect "[ -f \"$prefix/$file\" ]" "<prefix>/$file is installed"
done
expect '[ -z "$(writable_factory_files "$prefix/share/Halvane/Osmira" "$prefix/lib/vst3/Osmira.vst3/Contents/Resources")" ]' \
    "the factory files installed under a prefix are not writable"
expect 'install --uninstall --prefix "$prefix"' "the uninstall under a prefix"
expect '[ -z "$(find "$prefix" -type f)" ]' "the uninstall under a prefix removes every file it installed"

cmake_prefix="$scratch/cmake prefix"
expect 'cmake --install "$build" --prefix "$cmake_prefix" >"$scratch/cmake-install.log" 2>&1 || { cat "$scratch/cmake-install.log"; false; }' \
    "CMake's install rules"
expect '[ -f "$cmake_prefix/share/Halvane/Osmira/Patches/Init.xml" ] && [ -f "$cmake_prefix/lib/vst3/Osmira.vst3/Contents/Resources/data.cpt5" ]' \
    "CMake installs the factory data"
expect '[ -z "$(writable_factory_files "$cmake_prefix/share/Halvane/Osmira" "$cmake_prefix/lib/vst3/Osmira.vst3/Contents/Resources")" ]' \
    "CMake installs the factory files read-only"
expect '[ -n "$(find "$bundle/Contents/Resources/data.cpt5" -perm -200)" ]' \
    "the build's own bundle stays writable for the build"

exit $((failures > 0))
