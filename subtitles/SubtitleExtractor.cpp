#include "subtitles/SubtitleExtractor.h"

#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// The folder an output base or folder names, absolute.
QString outputFolder(const QString &output)
{
    const QFileInfo info(output);
    return QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

// A base name below the folder: only the last part of what was given, and
// never one that leads out of it.
QString outputBaseName(const QString &output, const QString &fallback)
{
    QString name = QFileInfo(output).isDir() ? QString() : QFileInfo(output).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = fallback;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("subtitle");
    return name;
}

} // namespace

SubtitleExtractor::SubtitleExtractor(QObject *parent, SelectionHelper *helper, const QString &mkvVersion)
    : SubtitleExtraction(parent)
    , m_selectionHelper(helper)
    , m_mkvVersion(mkvVersion)
{
    setObjectName(QStringLiteral("SubtitleExtractor"));
}

SubtitleExtractor::~SubtitleExtractor()
{
    if (m_process)
        disconnect(m_process, nullptr, this, nullptr);
}

void SubtitleExtractor::setTool(const QString &name, const QString &path)
{
    m_tools.insert(name, path);
}

QString SubtitleExtractor::extensionForCodec(const QString &codec)
{
    const QString upper = codec.toUpper();
    if (upper.contains(QLatin1String("VOBSUB")))
        return QStringLiteral("idx");
    if (upper.contains(QLatin1String("PGS")))
        return QStringLiteral("sup");
    if (upper.contains(QLatin1String("ASS")))
        return QStringLiteral("ass");
    if (upper.contains(QLatin1String("SSA")))
        return QStringLiteral("ssa");
    if (upper.contains(QLatin1String("VTT")))
        return QStringLiteral("vtt");
    if (upper.contains(QLatin1String("USF")))
        return QStringLiteral("usf");
    if (upper.contains(QLatin1String("KATE")))
        return QStringLiteral("ogg");
    return QStringLiteral("srt");
}

int SubtitleExtractor::matroskaTrackId(StreamNode *stream)
{
    bool ok = false;
    // MediaInfo's stream order counts the tracks from 0 as mkvmerge does.
    const int order = stream->getValue(QStringLiteral("SubtitleOrder")).trimmed().toInt(&ok);
    if (ok && order >= 0)
        return order;
    const int id = stream->getValue(QStringLiteral("SubtitleID")).trimmed().toInt(&ok);
    return ok && id >= 1 ? id - 1 : -1;
}

void SubtitleExtractor::refuse(const MessageText &text)
{
    sendMessage(ERROR, text);
    // The caller hears of it after the starting call, like of any end.
    QTimer::singleShot(0, this, [this] {
        if (!m_aborted)
            emit aborted();
    });
}

void SubtitleExtractor::extractSubtitle(StreamNode *stream, bool dvd, const QString &frameRate, int title,
                                        const QString &output, bool embed, const QString &extra, bool dvdNav)
{
    Q_UNUSED(frameRate)
    Q_UNUSED(title)
    Q_UNUSED(extra)
    Q_UNUSED(dvdNav)
    if (!stream) {
        refuse(MessageText(tr("Subtitlestream == NULL!")));
        return;
    }
    const QString input = stream->input();
    if (dvd) {
        refuse(MessageText(tr("Extracting DVD subtitles needs vStrip, which this system does not provide: %1"))
                   .arg(input));
        return;
    }
    if (!isMatroskaFile(input)) {
        const QString tool = isTsMuxeRInput(input) ? QStringLiteral("tsMuxeR") : QStringLiteral("MP4Box");
        refuse(MessageText(tr("Extracting subtitles from %1 needs %2, which this system does not provide."))
                   .arg(input, tool));
        return;
    }
    const int track = matroskaTrackId(stream);
    if (track < 0) {
        refuse(MessageText(tr("The subtitle stream of %1 has no track number.")).arg(input));
        return;
    }
    const QString folder = outputFolder(output);
    const QString base = outputBaseName(output, getFileName(input));
    const QString file = QDir(folder).filePath(base + QLatin1Char('_') + QString::number(track) + QLatin1Char('.')
                                               + extensionForCodec(stream->getValue(QStringLiteral("Typ"))));
    m_single = true;
    m_embed = embed;
    m_outputs = QStringList{file};
    emit startingSubtitleExtraction();
    emit extractingSubtitleFrom(input);
    if (m_tools.value(QStringLiteral("skipSubtitle")) == QLatin1String("true") && QFileInfo::exists(file)) {
        sendMessage(LOG, MessageText(tr("Subtitle %1 exists, it is not extracted again.")).arg(file));
        QTimer::singleShot(0, this, [this, file] { emit subtitleExtracted(file, m_embed); });
        return;
    }
    // Names are separate arguments; the input is absolute, so it never reads
    // as an option.
    startMkvextract({QFileInfo(input).absoluteFilePath(), QStringLiteral("tracks"),
                     QString::number(track) + QLatin1Char(':') + file});
}

