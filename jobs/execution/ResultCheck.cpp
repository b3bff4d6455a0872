#include "jobs/execution/ResultCheck.h"

#include <cmath>

namespace {

double askedFor(const QVector<int> &askedDelays, int track)
{
    return askedDelays.value(track, 0) / 1000.0;
}

} // namespace

ResultCheck::ResultCheck(const Request &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
{
    qRegisterMetaType<ResultCheck::Verdict>();
    ResultSyncCheck::Request sync = request.sync;
    sync.askedDelays = request.askedDelays;
    m_sync = new ResultSyncCheck(sync, this);
    connect(m_sync, &ResultSyncCheck::finished, this, [this](const ResultSyncCheck::Report &report) {
        if (m_done)
            return;
        m_done = true;
        emit finished(judge(report, m_request.askedDelays));
    });
}

void ResultCheck::start()
{
    m_sync->start();
}

void ResultCheck::stop()
{
    m_done = true;
    m_sync->stop();
}

QStringList ResultCheck::resultProbeArguments() const
{
    return m_sync->resultProbeArguments();
}

void ResultCheck::resultProbed(bool read, const QByteArray &json)
{
    m_sync->resultProbed(read, json);
}

namespace {

QString askedKey()
{
    return QStringLiteral("askedAudioDelays=");
}

} // namespace

QString ResultCheck::askedDelaysText(const QVector<int> &askedDelays)
{
    QStringList values;
    bool any = false;
    for (const int delay : askedDelays) {
        values << QString::number(delay);
        any = any || delay != 0;
    }
    return any ? askedKey() + values.join(QLatin1Char(',')) : QString();
}

QVector<int> ResultCheck::askedDelaysFrom(const QString &options)
{
    QVector<int> delays;
    if (!options.startsWith(askedKey()))
        return delays;
    for (const QString &value : options.mid(askedKey().size()).split(QLatin1Char(','))) {
        bool ok = false;
        const int delay = value.trimmed().toInt(&ok);
        // A record from a list is outside input: what does not read as a
        // delay (or lies beyond a minute) asks for nothing.
        if (!ok || std::abs(delay) > 60000)
            return {};
        delays << delay;
    }
    return delays;
}

int ResultCheck::askedDelay(const QString &delayAsSet, const QString &sourceDelay)
{
    // An entry of an older list does not tell where its source has the
    // stream: nothing is known to be asked then.
    bool setOk = false;
    bool sourceOk = false;
    const int set = delayAsSet.trimmed().toInt(&setOk);
    const int source = sourceDelay.trimmed().toInt(&sourceOk);
    return setOk && sourceOk ? set - source : 0;
}

ResultCheck::Verdict ResultCheck::judge(const ResultSyncCheck::Report &report, const QVector<int> &askedDelays)
{
    Verdict verdict;
    verdict.streamKinds = report.streamKinds;
    if (!report.applicable) {
        verdict.kind = Verdict::Right;
        verdict.text = tr("it has no picture with sound whose sync could be checked");
        return verdict;
    }
    if (!report.notChecked.isEmpty()) {
        verdict.text = tr("its sync could not be checked: %1").arg(report.notChecked);
        return verdict;
    }
    QStringList unmeasured;
    QStringList wrong;
    QStringList asked;
    QVector<int> shifts;
    bool moving = false;
    bool withinFrame = true;
    for (int track = 0; track < report.tracks.size(); ++track) {
        const ResultSyncCheck::Track &measured = report.tracks.at(track);
        const SyncEstimation::TrackVerdict &found = measured.verdict;
        const double wanted = askedFor(askedDelays, track);
        if (std::lround(wanted * 1000) != 0)
            asked << SyncEstimation::describeAsked(track + 1, wanted);
        shifts << 0;
        switch (found.kind) {
        case SyncEstimation::TrackVerdict::InSync:
            continue;
        case SyncEstimation::TrackVerdict::NotMeasured:
            unmeasured << QString::number(track + 1);
            continue;
        case SyncEstimation::TrackVerdict::Moving:
            moving = true;
            withinFrame = false;
            break;
        case SyncEstimation::TrackVerdict::Constant:
            withinFrame = withinFrame && std::abs(found.error) <= report.limit;
            shifts.last() = -int(std::lround(found.error * 1000));
            break;
        }
        QString text = SyncEstimation::describe(found, track + 1, wanted);
        if (measured.duration > 0 && measured.sourceDuration > 0
            && std::abs(measured.duration - measured.sourceDuration) > report.tolerance)
            text += tr(" (it lasts %1 s, the source's %2 s)")
                        .arg(measured.duration, 0, 'f', 2)
                        .arg(measured.sourceDuration, 0, 'f', 2);
        wrong << text;
    }
    const QString notMeasured =
        unmeasured.isEmpty() ? QString()
                             : tr("the sync of audio %1 could not be checked: too little in it to be matched with "
                                  "the source")
                                   .arg(unmeasured.join(QStringLiteral(", ")));
    if (!wrong.isEmpty()) {
        verdict.kind = Verdict::Wrong;
        verdict.text = wrong.join(QStringLiteral("; "));
        verdict.withinFrame = withinFrame;
        if (!moving)
            verdict.shifts = shifts;
        if (!notMeasured.isEmpty())
            verdict.notes << notMeasured;
        return verdict;
    }
    if (!notMeasured.isEmpty()) {
        verdict.text = notMeasured;
        return verdict;
    }
    verdict.kind = Verdict::Right;
    verdict.text = asked.isEmpty() ? tr("it is in sync with its source")
                                   : tr("it is in sync with its source as the job asked (%1)")
                                         .arg(asked.join(QStringLiteral(", ")));
    return verdict;
}
