/*
 * Holds cut, selection and chapter values that update copies from the model, and turns them into a
 * time range or into mplayer/mencoder options. chapterOption asks getSelectionStartEnd for the
 * range, then either names the chapters or hands the end time to seekOptions. The answers rest on
 * the last update; before the first one, all values are 0 and cuts are off.
 */
#include "jobs/creation/SelectionHelper.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/MessageTypes.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

namespace {

// Up to six significant digits, plain or exponent form, whichever is
// shorter, without trailing zeros: what mplayer and mencoder read.
QString secondsText(double seconds)
{
    // 90.0 gives "90" and 12345.678 gives "12345.7".
    return QString::number(seconds, 'g', 6);
}

} // namespace

SelectionHelper::SelectionHelper(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("SelectionHelper"));
}

void SelectionHelper::update(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // Only the names in changes are read again; every other member keeps its earlier value.
    for (const QString &name : changes) {
        if (name == QLatin1String("selectionStart")) {
            m_selectionStartTime = timeStringToSeconds(model->getString(name));
        } else if (name == QLatin1String("selectionEnd")) {
            m_selectionEndTime = timeStringToSeconds(model->getString(name));
        } else if (name == QLatin1String("cutStartTime")) {
            m_cutStartTime = timeStringToSeconds(model->getString(name));
        } else if (name == QLatin1String("cutEndTime")) {
            m_cutEndTime = timeStringToSeconds(model->getString(name));
        } else if (name == QLatin1String("currentChapterStart")) {
            m_chapterStart = model->getInt(name);
        } else if (name == QLatin1String("currentChapterEnd")) {
            m_chapterEnd = model->getInt(name);
            // The chapter count is the maximum of the end field, so it is refreshed only when
            // currentChapterEnd is among the changes.
            m_chapterCount = truncateToward0<int>(model->getMaximum(name));
        } else if (name == QLatin1String("cutStack")) {
            // The value 1 turns cuts off; any other value, 0 included, turns them on.
            m_cutSupport = model->getInt(name) != 1;
        }
    }
}

bool SelectionHelper::chapterUsed() const
{
    // With 12 chapters, 1 to 12 is the whole source and gives false, 3 to 5 gives true, and 0 to 0
    // counts as no choice.
    const bool allChapters = m_chapterStart == 1 && m_chapterEnd == m_chapterCount;
    return !allChapters && (m_chapterStart > 0 || m_chapterEnd > 0);
}

void SelectionHelper::getSelectionStartEnd(double &start, double &end) const
{
    sendMessage(JOBS, QStringLiteral("   getSelectionStartEnd"));
    const bool usesChapters = chapterUsed();
    sendMessage(JOBS, QStringLiteral("    chapterUsed"), usesChapters);
    sendMessage(JOBS, QStringLiteral("    m_cutSupport"), m_cutSupport);
    // Start and end stay untouched here, so a caller has to set them beforehand, as chapterOption
    // does with 0.
    if (!m_cutSupport && !usesChapters)
        return;
    sendMessage(JOBS, QStringLiteral("    m_cutStartTime"), m_cutStartTime);
    sendMessage(JOBS, QStringLiteral("    m_cutEndTime"), m_cutEndTime);
    sendMessage(JOBS, QStringLiteral("    m_selectionStartTime"), m_selectionStartTime);
    sendMessage(JOBS, QStringLiteral("    m_selectionEndTime"), m_selectionEndTime);
    // The cut range wins only where it differs from the selection in whole
    // seconds; the slider positions are never more precise than that.
    const bool cutStartDiffers = truncateToward0<qint64>(m_cutStartTime)
            != truncateToward0<qint64>(m_selectionStartTime);
    const bool cutEndDiffers = truncateToward0<qint64>(m_cutEndTime)
            != truncateToward0<qint64>(m_selectionEndTime);
    // Each end is decided by itself. A cut end of 90.4 against a selection end of 90 yields 90, as
    // both truncate to 90; a cut end of 91.2 yields 91.2.
    start = (m_cutSupport && cutStartDiffers) ? m_cutStartTime : m_selectionStartTime;
    end = (m_cutSupport && cutEndDiffers) ? m_cutEndTime : m_selectionEndTime;
    sendMessage(JOBS, QStringLiteral("   -> start"), start);
    sendMessage(JOBS, QStringLiteral("   -> end"), end);
}

QString SelectionHelper::seekOptions(QString prefix, double end) const
{
    double start = 0;
    if (m_cutStartTime > 0) {
        start = m_cutStartTime;
        prefix += QStringLiteral(" -ss ") + secondsText(start);
    }
    // Also true for NaN values: a value that is no number never matches.
    if (!(m_cutEndTime == m_selectionEndTime)) {
        const double wholeEnd = std::trunc(end);
        // If end is 90.4 and the cut end is exactly 90, the cut end is used; otherwise the
        // caller's end stands.
        const double e = (m_cutEndTime == wholeEnd) ? m_cutEndTime : end;
        // The option takes a length counted from the seek point, not a position: a start of 10 and
        // an end of 70 give " -ss 10 -endpos 60". A length of 0 or less adds no option.
        const double length = e - start;
        if (length > 0)
            prefix += QStringLiteral(" -endpos ") + secondsText(length);
    }
    return prefix;
}

QString SelectionHelper::chapterOption() const
{
    double start = 0;
    double end = 0;
    getSelectionStartEnd(start, end);
    if (start == 0 && end == 0)
        return QString();
    // Chapter numbers can stand for the range only while no cut time has replaced either end.
    // Otherwise times are used, and only end is passed on, since seekOptions reads the cut start
    // itself.
    if (chapterUsed() && start == m_selectionStartTime && end == m_selectionEndTime)
        return QStringLiteral(" -chapter %1-%2").arg(m_chapterStart).arg(m_chapterEnd);
    return seekOptions(QString(), end);
}
