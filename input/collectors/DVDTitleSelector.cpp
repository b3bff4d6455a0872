/*
 * Prunes the node tree of a DVD down to usable titles and picks one of them by a named rule.
 * setInfos() stores the tree and has cleanUpTiltes() delete titles without video, without a length
 * or too short; getTitleByMethod() then collects what is left, sorts it by title number and
 * applies the rule. Title lengths come from the tree, while the sizes of the title sets are
 * measured on the VOB files on disk. The methods share m_infos, which becomes null when no title
 * survives, so later calls find nothing to choose from. Two free functions locate the VIDEO_TS
 * folder and single VOB files.
 */
#include "input/collectors/DVDTitleSelector.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// Gives the code here a tr() with one fixed context, under which its texts are looked up.
QString tr(const char *text)
{
    return QCoreApplication::translate("DVDTitleSelector", text);
}

// Searches the whole subtree, not just direct children. A null start node gives null, so lookups
// can be chained without a check at each step.
DataNode *findNode(const DataNode *below, const QString &name)
{
    return below ? below->findChild<DataNode *>(name) : nullptr;
}

// Pads to the form used in the title names: 7 gives "07" for "Title_07", while 100 stays "100".
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The number after "Title_"; names without one sort last.
int titleNumber(const QString &key)
{
    bool ok = false;
    // "Title_07" gives 7. Without an underscore the search yields -1, the cut starts at 0 and the
    // whole name is read as the number.
    const int number = key.mid(key.indexOf(QLatin1Char('_')) + 1).toInt(&ok);
    return ok ? number : INT_MAX;
}

} // namespace

// Accepts the VIDEO_TS.IFO file itself, the folder that holds it, or the folder above that, and
// returns the folder with the IFO. For "/media/dvd" with "video_ts/video_ts.ifo" in it the result
// is "/media/dvd/video_ts". Any other path gives an empty string.
QString dvdVideoTsFolder(const QString &path)
{
    // Names compared regardless of letter case, as dvdVobPath does.
    const auto entryIn = [](const QString &folder, const QString &name, QDir::Filters kind) {
        const QStringList matches = QDir(folder).entryList({name}, kind, QDir::Name);
        return matches.isEmpty() ? QString() : QDir(folder).filePath(matches.constFirst());
    };
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isFile())
        return info.fileName().compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0
                   ? info.absolutePath()
                   : QString();
    if (!info.isDir())
        return QString();
    const QString folder = info.absoluteFilePath();
    if (!entryIn(folder, QStringLiteral("VIDEO_TS.IFO"), QDir::Files).isEmpty())
        return folder;
    const QString videoTs = entryIn(folder, QStringLiteral("VIDEO_TS"), QDir::Dirs);
    // A VIDEO_TS folder counts only if the IFO file is in it.
    if (!videoTs.isEmpty() && !entryIn(videoTs, QStringLiteral("VIDEO_TS.IFO"), QDir::Files).isEmpty())
        return videoTs;
    return QString();
}

// Builds the path of one VOB part, for example "VTS_01_1.VOB" for set "01" and part 1. The exact
// name is tried first; the folder listing then catches spellings such as "vts_01_1.vob" on a
// case-sensitive file system. A missing part still returns the expected path, so callers have to
// check that the file exists.
QString dvdVobPath(const QString &folder, const QString &vts, int part)
{
    const QString name = QStringLiteral("VTS_") + vts + QStringLiteral("_") + QString::number(part)
                         + QStringLiteral(".VOB");
    const QDir dir(folder);
    const QString exact = folder.isEmpty() ? name : dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    // Name filters match regardless of letter case; the name holds no
    // wildcard characters of its own.
    const QStringList matches = dir.entryList({name}, QDir::Files, QDir::Name);
    if (matches.isEmpty())
        return exact;
    return folder.isEmpty() ? matches.constFirst() : dir.filePath(matches.constFirst());
}

