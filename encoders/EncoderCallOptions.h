#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// Parts the encoder command-line generators share.

// Files an encoder call writes besides what the job hands it: the raw stream
// and the statistics of a first pass. Both derive from the job's output path,
// never from a settings text, so a profile cannot point an encode at a file of
// its choosing.

// "<folder>/<output name><extension>" in native form: the output's own folder
// with noMuxAndSplit, else the temporary folder (no folder when it is empty).
QString encodedStreamFile(const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit,
                          const QString &extension);

// "<temporary folder>/<output name>.stats" in native form, whatever
// noMuxAndSplit says: the statistics are no result of the job.
QString statisticsFileInTemp(const QString &outputPath, const QString &tempFolder);

// The quoted statistics file of a first and second pass: the field's own
// path (a choice of the user, never of a profile), else the one in the
// temporary folder, else (no output known yet) a placeholder. Empty, with an
// ERROR, for a path no call can carry.
QString quotedStatisticsFile(const VidraxModel &model, const QString &field, const QString &outputPath,
                             const QString &tempFolder);

// An int setting that goes into a call as a number. The models hold range
// fields, but the text is checked all the same: nothing but a number may
// become an option value. False (with an ERROR naming the area) otherwise.
bool integerSetting(const VidraxModel &model, const QString &field, const QString &area, QString &text);

// Collects a call's options in order. An option whose value comes from an
// int setting that is no number, or a setting the generator refuses,
// spoils the whole call: failed() then says so, with the ERROR sent.
class CallOptions
{
public:
    CallOptions(const VidraxModel &model, const QString &area)
        : m_model(model)
        , m_area(area)
    {
    }
    void add(const QString &option) { m_options << option; }
    // prefix followed by the int setting of field.
    void add(const char *prefix, const char *field);
    void refuse(const QString &text, const QString &value);

    QStringList &list() { return m_options; }
    const VidraxModel &model() const { return m_model; }
    bool failed() const { return m_failed; }

private:
    const VidraxModel &m_model;
    QString m_area;
    QStringList m_options;
    bool m_failed = false;
};
