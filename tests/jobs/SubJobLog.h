#pragma once

#include <QString>
#include <QStringList>

// The sub-jobs a creator emitted, in emission order, as "<id>_<kind> <text>".
struct SubJobLog
{
    void add(const QString &id, const char *kind, const QString &text)
    {
        jobs << id + '_' + QLatin1String(kind) + ' ' + text;
    }
    // "<id>_<kind>" of every sub-job, in order.
    QStringList kinds() const
    {
        QStringList result;
        for (const QString &job : jobs)
            result << job.section(' ', 0, 0);
        return result;
    }
    // The text of the sub-job with that "<id>_<kind>"; empty when none.
    QString text(const QString &idAndKind) const
    {
        for (const QString &job : jobs)
            if (job.section(' ', 0, 0) == idAndKind)
                return job.section(' ', 1);
        return QString();
    }

    QStringList jobs;
};