// Takes effect at the next cleanUpTiltes(), so it has to be set before setInfos(); titles deleted
// earlier do not come back.
void DVDTitleSelector::setMinimumLength(int seconds)
{
    sendMessage(PROCESSING, MessageText(QStringLiteral("setting minimum length that DVD titles need to have to %1 seconds."))
                                .arg(seconds));
    m_minimumLength = seconds;
}

// Works on the caller's tree itself: cleanUpTiltes() deletes nodes in it. The old reason is
// cleared first, because the cleanup may set a new one.
void DVDTitleSelector::setInfos(DataNode *infos)
{
    sendMessage(ANALYSIS, QStringLiteral("DVDTitleSelector setInfos"));
    m_infos = infos;
    m_noTitleReason.clear();
    cleanUpTiltes();
}

// Words the message for a DVD without usable titles. The three counts do not overlap, so one that
// equals listed explains every title and is worded that way. With 5 titles, 2 without video and 3
// too short, both partial texts are joined: "2 without video or length, 3 shorter than 20 s".
QString DVDTitleSelector::noTitleReason(int listed, int withoutVideo, int tooShort, int belowMinimum,
                                        int longest) const
{
    if (listed == 0)
        return tr("The DVD lists no titles.");
    QStringList parts;
    const auto add = [&parts, listed](int count, const QString &every, const QString &some) {
        if (count == listed)
            parts << every;
        else if (count > 0)
            parts << some;
    };
    add(withoutVideo, tr("no title has video with a length"), tr("%1 without video or length").arg(withoutVideo));
    add(tooShort, tr("every title is shorter than 20 s"), tr("%1 shorter than 20 s").arg(tooShort));
    add(belowMinimum, tr("every title is shorter than the configured minimum length of %1 s").arg(m_minimumLength),
        tr("%1 shorter than the configured minimum length of %2 s").arg(belowMinimum).arg(m_minimumLength));
    QString reason = tr("No title of the DVD can be used: %1").arg(parts.join(QStringLiteral(", ")));
    // longest stays -1 when no title had a length node; the addition is then left out.
    if (longest >= 0)
        reason += QStringLiteral(" ") + tr("(the longest title has %1 s)").arg(longest);
    return reason + QLatin1Char('.');
}

// Empty when the tree or its "Input" node is missing; dvdVobPath() then looks in the current
// directory.
QString DVDTitleSelector::dvdFolder() const
{
    const DataNode *input = findNode(m_infos, QStringLiteral("Input"));
    return input ? unquotePath(input->value()) : QString();
}

QStringList DVDTitleSelector::titleSets() const
{
    const DataNode *groups = findNode(m_infos, QStringLiteral("VTS Groups"));
    // An empty or missing value gives one empty entry, as splitting "" does.
    return (groups ? groups->value() : QString()).split(CommandText::listSeparator());
}

