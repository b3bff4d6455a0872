#!/usr/bin/env bash
# The one list of what Vidrax needs from Debian, shared by the run and test
# commands. Installs only what is missing, so a second call costs a second.
set -euo pipefail

BUILD_PACKAGES=(
  qtbase5-dev qtmultimedia5-dev qttools5-dev-tools qtkeychain-qt5-dev
  libqt5multimedia5-plugins libdeflate-dev nettle-dev pkg-config cmake ninja-build g++ ccache
  # The test build: clang with its sanitizer runtime, lld, and the symbolizer
  # that turns sanitizer reports (and leak suppressions) into function names.
  clang lld libclang-rt-14-dev llvm
  # The screen test asks the X server where windows stand.
  libxcb1-dev
)
TOOL_PACKAGES=(
  ffmpeg x264 x265 vpx-tools mkvtoolnix mediainfo mplayer mencoder sox lame
  vorbis-tools opus-tools flac ffmsindex lsdvd dvdauthor xvfb xauth x11-utils dbus-daemon
)
# The buttons' icons come from the desktop's icon theme; this one is used
# where the desktop names none.
DESKTOP_PACKAGES=(adwaita-icon-theme)
# What the tests use beside the tools: a font to attach to a subtitle,
# openssl with the system's certificate folder for the notice servers' TLS,
# and a window manager that frames the window on the tests' X server.
TEST_PACKAGES=(fonts-dejavu-core openssl ca-certificates openbox)

missing=()
for pkg in "${BUILD_PACKAGES[@]}" "${TOOL_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}" "${TEST_PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=()
  [[ $(id -u) -eq 0 ]] || SUDO=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
