/*
 * Builds the file paths and checked number options that go into encoder calls. The path functions
 * work with forward slashes and turn to native separators at the end. CallOptions gathers options
 * through integerSetting and remembers any failure, so the caller has to ask failed() before using
 * the list.
 */
#include "encoders/EncoderCallOptions.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>
#include <QObject>

QString encodedStreamFile(const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit,
                          const QString &extension)
{
    QString path = noMuxAndSplit ? getFolder(outputPath) : tempFolder;
    if (!path.isEmpty())
        path += QLatin1Char('/');
    path += getFileName(outputPath) + extension;
    return QDir::toNativeSeparators(path);
}

QString statisticsFileInTemp(const QString &outputPath, const QString &tempFolder)
{
    QString folder = tempFolder;
    // Backslashes go first because toNativeSeparators leaves them alone where "/" is native;
    // "C:\tmp" becomes "C:/tmp" before the name is joined.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + getFileName(outputPath) + QStringLiteral(".stats"));
}

QString quotedStatisticsFile(const VidraxModel &model, const QString &field, const QString &outputPath,
                             const QString &tempFolder)
{
    QString statsFile = model.getString(field);
    if (!statsFile.isEmpty())
        statsFile = QDir::toNativeSeparators(statsFile);
    else if (!outputPath.isEmpty())
        statsFile = statisticsFileInTemp(outputPath, tempFolder);
    else
        statsFile = QStringLiteral("PATH TO THE .stats FILE");
    return quotePath(statsFile);
}

bool integerSetting(const VidraxModel &model, const QString &field, const QString &area, QString &text)
{
    bool ok = false;
    const QString value = model.getString(field);
    const int number = value.toInt(&ok);
    if (!ok) {
        sendMessage(ERROR, QObject::tr("%1 setting %2 is not a whole number:").arg(area, field), value);
        return false;
    }
    // Written from the parsed number, not the typed text, so "007" goes into the call as "7". On
    // failure text keeps what it held.
    text = QString::number(number);
    return true;
}

void CallOptions::add(const char *prefix, const char *field)
{
    QString number;
    if (!integerSetting(m_model, QLatin1String(field), m_area, number))
        m_failed = true;
    // Runs after a failure too, adding the bare prefix, so collecting goes on and every bad
    // setting gets its own message.
    m_options << QLatin1String(prefix) + number;
}

void CallOptions::refuse(const QString &text, const QString &value)
{
    sendMessage(ERROR, text, value);
    m_failed = true;
}
