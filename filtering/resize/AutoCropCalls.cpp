/*
 * Turns the facts of a video stream and the detection settings into mplayer command lines, and
 * reduces the crop lines of their output to one rectangle. plan() settles demuxer, seekability and
 * track first, then picks one of three modes: the whole of a short clip, several seeks spread over
 * the length, or one classic pass. A refused setting or argument ends in an error text and an
 * empty call list. CropAreaCollector keeps its state across the runs of a detection: startRun()
 * goes before the lines of a new run, addLine() takes them until it returns false, and result() is
 * read afterwards.
 */
#include "filtering/resize/AutoCropCalls.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/AnalyserTools.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const QString playlistSeparator = QStringLiteral(" ?=? ");

// Analyser texts that are no number count as 0; an identifier is never negative.
int idNumber(const QString &text)
{
    return qMax(0, text.trimmed().toInt());
}

bool isPlainNumber(const QString &text)
{
    // One to four digits and nothing else: "24" passes, while "24:2", "-1" and "2.5" fail. The
    // length limit also keeps the later toInt() of the modulus well inside the range of int.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    return digits.match(text.trimmed()).hasMatch();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("AutoCrop", text);
}

// A file name as mplayer gets it: absolute, and with the file protocol where
// mplayer would take it for an address.
QString inputArgument(const QString &path)
{
    return AnalyserTools::fileProtocolArgument(AnalyserTools::absoluteToolInputPath(path));
}

} // namespace

// Text that is no number becomes 0 here instead of failing. plan() relies on that: a frame rate of
// 0 rules out seeking, and a frame count of 0 is below any budget, so the input is then read
// whole.
AutoCropSource AutoCropSource::fromStream(const StreamNode &stream)
{
    AutoCropSource source;
    source.input = stream.input();
    source.format = stream.getValue(QStringLiteral("Format"));
    source.title = stream.getValue(QStringLiteral("Title"));
    source.frameCount = stream.getValue(QStringLiteral("Frame count")).trimmed().toInt();
    source.width = stream.getValue(QStringLiteral("width")).trimmed().toInt();
    source.height = stream.getValue(QStringLiteral("height")).trimmed().toInt();
    source.fps = stream.getValue(QStringLiteral("Frame rate")).trimmed().toDouble();
    source.videoStreamCount = stream.getValue(QStringLiteral("Video stream count"));
    source.videoId = stream.getValue(QStringLiteral("VideoID"));
    source.playlistItems = stream.getValue(QStringLiteral("PlaylistItems"));
    return source;
}

