#pragma once

#include <QStringList>
#include <QThread>

// What the start-up found out about the system and the tools, as the main
// window needs it to bring its models into line after a global profile or
// the defaults were loaded. The start-up (above gui) fills it from its tool
// record and hands it to the window with setDetectedFacts; until then the
// window assumes nothing is present beyond the processors it can count.
struct DetectedFacts
{
    bool avisynthAvailable = false;
    bool avisynthSubTilePresent = false;
    bool dgnvdecAvailable = false;
    bool dotNetFourPlusPresent = false;
    // tsMuxeR does not exist on this platform.
    bool tsMuxeRCantBeUsed = true;
    bool mplayerHasLibBluray = false;
    bool ffmpegHasLibBluray = false;
    bool x264SupportFadeCompensate = false;
    bool x264SupportOpenCL = false;
    bool x264SupportAdaptive3 = false;
    QStringList vfwDecoders;
    int cpuCount = qMax(1, QThread::idealThreadCount());
    // misc.ini's "tempPath" and "outputPath"; empty when not given.
    QString miscIniTempPath;
    QString miscIniOutputPath;
};
