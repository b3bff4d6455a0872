#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the main job: Vidrax
# converts the given inputs (or a sample clip made here with ffmpeg) with its
# default settings, through the job queue, into x264 video with its audio,
# subtitles and chapters in mkv, and closes when the queue is done. Prints where
# the results are; exits 0 only when every job finished and every input gave a
# result that ffprobe reads. The results of the last run are removed first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

# The sample: H.264 video, two audio languages, an SRT subtitle and chapters.
make_sample() {
  local sample="$1" dir
  dir=$(dirname "$sample")
  mkdir -p "$dir"
  printf '1\n00:00:00,500 --> 00:00:02,000\nHello\n\n2\n00:00:02,500 --> 00:00:03,500\nGoodbye\n' \
    > "$dir/sample.srt"
  printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Closing\n' \
    > "$dir/chapters.txt"
  ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=4 \
         -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 \
         -f lavfi -i sine=frequency=660:sample_rate=48000:duration=4 \
         -i "$dir/sample.srt" -f ffmetadata -i "$dir/chapters.txt" \
         -map 0:v -map 1:a -map 2:a -map 3:s -map_chapters 4 \
         -c:v libx264 -preset ultrafast -c:a aac -c:s srt \
         -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger -metadata:s:s:0 language=eng \
         "$sample.part.mkv"
  mv "$sample.part.mkv" "$sample"
}

if [[ $# -eq 0 ]]; then
  input="$build/sample/sample.mkv"
  [[ -s "$input" ]] || make_sample "$input"
  set -- "$input"
fi
[[ "${1:-}" == "--" ]] && shift

# The run has settings of its own, so the user's saved settings neither change
# the result nor are changed by it: results go to build/release/run/output, the
# audio streams are all taken, the subtitles passed through, and the program
# closes when its queue is done.
run="$build/run"
output="$run/output"
if [[ -n "$(ls -A -- "$output" 2>/dev/null)" ]]; then
  echo "Removing the results of the last run from $output"
fi
rm -rf "$output" "$run/temp"
mkdir -p "$output" "$run/temp" "$run/config/Vidrax"
# Each run starts with an empty queue: the program would reload the queue it
# saved when the last run closed.
rm -f "$run/config/Vidrax/autosavedJobs.xml"
cat > "$run/config/Vidrax/GlobalDataModelDefaults.xml" <<EOF
<VidraxModel name="GlobalDataModel" version="140212">
 <VidraxData name="defaultOutputPath" value="$output"/>
 <VidraxData name="defaultTempPath" value="$run/temp"/>
 <VidraxData name="defaultContainer" value="mkv"/>
 <VidraxData name="autoPassthroughSubtitle" value="true"/>
</VidraxModel>
EOF
cat > "$run/config/Vidrax/MainTabModelDefaults.xml" <<'EOF'
<VidraxModel name="MainTabModel" version="140212">
 <VidraxData name="generateOutputName" value="true"/>
 <VidraxData name="audioHandling" value="auto add (all)"/>
</VidraxModel>
EOF
cat > "$run/config/Vidrax/JobManagerModelDefaults.xml" <<'EOF'
<VidraxModel name="JobManagerModel" version="140212">
 <VidraxData name="onQueueFinishedDo" value="close"/>
</VidraxModel>
EOF

# With a display the window shows while it works; without one the program
# runs on Qt's offscreen platform.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM=offscreen
fi
inputs=()
for input in "$@"; do
  inputs+=("$(realpath -- "$input")")
done
status=0
XDG_CONFIG_HOME="$run/config" timeout --signal=TERM "${VIDRAX_RUN_SECONDS:-1800}" \
  "$build/bin/Vidrax" -autoAdd addStart -- "${inputs[@]}" 2>&1 | tee "$run/console.log" || status=$?
if [[ $status -eq 124 ]]; then
  echo "Vidrax did not finish its queue within ${VIDRAX_RUN_SECONDS:-1800} s; see $run/console.log" >&2
  exit 1
fi

failed=0
for input in "${inputs[@]}"; do
  name=$(basename -- "$input")
  result="$output/${name%.*}.mkv"
  if [[ -s "$result" ]] && ffprobe -v error -show_entries format=duration -of csv=p=0 -- "$result" >/dev/null; then
    echo "Result: $result"
  else
    # An input that gave no job the program has already named, with why.
    if ! grep -qF -- "No job for $input: " "$run/console.log"; then
      echo "No result for $input (see $run/console.log)" >&2
    fi
    failed=1
  fi
done
# An input without a job, or a job that crashed or failed, leaves the program
# with a non-zero exit code, even where an output of the same name exists.
if [[ $status -ne 0 ]]; then
  without_job=$(grep -c '^No job for ' "$run/console.log" || true)
  unfinished=$(grep -c '^Job .* ended in state ' "$run/console.log" || true)
  summary=""
  if [[ $without_job -gt 0 ]]; then summary="$without_job input(s) gave no job"; fi
  if [[ $unfinished -gt 0 ]]; then summary="${summary:+$summary, }$unfinished job(s) did not finish"; fi
  echo "Vidrax ended with exit code $status${summary:+: $summary} (see $run/console.log)" >&2
  failed=1
fi
exit $failed