namespace AutoCropCalls {

bool isMpegBased(const QString &format, bool dvdInput)
{
    if (dvdInput)
        return true;
    for (const char *name : {"mpeg", "avc", "vp6", "vp8", "vp9", "dv"})
        if (format.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

// Chooses how far apart the frames of a classic scan lie. With a budget of 100, one input and no
// key-frame scan, 150000 frames give q = 1500, capped to 50, and the term "framestep=50,". 150
// frames give q = 1, an empty term and *step = 1, on which plan() asks sstepFor() for a skip.
QString framestepTerm(const AutoCropSource &source, const AutoCropSettings &settings, bool seekable,
                      bool mpegBased, int framesPerItem, int itemCount, int *step)
{
    sendMessage(FILTERING, QStringLiteral("setFramestep got called,..."));
    sendMessage(FILTERING, QStringLiteral("seekable"), seekable);
    sendMessage(FILTERING, QStringLiteral("mpegBased"), mpegBased);
    sendMessage(FILTERING, QStringLiteral("frames"), framesPerItem);
    sendMessage(FILTERING, QStringLiteral("mplsCount"), itemCount);
    *step = 0;
    if (!seekable)
        return QStringLiteral("framestep=i5,");
    const int budget = qMax(1, settings.framesToAnalyse);
    int q = source.frameCount / qMax(1, framesPerItem);
    // A small quotient is computed again from the whole budget, because framesPerItem is just one
    // item's share of it. With 4 items of 25 frames, a budget of 100 and 2000 frames, q falls from
    // 80 to 20.
    if (q <= budget) {
        q = source.frameCount / budget;
    } else if (source.frameCount / 50 > 1 && mpegBased && settings.iFrameOnly) {
        return QStringLiteral("framestep=I,");
    } else if (itemCount > 1) {
        q = q / itemCount;
    }
    if (q > 50) {
        q = 50;
    } else if (q <= 1) {
        *step = q;
        return QString();
    }
    *step = q;
    // No term is needed when the budget at this step already covers the clip: 5000 frames and a
    // budget of 100 give q = 50 and 100 * 50 = 5000. The product is 64 bit because budget has no
    // upper bound here.
    if (qint64(budget) * q >= source.frameCount)
        return QString();
    return QStringLiteral("framestep=") + QString::number(q) + QLatin1Char(',');
}

QStringList sstepFor(const AutoCropSource &source, int framesToAnalyse)
{
    // Without a frame rate there is no duration to spread the frames over.
    if (source.fps <= 0)
        return {};
    // With 100 frames to analyse, 9000 s give 450 > 100 and a skip of 10, 1500 s give 150 > 100
    // and 5, and 60 s give 120 > 100 and 1. At 50 s the last product is exactly 100, which is not
    // more, so nothing is skipped. Long clips pass the later tests too, hence the order.
    const double duration = source.frameCount / source.fps;
    const double n = framesToAnalyse;
    QString seconds;
    if (duration / 20 > n)
        seconds = QStringLiteral("10");
    else if (duration / 10 > n)
        seconds = QStringLiteral("5");
    else if (duration * 0.25 > n)
        seconds = QStringLiteral("2");
    else if (duration * 2 > n)
        seconds = QStringLiteral("1");
    else
        return {};
    return {QStringLiteral("-sstep"), seconds};
}

AutoCropPlan plan(const QString &mplayer, const AutoCropSource &source, const AutoCropSettings &settings)
{
    AutoCropPlan result;
    const QString &input = source.input;
    const QString &format = source.format;

    const bool rawOrScript = isRawVideoFile(input) || input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive);
    const bool isDV = format.contains(QLatin1String("Digital Video"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("dv"), Qt::CaseInsensitive);
    const bool isVC1 = format.trimmed().contains(QLatin1String("vc1"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("vc-1"), Qt::CaseInsensitive);
    const bool isTsMuxeR = isTsMuxeRInput(input);
    const bool mpegVideo = format.contains(QLatin1String("MPEG Video"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("MPEG-2 Video"), Qt::CaseInsensitive);
    // Raw files and scripts take the ffmpeg route whatever their format. The other candidates lose
    // it when the format names MPEG video, so an "MPEG-2 Video" stream in a tsMuxeR input stays
    // off it.
    result.useFfmpeg = rawOrScript
        || (!mpegVideo && (isDV || isVC1 || isTsMuxeR || input.endsWith(QLatin1String(".evo"), Qt::CaseInsensitive)));
    result.dvdInput = source.title.startsWith(QLatin1String("Title_"));
    result.isMpls = input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
    sendMessage(FILTERING, QStringLiteral("ffmpeg"), result.useFfmpeg);
    sendMessage(FILTERING, QStringLiteral("dvdInput"), result.dvdInput);
    sendMessage(FILTERING, QStringLiteral("mpls"), result.isMpls);

    result.mpegBased = isMpegBased(format, result.dvdInput);
    const bool isMpls = result.isMpls;
    // The order matters: VC-1 is ruled out first, even in a container that would pass the last
    // test, and a playlist skips the tsMuxeR and MPEG branches. A raw stream with an MPEG based
    // format gets past the second test and ends up seekable.
    if (isVC1)
        result.seekable = false;
    else if (rawOrScript && !result.mpegBased)
        result.seekable = false;
    else if (isTsMuxeR && !isMpls)
        result.seekable = true;
    else if (result.mpegBased && !isMpls)
        result.seekable = true;
    else
        result.seekable = isMatroskaFile(input) || isAviFile(input)
            || isMp4File(input) || isOggFile(input);
    sendMessage(FILTERING, QStringLiteral("mpegBased"), result.mpegBased);
    sendMessage(FILTERING, QStringLiteral("seekable"), result.seekable);

    // Both go into one filter argument, where anything but a number would
    // add filter options.
    if (!isPlainNumber(settings.threshold) || !isPlainNumber(settings.mod) || settings.mod.trimmed().toInt() == 0) {
        result.error = tr("The crop detection threshold (%1) and modulus (%2) must be whole numbers.")
                           .arg(settings.threshold, settings.mod);
        return result;
    }

    const int budget = qMax(1, settings.framesToAnalyse);
    // A frame rate of 0 leaves nothing to seek by: the whole input is read
    // the classic way.
    const bool hasRate = source.fps > 0;
    const bool useNew = result.seekable && !settings.classicScan && hasRate;
    // Looked at before useNew below, so a short clip is read whole even if it could be seeked. An
    // unknown frame count of 0 counts as short, because budget is at least 1.
    const bool shortClip = budget > source.frameCount;
    sendMessage(FILTERING, QStringLiteral("useNew"), useNew);
    sendMessage(FILTERING, QStringLiteral("shortClip"), shortClip);

    // The number comes from a different field per source: "Title_3" of a DVD gives 3, the ffmpeg
    // route reads the stream title, the rest VideoID. The title is copied first because remove()
    // changes the string it is called on.
    int trackNumber = 0;
    if (result.dvdInput)
        trackNumber = idNumber(QString(source.title).remove(QStringLiteral("Title_")));
    else if (result.useFfmpeg)
        trackNumber = idNumber(source.title);
    else
        trackNumber = idNumber(source.videoId);

    // mplayer applies options that follow a file name to that file alone. Hence two lists: prefix
    // stands once at the front, while options is repeated behind each playlist item.
    QStringList prefix{QStringLiteral("-noframedrop"), QStringLiteral("-speed"), QStringLiteral("100"),
                       QStringLiteral("-quiet")};
    QStringList inputArguments;
    if (result.dvdInput) {
        if (settings.dvdNav)
            prefix << QStringLiteral("-nocache") << QStringLiteral("-demuxer") << QStringLiteral("lavf")
                   << QStringLiteral("dvdnav://") + QString::number(trackNumber);
        else
            prefix << QStringLiteral("dvd://") + QString::number(trackNumber);
        prefix << QStringLiteral("-dvd-device") << AnalyserTools::absoluteToolInputPath(input);
        sendMessage(FILTERING, QStringLiteral("Scanning dvd title"), trackNumber);
    } else {
        if (source.videoStreamCount != QLatin1String("1"))
            prefix << QStringLiteral("-vid") << QString::number(trackNumber);
        inputArguments << inputArgument(input);
    }
    if (isTsMuxeR)
        prefix << QStringLiteral("-tsprobe") << QStringLiteral("100000000");

    QStringList options{QStringLiteral("-nosound"), QStringLiteral("-vo"), QStringLiteral("null"),
                        QStringLiteral("-ao"), QStringLiteral("null")};
    if (result.useFfmpeg)
        options << QStringLiteral("-demuxer") << QStringLiteral("35") << QStringLiteral("-vfm") << QStringLiteral("ffmpeg");
    options << QStringLiteral("-nosub");
    if (hasRate)
        options << QStringLiteral("-fps") << QString::number(source.fps, 'g', 6);
    const QString filter = QStringLiteral("cropdetect=") + settings.threshold.trimmed() + QLatin1Char(':')
        + settings.mod.trimmed();

    const QStringList items = isMpls ? source.playlistItems.split(playlistSeparator) : QStringList();
    QStringList itemArguments;
    for (const QString &item : items)
        itemArguments << inputArgument(item);

    // Appends a run only if each of its arguments can be carried by a command. One that cannot
    // sets error, which also ends the loop over the sections.
    const auto add = [&result, &mplayer](const QStringList &arguments) {
        for (const QString &argument : arguments) {
            if (!CommandText::isRepresentable(argument)) {
                result.error = tr("The crop detection cannot call mplayer: %1")
                                   .arg(CommandText::refusalReason(argument));
                return;
            }
        }
        result.calls.append({mplayer, arguments});
    };

    if (shortClip) {
        result.mode = AutoCropPlan::Mode::ShortClip;
        sendMessage(LOG, QStringLiteral("  ")
                             + tr("The clip has fewer frames than the %1 frames to analyse,").arg(budget));
        sendMessage(LOG, QStringLiteral("  ") + tr("analyzing the whole thing,..."));
        options << QStringLiteral("-vf") << filter;
        QStringList arguments = prefix;
        if (isMpls) {
            for (const QString &item : qAsConst(itemArguments))
                arguments << item << options;
        } else {
            arguments << inputArguments << options;
        }
        add(arguments);
    } else if (useNew) {
        result.mode = AutoCropPlan::Mode::Sections;
        sendMessage(INFO, QStringLiteral("using new crop detect,..."));
        // The upper bound of 99 keeps step below at 100 / 100 = 1; with more sections it would
        // become 0 and the loop would not end.
        const int sections = qBound(1, settings.sections, 99);
        // The budget is spread over the runs: 100 frames and 9 sections give 100 / 10 = 10 and
        // thus "-frames 12". qMax() covers a small budget, where per is 0.
        const int per = budget / (sections + 1);
        const int frames = qMax(per, 1) + 2;
        const bool keyFrames = settings.iFrameOnly && result.mpegBased
            && 50.0 * source.frameCount / source.fps > budget;
        const QString framestep = keyFrames ? QStringLiteral("framestep=I,") : QStringLiteral("framestep=i5,");
        const int lengthSeconds = toIntClamped(source.frameCount / source.fps);
        sendMessage(FILTERING, QStringLiteral(" frame count"), source.frameCount);
        sendMessage(FILTERING, QStringLiteral(" frame rate"), source.fps);
        sendMessage(FILTERING, QStringLiteral("  -> length"), lengthSeconds);
        sendMessage(FILTERING, QStringLiteral(" m_iFrameOnly"), settings.iFrameOnly);
        const int step = 100 / (sections + 1);
        // step decides the number of runs: 9 sections give 10, 20 and so on to 90 percent, nine
        // runs; 6 sections give a step of 14 and seven runs, at 14 to 98 percent.
        for (int percent = step; percent < 100 && result.error.isEmpty(); percent += step) {
            const int position = toIntClamped(percent * (lengthSeconds / 100.0));
            add(QStringList(prefix) << options << QStringLiteral("-frames") << QString::number(frames)
                                    << QStringLiteral("-vf") << framestep + filter << QStringLiteral("-ss")
                                    << QString::number(position) << inputArguments);
        }
    } else {
        result.mode = AutoCropPlan::Mode::Classic;
        sendMessage(INFO, QStringLiteral("using classic crop detect,.."));
        const int itemCount = isMpls ? items.size() : 0;
        // Never 0, however many items share the budget.
        const int framesPerItem = itemCount > 1 ? qMax(1, toIntClamped(double(budget) / itemCount + 0.5)) : budget;
        sendMessage(FILTERING, QStringLiteral("Analyzing ") + QString::number(framesPerItem)
                                   + QStringLiteral(" frames per playlist item."));
        AutoCropSettings used = settings;
        used.framesToAnalyse = budget;
        int step = 0;
        const QString framestep = framestepTerm(source, used, result.seekable, result.mpegBased, framesPerItem,
                                                itemCount, &step);
        QStringList part{QStringLiteral("-frames"), QString::number(framesPerItem), QStringLiteral("-vf"),
                         framestep + filter};
        // step is 1 only when the framestep term is empty, so framestep and -sstep never thin out
        // the same scan.
        if (step == 1 && result.seekable)
            part << sstepFor(source, budget);
        QStringList arguments = prefix;
        if (isMpls) {
            for (const QString &item : qAsConst(itemArguments))
                arguments << item << options << part;
        } else {
            arguments << inputArguments << options << part;
        }
        add(arguments);
    }
    if (!result.error.isEmpty())
        result.calls.clear();
    return result;
}

} // namespace AutoCropCalls

CropAreaCollector::CropAreaCollector(int width, int height, int minWidth, int minHeight, int mod, int budget)
    : m_width(width)
    , m_height(height)
    , m_minWidth(minWidth)
    , m_minHeight(minHeight)
    , m_mod(qMax(1, mod))
    , m_budget(qMax(1, budget))
{
}

// The stage at which a line drops out decides what it costs: noise, cut-off lines and a crop line
// after a missing-reference notice return before m_scanned grows, while a line rejected for its
// values has used up budget. With a budget of 100 the 101st counted line returns false without
// touching the area, and so does anything after it.
bool CropAreaCollector::addLine(const QString &rawLine)
{
    if (budgetExhausted())
        return false;
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return true;
    if (line.contains(QLatin1String("Missing reference picture"))) {
        sendMessage(FILTERING, QStringLiteral("-> skipping ") + line
                                   + QStringLiteral(" since line contains 'Missing reference picture'"));
        m_missingReference = true;
        return true;
    }
    static const QString marker = QStringLiteral("-vf crop=");
    const int index = line.indexOf(marker);
    // 20 is the 9 characters of the marker plus 11 more, the length of "48:48:0:0)."; a line with
    // less behind the marker is passed over uncounted.
    if (index < 0 || line.size() < index + 20)
        return true;
    if (m_missingReference) {
        m_missingReference = false;
        sendMessage(FILTERING, QStringLiteral("-> skipping ") + line + QStringLiteral(" due to missing reference,..."));
        return true;
    }
    ++m_scanned;
    sendMessage(TITLE, QCoreApplication::translate("AutoCrop", "AutoCrop scanned %1 frames.").arg(m_scanned));
    if (budgetExhausted())
        return false;

    sendMessage(FILTERING, line);
    QString text = line.mid(index + marker.size());
    // Catches negative numbers from the second value on. A negative first value has no colon
    // before it and falls to the check for < 0 further down.
    if (text.contains(QLatin1String(":-"))) {
        sendMessage(FILTERING, QStringLiteral("-> ignoring since ") + text + QStringLiteral(" contains ':-'"));
        return true;
    }
    const QString fullFrame = QString::number(m_width) + QLatin1Char(':') + QString::number(m_height)
        + QStringLiteral(":0:0");
    // Stands before the minimum checks, so a full frame counts even if it is smaller than the
    // minimum. Once taken, the union is the whole frame and no later line can change it.
    if (text.contains(fullFrame)) {
        // Picture reached every edge of this frame.
        take(QRect(0, 0, m_width, m_height));
        sendMessage(FILTERING, QStringLiteral(" -> reset cropValue to ") + QString::number(m_width) + QLatin1Char('x')
                                   + QString::number(m_height));
        return true;
    }
    // "704:560:8:8)." becomes "704:560:8:8". Without the full ending one character is cut, which
    // takes care of a lone ")".
    const int end = text.indexOf(QLatin1String(")."));
    text = (end >= 0 ? text.left(end) : text.left(text.size() - 1)).trimmed();
    const QStringList values = text.split(QLatin1Char(':'));
    if (values.size() != 4) {
        sendMessage(FILTERING, QStringLiteral("-> skipping ") + text
                                   + QStringLiteral(" since more than 4 elements, separated by ':' stand behind crop="));
        return true;
    }
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = values.at(i).trimmed().toInt(&ok);
        if (values.at(i).trimmed().isEmpty() || !ok || numbers[i] < 0) {
            sendMessage(FILTERING, QStringLiteral("-> skipping ") + text
                                       + QStringLiteral(" since one value is empty or < 0."));
            return true;
        }
    }
    const int w = numbers[0];
    const int h = numbers[1];
    // A rectangle too small both ways sets just the width flag, as height is looked at second.
    // startRun() clears neither flag, so they speak for all runs together.
    if (w < m_minWidth) {
        m_widthRejected = true;
        sendMessage(FILTERING, QStringLiteral("-> skipping since tempWidth < minWidth"));
    } else if (h < m_minHeight) {
        m_heightRejected = true;
        sendMessage(FILTERING, QStringLiteral("-> skipping since tempHeight < minHeight"));
    } else {
        take(QRect(numbers[2], numbers[3], w, h));
        sendMessage(FILTERING, QStringLiteral(" -> current cropValue ") + QString::number(m_area.width())
                                   + QLatin1Char('x') + QString::number(m_area.height()));
    }
    return true;
}

void CropAreaCollector::take(const QRect &rect)
{
    // A rectangle reaching outside the frame is kept to the frame.
    const QRect inFrame = rect.intersected(QRect(0, 0, m_width, m_height));
    if (inFrame.isEmpty())
        return;
    // For example 704x400 at 8,88 and 720x380 at 0,98 unite to 720x400 at 0,88: the area can grow
    // but never shrink.
    m_area = m_area.isEmpty() ? inFrame : m_area.united(inFrame);
}

QRect CropAreaCollector::result() const
{
    if (m_area.isEmpty())
        return QRect(0, 0, m_width, m_height);
    // The union of rectangles of the modulus need not keep it; widen it to
    // the next multiple where the frame has room, never narrowing it.
    const auto widen = [this](int start, int size, int limit, int *newStart, int *newSize) {
        *newStart = start;
        *newSize = size;
        // Size 717 at start 3 with modulus 16 and limit 720: rest is 13, wider is 720, and the
        // start moves to min(3, 0) = 0. The start gives way only as far as the frame edge demands;
        // it is not itself aligned to the modulus.
        const int rest = size % m_mod;
        if (rest == 0)
            return;
        const int wider = size + m_mod - rest;
        // Size 1079 with modulus 16 and limit 1080 would need 1088, so it stays 1079 and off the
        // modulus.
        if (wider > limit)
            return;
        *newSize = wider;
        *newStart = qMin(start, limit - wider);
    };
    int x, w, y, h;
    widen(m_area.x(), m_area.width(), m_width, &x, &w);
    widen(m_area.y(), m_area.height(), m_height, &y, &h);
    return QRect(x, y, w, h);
}