void SubtitleExtractor::startMkvextract(const QStringList &arguments)
{
    const QString mkvextract = toolPath(QStringLiteral("mkvextract"));
    if (mkvextract.isEmpty()) {
        refuse(MessageText(tr("mkvextract is not set, subtitles can't be extracted.")));
        return;
    }
    m_process = new ToolProcess(this);
    connect(m_process, &ToolProcess::finished, this, &SubtitleExtractor::finished);
    m_process->setCommand(mkvextract, arguments);
    m_process->start();
}

void SubtitleExtractor::extractAllMkvSubtitle(const QList<StreamNode *> &streams, const QString &output,
                                              const QStringList &languages)
{
    if (streams.isEmpty() || !streams.first()) {
        refuse(MessageText(tr("Subtitlestream == NULL!")));
        return;
    }
    const QString input = streams.first()->input();
    const QString folder = outputFolder(output);
    const QString base = getFileName(input);
    QStringList arguments{QFileInfo(input).absoluteFilePath(), QStringLiteral("tracks")};
    m_outputs.clear();
    for (StreamNode *stream : streams) {
        if (!stream)
            continue;
        if (!languages.isEmpty()
            && !languageListContains(stream->getValue(QStringLiteral("Language")).trimmed(), languages))
            continue;
        const int track = matroskaTrackId(stream);
        if (track < 0)
            continue;
        const QString file =
            QDir(folder).filePath(outputBaseName(base, QString()) + QLatin1Char('_') + QString::number(track)
                                  + QLatin1Char('.') + extensionForCodec(stream->getValue(QStringLiteral("Typ"))));
        arguments << QString::number(track) + QLatin1Char(':') + file;
        m_outputs << file;
    }
    m_single = false;
    emit startingSubtitleExtraction();
    emit extractingSubtitleFrom(input);
    if (m_outputs.isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit subtitleExtracted(QStringList()); });
        return;
    }
    startMkvextract(arguments);
}

void SubtitleExtractor::extractAllTsSubtitle(const QList<StreamNode *> &streams, const QString &frameRate,
                                             const QString &output, const QStringList &languages,
                                             const QString &extra)
{
    Q_UNUSED(frameRate)
    Q_UNUSED(output)
    Q_UNUSED(languages)
    Q_UNUSED(extra)
    const QString input = streams.isEmpty() || !streams.first() ? QString() : streams.first()->input();
    refuse(MessageText(tr("Extracting subtitles from %1 needs %2, which this system does not provide."))
               .arg(input, QStringLiteral("tsMuxeR")));
}

void SubtitleExtractor::abort()
{
    if (m_aborted)
        return;
    m_aborted = true;
    m_outputs.clear();
    if (m_process) {
        disconnect(m_process, nullptr, this, nullptr);
        m_process->stop();
        m_process->deleteLater();
        m_process = nullptr;
    }
    emit aborted();
}

void SubtitleExtractor::finished(const ToolProcess::Outcome &outcome)
{
    if (m_process) {
        m_process->deleteLater();
        m_process = nullptr;
    }
    if (m_aborted)
        return;
    QStringList written;
    for (const QString &file : qAsConst(m_outputs)) {
        if (QFileInfo::exists(file))
            written << file;
    }
    if (!outcome.succeeded() || written.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("mkvextract failed: %1")).arg(outcome.text));
        emit aborted();
        return;
    }
    if (m_single)
        emit subtitleExtracted(written.first(), m_embed);
    else
        emit subtitleExtracted(written);
}
