#pragma once

#include "core/CommandText.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class StreamNode;

// What the crop detection knows of the video stream it scans.
struct AutoCropSource {
    QString input;
    QString format;
    QString title;
    int frameCount = 0;
    int width = 0;
    int height = 0;
    double fps = 0.0;
    QString videoStreamCount;
    QString videoId;
    QString playlistItems;

    static AutoCropSource fromStream(const StreamNode &stream);
};

// The detection settings of FilteringModel and the AutoCrop constructor.
struct AutoCropSettings {
    int framesToAnalyse = 100;
    int sections = 9;
    bool classicScan = false;
    bool iFrameOnly = true;
    QString threshold = QStringLiteral("24");
    QString mod = QStringLiteral("2");
    bool dvdNav = false;
};

// The mplayer runs of one detection, one after another. Every input reaches
// mplayer as an argument of its own, absolute, so that no name can read as an
// option.
struct AutoCropPlan {
    enum class Mode { ShortClip, Sections, Classic };
    Mode mode = Mode::Classic;
    QVector<CommandText::Command> calls;
    // Set when no run can be built (a setting that is no number, a name no
    // command can carry); calls is empty then.
    QString error;
    bool dvdInput = false;
    bool mpegBased = false;
    bool seekable = false;
    bool useFfmpeg = false;
    bool isMpls = false;
};

namespace AutoCropCalls {

// mplayer is the absolute path of the player.
AutoCropPlan plan(const QString &mplayer, const AutoCropSource &source, const AutoCropSettings &settings);

bool isMpegBased(const QString &format, bool dvdInput);
// The framestep term ("framestep=...,", possibly empty) and the step it
// stands for, of a classic scan reading framesPerItem frames per item.
QString framestepTerm(const AutoCropSource &source, const AutoCropSettings &settings, bool seekable,
                      bool mpegBased, int framesPerItem, int itemCount, int *step);
// The skip option of a classic scan that reads every frame ("-sstep N"), as
// arguments; empty when the clip is short for its budget or has no frame rate.
QStringList sstepFor(const AutoCropSource &source, int framesToAnalyse);

} // namespace AutoCropCalls

// Reads mplayer's cropdetect lines ("[CROP] ... (-vf crop=w:h:x:y).") of all
// runs of one detection and keeps the smallest rectangle that holds every
// accepted one, so that no frame loses picture to the crop. The result does
// not depend on how the output was split into reads.
class CropAreaCollector
{
public:
    CropAreaCollector(int width, int height, int minWidth, int minHeight, int mod, int budget);

    // A new mplayer run begins; a missing-reference notice of the last one
    // no longer counts.
    void startRun() { m_missingReference = false; }
    // One complete output line. False once more crop lines than the budget
    // have been counted: the rest of the output is not read.
    bool addLine(const QString &line);

    bool budgetExhausted() const { return m_scanned > m_budget; }
    int scannedLines() const { return m_scanned; }
    bool hasArea() const { return !m_area.isEmpty(); }
    // The union of the accepted rectangles, widened to the modulus where the
    // frame allows; the full frame when none was accepted.
    QRect result() const;
    bool widthRejected() const { return m_widthRejected; }
    bool heightRejected() const { return m_heightRejected; }

private:
    void take(const QRect &rect);

    int m_width;
    int m_height;
    int m_minWidth;
    int m_minHeight;
    int m_mod;
    int m_budget;
    int m_scanned = 0;
    bool m_missingReference = false;
    bool m_widthRejected = false;
    bool m_heightRejected = false;
    QRect m_area;
};