// Goes through Title_01 up to the listed count and deletes the titles that cannot be used. Without
// a tree or an input value it returns and changes nothing. Each deleted title raises exactly one
// of the three counters, which noTitleReason() relies on.
void DVDTitleSelector::cleanUpTiltes()
{
    if (!m_infos) {
        sendMessage(ANALYSIS, QStringLiteral("DVDTitleSelector cleanUpTiltes for empty infos"));
        return;
    }
    const DataNode *input = findNode(m_infos, QStringLiteral("Input"));
    if (!input || input->value().isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("DVDTitleSelector cleanUpTiltes for Input"));
        return;
    }
    DataNode *titleCount = findNode(m_infos, QStringLiteral("Title Count"));
    const int count = titleCount ? titleCount->intValue() : 0;
    sendMessage(LOG, QStringLiteral("  ") + tr("removing dummy titles,..."));
    const QString dummy = tr("probably a dummy track, with no audio&video data, which is ignored now");
    QStringList valid;
    // Why titles were dropped, for the one message when none is left.
    int listed = 0;
    int withoutVideo = 0;
    int tooShort = 0;
    int belowMinimum = 0;
    int longest = -1;
    for (int i = 1; i <= count; ++i) {
        const QString number = twoDigits(i);
        DataNode *title = findNode(m_infos, QStringLiteral("Title_") + number);
        // Gaps in the numbering are skipped and do not count as listed.
        if (!title)
            continue;
        ++listed;
        const DataNode *videoId = findNode(title, QStringLiteral("VideoID"));
        if (!videoId) {
            ++withoutVideo;
            sendMessage(PROCESSING, MessageText(tr("Found no video ids in: %1")).arg(dataNodeToXml(title)) + QStringLiteral("\r\n")
                                        + QStringLiteral("-> ") + dummy);
            // Deleting the node also takes it out of its parent, so later searches no longer find
            // it. The message above needs the node and has to come first.
            delete title;
            continue;
        }
        const DataNode *lengthNode = findNode(videoId, QStringLiteral("Length"));
        if (!lengthNode) {
            ++withoutVideo;
            sendMessage(PROCESSING, MessageText(tr("Found no Length info for title: %1")).arg(dataNodeToXml(title))
                                        + QStringLiteral("\r\n") + QStringLiteral("-> ") + dummy);
            delete title;
            continue;
        }
        // Whole seconds, cut toward zero: 19.9 s counts as 19 s.
        const int length = toIntClamped(timeStringToSeconds(lengthNode->value()));
        longest = qMax(longest, length);
        // A configured minimum above the fixed 20 s is the rule a user can change.
        if (length < qMax(20, m_minimumLength))
            ++(m_minimumLength > 20 ? belowMinimum : tooShort);
        if (length < 20) {
            sendMessage(PROCESSING, MessageText(tr("Found length (%2)  < 20s for title: %1")).arg(number).arg(length)
                                        + QStringLiteral("\r\n") + QStringLiteral("-> ")
                                        + tr("probably a dummy track, which is ignored now"));
            delete title;
            continue;
        }
        if (length < m_minimumLength) {
            sendMessage(PROCESSING, QStringLiteral("-> ")
                                        + MessageText(tr("removed track, since it's length (%1s) is below the specified "
                                             "minimum (%2s)"))
                                              .arg(length)
                                              .arg(m_minimumLength));
            delete title;
            continue;
        }
        valid << number + QStringLiteral(" -> ") + QString::number(double(length));
    }
    if (valid.isEmpty()) {
        sendMessage(LOG, QStringLiteral("-> ") + tr("No valid titles left,.."));
        m_noTitleReason = noTitleReason(listed, withoutVideo, tooShort, belowMinimum, longest);
        // Only the pointer is dropped here, not the tree. getTitleByMethod() returns -1 from now
        // on, and m_noTitleReason tells why.
        m_infos = nullptr;
        return;
    }
    // The remaining nodes keep their names: when Title_01 of three is removed, the count becomes 2
    // while Title_02 and Title_03 stay.
    if (valid.size() != count && titleCount)
        titleCount->setValue(QString::number(valid.size()));
    sendMessage(LOG, QStringLiteral("   -> ") + MessageText(tr("resulting effective title count: %1")).arg(valid.size()));
    sendMessage(ANALYSIS, QStringLiteral("valid titles with length"), valid);
}

// Adds up the parts from 1 until the first one that is missing, so with parts 1, 2 and 4 the last
// is not counted. Part 0, which holds the menus on a DVD-Video, is left out. A set without files
// gives 0.
qint64 DVDTitleSelector::getSizeForVTS(const QString &folder, const QString &vts)
{
    sendMessage(PROCESSING, QStringLiteral("getSizeForVTS ") + vts + QStringLiteral(" in ") + folder);
    qint64 size = 0;
    for (int part = 1;; ++part) {
        const QString vob = dvdVobPath(folder, vts, part);
        if (!QFileInfo(vob).isFile())
            break;
        size += fileSize(vob);
    }
    return size;
}

