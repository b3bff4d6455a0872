// The reader of tool calls against the tools themselves: each row is a call
// of a tool Debian ships, run once on a scratch folder, and every file the
// tool left there must be one the reading names (written, a companion, or
// in a folder named for files of its own naming), while the files each row's
// options are to write are there. A reader that misses what its tool
// writes, under its own name or beside it, fails here. Each row's value is
// also given as a file in a folder the test watches (inotify): a tool that
// opens it where the reading names no file read shows a value that is in
// truth a file, or a flag that is in truth a file's option.
#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "core/process/ToolProcess.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// How each table's rows are called: "<table> [@variant]: <call>", the row
// at {row}. {out} is the scratch folder, {y4m}, {wav}, {mkv} small clips,
// {in:<name>} a sample file of the inputs below.
const char *const baseCalls = R"(
x264: x264 --quiet --frames 2 -o {out}/base.264 {row} {y4m}
x264 @raw: x264 --quiet --frames 2 --input-res 64x64 -o {out}/base.264 {row} {yuv}
x264 @mkv: x264 --quiet --frames 2 -o {out}/base.264 {row} {mkv}
x265: x265 --log-level error --frames 2 {row} {y4m} {out}/base.265
x265 @named: x265 --log-level error --frames 2 -o {out}/base.265 {row}
x265 @noout: x265 --log-level error --frames 2 {row} {y4m}
vpxenc: vpxenc --quiet --limit=2 -o {out}/base.webm {row} {y4m}
vpxenc @vp8: vpxenc --quiet --limit=2 --codec=vp8 -o {out}/base.webm {row} {y4m}
mkvmerge: mkvmerge -q -o {out}/base.mkv {row} {mkv}
mkvmerge @identify: mkvmerge {row} {mkv}
mkvmerge @noout: mkvmerge -q {row} {mkv}
mkvmerge @webm: mkvmerge -q -o {out}/base.webm {row} {webm}
mkvextract: mkvextract {mkv} tracks {row} 0:{out}/base.h264
mkvextract @chapters: mkvextract {mkv} chapters {row} {out}/base.txt
mkvextract modes: mkvextract {mkv} {row}
mkvextract modes @attached: mkvextract {attached} {row}
ffmpeg: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -c copy {row} {out}/base.mkv
ffmpeg @in: ffmpeg -nostdin -v error {row} -i {mkv} -t 0.2 -c copy {out}/base.mkv
ffmpeg @enc: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -c:v libx264 -preset ultrafast -c:a aac {row} {out}/base.mkv
ffmpeg @only: ffmpeg -nostdin -v error {row}
ffmpeg @mp4: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:v -map 0:a:0 -c:v libx264 -preset ultrafast -c:a aac {row} {out}/base.mp4
ffmpeg @mp4v: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:v -c:v libx264 -preset ultrafast {row} {out}/base.mp4
ffmpeg @v: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:v -c copy {row} {out}/base.mkv
ffmpeg @venc: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:v -c:v libx264 -preset ultrafast {row} {out}/base.mkv
ffmpeg @attached: ffmpeg -nostdin -v error {row} -i {attached}
ffmpeg @x265: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -c:v libx265 -preset ultrafast -an {row} {out}/base.mkv
ffmpeg filters: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -c:v libx264 -preset ultrafast -c:a aac -vf {row} {out}/base.mkv
ffmpeg filters @af: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -c:v copy -c:a aac -af {row} {out}/base.mkv
ffmpeg filters @complex: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -filter_complex {row} -c:v libx264 -preset ultrafast -c:a aac {out}/base.mkv
ffmpeg filters @src: ffmpeg -nostdin -v error -f lavfi -i {row} -t 0.2 {out}/base.mkv
ffmpeg formats: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:v -c copy -f {row} {out}/base.out
ffmpeg input formats: ffmpeg -nostdin -v error -f {row} -t 0.2 -c:v libx264 -preset ultrafast {out}/base.mkv
ffmpeg input formats @meta: ffmpeg -nostdin -v error -f {row} -i {mkv} -map 1 -map_metadata 0 -c copy -t 0.2 {out}/base.mkv
ffmpeg formats @a: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:a:0 -f {row} {out}/base.out
ffmpeg formats @v: ffmpeg -nostdin -v error -i {mkv} -t 0.2 -map 0:v -f {row} {out}/base.out
ffmpeg formats @s: ffmpeg -nostdin -v error -i {mkv} -map 0:s -f {row} {out}/base.out
player: mplayer -quiet -vo null -ao null -frames 2 {row} {mkv}
player @mencoder: mencoder -quiet {row} {mkv} -frames 2 -nosound -ovc copy -o {out}/base.avi
player @yuv: mplayer -quiet -vo null -ao null -frames 2 -demuxer rawvideo {row} {yuv}
player @pcm: mplayer -quiet -vo null -ao null -demuxer rawaudio {row} {pcm}
player @sound: mencoder -quiet {row} {mkv} -frames 2 -ovc copy -oac pcm -o {out}/base.avi
player @mpeg: mencoder -quiet {mkv} -frames 2 -nosound -ovc lavc -lavcopts vcodec=mpeg2video -of mpeg -o {out}/base.mpg {row}
player @lame: mencoder -quiet {mkv} -frames 2 -ovc copy -oac mp3lame -o {out}/base.avi {row}
player @xvid: mencoder -quiet {mkv} -frames 2 -nosound -ovc xvid -o {out}/base.avi {row}
player @lavf: mencoder -quiet {mkv} -frames 2 -nosound -ovc copy -of lavf -o {out}/base.mkv {row}
player @x264: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc x264 -o {out}/base.avi {row}
player @noout: mencoder -really-quiet {row} {mkv} -frames 2 -nosound -ovc copy
player @reads: mencoder -really-quiet -nofontconfig {mkv} -sub {in:sub.srt} -frames 2 -nosound -ovc lavc -o {out}/base.avi {row}
player @lavc: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc lavc -o {out}/base.avi {row}
player audio drivers: mplayer -really-quiet -vo null -frames 2 -ao {row} {mkv}
player video drivers: mplayer -really-quiet -ao null -frames 2 -vo {row} {mkv}
player filters: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc lavc -o {out}/base.avi -vf {row}
player filters @af: mencoder -really-quiet {mkv} -frames 2 -ovc copy -oac pcm -o {out}/base.avi -af {row}
ffmpeg x264 keys: ffmpeg -nostdin -v warning -i {mkv} -t 0.2 -map 0:v -c:v libx264 -preset ultrafast -x264-params {row} {out}/base.mkv
ffmpeg x265 keys: ffmpeg -nostdin -v warning -i {mkv} -t 0.2 -map 0:v -c:v libx265 -preset ultrafast -x265-params {row} {out}/base.mkv
mencoder x264 keys: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc x264 -o {out}/base.avi -x264encopts {row}
player lavcopts keys: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc lavc -o {out}/base.avi -lavcopts {row}
player lavcopts keys @audio: mencoder -really-quiet {mkv} -frames 2 -ovc copy -oac lavc -o {out}/base.avi -lavcopts {row}
player lavdopts keys: mplayer -really-quiet -vo null -ao null -frames 2 -lavdopts {row} {mkv}
player lavfdopts keys: mplayer -really-quiet -vo null -ao null -frames 2 -demuxer lavf -lavfdopts {row} {mkv}
player lavfopts keys: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc copy -of lavf -o {out}/base.mkv -lavfopts {row}
player lameopts keys: mencoder -really-quiet {mkv} -frames 2 -ovc copy -oac mp3lame -o {out}/base.avi -lameopts {row}
player mpegopts keys: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc lavc -lavcopts vcodec=mpeg2video -of mpeg -o {out}/base.mpg -mpegopts {row}
player mpegopts keys @drop: mencoder -really-quiet {mkv} -frames 2 -nosound -ovc lavc -lavcopts vcodec=mpeg2video -of mpeg -o {out}/base.mpg -mpegopts {row}
sox: sox {row} {wav} {out}/base.wav
sox @out: sox {wav} {row} {out}/base.wav
sox @flac: sox {wav} {row} {out}/base.flac
sox effects: sox {wav} {out}/base.wav {row}
sox effects @temp: sox --temp {out}/tmp {wav} {out}/base.wav {row}
lame: lame --silent {row} {wav} {out}/base.mp3
lame @mp3: lame --silent {row} {mp3} {out}/base.mp3
opusenc: opusenc --quiet {row} {wav} {out}/base.opus
opusenc @raw: opusenc --quiet --raw {row} {wav} {out}/base.opus
oggenc: oggenc --quiet -o {out}/base.ogg {row} {wav}
oggenc @raw: oggenc --quiet -o {out}/base.ogg -r {row} {wav}
flac: flac --silent -o {out}/base.flac {row} {wav}
flac @raw: flac --silent -o {out}/base.flac --force-raw-format --endian little --sign signed --channels 2 --bps 16 --sample-rate 48000 {row} {pcm}
ffmsindex: ffmsindex {row} {mkv} {out}/base.ffindex
)";

