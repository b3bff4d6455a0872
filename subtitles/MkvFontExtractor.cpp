/*
 * Has mkvextract take font attachments out of a Matroska file into a folder, as a separate
 * process. extractFonts checks its input, createCall turns the attachment descriptors into
 * arguments, and the process then reports back through handleMkvExtractOutput and processFinished.
 * The GUI is disabled at the start and has to be enabled again on each way out: by extractFonts
 * itself if no process is started, otherwise by processFinished. m_input is shared by these steps
 * and must keep its value until the process has finished.
 */
#include "subtitles/MkvFontExtractor.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/EscapedText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolArguments.h"

#include <QDir>
#include <QFileInfo>

MkvFontExtractor::MkvFontExtractor(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MkvFontExtractor"));
}

// Returns the trimmed name if it can stand as one file name inside the target folder, otherwise an
// empty string. Separators and the two dot names would lead to another folder, so "../a.ttf" is
// refused and "a.ttf" is kept.
QString MkvFontExtractor::safeAttachmentName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.contains(QLatin1Char('"')) || holdsControlCharacter(trimmed) || trimmed.contains(QLatin1Char('\t')))
        return QString();
    return trimmed;
}

// Builds the arguments from descriptors holding an id and a name, and returns an empty list if no
// attachment is left to extract. It reads m_input, which therefore has to be set before the call.
QStringList MkvFontExtractor::createCall(const QStringList &attachments, const QString &outputFolder) const
{
    // canonicalPath is empty for a folder that does not exist, and every font would then be
    // refused below; the caller creates the folder first for this reason.
    const QString folder = QDir(outputFolder.trimmed()).canonicalPath();
    QStringList parts;
    for (const QString &descriptor : attachments) {
        const QStringList fields = descriptor.split(CommandText::subListSeparator());
        const QString id = fields.value(0).trimmed();
        const QString name = fields.value(1).trimmed();
        const QString suffix = getFileSuffix(name);
        if (suffix != QLatin1String("otf") && suffix != QLatin1String("ttf") && suffix != QLatin1String("ttc")) {
            sendMessage(PROCESSING, QStringLiteral(" skipping ") + name + QStringLiteral(", since it's no font."));
            continue;
        }
        bool numeric = false;
        const uint number = id.toUInt(&numeric);
        const QString safeName = safeAttachmentName(name);
        const QString target = QDir(folder).filePath(safeName);
        // Besides the name, the finished path is checked: its parent must be exactly the target
        // folder. The id must be a plain unsigned number, as it becomes part of an argument.
        if (folder.isEmpty() || !numeric || safeName.isEmpty() || QFileInfo(target).absolutePath() != folder) {
            sendMessage(ERROR, MessageText(tr("Attachment %1 (%2) can't be extracted: its name is no plain file name."))
                                   .arg(id, name));
            continue;
        }
        // Fonts already in the folder are left alone, so a repeated call extracts only what is
        // missing.
        if (QFileInfo::exists(target)) {
            sendMessage(PROCESSING, QStringLiteral(" skipping ") + target + QStringLiteral(", since it already exists!"));
            continue;
        }
        // One argument per font, number and target joined by a colon: id "3" and "Arial.ttf" in
        // /tmp/fonts give "3:/tmp/fonts/Arial.ttf". The number is written from the parsed value,
        // so "03" also becomes "3".
        parts << QString::number(number) + QLatin1Char(':') + target;
    }
    if (parts.isEmpty()) {
        sendMessage(LOG, QStringLiteral(" -> nothing to do all attachments already exist,..."));
        return {};
    }
    return QStringList{QFileInfo(m_input).absoluteFilePath(), QStringLiteral("attachments")} + parts;
}

void MkvFontExtractor::extractFonts(const QStringList &attachments, const QString &input, const QString &outputFolder)
{
    sendMessage(LOG, MessageText(QStringLiteral("Extracting attachments from %1 to %2")).arg(input, outputFolder));
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    sendMessage(GUI, QStringLiteral(" attachments"), attachments);
    sendMessage(GUI, QStringLiteral(" input"), input);
    sendMessage(GUI, QStringLiteral(" to"), outputFolder);
    // Joining the descriptors makes a list of nothing but blank entries count as empty too.
    if (attachments.join(QString()).trimmed().isEmpty() || !QFileInfo(input).isFile()
        || outputFolder.trimmed().isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> nothing to do no attachments, no input or no output"));
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
        return;
    }
    if (m_mkvExtract.isEmpty()) {
        sendMessage(ERROR, tr("MKV-FontExtractor called with empty mkvExtract path!"));
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
        return;
    }
    m_input = input;
    // The target folder must exist for the targets to be checked inside it.
    QDir().mkpath(outputFolder.trimmed());
    const QStringList arguments = createCall(attachments, outputFolder);
    if (arguments.isEmpty()) {
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
        return;
    }
    // The process is a child of this object and also deletes itself through processFinished. Both
    // signals are connected before start, so that no early output or failure is missed.
    auto *process = new ToolProcess(this);
    process->setObjectName(QStringLiteral("mkvextract_fontExtractor"));
    process->setCommand(m_mkvExtract, arguments);
    // mkvextract writes the fonts it is to take out, and nothing else.
    process->setWriteConfinement({}, ToolArguments::writtenFiles(m_mkvExtract, arguments));
    connect(process, &ToolProcess::outputRead, this, &MkvFontExtractor::handleMkvExtractOutput);
    connect(process, &ToolProcess::finished, this, &MkvFontExtractor::processFinished);
    sendMessage(PROCESSING, QStringLiteral("MKV attachment extracting call"),
                CommandText::join(QStringList{m_mkvExtract} + arguments));
    process->start();
}

// Of "Progress: 45%" the part between colon and percent sign is passed on, here "45". Other
// output, and anything on another channel, is ignored; if a chunk holds several progress messages,
// the first one counts.
void MkvFontExtractor::handleMkvExtractOutput(ToolProcess::Channel channel, const QString &chunk)
{
    const QString text = chunk.trimmed();
    if (channel != ToolProcess::Channel::StandardOutput || !text.startsWith(QLatin1String("Progress: ")))
        return;
    QString number = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    number = number.left(number.indexOf(QLatin1Char('%'))).remove(QLatin1Char('%')).trimmed();
    double value = 0;
    // Text that readPercent does not accept leaves the progress display as it was.
    if (readPercent(number, &value))
        sendProgress(value, MessageText(tr("%1% extracted, from %2")).arg(number, m_input));
}

void MkvFontExtractor::processFinished(const ToolProcess::Outcome &outcome)
{
    // sender() is only set while a signal is being delivered, hence the null check before the
    // deletion.
    auto *process = qobject_cast<ToolProcess *>(sender());
    sendMessage(GUI, QStringLiteral("attachment extraction for ") + m_input + QStringLiteral(" finished."));
    // A crash, a start failure or a failing exit code is a failure.
    if (!outcome.succeeded())
        sendMessage(ERROR, MessageText(tr("Error (%1), couldn't extract attachments from %2!"))
                               .arg(outcome.text, m_input));
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
    // The process is still emitting the signal that led here, so it may only be deleted later,
    // from the event loop.
    if (process)
        process->deleteLater();
}