QString DVDTitleSelector::getLargestVTS(qint64 *largestSize) const
{
    // Among equal sizes the set listed first wins.
    const QString folder = dvdFolder();
    QString largest;
    // Starts below zero so that even a set of 0 bytes is taken and the result is the first listed
    // set when no VOB is found.
    qint64 largestBytes = -1;
    for (const QString &vts : titleSets()) {
        const qint64 size = getSizeForVTS(folder, vts);
        if (size > largestBytes) {
            largestBytes = size;
            largest = vts;
        }
    }
    if (largestSize)
        *largestSize = largestBytes;
    return largest;
}

// Maps each title's node name to its title set, the size of that set and its length. The size is
// that of the whole set, so titles in the same set share it.
QHash<QString, DVDTitleSelector::DVDTitleInfo> DVDTitleSelector::getTitleInfos() const
{
    QHash<QString, DVDTitleInfo> titles;
    if (!m_infos) {
        sendMessage(PROCESSING, QStringLiteral("getTitleInfos was called for empty infos."));
        return titles;
    }
    const DataNode *titlesNode = findNode(m_infos, QStringLiteral("Titles"));
    if (!titlesNode)
        return titles;
    const QString folder = dvdFolder();
    // Direct children only, since the nodes inside a title are DataNodes as well and would
    // otherwise be taken for titles.
    const QList<DataNode *> children = titlesNode->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly);
    for (const DataNode *child : children) {
        DVDTitleInfo info;
        info.vts = child->value();
        info.vtsSize = getSizeForVTS(folder, info.vts);
        const DataNode *videoId = findNode(child, QStringLiteral("VideoID"));
        if (!videoId) {
            sendMessage(PROCESSING, QStringLiteral("getTitleInfos didn't find VideoID node!"));
            break;
        }
        const DataNode *length = findNode(videoId, QStringLiteral("Length"));
        // A missing length becomes 0, which the "longest" rules do not pick because they ask for
        // more than 0. Fractions of a second count here, unlike in cleanUpTiltes().
        info.length = length ? timeStringToSeconds(length->value()) : 0.0;
        titles.insert(child->objectName(), info);
    }
    return titles;
}

int DVDTitleSelector::getIndexOfLongestTitle(const QHash<QString, DVDTitleInfo> &titles, const QStringList &keys,
                                             double margin) const
{
    sendMessage(PROCESSING, QStringLiteral("getIndexOfLongestTitle, margin: "), margin);
    sendMessage(PROCESSING, QStringLiteral("titles"), keys.join(CommandText::listSeparator()));
    int picked = -1;
    double longest = 0.0;
    for (int i = 0; i < keys.size(); ++i) {
        const double length = titles.value(keys.at(i)).length;
        sendMessage(PROCESSING, QStringLiteral("Current title"), keys.at(i));
        sendMessage(PROCESSING, QStringLiteral("Current length"), length);
        // Strictly greater, so of two equally long titles the one earlier in keys wins. If no
        // length is above 0, the result stays -1.
        if (length > longest) {
            longest = length;
            picked = i;
        }
    }
    sendMessage(PROCESSING, QStringLiteral("Longest title should be ") + (picked < 0 ? QString() : keys.at(picked))
                                + QStringLiteral(" on current DVD."));
    return picked;
}

// Looks for the longest title, but only within the largest set. Sets are compared as text, so a
// title has to name its set exactly as "VTS Groups" does; with no match the result is -1.
int DVDTitleSelector::getLongestTitleOfLargestVTS(const QHash<QString, DVDTitleInfo> &titles,
                                                  const QStringList &keys) const
{
    const QString largest = getLargestVTS();
    sendMessage(PROCESSING, QStringLiteral("Largest vob set"), largest);
    int picked = -1;
    double longest = 0.0;
    for (int i = 0; i < keys.size(); ++i) {
        const DVDTitleInfo info = titles.value(keys.at(i));
        if (info.vts == largest && info.length > longest) {
            longest = info.length;
            picked = i;
        }
    }
    sendMessage(PROCESSING, QStringLiteral("Longest title in vob set"), picked < 0 ? QString() : keys.at(picked));
    return picked;
}

