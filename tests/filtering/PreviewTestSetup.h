/*
 * Gives a test a ready Preview from one constructor call. Four generic models first get their
 * fields, then the container gets its video stream and, if wanted, an audio stream, and at the end
 * the preview is created and pointed at them. The preview receives addresses, not copies, so a
 * test can reach the same models and nodes through the public members. The order of the members
 * matters as well, because it decides what is destroyed first.
 */
#pragma once

#include "support/GenericModel.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "gui/preview/Preview.h"

#include <QStandardPaths>
#include <QString>

#include <memory>

// The models and the input a source preview reads (streams added later come
// first in the container, so a second video stream takes index 0), with the values of a
// plain run: one video and one audio stream of a Matroska file, nothing
// filtered, subtitles off.
struct PreviewTestSetup {
    GenericModel global{QStringLiteral("GlobalDataModel")};
    GenericModel filtering{QStringLiteral("FilteringModel")};
    GenericModel subtitles{QStringLiteral("SubtitleModel")};
    GenericModel audio{QStringLiteral("AudioModel")};
    ContainerNode container;
    StreamNode *video = nullptr;
    StreamNode *sound = nullptr;
    // Declared last and therefore destroyed first: the models and the container it was pointed at
    // are still there while it goes away.
    std::unique_ptr<Preview> preview;

