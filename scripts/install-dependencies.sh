#!/usr/bin/env bash
# Installs the Debian packages that building Osmira needs, only those that are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config juce-modules-source fst-dev libgtest-dev libjack-jackd2-dev
          x11-utils libxtst-dev imagemagick
          # another XML parser, which the tests ask whether every file the instrument writes is XML
          libxml2-dev
          # compiles each header on its own for the header check (its precompiled headers load fastest)
          clang
          # a window manager for the window tests that run under one
          openbox
          # the plug-in validators' run-time libraries, and a virtual display for their editor tests
          libflac12 libvorbis0a libvorbisfile3 libvorbisenc2 libogg0 libpng16-16 libjpeg62-turbo libfreetype6
          libasound2 libbrotli1 xvfb xauth
          "$@")
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
