// The short steps around the main stages: mkvmerge's default and forced
// flags of a Matroska input and whether its chapters are ordered before its
// audio stage, MediaInfo's subtitle listing as the last step of every input.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/helpers/OrderedEditions.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/OrderedEditionCheck.h"

#include <QDir>

#include <cmath>

void VdxFileInfoCollector::grabMkvDefaultForced(const QString &input)
{
    sendMessage(ANALYSIS, QStringLiteral("grabMkvDefaultForced for"), input);
    newAnalyser(m_mkvAnalyser, QStringLiteral("m_mkvAnalyser"), {QStringLiteral("mkvmerge")},
                SLOT(grabMkvDefaultForcedFinished()), m_mkvVersion);
    startStage(m_mkvAnalyser, input, QStringLiteral("mkvmerge"));
}

void VdxFileInfoCollector::grabMkvDefaultForcedFinished()
{
    MkvAnalyser *analyser = m_mkvAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    sendMessage(ANALYSIS, QStringLiteral("grabMkvDefaultForced grabbed for"), input);
    if (analyser->runFailed()) {
        // Without the flags every stream simply counts as neither default
        // nor forced; the analysis goes on.
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("Default and forced flags unknown: %1")).arg(analyser->failureReason()));
        grabAudioIDs(input);
        return;
    }
    DataNode *inputNode = childOf(fileNode(input), QStringLiteral("Input"));
    const QList<QPair<QString, int>> flags = {{QStringLiteral("audioDefault"), analyser->defaultAudioTrack()},
                                              {QStringLiteral("audioForced"), analyser->forcedAudioTrack()},
                                              {QStringLiteral("subtitleDefault"), analyser->defaultSubtitleTrack()},
                                              {QStringLiteral("subtitleForced"), analyser->forcedSubtitleTrack()}};
    for (const auto &flag : flags) {
        addOrOverwriteValue(inputNode, flag.first, QString::number(flag.second));
        sendMessage(ANALYSIS, input + QStringLiteral(" mkv ") + flag.first, flag.second);
    }
    // A track's codec delay (Opus's pre-skip), kept for its stream.
    const QMap<int, qint64> codecDelays = analyser->codecDelays();
    for (auto delay = codecDelays.cbegin(); delay != codecDelays.cend(); ++delay)
        addOrOverwriteValue(inputNode, QStringLiteral("audioCodecDelay") + QString::number(delay.key()),
                            QString::number(std::llround(delay.value() / 1e6)));
    addOrOverwriteValue(inputNode, QStringLiteral("Attachments"), analyser->attachments());
    sendMessage(ANALYSIS, input + QStringLiteral(" got the following attachments"), analyser->attachments());
    // Without mkvextract whether they are ordered stays unknown, as before.
    if (analyser->chapterCount() > 0 && !toolPath(QStringLiteral("mkvextract")).trimmed().isEmpty()) {
        checkOrderedEdition(input);
        return;
    }
    grabAudioIDs(input);
}

void VdxFileInfoCollector::checkOrderedEdition(const QString &input)
{
    newAnalyser(m_orderedEditionCheck, QStringLiteral("m_orderedEditionCheck"), {QStringLiteral("mkvextract")},
                SLOT(orderedEditionChecked()));
    startStage(m_orderedEditionCheck, input, QStringLiteral("mkvextract"));
}

void VdxFileInfoCollector::orderedEditionChecked()
{
    OrderedEditionCheck *check = m_orderedEditionCheck;
    if (!check)
        return;
    const QString input = analysedInput(check);
    // A player plays the parts the edition names; the tools here convert
    // the whole file. An mkv keeps the edition as it is (its muxing takes
    // the input's chapters); other containers get them as chapters of start
    // times. The user is told, never left to find the edition flattened.
    OrderedEditions::setOrdered(input, !check->runFailed() && check->ordered());
    if (!check->runFailed() && check->ordered()) {
        sendMessage(LOG | CONSOLE,
                    MessageText(tr("%1 has ordered chapters (players play the %2 parts they name, in their order): "
                                   "the whole file is converted, with the ordered edition kept in mkv; other "
                                   "containers get its chapters as plain ones."))
                        .arg(QDir::toNativeSeparators(input), QString::number(check->parts())));
    } else if (check->runFailed()) {
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("Whether the chapters of %1 are ordered is not known: %2"))
                                                   .arg(QDir::toNativeSeparators(input), check->failureReason()));
    }
    grabAudioIDs(input);
}

void VdxFileInfoCollector::startSubtitleAnalysis(const QString &input)
{
    sendMessage(ANALYSIS, QStringLiteral("starting MediainfoSubtitleAnalyser for"), input);
    newAnalyser(m_subtitleGrabber, QStringLiteral("m_subtitleGrabber"), mediaInfoTools(),
                SLOT(mediainfoSubtitleAnalyserFinished()));
    m_subtitleGrabber->setMode(3);
    startStage(m_subtitleGrabber, input, QStringLiteral("MediaInfo"));
}

void VdxFileInfoCollector::mediainfoSubtitleAnalyserFinished()
{
    MediaInfoAnalyser *analyser = m_subtitleGrabber;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    sendMessage(ANALYSIS, QStringLiteral("finished MediainfoSubtitleAnalyser for"), input);
    if (analyser->runFailed()) {
        // The streams are known; only the subtitle list is missing, which
        // the log says.
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("Subtitle listing failed: %1")).arg(analyser->failureReason()));
        analyseNextInput();
        return;
    }
    DataNode *videoIds = childOf(fileNode(fileNodeName(input)), QStringLiteral("VideoIDs"));
    if (videoIds) {
        copyAnalyserValue(analyser, videoIds, QStringLiteral("Subtitle count"), QStringLiteral("Subtitle count"));
        const QString subtitles = analyser->value(QStringLiteral("Subtitles"));
        if (!subtitles.isEmpty()) {
            auto *node = new DataNode(QStringLiteral("Subtitles"), subtitles, videoIds);
            if (m_isMpls)
                playlistItemsNode(node);
        }
    }
    analyseNextInput();
}