// What a row is given where "1" (a value), nothing (a flag), a file in the
// scratch folder (an output) or "null" (a filter list) won't do, or why it
// can't be run here: "<table>: <name> [@variant] <what follows the name>" or
// "<table>: <name> ! <reason>". A row of a list is called as what follows
// it, or as its name. An input's sample ending in " ?": its tool reads the
// file but says nothing where it is missing.
const char *const samples = R"(
x264: --cqmfile {in:cqm.txt}
x264: --qpfile {in:qp.txt}
x264: --tcfile-in {in:tc.txt}
x264: --dump-yuv {out}/victim.yuv
x264: --index @mkv {out}/row.ffindex --demuxer ffms
lame: -m j
lame: --preset 128
lame: --mp3input @mp3
lame: --nogap ! writes beside each of several inputs: refused
oggenc: --bitrate 64
oggenc: -b 64
oggenc: --max-bitrate 200
oggenc: -M 200
oggenc: --raw-bits @raw 16
oggenc: -B @raw 16
flac: --blocksize 1152
flac: -b 1152
flac: --bps @raw 16
flac: --channels @raw 2
flac: --sample-rate @raw 48000
flac: --endian @raw little
flac: --sign @raw signed
flac: --force-raw-format @raw
flac: --tag TITLE=x
flac: -T TITLE=x
sox: --buffer 8192
sox: --input-buffer 8192
sox: --encoding @out signed-integer
sox: -e @out signed-integer
sox: --endian little
sox: --plot off
sox: --replay-gain off
sox: --type wav
sox: -t wav
sox: --compression @flac 5
sox: -C @flac 5
sox: --norm --temp {out}/tmp
sox: -m ! combines several inputs, where Vidrax gives sox one: refused
sox: -M ! combines several inputs, where Vidrax gives sox one: refused
sox: -T ! combines several inputs, where Vidrax gives sox one: refused
sox: --combine ! combines several inputs, where Vidrax gives sox one: refused
sox effects: bass bass 3
sox effects: compand compand 0.3,1 6:-70,-60,-20 -5 -90 0.2
sox effects: equalizer equalizer 1000 1q 3
sox effects: fade fade 0.05
sox effects: highpass highpass 100
sox effects: lowpass lowpass 5000
sox effects: norm @temp norm
sox effects: reverse @temp reverse
sox effects: pitch pitch 100
sox effects: remix remix 1 2
sox effects: silence silence 0
sox effects: speed speed 1.1
sox effects: treble treble 3
sox effects: vol vol 0.5
sox effects: tempo tempo 1.1
ffmsindex: -c
mkvextract: --command-line-charset UTF-8
mkvextract: --output-charset UTF-8
mkvextract: --ui-language en_US
mkvextract: --simple @chapters
mkvextract: -s @chapters
mkvextract: --simple-language @chapters en
mkvextract modes: tracks tracks 0:{out}/row.h264
mkvextract modes: attachments @attached attachments 1:{out}/row.txt
mkvextract modes: cues cues 0:{out}/row.cues
mkvextract modes: timecodes_v2 timecodes_v2 0:{out}/row.txt
mkvextract modes: timestamps_v2 timestamps_v2 0:{out}/row.txt
player filters: format format=i420
player filters: channels @af channels=2
player filters: delay @af delay=10:10
player filters: pan @af pan=2:1:0:0:1
player filters: resample @af resample=44100
player filters: lavcresample @af lavcresample=44100
player filters: scaletempo @af
player filters: volnorm @af
player filters: volume @af volume=0
x264: --alternative-transfer bt709
x264: --avcintra-class ! needs a picture of an AVC-Intra size and rate
x264: --colormatrix bt709
x264: --colorprim bt709
x264: --transfer bt709
x264: --cqm flat
x264: --demuxer y4m
x264: --direct auto
x264: --input-range tv
x264: --range tv
x264: --me hex
x264: --muxer raw
x264: --nal-hrd none
x264: --output-csp i420
x264: --output-depth 8
x264: --overscan show
x264: --profile high
x264: --pulldown none
x264: --sar 1:1
x264: --timebase 1000 --tcfile-in {in:tc.txt}
x264: --tune film
x264: --vf resize:width=32,height=32
x264: --video-filter resize:width=32,height=32
x264: --videoformat pal
x264: --zones 0,1,q=20
x264: --stats {out}/row.stats --pass 1
x264: --pass 1
x265: --ctu 32
x265: --display-window 0,0,0,0
x265: --input-depth 8
x265: --input-res @named 64x64 --fps 25 --input {yuv}
x265: --max-cll 1000,400
x265: --max-tu-size 16
x265: --min-cu-size 8
x265: --overscan show
x265: --profile main
x265: --tune psnr
x265: --rc-lookahead 5
x265: --stats {out}/row.stats --pass 1
x265: --pass 1
x265: --output @noout {out}/row.265
x265: -o @noout {out}/row.265
x265: --help ! prints its help and exits with an error
x265: --analysis-reuse-file ! written only by a pass that reuses an analysis at a given level
mkvmerge: --append-mode track
mkvmerge: --append-to 1:0:0:0,1:1:0:1,1:2:0:2,1:3:0:3 {mkv} +
mkvmerge: --aspect-ratio 0:4/3
mkvmerge: --aspect-ratio-factor 0:1
mkvmerge: --cb-subsample 0:1,1
mkvmerge: --chapter-language en
mkvmerge: --chroma-siting 0:1,1
mkvmerge: --chroma-subsample 0:1,1
mkvmerge: --chromaticity-coordinates 0:0.1,0.1,0.2,0.2,0.3,0.3
mkvmerge: --colour-bits-per-channel 0:8
mkvmerge: --colour-matrix-coefficients 0:1
mkvmerge: --colour-primaries 0:1
mkvmerge: --colour-range 0:1
mkvmerge: --colour-transfer-characteristics 0:1
mkvmerge: --compression 0:none
mkvmerge: --cropping 0:0,0,0,0
mkvmerge: --cues 0:all
mkvmerge: --default-duration 0:25p
mkvmerge: --default-language en
mkvmerge: --display-dimensions 0:64x48
mkvmerge: --engage no_cue_duration
mkvmerge: --fourcc 0:XVID
mkvmerge: --generate-chapters interval:1s
mkvmerge: --generate-chapters-name-template x --generate-chapters interval:1s
mkvmerge: --language 0:en
mkvmerge: --link --split parts:00:00:00-00:00:01
mkvmerge: --max-content-light 0:100
mkvmerge: --max-frame-light 0:100
mkvmerge: --max-luminance 0:100
mkvmerge: --min-luminance 0:0.1
mkvmerge: --normalize-language-ietf canonical
mkvmerge: --output @noout {out}/row.mkv
mkvmerge: -o @noout {out}/row.mkv
mkvmerge: --projection-pose-pitch 0:0
mkvmerge: --projection-pose-roll 0:0
mkvmerge: --projection-pose-yaw 0:0
mkvmerge: --projection-type 0:0
mkvmerge: --split parts:00:00:00-00:00:01
mkvmerge: --split-max-files 2
mkvmerge: --stereo-mode 0:mono
mkvmerge: --sub-charset 3:UTF-8
mkvmerge: --sync 0:10
mkvmerge: --track-order 0:0
mkvmerge: --ui-language en_US
mkvmerge: --white-colour-coordinates 0:0.3,0.3
mkvmerge: --webm @webm
mkvmerge: -w @webm
mkvmerge: --identify @identify
mkvmerge: -i @identify
mkvmerge: -J @identify
flac: -q 0
oggenc: --min-bitrate 32 --managed -b 64
oggenc: -m 32 --managed -b 64
opusenc: --comment a=b
opusenc: --framesize 20
opusenc: --raw-bits @raw 16
opusenc: --raw-rate @raw 48000
ffmpeg: -absf aac_adtstoasc
ffmpeg: -vbsf h264_mp4toannexb
ffmpeg: -acodec copy
ffmpeg: -vcodec copy
ffmpeg: -scodec copy
ffmpeg: -c copy
ffmpeg: -codec copy
ffmpeg: -af @enc anull
ffmpeg: -vf @enc null
ffmpeg: -filter_complex @enc [0:v]null
ffmpeg: -lavfi @enc [0:v]null
ffmpeg: -apad @enc {empty}
ffmpeg: -accurate_seek @in
ffmpeg: -noaccurate_seek @in
ffmpeg: -autorotate @in 1
ffmpeg: -noautorotate @in
ffmpeg: -canvas_size @in 64x64
ffmpeg: -discard @in none
ffmpeg: -fix_sub_duration @in
ffmpeg: -itsoffset @in 0.1
ffmpeg: -re @in
ffmpeg: -sseof @in -1
ffmpeg: -thread_queue_size @in 8
ffmpeg: -f matroska
ffmpeg: -map 0
ffmpeg: -map_chapters 0
ffmpeg: -map_metadata 0
ffmpeg: -metadata title=x
ffmpeg: -passlogfile @enc {out}/row -pass 1
ffmpeg: -pass @enc 1
ffmpeg: -vstats_file @enc {out}/row.txt
ffmpeg: -probesize 100000
ffmpeg: -target pal-dvd
ffmpeg: -timestamp now
ffmpeg: -dump_attachment @attached -dump_attachment:t {empty}
ffmpeg: -report
ffmpeg: -atag @mp4 mp4a
ffmpeg: -tag @mp4v avc1
ffmpeg: -vtag @mp4v avc1
ffmpeg: -bsf @v h264_mp4toannexb
ffmpeg: -filter @venc null
ffmpeg: -sdp_file ! written only for an RTP output, which needs a network
ffmpeg filters: adelay @af adelay=10|10
ffmpeg filters: aevalsrc @src aevalsrc=0
ffmpeg filters: aformat @af aformat=s16
ffmpeg filters: afade @af afade=t=in:d=0.1
ffmpeg filters: anull @af
ffmpeg filters: amerge @complex [0:a:0][0:a:1]amerge
ffmpeg filters: apad @af
ffmpeg filters: anullsrc @src anullsrc
ffmpeg filters: aresample @af aresample=44100
ffmpeg filters: aselect @af aselect=1
ffmpeg filters: asetnsamples @af asetnsamples=1024
ffmpeg filters: asetpts @af asetpts=PTS
ffmpeg filters: asplit @complex [0:a:0]asplit=1
ffmpeg filters: atempo @af atempo=1.1
ffmpeg filters: atrim @af atrim=0:0.1
ffmpeg filters: channelmap @af channelmap=map=0|1:channel_layout=stereo
ffmpeg filters: color @src color=c=black:s=64x64
ffmpeg filters: colorspace colorspace=all=bt709:iall=bt601-6-625
ffmpeg filters: concat @complex [0:v][0:v]concat=n=2:v=1:a=0
ffmpeg filters: dynaudnorm @af
ffmpeg filters: format format=yuv420p
ffmpeg filters: loudnorm @af
ffmpeg filters: nullsrc @src nullsrc=s=64x64
ffmpeg filters: overlay @complex [0:v][0:v]overlay
ffmpeg filters: pan @af pan=stereo|c0=c0|c1=c1
ffmpeg filters: paletteuse @complex [0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse
ffmpeg filters: sine @src sine
ffmpeg filters: split @complex [0:v]split=1
ffmpeg filters: testsrc @src testsrc=s=64x64
ffmpeg filters: testsrc2 @src testsrc2=s=64x64
ffmpeg filters: volume @af volume=0.5
ffmpeg formats: aiff @a
ffmpeg formats: ac3 @a
ffmpeg formats: adts @a
ffmpeg formats: apng @v
ffmpeg formats: avi @v
ffmpeg formats: ass @s
ffmpeg formats: caf @a
ffmpeg formats: dts @a dts -strict -2
ffmpeg formats: eac3 @a
ffmpeg formats: flac @a
ffmpeg formats: gif @v
ffmpeg formats: hevc @v
ffmpeg formats: ivf @v
ffmpeg input formats: lavfi lavfi -i testsrc=s=64x64:d=0.2
ffmpeg input formats: ffmetadata @meta ffmetadata -i {in:ffmeta.txt}
ffmpeg input formats: mpeg ! read only from standard input, which the row's call doesn't feed
ffmpeg input formats: rawvideo ! read only from standard input, which the row's call doesn't feed
ffmpeg input formats: sox ! read only from standard input, which the row's call doesn't feed
ffmpeg formats: mp3 @a
ffmpeg formats: ogg @a
ffmpeg formats: opus @a
ffmpeg formats: sox @a
ffmpeg formats: truehd @a truehd -strict -2
ffmpeg formats: srt @s
ffmpeg formats: sup ! needs a PGS subtitle, which no Debian tool encodes
ffmpeg formats: wav @a
ffmpeg formats: w64 @a
ffmpeg formats: webm @v
ffmpeg formats: webvtt @s
ffmpeg formats: yuv4mpegpipe @v
x264: --opencl ! needs an OpenCL device
x264: --opencl-clbin ! written only where an OpenCL device compiles its kernels
x264: --opencl-device ! needs an OpenCL device
x265: --input @named {y4m}
x265: --qpfile {in:qp.txt}
x265: --zonefile {in:zones.txt}
x265: --scaling-list ! needs a scaling list in HM's form
x265: --lambda-file ! needs a table of lambdas for every QP
x265: --analysis-load ! needs the analysis of the same input saved at the same settings
x265: --dolby-vision-rpu ! needs a Dolby Vision RPU file, which no Debian tool makes
x265: --nalu-file ! needs a file of SEI NAL units
x265: --abr-ladder ! needs a ladder of encodes, each a call of its own
x265: --recon-y4m-exec ! starts the program it names
ffmpeg: -i @only {mkv} -t 0.2 -c copy {out}/base.mkv
ffmpeg: -attach {in:att.txt} -metadata:s:t mimetype=text/plain
ffmpeg: -x264-params @enc ref=1
ffmpeg: -x264opts @enc ref=1
ffmpeg: -x265-params @x265 crf=30
mkvmerge: --attach-file {in:att.txt}
mkvmerge: --attach-file-once {in:att.txt}
mkvmerge: --chapters {in:chapters.txt}
mkvmerge: --global-tags {in:tags.xml}
mkvmerge: --segmentinfo {in:segment.xml}
mkvmerge: --tags 0:{in:tags.xml}
mkvmerge: --timecodes 0:{in:timestamps.txt}
mkvmerge: --timestamps 0:{in:timestamps.txt}
player: -audiofile {wav}
player: -af volume=0
player: -af-add volume=0
player: -af-pre volume=0
player: -vf scale=32:32
player: -vf-add scale=32:32
player: -vf-pre scale=32:32
player: -cache 1024
player: -dumpfile {out}/row.dump -dumpstream
player: -idle ! waits for commands once its files end
player: -input nodefault-bindings
player: -lavdopts threads=1
player: -lavfdopts probesize=4096
player: -msglevel all=4
player: -rawvideo @yuv w=64:h=64
player: -rawaudio @pcm channels=2:rate=48000
player: -audio-delay @mencoder 0.1
player: -ffourcc @mencoder XVID
player: -force-avi-aspect @mencoder 1.33
player: -info @mencoder name=x
player: -lameopts @lame cbr:br=128
player: -lavcopts @lavc vcodec=mpeg4
player: -mpegopts @mpeg format=dvd
player: -o @noout {out}/row.avi
player: -oac @mencoder pcm
player: -of @mencoder avi
player: -ofps @mencoder 25
player: -ovc @noout copy -o {out}/base.avi
player: -passlogfile @lavc {out}/row.log -lavcopts vcodec=mpeg4:vpass=1
player: -srate @sound 44100
player: -vobsuboutindex @mencoder 0
player: -xvidencopts @xvid bitrate=100
player: -noskip @mencoder
player: -skiplimit @mencoder 1
player: -lavfopts @lavf format=matroska
player: -sub {in:sub.srt}
player: -edl {in:edl.txt} ?
player: -font @reads {in:font.ttf} ?
player: -subfont @reads {in:font.ttf} ?
player: -x264encopts @x264 bitrate=100
player: -vobsub ! needs a VobSub pair
player: -ifo ! needs a DVD's IFO file
player: -dvd-device ! needs a DVD
player: -bluray-device ! needs a Blu-ray disc
opusenc: --picture {png}
vpxenc: --codec vp9
vpxenc: --token-parts @vp8 1
vpxenc: --bit-depth 8
vpxenc: --fps 25/1
vpxenc: --timebase 1/25
vpxenc: --kf-min-dist 0
vpxenc: --max-gf-interval 4
vpxenc: --max-q 63
vpxenc: --profile 0
)";

