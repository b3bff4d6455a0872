#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the main job:
# Vidrax on the given input, or on a short sample clip made here with ffmpeg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

input=${1:-}
if [[ -z "$input" ]]; then
  input="$build/sample/sample.mkv"
  if [[ ! -s "$input" ]]; then
    mkdir -p "$(dirname "$input")"
    ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
           -f lavfi -i sine=frequency=440:duration=2 \
           -c:v libx264 -preset ultrafast -c:a aac "$input.part.mkv"
    mv "$input.part.mkv" "$input"
  fi
fi

# Without a display the program runs on Qt's offscreen platform.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM=offscreen
fi
exec "$build/bin/Vidrax" "$input"
