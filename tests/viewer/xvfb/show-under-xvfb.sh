#!/bin/bash
# Shows framescope for real on a virtual X display, against the AviSynth
# stand-in: it opens a script, marks a range with the buttons and the slider,
# is screenshot with ffmpeg, closed like a user would close it, and its
# standard output (with the "Cut: " lines) is kept beside the screenshots.
# Not part of the suite (CI runs offscreen); needs Xvfb, ffmpeg, gcc and the
# X11 headers. Usage: show-under-xvfb.sh <build folder>
set -euo pipefail
build=$(realpath "${1:?build folder}")
here=$(dirname "$(realpath "$0")")
out="$build/tests/viewer-output"
work=$(mktemp -d)
mkdir -p "$out"
display=:78
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

gcc "$here/CloseViewerWindow.c" -o "$work/close" -lX11
gcc "$here/ClickAt.c" -o "$work/click" -lX11 "$(ls /usr/lib/*/libXtst.so.6 | head -n1)"

Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
printf 'width=640\nheight=360\nframes=250\npixel=YV12\nreturn last\n' >"$work/demo.avs"

DISPLAY=$display QT_QPA_PLATFORM=xcb LD_LIBRARY_PATH="$build/tests/fakeavisynth" ASAN_OPTIONS=detect_leaks=0 \
    "$build/bin/framescope" "$work/demo.avs" 1 --cutSupport "--cuts=150-200#abc#90-80" \
    >"$out/xvfb-stdout.txt" 2>"$out/xvfb-stderr.txt" &
viewer=$!
for _ in $(seq 1 100); do
    grep -q "finished initializing" "$out/xvfb-stdout.txt" && break
    sleep 0.2
done
sleep 1
ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$display" -frames:v 1 "$out/framescope-xvfb.png"
# Next three times, Cut-Start, a click on the slider, Cut-End, Add to Cut-List
# (places of the window's first layout at this screen size).
DISPLAY=$display "$work/click" 389 393 389 393 389 393 911 12 400 371 400 371 911 39 911 393
sleep 1
ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$display" -frames:v 1 "$out/framescope-xvfb-cuts.png"
DISPLAY=$display "$work/close"
wait "$viewer" && status=0 || status=$?
echo "exit status: $status" >>"$out/xvfb-stdout.txt"
grep "^Cut:" "$out/xvfb-stdout.txt"