// The keys of option strings, where the sample of their option won't do.
const char *const keySamples = R"(
ffmpeg x264 keys: --stats {out}/row.stats:pass=1
ffmpeg x264 keys: --sar 1/1
ffmpeg x265 keys: --stats {out}/row.stats:pass=1
ffmpeg x265 keys: --level-idc 5.1
mencoder x264 keys: --stats {out}/row.stats:pass=1
mencoder x264 keys: --sar 1/1
player lavcopts keys: vcodec mpeg4
player lavcopts keys: vbitrate 100
player lavcopts keys: aspect 4/3
player lavcopts keys: acodec @audio flac
player lavcopts keys: abitrate @audio 128
player lavcopts keys: o @audio compression_level=5
player lavcopts keys: psnr
player lavdopts keys: skipframe nonkey
player lavdopts keys: skiploopfilter all
player lavdopts keys: skipidct all
player lavdopts keys: lowres 0
player lavdopts keys: vstats
player lavfdopts keys: probesize 32768
player lavfdopts keys: format matroska
player lavfopts keys: format mkv
player lameopts keys: preset standard
player mpegopts keys: format dvd
player mpegopts keys: size 2048
player mpegopts keys: vaspect 4/3
player mpegopts keys: vbuf_size 224
player mpegopts keys: abuf_size 4
player mpegopts keys: drop @drop
)";

// Inputs the samples name as {in:<name>}: their content.
const char *const inputFiles = R"(
qp.txt: 0 I
cqm.txt: INTRA4X4_LUMA = 16,16,16,16,16,16,16,16,16,16,16,16,16,16,16,16\nINTRA4X4_CHROMA = 16,16,16,16,16,16,16,16,16,16,16,16,16,16,16,16\nINTER4X4_LUMA = 16,16,16,16,16,16,16,16,16,16,16,16,16,16,16,16\nINTER4X4_CHROMA = 16,16,16,16,16,16,16,16,16,16,16,16,16,16,16,16
tc.txt: # timecode format v2\n0\n40\n80\n120\n160\n200
zones.txt: 0 --crf 30
att.txt: an attachment
chapters.txt: CHAPTER01=00:00:00.000\nCHAPTER01NAME=One
tags.xml: <?xml version="1.0"?>\n<Tags><Tag><Simple><Name>TITLE</Name><String>x</String></Simple></Tag></Tags>
segment.xml: <?xml version="1.0"?>\n<Info><SegmentFilename>x</SegmentFilename></Info>
timestamps.txt: # timestamp format v1\nassume 25
sub.srt: 1\n00:00:00,000 --> 00:00:01,000\nOne
edl.txt: 0 0.04 0
font.ttf: not a font: the player opens it all the same
ffmeta.txt: ;FFMETADATA1\ntitle=x
)";

// Calls in which a row makes its tool read a file by more than its plain
// value ({watched}, a file in a folder the test watches): a key of its
// sub-options, "<table>: <name> [@variant] <what follows the name>". Besides
// these, every row that takes a value is run with {watched} as its value, in
// its own call and in its table's @reads call where there is one; a tool
// that opens the file fails the row unless the reading names it as read.
const char *const readProbes = R"(
player: -xvidencopts @xvid quant_type=mpeg:quant_intra_matrix={watched}
player: -xvidencopts @xvid quant_type=mpeg:quant_inter_matrix={watched}
player: -input conf={watched}
player: -input file={watched}
x264: --cqm {watched}
player: -font @reads {watched}
player: -subfont @reads {watched}
)";

// One line of samples.
struct RowSample
{
    QString table;
    QString name;
    QString variant;
    QString text;
    QString skipped; // why the row can't run here
    bool quietWhenMissing = false;

    static const QVector<RowSample> &all()
    {
        static const QVector<RowSample> parsed = parse(samples) + parse(keySamples);
        return parsed;
    }

    // The calls that try whether a row's value makes its tool read a file.
    static const QVector<RowSample> &probes()
    {
        static const QVector<RowSample> parsed = parse(readProbes);
        return parsed;
    }

    static QVector<RowSample> parse(const char *text)
    {
        {
            QVector<RowSample> lines;
            for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const int colon = line.indexOf(QStringLiteral(": "));
                RowSample sample;
                sample.table = line.left(colon);
                QString rest = line.mid(colon + 2).trimmed();
                sample.name = rest.section(QLatin1Char(' '), 0, 0);
                rest = rest.mid(sample.name.size()).trimmed();
                if (rest.startsWith(QLatin1Char('!'))) {
                    sample.skipped = rest.mid(1).trimmed();
                } else {
                    if (rest.startsWith(QLatin1Char('@'))) {
                        sample.variant = rest.section(QLatin1Char(' '), 0, 0).mid(1);
                        rest = rest.mid(sample.variant.size() + 1).trimmed();
                    }
                    sample.quietWhenMissing = rest.endsWith(QLatin1String(" ?"));
                    if (sample.quietWhenMissing)
                        rest.chop(2);
                    sample.text = rest;
                }
                lines.append(sample);
            }
            return lines;
        }
    }

    static const RowSample *of(const QString &table, const QString &name)
    {
        for (const RowSample &sample : all()) {
            if (sample.table == table && sample.name == name)
                return &sample;
        }
        return nullptr;
    }
};

// One row's call, still with its placeholders.
struct RowCall
{
    QString label;        // "<table>: <name>"
    QString kind;
    QStringList words;    // the call
    QStringList missing;  // the call with the files the row reads missing (an input's row)
    QString value;        // the row's own file or folder, as in words
    bool quietWhenMissing = false;
    // A call whose value names {watched}: whether the tool opens that file
    // is held against the reading; where mustOpen, the call is one that
    // reads it, so the tool must.
    bool probe = false;
    bool mustOpen = false;
    // Keys' probes tried in one call (their table and call's variant): its
    // run must succeed, since one that fails may have stopped before a key
    // opened its file.
    QString keysTable;
    QString keysVariant;
    // Keys run in one call, each given its own file in the watched folder
    // ({watched:<n>}, the n-th of them): which the tool opens tells them apart.
    QStringList watchedKeys;
    // Rows run together in one call: the file each of them is to write.
    QStringList mustWrite;
    // A probe of an ffmpeg filter: the filter, and the option its {watched}
    // is given to (none: its first). Where ffmpeg's own list of the filter's
    // options shows it refuses that before the filter is made, why: the call
    // is then judged as one that opened nothing, without a start.
    QString filter;
    QString filterOption;
    // A probe of the player's option whose value is {watched}: the option,
    // refused the same way where the player's list types it as no path.
    QString playerOption;
    QString refusedBeforeOpening;
    // Rows tried in one call: where it disagrees, each row's own call here
    // gives the verdict, so that a wrong row is named alone.
    QVector<RowCall> apart;
};

// ffmpeg writes any number of outputs in one run, each with options of its
// own. Calls of rows that differ only after ffmpeg's input and are judged
// only by the run and what it wrote run together, each row into an output
// of its own that must appear (a flag that in truth takes a value swallows
// its output's name, where alone it would leave the call without one). A
// call together that fails is halved until its rows run alone, so that a
// wrong row is named as before.
struct OutputsTogether
{
    QVector<QVector<int>> groups; // the rows' calls that may run together
    QVector<int> alone;

    static const QRegularExpression &baseOutput()
    {
        static const QRegularExpression output(QStringLiteral("^\\{out\\}/base(\\.\\w+)$"));
        return output;
    }

    static OutputsTogether of(const QVector<RowCall> &runs)
    {
        static const QSet<QString> judgedAlone{"input", "attachment", "track input", "output", "statistics",
                                               "pass log", "refused", "temporary folder", "folder"};
        OutputsTogether together;
        QMap<QString, QVector<int>> byInput;
        for (int i = 0; i < runs.size(); ++i) {
            const RowCall &run = runs.at(i);
            const int input = run.words.indexOf(QStringLiteral("-i"));
            const bool apart = run.words.first() != QLatin1String("ffmpeg") || run.probe || judgedAlone.contains(run.kind)
                               || input < 0 || input + 2 >= run.words.size()
                               || !baseOutput().match(run.words.last()).hasMatch()
                               || run.words.filter(QStringLiteral("{out}")).size() != 1
                               // A graph of the whole call takes the first output's streams.
                               || run.words.contains(QStringLiteral("-filter_complex"))
                               || run.words.contains(QStringLiteral("-lavfi"));
            if (apart)
                together.alone << i;
            else
                byInput[QStringList(run.words.mid(0, input + 2)).join(QLatin1Char(' '))] << i;
        }
        for (const QVector<int> &same : qAsConst(byInput)) {
            constexpr int atMost = 16;
            for (int from = 0; from < same.size(); from += atMost)
                together.groups << same.mid(from, atMost);
        }
        return together;
    }

    static RowCall callOf(const QVector<RowCall> &runs, const QVector<int> &rows)
    {
        RowCall call;
        call.kind = QStringLiteral("together");
        const RowCall &first = runs.at(rows.first());
        call.words = first.words.mid(0, first.words.indexOf(QStringLiteral("-i")) + 2);
        // Each output's filters would start a thread per core: many
        // outputs' threads cost more than the call's work.
        call.words.insert(1, QStringLiteral("-filter_threads"));
        call.words.insert(2, QStringLiteral("1"));
        QStringList labels;
        for (int n = 0; n < rows.size(); ++n) {
            const RowCall &run = runs.at(rows.at(n));
            labels << run.label;
            QStringList output = run.words.mid(run.words.indexOf(QStringLiteral("-i")) + 2);
            output.last() = QStringLiteral("{out}/base-%1%2").arg(n).arg(baseOutput().match(output.last()).captured(1));
            call.mustWrite << output.last();
            call.words += output;
        }
        call.missing = call.words;
        call.label = QStringLiteral("together (") + labels.join(QStringLiteral("; ")) + QLatin1Char(')');
        return call;
    }
};

// Tables whose keys run together, all in one call of their tool (and all
// their values naming files in one more), since the player takes any number
// of them at once: a key the tool refuses fails the call naming it, a file
// written under a name of its own names the key, and each value names a
// file of its own.
bool keysRunTogether(const QString &table)
{
    return table.startsWith(QLatin1String("player ")) && table.endsWith(QLatin1String(" keys"));
}

