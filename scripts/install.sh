#!/usr/bin/env bash
# Installs Osmira: the VST3 and VST2 plug-ins, the standalone program and the factory data (image
# archive, Init patch, Factory collection), building them first when needed.
#
#   bash scripts/install.sh                     for you: ~/.vst3/Osmira.vst3, ~/.vst/Osmira.so,
#                                               ~/.local/bin/Osmira and the factory data in
#                                               ${XDG_DATA_HOME:-~/.local/share}/Halvane/Osmira
#   sudo bash scripts/install.sh --system       for every user, under /usr/local
#   sudo bash scripts/install.sh --prefix DIR   for every user, under DIR: lib/vst3, lib/vst, bin,
#                                               share/Halvane/Osmira
#   bash scripts/install.sh --uninstall [--system | --prefix DIR]
#                                               removes what the install put there
#
# Other options: --build-dir DIR (default build/release), --no-build (install what is built).
# Missing folders are created; running it again replaces the installed files. The factory data is
# installed read-only. Your own patches, controller maps and settings are never touched, by
# installing or by uninstalling.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=""
build_dir="build/release"
build=1
uninstall=0

usage() {
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

while [ $# -gt 0 ]; do
    case "$1" in
        --system) prefix="/usr/local" ;;
        --prefix)
            [ $# -ge 2 ] || usage 2
            prefix="$2"
            shift
            ;;
        --prefix=*) prefix="${1#--prefix=}" ;;
        --build-dir)
            [ $# -ge 2 ] || usage 2
            build_dir="$2"
            shift
            ;;
        --no-build) build=0 ;;
        --uninstall) uninstall=1 ;;
        -h | --help) usage 0 ;;
        *)
            echo "install.sh: unknown option: $1" >&2
            usage 2
            ;;
    esac
    shift
done

if [ -n "$prefix" ]; then
    case "$prefix" in
        /*) ;;
        *) prefix="$PWD/$prefix" ;;
    esac
    vst3_dir="$prefix/lib/vst3"
    vst_dir="$prefix/lib/vst"
    bin_dir="$prefix/bin"
    data_dir="$prefix/share/Halvane/Osmira"
else
    : "${HOME:?install.sh: HOME is not set}"
    if [ "$(id -u)" -eq 0 ] && [ "$uninstall" -eq 0 ]; then
        echo "Installing for root only; for every user: sudo bash scripts/install.sh --system"
    fi
    data_home="${XDG_DATA_HOME:-}"
    case "$data_home" in
        /*) ;;
        *) data_home="$HOME/.local/share" ;; # unset or not absolute: the XDG default
    esac
    vst3_dir="$HOME/.vst3"
    vst_dir="$HOME/.vst"
    bin_dir="$HOME/.local/bin"
    data_dir="$data_home/Halvane/Osmira"
fi

bundle_target="$vst3_dir/Osmira.vst3"
vst_target="$vst_dir/Osmira.so"
program_target="$bin_dir/Osmira"

# The factory data, installed read-only: the program never changes it, and a change made by hand
# would be lost at the next install anyway.
factory_items=("$data_dir/data.cpt5" "$data_dir/Patches/Init.xml" "$data_dir/Patches/Factory" "$bundle_target/Contents/Resources")

# Read-only folders keep their files even from their owner: they are made writable before removal.
remove_tree() {
    local item
    for item in "$@"; do
        if [ -e "$item" ] || [ -L "$item" ]; then
            [ -L "$item" ] || chmod -R u+w "$item"
            rm -rf "$item"
        fi
    done
}

# Removes what an install put there: never the user's controller maps ("CC") or anything else.
remove_installed() {
    remove_tree "$bundle_target" "$vst_target" "$program_target" \
        "$data_dir/data.cpt5" "$data_dir/Patches/Init.xml" "$data_dir/Patches/Factory"
    rmdir "$data_dir/Patches" "$data_dir" "$(dirname "$data_dir")" 2>/dev/null || true
}

if [ "$uninstall" -eq 1 ]; then
    remove_installed
    echo "Removed Osmira from $bundle_target, $vst_target, $program_target and $data_dir."
    exit 0
fi

factory="$build_dir/share/Halvane/Osmira"

if [ "$build" -eq 1 ]; then
    # Under sudo the build stays the user's: it runs as the owner of the repository.
    as_owner=()
    owner="$(stat -c %U .)"
    if [ "$(id -u)" -eq 0 ] && [ "$owner" != root ] && [ "$owner" != UNKNOWN ]; then
        as_owner=(runuser -u "$owner" --)
    fi

    bash scripts/install-dependencies.sh
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        "${as_owner[@]}" cmake --preset release -DOSMIRA_BUILD_TESTS=OFF
    fi
    "${as_owner[@]}" cmake --build "$build_dir" --target Osmira_VST3 Osmira_VST Osmira_Standalone \
        osmira_vst3_resources osmira_factory_archive osmira_factory_init_patch osmira_factory_collection
fi

# The plug-ins and the program lie in a folder named after the build's type (Release; RelWithDebInfo
# in the sanitizer builds, Debug).
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)"
artefacts="$build_dir/Osmira_artefacts/${build_type:-Release}"

for needed in "$artefacts/VST3/Osmira.vst3/Contents/Resources/data.cpt5" "$artefacts/VST/Osmira.so" \
    "$artefacts/Standalone/Osmira" "$factory/data.cpt5" "$factory/Patches/Init.xml" "$factory/Patches/Factory"; do
    if [ ! -e "$needed" ]; then
        echo "install.sh: $needed is missing: build first (without --no-build)" >&2
        exit 1
    fi
done

# Copies a file or folder to a new name beside the target, then renames it into place: a host
# that has the old module loaded keeps it intact, and an interrupted install leaves no half copy.
place() {
    local source="$1" target="$2"
    local staging
    staging="$(dirname "$target")/.$(basename "$target").new"
    mkdir -p "$(dirname "$target")"
    remove_tree "$staging"
    cp -R "$source" "$staging"
    if [ -n "$prefix" ]; then
        chmod -R u+rwX,go+rX,go-w "$staging" # readable by every user whatever the umask
    fi
    remove_tree "$target"
    mv "$staging" "$target"
}

place "$artefacts/VST3/Osmira.vst3" "$bundle_target"
place "$artefacts/VST/Osmira.so" "$vst_target"
place "$artefacts/Standalone/Osmira" "$program_target"
place "$factory/data.cpt5" "$data_dir/data.cpt5"
place "$factory/Patches/Init.xml" "$data_dir/Patches/Init.xml"
place "$factory/Patches/Factory" "$data_dir/Patches/Factory"
chmod -R a-w "${factory_items[@]}"

cat <<EOF
Installed Osmira:
  VST3 plug-in        $bundle_target
  VST2 plug-in        $vst_target
  standalone program  $program_target
  factory data        $data_dir
Hosts that scan $vst3_dir find the VST3 at their next scan. For the VST2, the host must look in
$vst_dir: in Ardour add it under Preferences > Plugins > VST > "Linux VST2 Path".
EOF

case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "$bin_dir is not on your PATH: start the program as $program_target" ;;
esac
