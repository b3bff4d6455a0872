#pragma once

#include <QString>

class StreamNode;
class VidraxModel;

// The video options of an ffmpeg decoder call built from the filtering
// settings: one " -vf " filter chain (yadif, crop, rotation, scale, pad,
// hqdn3d, unsharp, gradfun, pp), the frame-rate options, the pixel format and
// the scaler. Settings values are checked before they enter the chain (numbers
// as numbers, choices against their lists), and the chain travels as one
// argument; a value that fails is reported as an ERROR and the builder
// answers false, leaving the texts it was given unchanged.

// Before every filter of a chain: appends "," when a filter is already there
// and the text does not end with one; then marks the chain as started.
void filterSeparator(bool &started, QString &text);

// Appends the video options to options and sets swsOptions (" -sws_flags ..."
// when the scale filter is used, else empty). False after an ERROR. A
// constant rate (a fraction) puts the fps filter first, which repeats and
// drops frames by their times to that rate.
bool ffmpegVideoFilterOptions(QString &options, bool resizeNeeded, bool expand, bool cropNeeded, bool sharpen,
                              bool yadifDeinterlacer, bool denoise, bool rotating, bool gradFun, bool postprocessing,
                              const StreamNode *stream, const VidraxModel *filteringModel,
                              const QString &deinterlacer, const QString &cropWidth, const QString &cropHeight,
                              const QString &rotateValue, const QString &outputWidth, const QString &outputHeight,
                              const QString &resizeWidth, const QString &resizeHeight, QString &swsOptions,
                              const QString &colourSpace, const QString &constantRate = QString(),
                              bool toneMapToSdr = false);

// The filters that turn a PQ or HLG picture into BT.709 SDR: linear light,
// the primaries to BT.709, a tone curve, then the BT.709 curve and matrix.
QString ffmpegToneMappingToSdr();

// The single filters; each appends to text after filterSeparator and answers
// false (text unchanged) for a value that cannot be used.
bool ffmpegYadifFilter(const VidraxModel *filteringModel, QString &text, bool &started, const StreamNode *stream,
                       const QString &deinterlacer);
bool ffmpegCropFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &cropWidth,
                      const QString &cropHeight);
bool ffmpegRotateFilter(const VidraxModel *filteringModel, QString &text, bool &started,
                        const QString &rotateValue);
bool ffmpegScaleFilter(const VidraxModel *filteringModel, QString &text, bool &started, bool expand,
                       const QString &outputWidth, const QString &outputHeight, const QString &resizeWidth,
                       const QString &resizeHeight, QString &swsOptions);
bool ffmpegPadFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &resizeWidth,
                     const QString &resizeHeight);
bool ffmpegDenoiseFilter(const VidraxModel *filteringModel, QString &text, bool &started);
bool ffmpegSharpenFilter(const VidraxModel *filteringModel, QString &text, bool &started);
bool ffmpegGradfunFilter(const VidraxModel *filteringModel, QString &text, bool &started);
// The postprocessing filter "pp=" with its sub-filters joined by "/"; nothing
// when no sub-filter is on.
bool ffmpegPostprocessingParts(const VidraxModel *filteringModel, QString &text, bool &started);

// " -pix_fmt " and the ffmpeg pixel format for the decoder's output colour
// space; empty (with an ERROR) for a text that names no format.
QString ffmpegPixelFormatOption(const QString &colourSpace);

// The ffmpeg scaler name of a "resizer" choice; "bicubic" for any other text.
QString ffmpegSwsFlag(const QString &resizer);