// Rows tried together in one call of their tool (ffmpeg's run together as
// outputs of one call already), where the tool takes each by itself: the
// keys of mencoder's x264 options, each parsed alone by libx264, the
// player's filters, each made alone in a chain, and the flags and values of
// the player and of x264, each parsed alone by its tool's option parser
// (what each takes after it is held to the tool by
// everyOptionTakesWhatItsToolTakes). A call that agrees with the
// reading holds for each row's own, and one that does not is run again row
// by row. The calls whose values name files still run each alone, since a
// row that stops the parse hides whether the later ones would read theirs.
struct TriedTogether
{
    QString join; // what joins the rows' texts; none where they run apart
    int atMost = 0;

    static TriedTogether of(const QString &table, const QString &kind, const QString &name)
    {
        if (table == QLatin1String("mencoder x264 keys") && (kind == QLatin1String("flag") || kind == QLatin1String("value")))
            return {QStringLiteral(":"), 1000};
        // A long chain makes the player look for a picture format every
        // filter takes, which some don't share: a few at a time.
        if (table == QLatin1String("player filters") && kind == QLatin1String("filter"))
            return {QStringLiteral(","), 6};
        // The player's own options, each parsed by itself, a few at a time;
        // without video, -sstep and -frames count frames that never come,
        // so that a call with both spins on: -novideo runs alone.
        if (table == QLatin1String("player") && (kind == QLatin1String("flag") || kind == QLatin1String("value"))
            && name != QLatin1String("-novideo"))
            return {QStringLiteral(" "), 16};
        if (table == QLatin1String("x264") && (kind == QLatin1String("flag") || kind == QLatin1String("value")))
            return {QStringLiteral(" "), 16};
        return {};
    }
};

// Tables whose keys' values, each naming a file, are tried in one call of
// their tool: ffmpeg hands each key of -x264-params to libx264 on its own,
// warns of one it refuses and goes on with the next, so every key is
// applied as in a call of its own before the encoder opens. A call that
// fails (a key's value may stop the encoder) or disagrees with the reading
// is tried again in halves, down to each key's own call, so that a wrong
// key is named alone. libx265 takes most paths given to numbers as zeros
// that stop its encoder: its keys run alone.
bool keyProbesTogether(const QString &table)
{
    return table == QLatin1String("ffmpeg x264 keys");
}

// The text of a key of an option string as its call gives it.
QString keyText(const QString &table, const QString &name, const QString &value)
{
    const QString key = QString(name).remove(QRegularExpression(QStringLiteral("^-+")));
    // ffmpeg's dictionary wants every key with a value.
    return value.isEmpty() && !table.startsWith(QLatin1String("ffmpeg ")) ? key
                                                                          : key + QLatin1Char('=') + (value.isEmpty() ? "1" : value);
}

// Tables whose tool takes a long option's value only joined to it.
bool joinedLongValues(const QString &table)
{
    return table == QLatin1String("vpxenc");
}

// The tables of the keys of an option string, and the table whose options
// the keys are read as, where their samples come from unless they have
// their own.
QString keysSourceTable(const QString &table)
{
    if (table == QLatin1String("ffmpeg x265 keys"))
        return QStringLiteral("x265");
    if (table.endsWith(QLatin1String("x264 keys")))
        return QStringLiteral("x264");
    return QString();
}

struct RowCalls
{
    QVector<RowCall> runs;
    QStringList tools;
    QStringList problems;

    static QMap<QString, QString> bases()
    {
        QMap<QString, QString> calls;
        for (const QString &line : QString::fromUtf8(baseCalls).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int colon = line.indexOf(QStringLiteral(": "));
            calls.insert(line.left(colon), line.mid(colon + 2).trimmed());
        }
        return calls;
    }
    static QStringList baseTables()
    {
        QStringList tables;
        for (const QString &key : bases().keys())
            tables << key.section(QStringLiteral(" @"), 0, 0);
        tables.removeDuplicates();
        return tables;
    }

    static const QSet<QString> &optionKinds()
    {
        static const QSet<QString> kinds{"flag", "value", "input", "attachment", "track input", "output",
                                         "statistics", "pass log", "temporary folder", "folder",
                                         "option string", "refused", "filters", "sub-options", "matrix"};
        return kinds;
    }

    // What a row with value puts in its call.
    static QString rowText(const ToolArguments::TableRow &row, const QString &value)
    {
        const QString &table = row.table;
        if (!optionKinds().contains(row.kind))
            return value.isEmpty() ? row.name : value;
        if (table.endsWith(QLatin1String(" keys")))
            return keyText(table, row.name, value);
        if (joinedLongValues(table) && row.name.startsWith(QLatin1String("--")) && !value.isEmpty())
            return row.name + QLatin1Char('=') + value;
        // The option with a stream specifier or the like.
        if (value.startsWith(row.name))
            return value;
        return (row.name + QLatin1Char(' ') + value).trimmed();
    }

    // The row's call in the base call of variant with value after the row's
    // name (or for a row of a list of names, in its place).
    bool add(const ToolArguments::TableRow &row, const QString &variant, const QString &value, RowCall run)
    {
        static const QRegularExpression inputs(QStringLiteral("\\{(in:[^}]+|y4m|wav|mkv|png|mp3|attached|webm|yuv|pcm)\\}"));
        const QString &table = row.table;
        const QString call = bases().value(variant.isEmpty() ? table : table + QStringLiteral(" @") + variant);
        if (call.isEmpty()) {
            problems << run.label + QStringLiteral(": no call of its tool to run it in");
            return false;
        }
        const QString text = rowText(row, value);
        run.kind = row.kind;
        run.value = value.section(QLatin1Char(' '), 0, 0);
        // A key's value ends at the next key, a placeholder's colon aside.
        static const QRegularExpression keyValue(QStringLiteral("^(?:\\{[^}]*\\}|[^:])*"));
        if (table.endsWith(QLatin1String(" keys")))
            run.value = keyValue.match(run.value).captured(0);
        for (const QString &word : call.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QLatin1String("{row}")) {
                const QStringList rowWords = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                run.words += rowWords;
                // The missing file's name holds no colon, which would end
                // the value in an option string.
                for (QString rowWord : rowWords) {
                    QRegularExpressionMatch match;
                    while ((match = inputs.match(rowWord)).hasMatch())
                        rowWord.replace(match.capturedStart(), match.capturedLength(),
                                        QStringLiteral("{out}/missing-") + match.captured(1).replace(QLatin1Char(':'), QLatin1Char('-')));
                    run.missing << rowWord;
                }
            } else {
                run.words << word;
                run.missing << word;
            }
        }
        if (!tools.contains(run.words.first()))
            tools << run.words.first();
        runs.append(run);
        return true;
    }

    // One call of the probes of keys of table (own: each key's own call),
    // in the call of variant, each key's value naming a file of its own.
    void addKeyProbes(const QString &table, const QString &variant, const QStringList &names,
                      const QVector<RowCall> &own)
    {
        QStringList texts;
        for (int n = 0; n < names.size(); ++n)
            texts << keyText(table, names.at(n), QStringLiteral("{watched:%1}").arg(n));
        const ToolArguments::TableRow keys{table, QString(), QStringLiteral("keys together")};
        RowCall run;
        run.label = table + QStringLiteral(": ") + names.join(QStringLiteral(", "))
                    + QStringLiteral(" (each value naming a file, tried together)");
        run.probe = true;
        run.keysTable = table;
        run.keysVariant = variant;
        run.watchedKeys = names;
        run.apart = own;
        add(keys, variant, texts.join(QLatin1Char(':')), run);
    }

    // What a call of rows tried together that disagreed is tried as next:
    // keys' probes in halves (a key whose value stops the encoder fails
    // only its own half), other rows each in its own call.
    static QVector<RowCall> triedNext(const RowCall &call)
    {
        if (call.keysTable.isEmpty() || call.apart.size() < 4)
            return call.apart;
        RowCalls halves;
        const int half = call.apart.size() / 2;
        halves.addKeyProbes(call.keysTable, call.keysVariant, call.watchedKeys.mid(0, half), call.apart.mid(0, half));
        halves.addKeyProbes(call.keysTable, call.keysVariant, call.watchedKeys.mid(half), call.apart.mid(half));
        return halves.runs;
    }

    static RowCalls of(const QString &table)
    {
        static const QMap<QString, QString> defaults{{"flag", ""},
                                                     {"value", "1"},
                                                     {"output", "{out}/row.out"},
                                                     {"statistics", "{out}/row.stats"},
                                                     {"pass log", "{out}/row"},
                                                     {"temporary folder", "{out}/rowdir"},
                                                     {"folder", "{out}/rowdir"},
                                                     {"filters", "null"}};
        RowCalls calls;
        const QMap<QString, QString> base = bases();
        // Keys that run together, by their call's variant: their texts and
        // names, and the same with each value naming a watched file.
        struct Together
        {
            QStringList texts, names, probeTexts, probeNames;
        };
        QMap<QString, Together> together;
        // Rows tried together: their call's variant, their texts, what joins
        // them, and each one's own call; the group still open by variant.
        struct Tried
        {
            QString variant;
            QStringList texts;
            QString join;
            QVector<RowCall> own;
        };
        QVector<Tried> tried;
        QMap<QString, int> triedOpen;
        // Probes of keys tried in one call, by their call's variant: each
        // key's own call, and its name.
        QMap<QString, QVector<RowCall>> probesTried;
        QMap<QString, QStringList> probesTriedNames;
        for (const ToolArguments::TableRow &row : ToolArguments::tableRows()) {
            if (row.table != table)
                continue;
            const QString label = row.table + QStringLiteral(": ") + row.name;
            const RowSample *sample = RowSample::of(row.table, row.name);
            RowSample asKey;
            // A key takes the sample of its option where that is one value.
            if (!sample && !keysSourceTable(table).isEmpty()) {
                const RowSample *option = RowSample::of(keysSourceTable(table), row.name);
                if (option && (!option->skipped.isEmpty() || (!option->text.contains(QLatin1Char(' ')) && !option->text.isEmpty()))) {
                    asKey = *option;
                    asKey.variant.clear();
                    sample = &asKey;
                }
            }
            if (sample && !sample->skipped.isEmpty())
                continue;
            const QString variant = sample ? sample->variant : QString();
            QString value;
            if (sample)
                value = sample->text;
            else if (optionKinds().contains(row.kind) && defaults.contains(row.kind))
                value = defaults.value(row.kind);
            else if (optionKinds().contains(row.kind)) {
                calls.problems << label + QStringLiteral(" (") + row.kind + QStringLiteral("): no sample to run it with");
                continue;
            }
            if (keysRunTogether(table) && (row.kind == QLatin1String("flag") || row.kind == QLatin1String("value"))) {
                Together &keys = together[variant];
                keys.texts << keyText(table, row.name, value);
                keys.names << row.name;
                if (row.kind == QLatin1String("value")) {
                    keys.probeTexts << keyText(table, row.name, QStringLiteral("{watched:%1}").arg(keys.probeNames.size()));
                    keys.probeNames << row.name;
                }
                continue;
            }
            RowCall run;
            run.label = label;
            run.quietWhenMissing = sample && sample->quietWhenMissing;
            if (!calls.add(row, variant, value, run))
                continue;
            const TriedTogether triedHow = TriedTogether::of(table, row.kind, row.name);
            if (!triedHow.join.isEmpty()) {
                if (!triedOpen.contains(variant) || tried.at(triedOpen.value(variant)).own.size() >= triedHow.atMost) {
                    triedOpen.insert(variant, tried.size());
                    tried.append({variant, {}, triedHow.join, {}});
                }
                Tried &rows = tried[triedOpen.value(variant)];
                rows.texts << rowText(row, value);
                rows.own << calls.runs.takeLast();
            }
            // A value that names a file may be one its tool reads: tried in
            // the row's own call and in the call its table has for reads.
            run.probe = true;
            if (row.kind == QLatin1String("value")) {
                if (table == QLatin1String("player"))
                    run.playerOption = row.name;
                run.label = label + QStringLiteral(" (its value naming a file)");
                if (calls.add(row, variant, QStringLiteral("{watched}"), run) && keyProbesTogether(table)) {
                    probesTried[variant] << calls.runs.takeLast();
                    probesTriedNames[variant] << row.name;
                }
                if (variant != QLatin1String("reads") && base.contains(table + QStringLiteral(" @reads"))) {
                    run.label = label + QStringLiteral(" (its value naming a file, @reads)");
                    calls.add(row, QStringLiteral("reads"), QStringLiteral("{watched}"), run);
                }
                run.playerOption.clear();
            }
            // A filter may read a file its first argument or its file= names.
            if (row.kind == QLatin1String("filter")) {
                QStringList forms{QStringLiteral("%1={watched}")};
                if (table.startsWith(QLatin1String("ffmpeg")))
                    forms << QStringLiteral("%1=file={watched}");
                for (const QString &form : qAsConst(forms)) {
                    run.label = label + QStringLiteral(" (") + form.arg(row.name) + QLatin1Char(')');
                    if (table.startsWith(QLatin1String("ffmpeg"))) {
                        run.filter = row.name;
                        run.filterOption = form.contains(QLatin1String("file=")) ? QStringLiteral("file") : QString();
                    }
                    calls.add(row, variant, form.arg(row.name), run);
                }
                run.filter.clear();
                run.filterOption.clear();
            }
            for (const RowSample &probe : RowSample::probes()) {
                if (probe.table == row.table && probe.name == row.name) {
                    run.label = label + QStringLiteral(" (") + probe.text + QLatin1Char(')');
                    run.mustOpen = true;
                    calls.add(row, probe.variant, probe.text, run);
                }
            }
        }
        for (auto it = together.cbegin(); it != together.cend(); ++it) {
            // Given as a row whose kind names no option: its value is the text.
            const ToolArguments::TableRow keys{table, QString(), QStringLiteral("keys together")};
            RowCall run;
            run.label = table + QStringLiteral(": ") + it->names.join(QStringLiteral(", "));
            calls.add(keys, it.key(), it->texts.join(QLatin1Char(':')), run);
            if (it->probeNames.isEmpty())
                continue;
            run.label = table + QStringLiteral(": ") + it->probeNames.join(QStringLiteral(", "))
                        + QStringLiteral(" (each value naming a file)");
            run.probe = true;
            run.watchedKeys = it->probeNames;
            calls.add(keys, it.key(), it->probeTexts.join(QLatin1Char(':')), run);
        }
        for (auto it = probesTried.cbegin(); it != probesTried.cend(); ++it)
            calls.addKeyProbes(table, it.key(), probesTriedNames.value(it.key()), it.value());
        for (const Tried &rows : qAsConst(tried)) {
            // Given as a row whose kind names no option: its value is the text.
            const ToolArguments::TableRow together{table, QString(), QStringLiteral("tried together")};
            RowCall run;
            QStringList labels;
            for (const RowCall &own : rows.own)
                labels << own.label;
            run.label = QStringLiteral("tried together (") + labels.join(QStringLiteral("; ")) + QLatin1Char(')');
            run.apart = rows.own;
            calls.add(together, rows.variant, rows.texts.join(rows.join), run);
        }
        if (calls.runs.isEmpty() && calls.problems.isEmpty() && !base.contains(table))
            calls.problems << table + QStringLiteral(": no call of its tool to run its rows in");
        return calls;
    }
};