    // Width and height reach the video stream alone. With 320 and 240 the stream says 320x240,
    // while the size fields of the filtering model keep 720x576.
    explicit PreviewTestSetup(const QString &input = QStringLiteral("/media/my movie.mkv"), bool withAudio = true,
                              const QString &width = QStringLiteral("720"), const QString &height = QStringLiteral("576"))
    {
        // The fallback path keeps the field filled on a machine without mplayer, so the preview is
        // not set up with an empty program name.
        const QString mplayer = QStandardPaths::findExecutable(QStringLiteral("mplayer"));
        global.addStringField(QStringLiteral("mplayer"), mplayer.isEmpty() ? QStringLiteral("/usr/bin/mplayer") : mplayer);
        for (const char *name : {"currentVideo", "currentSubtitle", "currentAngle"})
            global.addStringField(QLatin1String(name), QStringLiteral("0"));
        global.addStringField(QStringLiteral("lavThreadsValue"), QStringLiteral("2"));
        global.addStringField(QStringLiteral("mpeg2Decoder"), QStringLiteral("no preference"));
        global.addStringField(QStringLiteral("defaultTempPath"), QString());
        global.addBoolField(QStringLiteral("lavThreads"), true);
        // These switches start as false; lavThreads above is the one global switch that is on.
        for (const char *name : {"hSplitFilterPreview", "disableAvisynthForCropView", "enableAvisynthForDVD",
                                 "dvdNavInsteadOfDVD", "mplayerHasLibBluray"})
            global.addBoolField(QLatin1String(name), false);

        // Numbers are stored as text too, since the loop below adds string fields. The sizes agree
        // with each other: crop, resize, expand, input and output are all 720x576 with offsets of
        // 0, so a test that turns on one switch still starts from an unchanged picture size.
        const struct { const char *name; const char *value; } texts[] = {
            {"codec", "x264"}, {"rotateValue", "off"}, {"resizeWidth", "720"}, {"resizeHeight", "576"},
            {"resizer", "2 - bicubic"}, {"expandWidth", "720"}, {"expandHeight", "576"},
            {"cropWidth", "720"}, {"cropHeight", "576"}, {"cropXpos", "0"}, {"cropYpos", "0"},
            {"cropLeft", "0"}, {"cropRight", "0"}, {"cropTop", "0"}, {"cropBottom", "0"},
            {"scanorder", "progressive"}, {"scanType", "progressive"}, {"deinterlacer", "Yadif - fast"},
            {"outputFramerate", "25"}, {"deinterlaceFramerate", "25"}, {"yadifMode", "0"}, {"yadifOrder", "-1"},
            {"mcdeintField", "yadif=1"}, {"mcdeintMode", "fast"}, {"mcdeintOrder", "0"}, {"mcdeintQuant", "10"},
            {"mcdeintFramestep", "1"}, {"ivtcMethod", "filmdint"}, {"detcDrValue", "1"},
            {"filmdeintCombThresh", "128"}, {"filmDeintDeintThresh", "8"}, {"filmDeintDiffThresh", "128"},
            {"inputParW", "1"}, {"inputParH", "1"}, {"outputParW", "1"}, {"outputParH", "1"},
            {"outputWidth", "720"}, {"outputHeight", "576"}, {"inputWidth", "720"}, {"inputHeight", "576"},
            {"avsCustomTrimming", ""}};
        for (const auto &text : texts)
            filtering.addStringField(QLatin1String(text.name), QLatin1String(text.value));
        // With these off, the filter values above are present but not asked for; a test turns on
        // the switch it needs.
        for (const char *name : {"cropToDar", "resizing", "expand", "cropping", "deinterlace", "autoDeinterlace",
                                 "enforceFFmpegAsDecoder", "telecine", "colorMod", "scaleFramerate", "gradFun",
                                 "postprocessing", "progressive2Interlaced", "denoise", "sharpen", "forceOutputPar",
                                 "rotate", "avsCutSupport", "filterView"})
            filtering.addBoolField(QLatin1String(name), false);

        const struct { const char *name; const char *value; } subtitleTexts[] = {
            {"currentSubtitlePath", ""}, {"selectedSubtitleQueueEntry", ""}, {"subcode", "cp1252"},
            {"assFontScale", "1"}, {"assFontname", "Arial"}, {"assOutline", "2"}, {"assShadow", "1"},
            {"assMarginV", "10"}, {"assPrimaryColor", "00FFFFFF"}, {"assSecondaryColor", "0000FFFF"},
            {"assOutlineColor", "00000000"}, {"assBackgroundColor", "80000000"}, {"subAlignment", "center bottom"},
            {"fontSize", "20"}, {"subtitleQueue", ""}, {"videoMode", ""}};
        for (const auto &text : subtitleTexts)
            subtitles.addStringField(QLatin1String(text.name), QLatin1String(text.value));
        // No subtitle is chosen, embedded or restyled: the style values above are filled in, but
        // the switches that go with them are false.
        for (const char *name : {"showExternalSubtile", "setSubcode", "embedSubtitle", "overWriteAssStyle",
                                 "useAssPrimaryColor", "useAssSecondaryColor", "useAssOutlineColor",
                                 "useAssBackgroundColor", "overwriteAlignment", "mencoderSubEmbedding"})
            subtitles.addBoolField(QLatin1String(name), false);
        audio.addStringField(QStringLiteral("audioDelay"), QStringLiteral("0"));

        container.setType(QStringLiteral("File"));
        container.setInput(input);
        // The node is made with the container's address and also has to be added to it; both steps
        // are repeated for the audio stream.
        video = new StreamNode(&container, input);
        video->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("Video"), QString()));
        container.addStream(video);
        video->addString(QStringLiteral("VideoID"), QStringLiteral("0"));
        video->addString(QStringLiteral("Length"), QStringLiteral("00:00:02.000"));
        video->addString(QStringLiteral("width"), width);
        video->addString(QStringLiteral("height"), height);
        video->addString(QStringLiteral("Format"), QStringLiteral("AVC"));
        video->addString(QStringLiteral("Frame rate mode"), QStringLiteral("CFR"));
        video->addString(QStringLiteral("Video delay"), QStringLiteral("0"));
        // Without audio, sound stays null and the container holds the video stream alone.
        if (withAudio) {
            sound = new StreamNode(&container, input);
            sound->setData(QStringLiteral("Audio"), new DataNode(QStringLiteral("Audio"), QString()));
            container.addStream(sound);
            sound->addString(QStringLiteral("AudioID"), QStringLiteral("1"));
        }

        // Created after the fields and streams exist, so that whatever the setters read is already
        // in place. The last call passes a null pointer when there is no audio.
        preview = std::make_unique<Preview>();
        preview->setGlobalDataModel(&global);
        preview->setFilteringModel(&filtering);
        preview->setSubtitleModel(&subtitles);
        preview->setAudioModel(&audio);
        preview->setCurrentContainer(&container);
        preview->setCurrentAudio(sound);
    }
};
