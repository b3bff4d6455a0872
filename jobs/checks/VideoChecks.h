#pragma once

#include <QString>

class AvisynthFileGenerator;
class StreamNode;
class VidraxModel;

// The video section of the checks run before a request is queued. Every rule
// returns the empty text when the settings pass, else the refusal the caller
// shows as an ERROR. Models are read by field name and may be null only
// where stated; a null model reads as all defaults.

// The output of the source being checked: the entry of the main tab's
// "output" (outputs joined by " :*: ") at "currentSourceTitle" (counted from
// 1; the first entry when that is 0 or past the end). Checking the joined
// text would judge source 1 by the last output's container.
QString currentSourceOutput(const VidraxModel *mainTabModel);

// Container name for an output path: "raw", "mov", "mp4", "webm", "mkv",
// "m2ts" or "avi"; anything unknown (an empty path too) is "mp4".
QString outputContainerOf(const QString &outputPath);

// mkvmerge version text ("v74.0.0 ('You Oughta Know') 64-bit", "6.5.0") as
// the number the rules compare: the dotted version with the dots removed
// (6.5.0 is 650, 74.0.0 is 7400); 0 when there is no version.
int mkvmergeVersionNumber(const QString &versionText);
// Whether the installed mkvmerge reads the raw HEVC streams the encoders
// write (7.0.0 or newer, compared by components, so 10.0.0 is newer than
// 7.0.0). Copying HEVC out of another container already works from 6.5.0.
bool mkvmergeHandlesHevc(const QString &versionText);

// MP4Box revision tests on its version text ("0.5.2-DEV-rev5619M"); any
// GPAC 1.0 or later ("2.2.1-rev0-gb34e3851") passes both.
bool isKnownMp4BoxVersion(const QString &mp4BoxVersion);   // revision 4524 or later
bool isMp4BoxKvazaarCapable(const QString &mp4BoxVersion); // revision 5092 or later

// All video rules in their fixed order; the first refusal, or "". Skips
// everything for the handling "ignore" or without a video stream. The
// passthrough rules judge the current source's output (the stream is that
// source's); the encoder container rules judge every output of the request.
// mainTabModel, filteringModel, globalModel and the encoder models must not
// be null when a stream is given; avisynthGenerator may be null.
// mkvmergeVersion is mkvmergeVersionNumber() of the installed mkvmerge and
// mkvmergeHevc is mkvmergeHandlesHevc() of it. The MP4Box rules apply only
// where MP4Box will mux the mp4 (globalModel "MP4Box" names it).
QString checkVideoSettings(const VidraxModel *mainTabModel, const VidraxModel *filteringModel,
                           const StreamNode *videoStream, const VidraxModel *x264Model,
                           const VidraxModel *xvidModel, const VidraxModel *cudaH264Model,
                           const VidraxModel *vp8Model, const VidraxModel *divX265Model,
                           const QString &mp4BoxVersion, int mkvmergeVersion, const VidraxModel *globalModel,
                           AvisynthFileGenerator *avisynthGenerator, bool mkvmergeHevc,
                           const QString &tsMuxeRVersion);

// The encoding rules, each on its own.
QString checkVp8Vp9Container(const QString &videoHandling, const QString &container, const VidraxModel *vp8Model,
                             int mkvmergeVersion);
// An encoder other than VP8/9 bound for a webm output.
QString checkWebmEncoder(const QString &videoHandling, const QString &container);
QString checkHevcMkvtoolnix(const QString &videoHandling, const QString &container, bool mkvmergeHevc);
QString checkMp4Output(const QString &container, const QString &videoHandling, const VidraxModel *x264Model,
                       const VidraxModel *xvidModel, const VidraxModel *cudaH264Model,
                       const VidraxModel *divX265Model, const QString &mp4BoxVersion, bool mp4BoxMuxes,
                       const VidraxModel *globalModel, const VidraxModel *filteringModel);
QString checkMp4BoxAndDivX265(const QString &videoHandling, const QString &mp4BoxVersion, bool mp4BoxMuxes,
                              const VidraxModel *divX265Model);
QString checkItunesInterlacing(const QString &videoHandling, const VidraxModel *globalModel,
                               const VidraxModel *x264Model, const VidraxModel *xvidModel,
                               const VidraxModel *cudaH264Model, const VidraxModel *filteringModel);
QString checkHevcOutput(const QString &container, const QString &videoHandling, const VidraxModel *filteringModel,
                        const QString &tsMuxeRVersion);
QString checkAviOutput(const QString &container, const QString &videoHandling);
QString checkDvdWithEnforcedFfmpeg(const VidraxModel *mainTabModel, const VidraxModel *filteringModel);
QString checkXvidResolution(const VidraxModel *filteringModel, const VidraxModel *xvidModel);
// Tells the user (POPUP) that avi, mov and raw output is not split.
void notifyNoSplitting(const VidraxModel *globalModel, const QString &container);