// The clips and sample files a call names.
struct RowInputs
{
    QMap<QString, QString> files; // placeholder name → path

    // The file a probe's value names, alone in a folder the test watches.
    static QString watchedFile(const QString &scratch) { return scratch + QStringLiteral("/watched/value"); }

    QString resolve(QString word, const QString &scratch) const
    {
        if (word == QLatin1String("{empty}"))
            return QString();
        word.replace(QStringLiteral("{watched}"), watchedFile(scratch));
        static const QRegularExpression numbered(QStringLiteral("\\{watched:(\\d+)\\}"));
        word.replace(numbered, watchedFile(scratch) + QStringLiteral("-\\1"));
        word.replace(QStringLiteral("{out}"), scratch);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            word.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
        return word;
    }
};

// Runs the calls of rows, a few at once, each in a scratch folder of its own.
class RowRuns : public QObject
{
public:
    RowRuns(const QVector<RowCall> &calls, const RowInputs &inputs) : m_calls(calls), m_inputs(inputs) {}

    QStringList runAll()
    {
        QEventLoop loop;
        m_loop = &loop;
        const int atOnce = qBound(1, QThread::idealThreadCount(), 4);
        for (int i = 0; i < atOnce; ++i)
            startNext();
        // Rows refused before their tool starts may have used up the calls.
        if (m_running > 0 || m_next < m_calls.size()) {
            QTimer limit;
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(TestTimeouts::ms(300000));
            loop.exec();
            if (m_running > 0)
                m_problems << QStringLiteral("the rows' calls took too long");
        }
        return m_problems;
    }

private:
    struct Run
    {
        const RowCall *call = nullptr;
        std::unique_ptr<QTemporaryDir> scratch;
        QString program;
        QStringList arguments;
        ToolArguments::Reading reading;
        bool missingPass = false;
        bool noticed = false;
        bool retried = false; // after a crash of the tool itself
        // A probe's watch on the folder of the file its value names.
        int watch = -1;
        ~Run()
        {
            if (watch >= 0)
                ::close(watch);
        }
    };

    // How the tool opened the file a probe names, as the watch saw it: not,
    // for reading, or for writing.
    enum class Opened { Not, ForReading, ForWriting };
    static QHash<QString, Opened> openedWatched(int watch)
    {
        QHash<QString, Opened> opened;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event)) + event->len;
                // An overflow hides which file: each counts as written. An
                // event of the folder itself names none.
                if (event->mask & IN_Q_OVERFLOW)
                    opened[QStringLiteral("*")] = Opened::ForWriting;
                if (event->len == 0)
                    continue;
                Opened &file = opened[QString::fromLocal8Bit(event->name)];
                if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE))
                    file = Opened::ForWriting;
                else if ((event->mask & IN_OPEN) && file == Opened::Not)
                    file = Opened::ForReading;
            }
        }
        return opened;
    }

    void startNext()
    {
        if (m_next >= m_calls.size()) {
            if (m_running == 0)
                QTimer::singleShot(0, m_loop, &QEventLoop::quit);
            return;
        }
        auto run = std::make_shared<Run>();
        run->call = &m_calls.at(m_next++);
        start(run);
    }

    void start(const std::shared_ptr<Run> &run)
    {
        run->scratch = std::make_unique<QTemporaryDir>();
        const QString scratch = run->scratch->path();
        QDir(scratch).mkpath(QStringLiteral("tmp"));
        QStringList words;
        for (const QString &word : run->missingPass ? run->call->missing : run->call->words)
            words << m_inputs.resolve(word, scratch);
        run->program = QStandardPaths::findExecutable(words.takeFirst());
        run->arguments = words;
        run->reading = ToolArguments::read(run->program, run->arguments);
        if (!run->call->refusedBeforeOpening.isEmpty()) {
            judgeProbe(*run, QString(), {});
            startNext();
            return;
        }
        const bool refused = run->call->kind == QLatin1String("refused");
        if (run->call->probe) {
            // The file exists, with something in it, so that a tool that
            // looks before it opens opens it.
            const QString watched = RowInputs::watchedFile(scratch);
            QDir(scratch).mkpath(QFileInfo(watched).path());
            for (const QString &name : watchedNames(*run->call)) {
                QFile file(QFileInfo(watched).dir().filePath(name));
                if (!file.open(QIODevice::WriteOnly) || file.write("1\n") != 2) {
                    fail(*run, QStringLiteral("could not make the file its value names"));
                    startNext();
                    return;
                }
            }
            if (run->watch >= 0)
                ::close(run->watch);
            run->watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (run->watch < 0
                || inotify_add_watch(run->watch, QFile::encodeName(QFileInfo(watched).path()).constData(),
                                     IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
                fail(*run, QStringLiteral("could not watch the file its value names"));
                startNext();
                return;
            }
        } else if (!run->missingPass && run->reading.fullyKnown() == refused) {
            fail(*run, refused ? QStringLiteral("read whole, where the row is refused")
                               : QStringLiteral("not read whole: ") + run->reading.unknown.join(QStringLiteral("; ")));
            startNext();
            return;
        }
        for (const QString &folder : run->reading.folders)
            QDir(scratch).mkpath(folder);
        auto *process = new ToolProcess(this);
        process->setCommand(run->program, run->arguments);
        process->setWorkingDirectory(scratch);
        process->setTemporaryFolder(QDir(scratch).filePath(QStringLiteral("tmp")));
        process->setWriteConfinement({scratch}, {});
        process->setCollectOutput(true);
        // Rows tried together that keep their tool from ending are tried
        // apart soon: a call of them ends within a few seconds.
        process->setSilenceTimeout(TestTimeouts::ms(run->call->apart.isEmpty() ? 30000 : 5000));
        // Some tools (x265) wait for good after saying they can't open a
        // file: its name said is all the missing pass needs to see.
        if (run->missingPass) {
            connect(process, &ToolProcess::outputRead, this, [run, process](ToolProcess::Channel, const QString &text) {
                if (text.contains(QLatin1String("missing-")) && !run->noticed) {
                    run->noticed = true;
                    process->stop();
                }
            });
        }
        connect(process, &ToolProcess::finished, this, [this, run, process](const ToolProcess::Outcome &outcome) {
            process->deleteLater();
            --m_running;
            const QString output = process->collectedText(ToolProcess::Channel::StandardError)
                                   + process->collectedText(ToolProcess::Channel::StandardOutput);
            // Debian's mencoder now and then dies of a double free as it
            // ends, whatever the row: a call whose success is judged runs
            // once more on a fresh folder, and a row that crashes its tool
            // does so again.
            const bool successJudged = !run->call->probe && !run->missingPass
                                       && run->call->kind != QLatin1String("refused");
            if (outcome.result == ToolProcess::Result::Crashed && successJudged && !run->retried) {
                run->retried = true;
                qInfo().noquote() << "crashed, run once more:" << run->call->label;
                start(run);
                return;
            }
            if (judge(*run, outcome.succeeded(), output)) {
                run->missingPass = true;
                start(run);
                return;
            }
            startNext();
        });
        ++m_running;
        if (!process->start()) {
            --m_running;
            fail(*run, QStringLiteral("did not start"));
            startNext();
        }
    }

    // A probe: the tool may open the file its value names only where the
    // reading names it as read; one that must read it must open it.
    // The names of the files a probe's values name in the watched folder.
    static QStringList watchedNames(const RowCall &call)
    {
        const QString file = QFileInfo(RowInputs::watchedFile(QString())).fileName();
        if (call.watchedKeys.isEmpty())
            return {file};
        QStringList names;
        for (int n = 0; n < call.watchedKeys.size(); ++n)
            names << file + QLatin1Char('-') + QString::number(n);
        return names;
    }

    void judgeProbe(const Run &run, const QString &output, const QHash<QString, Opened> &opened)
    {
        const QStringList names = watchedNames(*run.call);
        for (int n = 0; n < names.size(); ++n) {
            const QString watched = QFileInfo(RowInputs::watchedFile(run.scratch->path())).dir().filePath(names.at(n));
            const Opened how = opened.contains(QStringLiteral("*")) ? Opened::ForWriting : opened.value(names.at(n), Opened::Not);
            bool named = false;
            for (const QString &input : run.reading.inputs)
                named = named || QDir::cleanPath(QDir(run.scratch->path()).absoluteFilePath(input)) == watched;
            const QString key = run.call->watchedKeys.isEmpty() ? QString() : run.call->watchedKeys.at(n) + QStringLiteral(": ");
            // A call the reading refuses never runs, whatever it reads.
            const bool refused = !run.reading.refused.isEmpty();
            if (how == Opened::ForWriting)
                fail(run, key + QStringLiteral("wrote the file its value names"), output);
            else if (how == Opened::ForReading && !named && !refused)
                fail(run, key + QStringLiteral("read the file its value names, where the reading names no file read"), output);
            else if (how == Opened::Not && run.call->mustOpen)
                fail(run, key + QStringLiteral("never opened the file the call names for reading"), output);
            else if (how == Opened::Not && named)
                fail(run, key + QStringLiteral("the reading names a file read the tool never opened"), output);
        }
    }

    // True where the row's input is to be taken away and the call run again.
    bool judge(const Run &run, bool succeeded, const QString &output)
    {
        const QString scratch = QDir::cleanPath(run.scratch->path());
        const QDir folder(scratch);
        const QString kind = run.call->kind;
        if (run.call->probe) {
            if (!run.call->keysTable.isEmpty() && !succeeded)
                fail(run, QStringLiteral("the tool failed"), output);
            judgeProbe(run, output, openedWatched(run.watch));
            return false;
        }
        if (run.missingPass) {
            if (succeeded && !run.noticed
                && (!output.contains(QLatin1String("missing-")) || output.contains(QLatin1String("Error parsing option"))))
                fail(run, QStringLiteral("succeeded without the file it is to read, and never named it"));
            return false;
        }
        QStringList named;
        for (const QString &file : run.reading.written + run.reading.companions)
            named << QDir::cleanPath(folder.absoluteFilePath(file));
        QStringList unnamed;
        QStringList all;
        QDirIterator files(scratch, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = QDir::cleanPath(files.next());
            all << file;
            bool inFolder = false;
            for (const QString &made : run.reading.folders)
                inFolder = inFolder || file.startsWith(QDir::cleanPath(folder.absoluteFilePath(made)) + QLatin1Char('/'));
            if (!named.contains(file) && !inFolder)
                unnamed << folder.relativeFilePath(file);
        }
        if (kind == QLatin1String("refused")) {
            if (unnamed.isEmpty())
                fail(run, QStringLiteral("refused, but the call wrote nothing the reading misses"), output);
            return false;
        }
        if (!succeeded) {
            fail(run, QStringLiteral("the tool failed"), output);
            return false;
        }
        // ffmpeg warns of a key its encoder's library refuses, and encodes
        // on without it.
        for (const char *ignored : {"Error parsing option", "Unknown option:", "Invalid value for"}) {
            if (output.contains(QLatin1String(ignored)))
                fail(run, QStringLiteral("the tool took the call without the row"), output);
        }
        if (!unnamed.isEmpty())
            fail(run, QStringLiteral("wrote what the reading doesn't name: ") + unnamed.join(QLatin1Char(' ')));
        for (const QString &file : run.call->mustWrite) {
            if (!QFileInfo(m_inputs.resolve(file, scratch)).isFile())
                fail(run, QStringLiteral("wrote nothing where a row of it is to: ") + file);
        }
        const QString value = QDir::cleanPath(m_inputs.resolve(run.call->value, scratch));
        if (QStringList{"output", "statistics", "pass log"}.contains(kind)) {
            bool appeared = false;
            for (const QString &file : all)
                appeared = appeared || file.startsWith(value);
            if (!appeared)
                fail(run, QStringLiteral("wrote no file where the row names one"));
        }
        if (QStringList{"input", "attachment", "track input"}.contains(kind)) {
            bool read = false;
            for (const QString &input : run.reading.inputs)
                read = read || value.endsWith(QDir::cleanPath(input));
            if (!read)
                fail(run, QStringLiteral("the reading doesn't name the file it reads"));
            return !run.call->quietWhenMissing;
        }
        return false;
    }

    void fail(const Run &run, const QString &what, const QString &output = QString())
    {
        QString said = output.trimmed().right(300);
        said.replace(QLatin1Char('\n'), QStringLiteral(" / "));
        m_problems << run.call->label + QStringLiteral(": ") + what + QStringLiteral("\n    ")
                          + run.call->words.join(QLatin1Char(' ')) + (said.isEmpty() ? QString() : QStringLiteral("\n    ") + said);
    }

    const QVector<RowCall> &m_calls;
    const RowInputs &m_inputs;
    QEventLoop *m_loop = nullptr;
    int m_next = 0;
    int m_running = 0;
    QStringList m_problems;
};

