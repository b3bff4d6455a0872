#pragma once

#include <QStringList>

// What the main window knows about how its tools were built and what the
// system around them offers. The main window owns the one record (every flag
// false, no decoders at first) and shares it by pointer with the tool manager
// and the environment checks.
struct ToolAdditions
{
    bool ffmpegHasAudioFilter = false;
    bool ffmpegHasAvisynth = false;      // only ever restored from the cache
    bool ffmpegHasFaac = false;
    bool ffmpegHasFdkAac = false;
    bool ffmpegHasLame = false;
    bool ffmpegHasLibAss = false;
    bool ffmpegHasLibBluray = false;
    bool oldProRes = false;              // ffmpeg built before April 2013
    bool ffmpegHasLibvo = false;
    bool ffmpegHasVorbis = false;
    bool vpxencHasVP9 = false;
    bool mkvtoolnixFromRovi = false;
    bool mplayerHasLibBluray = false;
    bool x264SupportFadeCompensate = false;
    bool x264SupportOpenCL = false;
    bool x264SupportAdaptive3 = false;
    bool mencoderHasFaac = false;
    bool mencoderHasLame = false;
    bool mencoderHasLavc = false;
    bool mencoderHasFdkAac = false;
    bool avisynthAvailable = false;
    bool avisynthSubTilePresent = false;
    QStringList vfwDecoders;
    bool dotNetFourPlusPresent = false;
    bool dgnvdecAvailable = false;       // cleared when no CUDA card is found
    bool cudaSupport = false;
};
