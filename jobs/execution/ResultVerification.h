#pragma once

#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/execution/ResultCheck.h"
#include "jobs/execution/ResultRules.h"
#include "jobs/execution/SyncEstimation.h"
#include "platform/ProcessControl.h"

#include <QList>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// What a parent job does about the result of its steps: which source the
// result is measured against, the check of the step that writes it, and what
// follows from the verdict. It decides; the job handler only carries out the
// one outcome it is handed (and places or drops the files).
//
// A result proven off by a constant shift of its sound is muxed once more,
// with the shift as the plan says, into a working folder beside it; the
// first result stays the job's until the corrected one has passed its own
// check, and only then does that take its place. The step counts as finished
// only with its verdict, and while it is corrected its record carries the
// plan: a job that ended meanwhile goes on with the correction.
class ResultVerification : public QObject
{
    Q_OBJECT
public:
    // One shift of the correction: the audio track (0 the first) and how
    // many milliseconds its sound moves (positive: later).
    struct Shift
    {
        int audioTrack = 0;
        int milliseconds = 0;
        bool operator==(const Shift &other) const
        {
            return audioTrack == other.audioTrack && milliseconds == other.milliseconds;
        }
    };
    // The muxing step run again with the sound moved.
    struct CorrectionPlan
    {
        QString step;
        // The first result, as it was placed (the first part of a split one).
        QString result;
        QVector<Shift> shifts;
        // What the check of the first result found.
        QString figures;
        // The first result is off by less than a frame: a player shows it in
        // sync, so it may stay where the correction fails.
        bool firstKeepable = false;
        // The result's streams in order, by which the shifts find their
        // tracks in the call.
        QStringList streamKinds;
        bool active() const { return !step.isEmpty(); }
    };

    // What the job handler does once the step's result is judged.
    struct Outcome
    {
        enum Kind {
            Finished,
            // Finished, with what nobody saw right, each said in the row.
            FinishedWithWarnings,
            Failed,
            // The step runs once more, with call.
            RunCorrected
        };
        Kind kind = Finished;
        QStringList warnings;
        QString reason;
        QString call;
        // Where the step was the correction: its file takes the result's
        // place (after Finished, also with warnings), or goes.
        enum CorrectedFile { NoCorrectedFile, PlaceCorrected, DropCorrected };
        CorrectedFile correctedFile = NoCorrectedFile;
        // The correction the step made, where it made one; with
        // RunCorrected the one to run.
        CorrectionPlan correction;
    };

    // What the check of one step needs of the job handler.
    struct Step
    {
        QString id;
        QString call;
        QString options;
        // The file checked: the result, or where a correction wrote it.
        QString result;
        // The result's name as the user sees it.
        QString shown;
        // What the step's lines in the report begin with.
        QString reportPrefix;
        bool split = false;
        QString ffmpeg;
        QString ffprobe;
        // A tool stopped answering on the job's input in its analysis.
        bool toolsGaveUp = false;
        Platform::ProcessPriority priority = Platform::ProcessPriority::Normal;
    };

    explicit ResultVerification(QObject *parent = nullptr);

    // The job's records: the source its result is measured against (the
    // file its records read from outside its folders, and where its cut
    // range starts), the lengths they expect. A correction of an earlier
    // job is forgotten; one the records carry (saved while the muxing was
    // corrected) goes on.
    void takeJob(const QList<Job> &jobs, const JobFiles::Folders &folders);

    // The check of the step's result, not started yet; false where none
    // applies (notChecked() then tells what follows). With probedByCaller
    // the caller's length check probes the result and hands it over.
    bool prepare(const Step &step, bool probedByCaller);
    void start();
    // The length of the step's result is compared, from a probe the
    // caller runs: for a muxing step's whole result where the records
    // expect a video length (a correction's check probes its result
    // itself).
    bool comparesLength(const Step &step) const;
    // What that probe of result is run with: the prepared check's
    // arguments, where it takes the probe too.
    QStringList resultProbeArguments(const QString &result) const;
    // The caller's probe of the step's result (read false: it could not
    // run) is compared with the lengths the records expect; inputChanged:
    // the input is another than at its analysis. The outcome is decided
    // like the others: failed where the lengths prove the result wrong,
    // else by the prepared check the probe goes on to, else unchecked.
    void lengthProbed(const Step &step, bool read, const QByteArray &probe, bool inputChanged);
    // Ends a running check; it decides nothing then.
    void stop();

    // The outcome where no check ran on the step's result.
    Outcome notChecked(const Step &step);
    // The step under way is the muxing run again to correct its result.
    bool correcting(const QString &stepId) const;
    // The correction under way writes path: the result or (split) its base.
    bool correctionWrites(const QString &stepId, const QString &path) const;
    const CorrectionPlan &correction() const { return m_plan; }
    // The muxing run again ended without a result of its own to judge (its
    // tools failed, it was refused) for why: the first result stays where a
    // player shows it in sync, else the job fails.
    Outcome correctionFailed(const QString &why);
    void forgetCorrection() { m_plan = CorrectionPlan(); }
    // What was muxed again passed but could not take the result's place
    // (unplaced says why): the first result stays, with a warning, where a
    // player shows it in sync, else the job fails.
    static Outcome correctionNotPlaced(const Outcome &outcome, const QString &unplaced);

    // The plan as the muxing step's record carries it while the step is
    // corrected, so that after a crash the job goes on with the correction
    // (its earlier steps finished, the first result the job's): the
    // record's options with it, and without it. A plan read back is
    // outside input: only shifts within a minute, known stream kinds and
    // an absolute result name are taken, else none.
    static QString withPlan(const QString &options, const CorrectionPlan &plan);
    static QString withoutPlan(const QString &options);
    static CorrectionPlan planOf(const QString &stepId, const QString &options);
    // The call the step runs: the record's with the plan's shifts made,
    // where the step is the one corrected.
    QString callToRun(const Job &step) const;

    // The muxing call with the plan's shifts made; empty where the call
    // does not show where.
    static QString correctedCall(const QString &call, const QVector<Shift> &shifts, const QStringList &streamKinds);

signals:
    void decided(const ResultVerification::Outcome &outcome);

private:
    void findSource(const QList<Job> &jobs, const JobFiles::Folders &folders);
    void resumeCorrection(const QList<Job> &jobs, const QString &said);
    void checked(const ResultCheck::Verdict &verdict);
    Outcome firstVerdict(const ResultCheck::Verdict &verdict);
    Outcome correctionVerdict(const ResultCheck::Verdict &verdict);

    ResultRules::ExpectedLengths m_expectedLengths;
    // What the result is measured against; empty with m_syncSkipped saying
    // why it is not.
    QString m_syncSource;
    SyncEstimation::CutStart m_syncCut;
    QString m_syncSkipped;
    ResultCheck *m_check = nullptr;
    Step m_step;
    // Why the step's result could not be checked, where it should have.
    QString m_uncheckedReason;
    // What of a split result its check leaves out.
    QString m_splitNote;
    CorrectionPlan m_plan;
    // Each step's id and call, in the job's order.
    QVector<QPair<QString, QString>> m_stepCalls;
};

Q_DECLARE_METATYPE(ResultVerification::Outcome)