// Takes the first key that belongs to the largest set, whatever its length. As keys are sorted by
// number, this is the lowest title number in that set.
int DVDTitleSelector::getFirstTitleOfLargestVTS(const QHash<QString, DVDTitleInfo> &titles,
                                                const QStringList &keys) const
{
    qint64 largestSize = 0;
    const QString largest = getLargestVTS(&largestSize);
    sendMessage(PROCESSING, largest + QStringLiteral(" ")
                                + MessageText(tr("should be the largest vts with a size of %1"))
                                      .arg(QString::number(bytesToMB(qMax<qint64>(largestSize, 0)))));
    int picked = -1;
    for (int i = 0; i < keys.size(); ++i) {
        if (titles.value(keys.at(i)).vts == largest) {
            picked = i;
            break;
        }
    }
    sendMessage(PROCESSING, (picked < 0 ? QStringLiteral("666") : keys.at(picked)) + QStringLiteral(" ")
                                + tr("should be the title with the smallest number"));
    return picked;
}

int DVDTitleSelector::getFirstTitleOfAverageLargeVTS(const QHash<QString, DVDTitleInfo> &titles,
                                                     const QStringList &keys) const
{
    // The threshold follows every set that is larger, or smaller by less than
    // a tenth of the larger one, so a run of similar large sets (episodes)
    // ends at the smallest of them.
    const QString folder = dvdFolder();
    double threshold = -1.0;
    for (const QString &vts : titleSets()) {
        const double size = double(getSizeForVTS(folder, vts));
        // With sets of 4000, 3800 and 1000 the threshold goes to 4000, then to 3800 because 4180
        // exceeds 4000, and stays there because 1100 does not exceed 3800. The first title whose
        // set has at least 3800 is then picked.
        if (size * 1.1 > threshold)
            threshold = size;
    }
    for (int i = 0; i < keys.size(); ++i)
        if (double(titles.value(keys.at(i)).vtsSize) >= threshold)
            return i;
    return -1;
}

// Returns the 1-based position of the chosen title among the remaining ones, or -1 if there is
// none. This is not the number in the name: with Title_02 and Title_05 left, choosing Title_05
// gives 2.
int DVDTitleSelector::getTitleByMethod(const QString &method)
{
    sendMessage(ANALYSIS, QStringLiteral("getTitleByMethod"), method);
    if (!m_infos) {
        sendMessage(ANALYSIS, QStringLiteral(" infos = NULL"));
        return -1;
    }
    const QHash<QString, DVDTitleInfo> titles = getTitleInfos();
    if (titles.isEmpty()) {
        sendMessage(ERROR, tr("Title info collection returned nothing."));
        return -1;
    }
    // Ascending title number, which is the order of the title nodes below
    // "Titles" and so of the sources the input tab builds from them.
    QStringList keys = titles.keys();
    // The keys of a QHash come in no fixed order, so the "first" rules depend on this sort.
    // Comparing numbers puts Title_100 after Title_99, which a text comparison would not; the
    // names decide only between equal numbers.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        const int left = titleNumber(a);
        const int right = titleNumber(b);
        return left != right ? left < right : a < b;
    });
    // A method name that matches none of the rules keeps index 0 and so selects the first title.
    int index = 0;
    if (method == QLatin1String("longest"))
        index = getIndexOfLongestTitle(titles, keys, 1.0);
    else if (method == QLatin1String("longest from largest VTS"))
        index = getLongestTitleOfLargestVTS(titles, keys);
    else if (method == QLatin1String("first from largest VTS"))
        index = getFirstTitleOfLargestVTS(titles, keys);
    else if (method == QLatin1String("smallest from average large VTS"))
        index = getFirstTitleOfAverageLargeVTS(titles, keys);
    const int result = index >= 0 ? index + 1 : -1;
    sendMessage(ANALYSIS, QStringLiteral(" -> first title"), result);
    return result;
}
