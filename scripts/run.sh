#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the main job:
# Vidrax on the given inputs, or on a short sample clip made here with ffmpeg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

if [[ $# -eq 0 ]]; then
  input="$build/sample/sample.mkv"
  if [[ ! -s "$input" ]]; then
    mkdir -p "$(dirname "$input")"
    ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
           -f lavfi -i sine=frequency=440:duration=2 \
           -c:v libx264 -preset ultrafast -c:a aac "$input.part.mkv"
    mv "$input.part.mkv" "$input"
  fi
  set -- "$input"
fi

# With a display the window stays until the user closes it. Without one the
# program runs on Qt's offscreen platform, where nobody can close it, so it is
# given a while to start up and analyse, then ended.
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/bin/Vidrax" "$@"
fi
export QT_QPA_PLATFORM=offscreen
status=0
timeout --signal=TERM "${VIDRAX_OFFSCREEN_SECONDS:-15}" "$build/bin/Vidrax" "$@" || status=$?
if [[ $status -eq 124 ]]; then
  echo "Vidrax ran offscreen for ${VIDRAX_OFFSCREEN_SECONDS:-15} s and was closed."
  status=0
fi
exit $status
