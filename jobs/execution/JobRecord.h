#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// State of one sub-job. Exactly one value at a time; states are compared by
// equality, never as bit sets.
enum JobState {
    UNINITIALIZED = 1,
    STARTED = 2,
    STOPPED = 4,
    ABORTED = 8,
    POSTPONED = 16,
    WAITING = 32,
    WARNING = 64,
    FINISHED = 128,
    CRASHED = 256,
    PAUSED = 512
};
Q_DECLARE_METATYPE(JobState)

// Name of a state as written in the record text; empty for a value outside
// the ten states.
QString jobStateName(JobState state);
// The state of that exact name (case-sensitive); false when none matches.
bool jobStateFromName(const QString &name, JobState *state);

// The record of one sub-job, passed around by value.
//
// Text form: twelve fields joined by " :*: ". A field is written as it is
// unless its value could not be read back exactly (it holds ":*:", ":::", a
// line break or other control character, starts or ends with "*", carries
// blanks around a field that reading trims, or starts with the escape marker
// "%%"); such a field is written as "%%" and the percent-encoded UTF-8 of the
// value. So ordinary records read as plain text, and any file name survives
// a save and a reload without splitting the record or the job list.
class Job
{
public:
    // An empty (or blank) text gives the default record; a text that is not a
    // record of twelve fields gives an invalid record with default fields.
    explicit Job(const QString &text = QString());
    Job(const Job &other) = default;
    Job &operator=(const Job &other) = default;
    virtual ~Job();

    QString toString() const;

    QString id() const { return m_id; }
    QString progress() const { return m_progress; }
    QString length() const { return m_length; }
    JobState state() const { return m_state; }
    QString call() const { return m_call; }
    QString tempPath() const { return m_tempPath; }
    QString outputFolder() const { return m_outputFolder; }
    // The job's output; several in the form of joinExpectedOutputs.
    QString output() const { return m_output; }
    QString options() const { return m_options; }
    QString subJobOutput() const { return m_subJobOutput; }
    QString startTime() const { return m_startTime; }
    QString endTime() const { return m_endTime; }

    void setId(const QString &value) { m_id = value; }
    void setProgress(const QString &value) { m_progress = value; }
    void setLength(const QString &value) { m_length = value; }
    void setState(JobState value) { m_state = value; }
    void setCall(const QString &value) { m_call = value; }
    void setTempPath(const QString &value) { m_tempPath = value; }
    void setOutputFolder(const QString &value) { m_outputFolder = value; }
    void setOutput(const QString &value) { m_output = value; }
    void setOptions(const QString &value) { m_options = value; }
    void setSubJobOutput(const QString &value) { m_subJobOutput = value; }
    void setStartTime(const QString &value) { m_startTime = value; }
    void setEndTime(const QString &value) { m_endTime = value; }

    bool isValid() const { return m_valid; }

    void setTools(const QHash<QString, QString> &tools) { m_tools = tools; }
    QHash<QString, QString> tools() const { return m_tools; }
    // Absolute path of a tool from the tool table; empty when it has none.
    QString toolPath(const QString &toolName) const;

    // The parent id of a sub-job id: cut at the last "_" twice (a cut without
    // "_" removes nothing).
    static QString parentIdOf(const QString &subJobId);
    // How long that parent id is: the id's start of that length.
    static int parentIdLength(const QString &subJobId);
    // The kind suffix of a sub-job id ("_video", "_audio", ...): the text
    // from its last "_"; empty when there is none.
    static QString kindOf(const QString &subJobId);
    // "01".."09", then 10, 11, ... (at least two digits).
    static QString subJobNumber(int number);
    // True for a subtitle sub-job that converts text subtitles (the program's
    // own converters, or MP4Box writing timed text to its standard output);
    // false for one whose tool writes its files itself (BDSup2Sub, or
    // mkvextract taking a subtitle track out of the input again, ffmpeg
    // copying one into a Matroska file of its own).
    static bool isTextSubtitleConversion(const QString &subJobId, const QString &call);

private:
    void read(const QString &text);

    QString m_id = QStringLiteral("UNINITIALIZED");
    QString m_progress = QStringLiteral("-1");
    QString m_length;
    JobState m_state = UNINITIALIZED;
    QString m_call = QStringLiteral("build a new job");
    QString m_tempPath;
    QString m_outputFolder;
    QString m_output;
    QString m_options;
    QString m_subJobOutput;
    QString m_startTime;
    QString m_endTime;

    QHash<QString, QString> m_tools;
    bool m_valid = true;
};

// A record of the default id that carries, in a job list, data of one
// parent job: a JSON object naming the parent under parentKey and holding
// the data (a JSON array's text) under dataKey. Every reader of job lists
// passes such records over, so a list that holds one reads in an older
// program as before.
QString carrierRecord(const QString &parentKey, const QString &parentId, const QString &dataKey,
                      const QString &arrayText);
// How the data text read from such a record is used: kept (and written
// again as it is), or only read again as JSON.
enum class CarriedArray { Kept, ReadAgain };
// The parent id and data text such a record carries; false for any other
// record. Kept: the array as QJsonDocument writes it compactly. ReadAgain:
// its text as it stands where that reads as the same array.
bool readCarrierRecord(const Job &record, const QString &parentKey, const QString &dataKey, QString *parentId,
                       QString *arrayText, CarriedArray form = CarriedArray::Kept);

// Checks that every record of one parent job is usable: valid, with a real
// id, all of the same parent. Empty when they are; otherwise the reason,
// which rejects the whole parent job (a parent job never runs with a record
// missing).
QString parentJobRefusal(const QList<Job> &records);
