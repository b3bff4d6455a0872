// AviSynth scripts and raw YUV streams: one analyser each, one video stream
// "0" (and for a script at most one audio stream "0").

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AVSAnalyser.h"
#include "input/analysers/RawAnalyser.h"

// Turns the finished results of a script or raw video analyser into nodes of the input tree. Each
// finish handler takes the input name from its analyser, stops if the input failed, hangs one
// video stream "0" under the file's "Video information" and copies the analyser's values onto it.
// A script may add one audio stream "0" in the same way. Both handlers end a successful run with
// analyseNextInput, so the next input starts only after this one's nodes are in place.
DataNode *VdxFileInfoCollector::singleVideoStream(DataNode *videoInformation)
{
    auto *videoIds = new DataNode(QStringLiteral("VideoIDs"), QStringLiteral("0"), videoInformation);
    return new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"), videoIds);
}

void VdxFileInfoCollector::avsAnalyserFinished()
{
    AVSAnalyser *analyser = m_avsAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    if (inputFailed(analyser, input))
        return;
    DataNode *file = fileNode(input);
    DataNode *videoInformation = childOf(file, QStringLiteral("Video information"));
    DataNode *audioInformation = childOf(file, QStringLiteral("Audio information"));
    DataNode *stream = singleVideoStream(videoInformation);
    copyAnalyserValue(analyser, stream, QStringLiteral("video_color"), QStringLiteral("Color"));
    copyBasicVideoValues(analyser, stream);
    copyAnalyserValues(analyser, stream, {{"video_needsYUY2", "Needs YUY2"}, {"video_interlace", "Interlacing"}});
    // A script's aspect ratio is fixed at 1, while a raw stream takes its own from the analyser.
    new DataNode(QStringLiteral("Aspect ratio"), QStringLiteral("1"), stream);
    copyAnalyserValues(analyser, stream, {{"video_framecount", "Frame count"}, {"video_length", "Length"}});
    new DataNode(QStringLiteral("Chapter count"), QStringLiteral("0"), stream);
    new DataNode(QStringLiteral("Chapter selection"), QStringLiteral("0-0"), stream);

    // The sample rate decides whether the script has sound: when it is empty, no AudioIDs node is
    // made and the next input starts at once.
    const QString sampleRate = analyser->value(QStringLiteral("audio_samplerate"));
    if (sampleRate.isEmpty()) {
        analyseNextInput();
        return;
    }
    // The list value and the child's value must be the same id, since streams are looked up by
    // comparing the two.
    auto *audioIds = new DataNode(QStringLiteral("AudioIDs"), QStringLiteral("0"), audioInformation);
    auto *audio = new DataNode(QStringLiteral("AudioID"), QStringLiteral("0"), audioIds);
    new DataNode(QStringLiteral("Sample rate"), sampleRate, audio);
    // A script's audio is always PCM as AviSynth delivers it.
    if (copyAnalyserValue(analyser, audio, QStringLiteral("audio_format"), QStringLiteral("Format")).isEmpty())
        new DataNode(QStringLiteral("Format"), QStringLiteral("pcm"), audio);
    // An empty result means the analyser gave no bit rate, so the fixed 1568 fills the node.
    if (copyAnalyserValue(analyser, audio, QStringLiteral("audio_bitrate"), QStringLiteral("Bit rate")).isEmpty())
        new DataNode(QStringLiteral("Bit rate"), QStringLiteral("1568"), audio);
    copyAnalyserValue(analyser, audio, QStringLiteral("audio_channels"), QStringLiteral("Channels"));
    // The same pair of nodes that setAudioDelay makes for container streams; here both start at 0
    // without any measurement.
    new DataNode(QStringLiteral("Video delay"), QStringLiteral("0"), audio);
    new DataNode(QStringLiteral("New Video delay"), QStringLiteral("0"), audio);
    analyseNextInput();
}

void VdxFileInfoCollector::rawAnalyserFinished()
{
    RawAnalyser *analyser = m_rawAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    // A stream that could not be read ends only itself; the queue goes on.
    if (input.isEmpty()) {
        analyseNextInput();
        return;
    }
    // Reached only with a named input. A failure leaves before any node is added.
    if (inputFailed(analyser, input))
        return;
    DataNode *videoInformation = childOf(fileNode(input), QStringLiteral("Video information"));
    DataNode *stream = singleVideoStream(videoInformation);
    copyBasicVideoValues(analyser, stream);
    copyAnalyserValues(analyser, stream,
                       {{"video_interlace", "Interlacing"}, {"video_aspectRatio", "Aspect ratio"},
                        {"video_framecount", "Frame count"}, {"video_length", "Length"}});
    // Nothing is asked of the analyser here, unlike for a script, whose value is copied.
    new DataNode(QStringLiteral("Needs YUY2"), QStringLiteral("false"), stream);
    analyseNextInput();
}