// What "ffmpeg -h full" says, asked once.
QString ffmpegFullHelp();

// The options of ffmpeg's filters as "ffmpeg -h full" lists them, each
// filter's in their order (the order in which a value without a name is
// given to them), with their types. A filter whose list goes by another
// name, shares its name with another list, or has none, is not known.
struct FfmpegFilterOptions
{
    QHash<QString, QVector<QPair<QString, QString>>> byFilter; // name → (option, type)

    static const FfmpegFilterOptions &listed()
    {
        static const FfmpegFilterOptions options = parse(ffmpegFullHelp());
        return options;
    }

    static FfmpegFilterOptions parse(const QString &help)
    {
        static const QRegularExpression section(QStringLiteral("^(\\S+) AVOptions:$"));
        static const QRegularExpression option(QStringLiteral("^   (\\S+) +<(\\w+)>"));
        FfmpegFilterOptions options;
        QSet<QString> seen, shared;
        QString filter;
        for (const QString &line : help.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch named = section.match(line);
            if (named.hasMatch()) {
                filter = named.captured(1);
                if (seen.contains(filter))
                    shared.insert(filter);
                seen.insert(filter);
                continue;
            }
            const QRegularExpressionMatch listed = option.match(line);
            if (listed.hasMatch() && !filter.isEmpty())
                options.byFilter[filter].append({listed.captured(1), listed.captured(2)});
            else if (!line.startsWith(QLatin1Char(' ')))
                filter.clear();
        }
        for (const QString &name : qAsConst(shared))
            options.byFilter.remove(name);
        return options;
    }

    // Why ffmpeg refuses a path given to the filter's option (none: its
    // first) while it parses the filter's options, before the filter is
    // made and could open anything; empty where the list can't tell.
    QString refusesPath(const QString &filter, const QString &optionName) const
    {
        // Types whose parser takes no path: a number, an expression, a name
        // from a fixed list, a size, a rate, a colour or a time.
        static const QSet<QString> noPath{"int", "int64", "uint64", "float", "double", "boolean", "flags",
                                          "color", "image_size", "video_rate", "rational", "duration",
                                          "pix_fmt", "sample_fmt", "channel_layout"};
        const auto found = byFilter.constFind(filter);
        if (found == byFilter.cend() || found->isEmpty())
            return QString();
        if (optionName.isEmpty()) {
            const QString &type = found->first().second;
            return noPath.contains(type) ? QStringLiteral("its first option is of type ") + type : QString();
        }
        for (const auto &listed : *found) {
            if (listed.first == optionName)
                return QString();
        }
        return QStringLiteral("it has no option ") + optionName;
    }
};

// The types mplayer or mencoder lists each option with (-list-options),
// more than one where a name is listed twice apart. Names as long as their
// column may be cut short: left out.
QHash<QString, QSet<QString>> listedPlayerOptionTypes(const QString &listing)
{
    QHash<QString, QSet<QString>> types;
    int typeAt = -1;
    int typeEnd = -1;
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        if (typeAt < 0) {
            if (line.startsWith(QLatin1String(" Name "))) {
                typeAt = line.indexOf(QLatin1String("Type"));
                typeEnd = line.indexOf(QLatin1String("Min"));
            }
            continue;
        }
        const QString name = line.left(typeAt).trimmed();
        if (name.isEmpty() || name.size() >= typeAt - 2 || typeEnd <= typeAt)
            continue;
        types[name].insert(line.mid(typeAt, typeEnd - typeAt).trimmed());
    }
    return types;
}

// What mplayer or mencoder declares of its options: by name, whether the
// option takes a value, where its type says so plainly. Types that don't say
// (functions, printing ones) or a name listed twice apart are left out.
QHash<QString, bool> declaredPlayerOptions(const QString &listing)
{
    static const QSet<QString> valued{"Integer", "Integer64", "Float", "Double", "Position", "String",
                                      "String list", "Time", "Time or size", "Image format", "Audio format",
                                      "Object settings", "Object params", "Func param", "Func param once"};
    QHash<QString, bool> options;
    const QHash<QString, QSet<QString>> listed = listedPlayerOptionTypes(listing);
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        QSet<bool> takesValue;
        bool plain = true;
        for (const QString &type : it.value()) {
            plain = plain && (type == QLatin1String("Flag") || valued.contains(type));
            takesValue.insert(valued.contains(type));
        }
        if (plain && takesValue.size() == 1)
            options.insert(it.key(), *takesValue.cbegin());
    }
    return options;
}

// What mplayer or mencoder says of its options (-list-options), asked once.
QString playerOptionListing(const QString &tool);

// Why the player refuses a path as the option's value while it parses its
// command line, before it opens any file: the option is listed with one
// type, and that a number, a time or a name from a fixed list. Empty where
// the listing can't tell.
QString playerRefusesPath(const QString &tool, const QString &option)
{
    static const QSet<QString> noPath{"Integer", "Integer64", "Float", "Double", "Position", "Time",
                                      "Image format", "Audio format"};
    static QHash<QString, QHash<QString, QSet<QString>>> byTool;
    if (!byTool.contains(tool))
        byTool.insert(tool, listedPlayerOptionTypes(playerOptionListing(tool)));
    const QSet<QString> types = byTool.value(tool).value(QString(option).remove(0, 1));
    if (types.size() != 1 || !noPath.contains(*types.cbegin()))
        return QString();
    return tool + QStringLiteral(" lists it as ") + *types.cbegin();
}

// What each of many short calls of tools says (standard error, then
// output), a few at once, in the calls' order.
struct ToolOutputs
{
    static QStringList of(const QVector<QPair<QString, QStringList>> &calls)
    {
        QStringList said;
        for (int i = 0; i < calls.size(); ++i)
            said << QString();
        QEventLoop loop;
        int next = 0;
        int running = 0;
        QSet<int> retried;
        std::function<void(int)> start;
        std::function<void()> startNext = [&]() {
            if (next >= calls.size()) {
                if (running == 0)
                    loop.quit();
                return;
            }
            start(next++);
        };
        start = [&](int at) {
            auto *process = new ToolProcess(&loop);
            process->setCommand(QStandardPaths::findExecutable(calls.at(at).first), calls.at(at).second);
            process->setWorkingDirectory(QDir::tempPath());
            process->setWriteConfinement({QDir::tempPath()}, {});
            process->setCollectOutput(true);
            QObject::connect(process, &ToolProcess::finished, &loop, [&, process, at](const ToolProcess::Outcome &outcome) {
                said[at] = process->collectedText(ToolProcess::Channel::StandardError)
                           + process->collectedText(ToolProcess::Channel::StandardOutput);
                process->deleteLater();
                --running;
                // Debian's mencoder now and then dies of a double free while
                // it ends: what a crashed run said may stop short of the
                // option, so such a call runs once more.
                if (outcome.result == ToolProcess::Result::Crashed && !retried.contains(at)) {
                    retried.insert(at);
                    qInfo().noquote() << "crashed, run once more:" << calls.at(at).first << calls.at(at).second.join(' ');
                    start(at);
                    return;
                }
                startNext();
            });
            ++running;
            if (!process->start()) {
                --running;
                startNext();
            }
        };
        const int atOnce = qBound(2, QThread::idealThreadCount(), 8);
        for (int i = 0; i < atOnce && i < calls.size(); ++i)
            startNext();
        if (running > 0) {
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(TestTimeouts::ms(300000));
            loop.exec();
        }
        return said;
    }
};

QString playerOptionListing(const QString &tool)
{
    static QHash<QString, QString> listings;
    if (!listings.contains(tool))
        listings.insert(tool, ToolOutputs::of({{tool, {QStringLiteral("-list-options")}}}).value(0));
    return listings.value(tool);
}

QString ffmpegFullHelp()
{
    static const QString help = ToolOutputs::of({{QStringLiteral("ffmpeg"), {"-hide_banner", "-h", "full"}}}).value(0);
    return help;
}

} // namespace

class TestToolTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_y4m = TestMedia::y4mClip();
        m_wav = TestMedia::wavClip();
        m_mkv = TestMedia::mkvClip();
        QVERIFY(!m_y4m.isEmpty() && !m_wav.isEmpty() && !m_mkv.isEmpty());
        m_rowInputs.files.insert(QStringLiteral("y4m"), TestMedia::makeClip(QStringLiteral("tooltable.y4m"),
                                 {"-f", "lavfi", "-i", "testsrc=size=64x64:rate=25:duration=0.2", "-pix_fmt", "yuv420p"}));
        m_rowInputs.files.insert(QStringLiteral("wav"), TestMedia::makeClip(QStringLiteral("tooltable.wav"),
                                 {"-f", "lavfi", "-i", "sine=duration=0.2:sample_rate=48000", "-ac", "2"}));
        // The clip's streams, chapters and tags in a small picture: the rows'
        // calls (some two thousand) decode and encode it, and no row is about its size.
        m_rowInputs.files.insert(QStringLiteral("mkv"), TestMedia::makeClip(QStringLiteral("tooltable.mkv"),
                                 {"-i", m_mkv, "-map", "0", "-c", "copy", "-vf", "scale=64:48", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25"}));
        m_rowInputs.files.insert(QStringLiteral("attached"), TestMedia::makeClip(QStringLiteral("tooltable attached.mkv"),
                                 {"-i", m_rowInputs.files.value("mkv"), "-map", "0:v", "-c", "copy", "-attach", m_rowInputs.files.value("mkv"),
                                  "-metadata:s:t", "mimetype=video/x-matroska", "-metadata:s:t", "filename=attached.mkv", "-t", "0.2"}));
        m_rowInputs.files.insert(QStringLiteral("pcm"), TestMedia::makeClip(QStringLiteral("tooltable.pcm"),
                                 {"-f", "lavfi", "-i", "sine=duration=0.2:sample_rate=48000", "-ac", "2", "-f", "s16le"}));
        m_rowInputs.files.insert(QStringLiteral("webm"), TestMedia::makeClip(QStringLiteral("tooltable.webm"),
                                 {"-f", "lavfi", "-i", "testsrc=size=64x64:rate=25:duration=0.2", "-c:v", "libvpx"}));
        m_rowInputs.files.insert(QStringLiteral("yuv"), TestMedia::makeClip(QStringLiteral("tooltable.yuv"),
                                 {"-f", "lavfi", "-i", "testsrc=size=64x64:rate=25:duration=0.2", "-f", "rawvideo",
                                  "-pix_fmt", "yuv420p"}));
        m_rowInputs.files.insert(QStringLiteral("png"), TestMedia::makeClip(QStringLiteral("tooltable.png"),
                                 {"-f", "lavfi", "-i", "testsrc=size=64x64", "-frames:v", "1"}));
        m_rowInputs.files.insert(QStringLiteral("mp3"), TestMedia::makeClip(QStringLiteral("tooltable.mp3"),
                                 {"-f", "lavfi", "-i", "sine=duration=0.2:sample_rate=48000", "-ac", "2"}));
        for (const QString &line : QString::fromUtf8(inputFiles).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int colon = line.indexOf(QStringLiteral(": "));
            const QString name = line.left(colon);
            const QString content = line.mid(colon + 2).replace(QStringLiteral("\\n"), QStringLiteral("\n")) + "\n";
            m_rowInputs.files.insert(QStringLiteral("in:") + name,
                                     TestMedia::auxiliaryFile(QStringLiteral("tooltable-") + name, content.toUtf8()));
        }
        for (const QString &file : m_rowInputs.files)
            QVERIFY(!file.isEmpty());
        if (!QStandardPaths::findExecutable(QStringLiteral("spumux")).isEmpty()) {
            m_vob = TestMedia::dvdSubtitleProgramStream(QStringLiteral("160x120"), 3);
            m_rip = TestMedia::makeClip(QStringLiteral("tooltable rip.mkv"),
                                        {QStringLiteral("-i"), m_vob, QStringLiteral("-map"), QStringLiteral("0:v"),
                                         QStringLiteral("-map"), QStringLiteral("0:s"), QStringLiteral("-c"),
                                         QStringLiteral("copy")});
        }
    }

    void writesWhatTheTableSays_data()
    {
        QTest::addColumn<QString>("call"); // {out} the scratch folder; {y4m}, {wav}, {mkv}, {vob}, {rip} inputs
        QTest::addColumn<QStringList>("written"); // what must be there after, below {out}

        QTest::newRow("x264: output, statistics with their tree, time codes")
            << "x264 --preset veryfast --pass 1 --stats {out}/s.stats --tcfile-out {out}/t.txt -o {out}/v.264 {y4m}"
            << QStringList{"v.264", "s.stats", "s.stats.mbtree", "t.txt"};
        QTest::newRow("x265: positional output, statistics with their tree, csv, reconstruction")
            << "x265 --preset ultrafast --log-level error --pass 1 --stats {out}/s.stats --csv {out}/c.csv --recon "
               "{out}/r.y4m {y4m} {out}/v.265"
            << QStringList{"v.265", "s.stats", "s.stats.cutree", "c.csv", "r.y4m"};
        QTest::newRow("ffmpeg: a first pass's log under its base")
            << "ffmpeg -y -nostdin -v error -i {mkv} -c:v libx264 -preset veryfast -pass 1 -passlogfile {out}/log -an "
               "-f null -"
            << QStringList{"log-0.log", "log-0.log.mbtree"};
        QTest::newRow("ffmpeg: its plain arguments") << "ffmpeg -y -nostdin -v error -i {mkv} -map 0:a:0 -c copy {out}/a.mka"
                                                     << QStringList{"a.mka"};
        QTest::newRow("mkvextract: a VobSub track's pair")
            << "mkvextract {rip} tracks 1:{out}/s.idx" << QStringList{"s.idx", "s.sub"};
        QTest::newRow("mkvextract: chapters, time codes, its redirection")
            << "mkvextract {mkv} --redirect-output {out}/log.txt timestamps_v2 0:{out}/v.tc"
            << QStringList{"log.txt", "v.tc"};
        QTest::newRow("mkvextract: chapters") << "mkvextract {mkv} chapters {out}/c.xml" << QStringList{"c.xml"};
        QTest::newRow("mkvmerge: output and redirection")
            << "mkvmerge -o {out}/m.mkv --redirect-output {out}/log.txt {mkv}" << QStringList{"m.mkv", "log.txt"};
        QTest::newRow("sox: normalising, its temporary file in --temp")
            << "sox --temp {out}/tmp -D {wav} {out}/n.wav gain -n" << QStringList{"n.wav"};
        QTest::newRow("sox: statistics only") << "sox {wav} -n stat" << QStringList{};
        QTest::newRow("lame: positional output") << "lame --silent {wav} {out}/a.mp3" << QStringList{"a.mp3"};
        QTest::newRow("oggenc: -o") << "oggenc --quiet -o {out}/a.ogg {wav}" << QStringList{"a.ogg"};
        QTest::newRow("opusenc: positional output") << "opusenc --quiet {wav} {out}/a.opus" << QStringList{"a.opus"};
        QTest::newRow("flac: -o") << "flac --silent -o {out}/a.flac {wav}" << QStringList{"a.flac"};
        QTest::newRow("vpxenc: a first pass's statistics")
            << "vpxenc --quiet --passes=2 --pass=1 --fpf={out}/f.stats --limit=3 -o {out}/v.webm {y4m}"
            << QStringList{"f.stats"};
        QTest::newRow("mencoder: output and a pass's log")
            << "mencoder -really-quiet {mkv} -nosound -ovc lavc -lavcopts vcodec=mpeg4:vpass=1 -passlogfile {out}/p.log "
               "-o {out}/m.avi"
            << QStringList{"p.log", "m.avi"};
        // Xvid's keys are not all in a table of their own: its pass is.
        QTest::newRow("mencoder: an Xvid pass without -passlogfile, into mencoder's own log")
            << "mencoder -really-quiet {mkv} -frames 2 -nosound -ovc xvid -xvidencopts pass=1:bitrate=100 -o {out}/x.avi"
            << QStringList{"divx2pass.log", "x.avi"};
        QTest::newRow("mencoder: a VobSub pair from its base")
            << "mencoder -really-quiet {vob} -nosound -ovc copy -of mpeg -o /dev/null -sid 0 -vobsubout {out}/vs "
               "-vobsuboutindex 0"
            << QStringList{"vs.idx", "vs.sub"};
        QTest::newRow("mplayer: sound into a file")
            << "mplayer -really-quiet -vo null -ao pcm:fast:file={out}/a.wav {mkv}" << QStringList{"a.wav"};
        QTest::newRow("mplayer: a stream dumped") << "mplayer -really-quiet -dumpaudio -dumpfile {out}/d.raw {mkv}"
                                                  << QStringList{"d.raw"};
    }

    void writesWhatTheTableSays()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, written);
        const QString tool = call.section(QLatin1Char(' '), 0, 0);
        if (!TestNeeds::tools({tool}, __FILE__, __LINE__))
            return;
        if ((call.contains(QLatin1String("{vob}")) && m_vob.isEmpty())
            || (call.contains(QLatin1String("{rip}")) && m_rip.isEmpty()))
            QSKIP("spumux, which makes the DVD subtitle, is missing");
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("tmp")));
        QString text = QString(call)
                           .replace(QStringLiteral("{out}"), scratch.path())
                           .replace(QStringLiteral("{y4m}"), m_y4m)
                           .replace(QStringLiteral("{wav}"), m_wav)
                           .replace(QStringLiteral("{mkv}"), m_mkv)
                           .replace(QStringLiteral("{vob}"), m_vob)
                           .replace(QStringLiteral("{rip}"), CommandText::quote(m_rip));
        text.replace(0, tool.size(), CommandText::quote(QStandardPaths::findExecutable(tool)));
        const CommandText::Command command = CommandText::parse(text);
        QVERIFY(!command.isEmpty());
        const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));

        const CommandRun::Result run = CommandRun::run(text, scratch.path());
        QVERIFY2(run.succeeded(), qPrintable(run.standardError + run.standardOutput));

        QStringList named;
        for (const QString &file : reading.written + reading.companions)
            named << QDir::cleanPath(QDir(scratch.path()).absoluteFilePath(file));
        QStringList left;
        QDirIterator files(scratch.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = QDir::cleanPath(files.next());
            bool inFolderNamed = false;
            for (const QString &folder : reading.folders)
                inFolderNamed = inFolderNamed || file.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
            if (!named.contains(file) && !inFolderNamed)
                left << file;
        }
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("written, and not in the reading: ") + left.join(' ')));
        for (const QString &file : written) {
            const QString path = QDir(scratch.path()).filePath(file);
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(file));
            QVERIFY2(named.contains(path), qPrintable(file + QStringLiteral(" missing from the reading")));
        }
    }


    // Every row of every table, each in one small call of its tool: the
    // call is read, run on a scratch folder (the only place it may write),
    // and what appeared there is held against the reading. A flag that in
    // truth takes a value swallows the file after it, and a value that is in
    // truth a flag leaves its sample as a file the tool reads or writes, so
    // both fail; an output must appear where the reading says, an input must
    // be read (the call fails, or says so, where it is missing), and a
    // refused row must show what it would do.
    void everyRowAsItsToolTakesIt_data()
    {
        QTest::addColumn<QString>("table");
        QSet<QString> tables;
        for (const ToolArguments::TableRow &row : ToolArguments::tableRows()) {
            // The builders' calls prove those of tools Debian lacks.
            if (row.debianShips)
                tables.insert(row.table);
        }
        QStringList sorted = tables.values();
        sorted.sort();
        for (const QString &table : qAsConst(sorted))
            QTest::newRow(qPrintable(table)) << table;
    }

    void everyRowAsItsToolTakesIt()
    {
        QFETCH(QString, table);
        RowCalls calls = RowCalls::of(table);
        QVERIFY2(calls.problems.isEmpty(), qPrintable(calls.problems.join(QLatin1Char('\n'))));
        if (!TestNeeds::tools(calls.tools, __FILE__, __LINE__))
            return;
        for (RowCall &run : calls.runs) {
            if (!run.filter.isEmpty())
                run.refusedBeforeOpening = FfmpegFilterOptions::listed().refusesPath(run.filter, run.filterOption);
            if (!run.playerOption.isEmpty())
                run.refusedBeforeOpening = playerRefusesPath(run.words.first(), run.playerOption);
        }
        const OutputsTogether together = OutputsTogether::of(calls.runs);
        QVector<RowCall> alone;
        for (int i : together.alone)
            alone << calls.runs.at(i);
        for (QVector<QVector<int>> groups = together.groups; !groups.isEmpty();) {
            QVector<RowCall> calledTogether;
            for (const QVector<int> &group : qAsConst(groups))
                calledTogether << OutputsTogether::callOf(calls.runs, group);
            RowRuns runsTogether(calledTogether, m_rowInputs);
            const QStringList failed = runsTogether.runAll();
            // A problem that names none of them (time ran out) fails them all.
            QSet<int> faulty;
            for (const QString &problem : failed) {
                int named = -1;
                for (int c = 0; c < calledTogether.size() && named < 0; ++c) {
                    if (problem.startsWith(calledTogether.at(c).label + QStringLiteral(": ")))
                        named = c;
                }
                for (int c = 0; c < calledTogether.size(); ++c) {
                    if (named < 0 || named == c)
                        faulty.insert(c);
                }
            }
            QVector<QVector<int>> halves;
            for (int c : qAsConst(faulty)) {
                const QVector<int> &group = groups.at(c);
                // Halving a few costs more starts than running them alone.
                if (group.size() < 4) {
                    for (int i : group)
                        alone << calls.runs.at(i);
                } else {
                    halves << group.mid(0, group.size() / 2) << group.mid(group.size() / 2);
                }
            }
            groups = halves;
        }
        RowRuns runs(alone, m_rowInputs);
        QStringList problems = runs.runAll();
        // Rows tried together whose call disagrees are tried again, until
        // each runs in its own.
        for (QVector<RowCall> tried = alone; !tried.isEmpty();) {
            QVector<RowCall> apart;
            for (const RowCall &call : qAsConst(tried)) {
                if (call.apart.isEmpty())
                    continue;
                const QString named = call.label + QStringLiteral(": ");
                bool disagreed = false;
                for (int p = problems.size() - 1; p >= 0; --p) {
                    if (problems.at(p).startsWith(named) || problems.at(p) == QLatin1String("the rows' calls took too long")) {
                        disagreed = true;
                        if (problems.at(p).startsWith(named))
                            problems.removeAt(p);
                    }
                }
                if (disagreed)
                    apart += RowCalls::triedNext(call);
            }
            if (!apart.isEmpty()) {
                RowRuns runsApart(apart, m_rowInputs);
                problems += runsApart.runAll();
            }
            tried = apart;
        }
        // Each on a line of its own: a long message is cut.
        for (const QString &problem : problems)
            qWarning().noquote() << problem;
        QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" rows disagree with their tool")));
    }

    // Each option of a tool's table takes as many arguments as the tool
    // takes: a value read as a flag lets the argument after it run unread (a
    // -dump_attachment behind it), a flag read as taking one hides that
    // argument. Each row is given to its tool followed by an option no tool
    // has: the tool says that option is unknown only where the row took no
    // value. The reading is asked where it places the argument after the
    // row, not what its table calls the row. "ffmpeg -h full" names the
    // options that print and end the run before anything is opened, which
    // take what follows them whatever it is. x265's rows are held to their
    // tool by the run of every row alone. Tool starts are few where the
    // tool's own word proves as much: ffmpeg's and x264's rows run chained, and the
    // players' plainly typed options are taken from their -list-options.
    void everyOptionTakesWhatItsToolTakes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("tools"); // those the table's rows are given to
        QTest::newRow("ffmpeg") << "ffmpeg" << QStringList{"ffmpeg"};
        QTest::newRow("x264") << "x264" << QStringList{"x264"};
        QTest::newRow("mplayer, mencoder") << "player" << QStringList{"mplayer", "mencoder"};
    }

    void everyOptionTakesWhatItsToolTakes()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, tools);
        if (!TestNeeds::tools(tools, __FILE__, __LINE__))
            return;
        const QString sentinel = table == QLatin1String("x264") ? QStringLiteral("--no-such-option")
                                                                : QStringLiteral("-no_such_option");
        // What a tool says to an option it lacks, by the option's name.
        const auto unknown = [](const QString &tool, const QString &option) {
            if (tool == QLatin1String("ffmpeg"))
                return QStringList{QStringLiteral("Unrecognized option '%1'").arg(option.mid(1))};
            if (tool == QLatin1String("x264"))
                return QStringList{QStringLiteral("unrecognized option '%1'").arg(option)};
            return QStringList{QStringLiteral("Unknown option on the command line: ") + option,
                               option + QStringLiteral(" is not an MEncoder option")};
        };
        QSet<QString> ending;
        if (table == QLatin1String("ffmpeg")) {
            static const QRegularExpression own(QStringLiteral("^-(\\S+)"));
            const QStringList help = ffmpegFullHelp().split('\n');
            bool printing = false;
            for (const QString &line : help) {
                if (!line.startsWith(QLatin1Char('-')) && !line.startsWith(QLatin1Char(' ')) && line.endsWith(QLatin1Char(':')))
                    printing = line.startsWith(QLatin1String("Print help"));
                const QRegularExpressionMatch match = own.match(line);
                if (printing && match.hasMatch())
                    ending.insert(QLatin1Char('-') + match.captured(1));
            }
            QVERIFY2(help.size() > 1000 && !ending.isEmpty(), "ffmpeg -h full listed no options");
        }
        QVector<ToolArguments::TableRow> rows;
        QVector<bool> readsValue; // whether the reading takes the argument after the row as its value
        for (const ToolArguments::TableRow &row : ToolArguments::tableRows()) {
            // A refused row stops the call whatever follows it.
            if (row.table != table || row.kind == QLatin1String("refused") || ending.contains(row.name))
                continue;
            // It silences what the player would say of the option after it;
            // the run of every row alone shows it takes nothing.
            if (row.name == QLatin1String("-really-quiet"))
                continue;
            rows << row;
            ToolArguments::Placement placement;
            ToolArguments::read(tools.last(), {row.name, QStringLiteral("/t/after")}, &placement);
            readsValue << !placement.plain.contains(1);
        }
        // What a tool is shown to take after a row without a call of the
        // row's own (by row, then tool: whether it takes a value); the other
        // rows run alone, each followed by the sentinel.
        QVector<QVector<std::optional<bool>>> shown(rows.size(), QVector<std::optional<bool>>(tools.size()));
        if (table == QLatin1String("ffmpeg") || table == QLatin1String("x264")) {
            // ffmpeg splits its whole command line into options and values
            // before it acts on any, and x264's first pass over its options
            // only notes its preset, tune and profile: both stop at the first
            // name they lack. In a chain of rows, each one the reading gives a
            // value followed by a sentinel of its own, each other one by an
            // option that takes any value ("-t", "--stats") and a sentinel,
            // the last sentinel is reached as an option only where every row
            // took what the reading says: one that took none stops at its own
            // sentinel, one that took one swallows the filler and stops at
            // its. A chain that ends short is halved until its rows run alone.
            const QString tool = tools.first();
            const QString filler = tool == QLatin1String("ffmpeg") ? QStringLiteral("-t") : QStringLiteral("--stats");
            QVector<QPair<int, int>> ranges; // first row, count
            for (int from = 0; from < rows.size(); from += 24)
                ranges.append({from, qMin(24, int(rows.size()) - from)});
            // The quote after the name tells the end apart from the rows'.
            const QString reachedEnd = unknown(tool, sentinel + QStringLiteral("_end")).first();
            while (!ranges.isEmpty()) {
                QVector<QPair<QString, QStringList>> chains;
                for (const auto &range : qAsConst(ranges)) {
                    QStringList words;
                    for (int r = range.first; r < range.first + range.second; ++r) {
                        words << rows.at(r).name;
                        if (!readsValue.at(r))
                            words << filler;
                        words << sentinel + QLatin1Char('_') + QString::number(r);
                    }
                    chains.append({tool, words << sentinel + QStringLiteral("_end")});
                }
                const QStringList chainSaid = ToolOutputs::of(chains);
                QVector<QPair<int, int>> halves;
                for (int c = 0; c < chains.size(); ++c) {
                    const auto &range = ranges.at(c);
                    if (chainSaid.at(c).contains(reachedEnd)) {
                        for (int r = range.first; r < range.first + range.second; ++r)
                            shown[r][0] = readsValue.at(r);
                    } else if (range.second > 1) {
                        halves.append({range.first, range.second / 2});
                        halves.append({range.first + range.second / 2, range.second - range.second / 2});
                    }
                }
                ranges = halves;
            }
        } else if (table == QLatin1String("player")) {
            // Each player declares its options with their types in one start:
            // a row a player declares plainly needs no run of it.
            for (int t = 0; t < tools.size(); ++t) {
                const QString listed = playerOptionListing(tools.at(t));
                const QHash<QString, bool> declared = declaredPlayerOptions(listed);
                QVERIFY2(declared.size() > 300, qPrintable(tools.at(t) + QStringLiteral(" listed no options:\n") + listed.left(2000)));
                for (int r = 0; r < rows.size(); ++r) {
                    const QString name = rows.at(r).name.mid(1);
                    if (declared.contains(name))
                        shown[r][t] = declared.value(name);
                }
            }
        }
        QVector<QPair<int, int>> alone; // row, tool
        QVector<QPair<QString, QStringList>> calls;
        for (int r = 0; r < rows.size(); ++r) {
            for (int t = 0; t < tools.size(); ++t) {
                if (shown.at(r).at(t))
                    continue;
                alone.append({r, t});
                calls.append({tools.at(t), {rows.at(r).name, sentinel}});
            }
        }
        const QStringList said = ToolOutputs::of(calls);
        QHash<QPair<int, int>, QString> saidOf;
        for (int a = 0; a < alone.size(); ++a)
            saidOf.insert(alone.at(a), said.at(a));
        QStringList wrong;
        for (int r = 0; r < rows.size(); ++r) {
            const QString &name = rows.at(r).name;
            bool known = false;
            bool value = false;
            for (int t = 0; t < tools.size(); ++t) {
                const QString text = saidOf.value({r, t});
                const auto says = [&text](const QStringList &any) {
                    for (const QString &words : any) {
                        if (text.contains(words))
                            return true;
                    }
                    return false;
                };
                if (shown.at(r).at(t)) {
                    known = true;
                    value = value || *shown.at(r).at(t);
                    continue;
                }
                if (says(unknown(tools.at(t), name)))
                    continue;
                known = true;
                value = value || !says(unknown(tools.at(t), sentinel));
            }
            if (!known) {
                wrong << name + QStringLiteral(": no option of its tool");
                continue;
            }
            if (readsValue.at(r) != value)
                wrong << name + (value ? QStringLiteral(": the tool takes a value, the reading none")
                                       : QStringLiteral(": the tool takes no value, the reading one"));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // A sample or a row set aside for a row that is gone is a mistake too.
    void samplesNameRowsOfTheTables()
    {
        QSet<QString> rows;
        QSet<QString> tables;
        for (const ToolArguments::TableRow &row : ToolArguments::tableRows()) {
            rows.insert(row.table + QLatin1Char('\t') + row.name);
            tables.insert(row.table);
        }
        QStringList stale;
        QSet<QString> given;
        for (const RowSample &sample : RowSample::all()) {
            const QString key = sample.table + QLatin1Char('\t') + sample.name;
            if (!rows.contains(key) || given.contains(key))
                stale << sample.table + QStringLiteral(": ") + sample.name;
            given.insert(key);
        }
        for (const RowSample &probe : RowSample::probes()) {
            if (!rows.contains(probe.table + QLatin1Char('\t') + probe.name))
                stale << probe.table + QStringLiteral(": ") + probe.name + QStringLiteral(" (a probe)");
        }
        for (const QString &table : RowCalls::baseTables()) {
            if (!tables.contains(table))
                stale << table;
        }
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
    }

private:
    RowInputs m_rowInputs;
    QString m_y4m;
    QString m_wav;
    QString m_mkv;
    QString m_vob;
    QString m_rip;
};

QTEST_GUILESS_MAIN(TestToolTable)
#include "tst_tooltable.moc"
