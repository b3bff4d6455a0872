/*
 * Turns small tables of overrides into the full set of inputs for a mencoder call builder. The
 * CallSetup constructor fills the filtering model, builds the stream and points the job snapshots
 * at the input; a test may then change the public members. context() reads those members when it
 * is called, so changes belong before it. It hands over addresses of the setup's models, hash and
 * generator, so the setup has to outlive their use.
 */
#pragma once
// Models, streams and contexts for the mencoder call tests: a filtering model
// with every field the mencoder builders read (plain text and flag fields, so
// a test can put any text where a setting goes), a video stream from a value
// table, and a call context that owns them.
#include "avisynth/AvisynthFileGenerator.h"
#include "calls/records/VideoCallContext.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "support/GenericModel.h"

#include <QHash>
#include <QObject>
#include <QVariantHash>

#include <memory>

namespace MencoderFixtures {

// Every flag is off except "flipRGB"; numbers hold usual values.
inline void fillFilteringModel(VidraxModel &model, const QVariantHash &overrides = {})
{
    const QStringList flags = {
        "postprocessing", "horizontalDeblocking", "verticalDeblocking", "deringing", "tempDenoise", "autoLevels",
        "alFullRange", "cropping", "rotate", "resizing", "flipHeightAndWidth", "denoise", "sharpen", "gradFun",
        "colorMod", "expand", "telecine", "progressive2Interlaced", "scaleFramerate", "cropToDar", "cut",
        "outputInterlaced", "srt2assForEmbedding"};
    const QHash<QString, QString> texts = {
        {"hbDiff", "32"}, {"hbFlat", "39"}, {"vbDiff", "16"}, {"vbFlat", "20"}, {"tnT1", "1"}, {"tnT2", "2"},
        {"tnT3", "3"}, {"cropWidth", "200"}, {"cropHeight", "100"}, {"cropXpos", "10"}, {"cropYpos", "20"},
        {"denoisePar1", "4"}, {"denoisePar2", "3"}, {"denoisePar3", "6"}, {"denoisePar4", "5"},
        {"sharpenStrength", "0.8"}, {"sharpenRadius", "small (3x3)"}, {"gradFunStrength", "1.2"},
        {"gradFunRadius", "16"}, {"gammaValue", "1.2"}, {"contrastValue", "1"}, {"brightnessValue", "0.1"},
        {"saturationValue", "1.5"}, {"redGammaValue", "1"}, {"greenGammaValue", "1"}, {"blueGammaValue", "1"},
        {"gammaWeightValue", "1"}, {"rotateValue", "off"}, {"resizer", "9 - lanczos"},
        {"denoiser", "hqdn3D - slow"}, {"deinterlacer", "none"}, {"ivtcMethod", "filmdint"},
        {"filmdeintCombThresh", "128"}, {"filmDeintDeintThresh", "8"}, {"filmDeintDiffThresh", "128"},
        {"detcDrValue", "1"}, {"yadifMode", "0"}, {"yadifOrder", "-1"}, {"mcdeintField", "yadif=1"},
        {"mcdeintMode", "fast"}, {"mcdeintOrder", "0"}, {"mcdeintQuant", "10"}, {"mcdeintFramestep", "1"},
        {"expandWidth", "400"}, {"expandHeight", "300"}, {"scaleFramerateValue", "25 fps"},
        {"deinterlaceFramerate", "25"}, {"scanorder", "progressive"}, {"resizeWidth", "320"},
        {"resizeHeight", "240"}, {"outputFramerate", "25"}, {"cutStartTime", "0"}, {"cutEndTime", "0"},
        {"selectionStartTime", "0"}, {"selectionEndTime", "0"}, {"codec", "AVC"}, {"outputPar", "1:1"},
        {"outputWidth", "320"}, {"outputHeight", "240"}, {"outputFramecount", "50"}};
    // Overrides are looked up by the listed names, so a key found in neither table adds no field
    // and has no effect. Texts go through QVariant::toBool, which takes "0" and "false" as false
    // but other words as true: {"cropping", "off"} would switch cropping on.
    for (const QString &flag : flags)
        model.addBoolField(flag, overrides.value(flag, false).toBool());
    // Stands apart from the list because its fallback is true; an override of false still turns it
    // off.
    model.addBoolField("flipRGB", overrides.value("flipRGB", true).toBool());
    // toString() lets an override be a number: {"cropXpos", 30} becomes the text "30". QHash has
    // no fixed order, so the order in which the fields are added may vary and nothing should
    // depend on it.
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        model.addStringField(it.key(), overrides.value(it.key(), it.value()).toString());
}

// A video stream of a 320x240 H.264 input unless the values say otherwise; a
// null value leaves the information out.
inline StreamNode *videoStream(QObject *parent, const QString &input, const QVariantHash &values = {})
{
    QHash<QString, QString> all{{"width", "320"},         {"height", "240"},        {"Format", "AVC"},
                                {"Color", "4:2:0"},       {"Frame rate", "25.000"}, {"Frame rate mode", "CFR"},
                                {"Chapter selection", "0-0"}, {"Chapter count", "0"}, {"Length", "2"}};
    // insert() replaces a default of the same name or adds a new value. With {"height",
    // QVariant()} the text becomes a null QString, which takes the place of "240" and is skipped
    // below, so no height node is made.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.insert(it.key(), it.value().toString());
    auto *stream = new StreamNode(parent, input);
    auto *info = new DataNode("Video");
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (!it.value().isNull())
            new DataNode(it.key(), it.value(), info);
    }
    stream->setData("Video", info);
    return stream;
}

// A call context with its models, stream and script generator.
struct CallSetup
{
    explicit CallSetup(const QString &input, const QVariantHash &filtering = {}, const QVariantHash &stream = {},
                       const QString &streamInput = QString())
        : filteringModel("FilteringModel"), subtitleModel("SubtitleModel")
    {
        fillFilteringModel(filteringModel, filtering);
        subtitleModel.addStringField("subtitleQueue", QString());
        subtitleModel.addStringField("internalSubtitle", QString());
        // The qualifier is needed: inside the struct the plain name means the member pointer,
        // which hides the function. With input "/in/a.avs" and streamInput "/in/a.mkv" the stream
        // names the second file, while misc and main keep the first.
        videoStream = MencoderFixtures::videoStream(&streamParent, streamInput.isEmpty() ? input : streamInput, stream);
        misc.videoInput = input;
        misc.lavThreadsValue = "2";
        misc.mpeg2Decoder = "no preference";
        main.input = input;
        main.videoStreamCount = 1;
    }

    VideoCallContext context()
    {
        // The encoder and generator objects exist in the setup all the time; the two flags decide
        // whether their address or null is passed. Each call makes a new context from the present
        // values.
        VideoCallContext made(withEncoder ? &encoder : nullptr, main, misc, &filteringModel, nullptr, &subtitleModel,
                              nullptr, QString(), QString(), output, tempFolder, videoStream,
                              withGenerator ? &generator : nullptr, QString(), &toolVersions, sourceId);
        return made;
    }

    // A re-encode into this output, where the call is made for an encoder.
    void encodeInto(const QString &path)
    {
        // Path and flag go together: with the path alone, context() would still pass a null
        // encoder.
        output = path;
        withEncoder = true;
    }

    GenericModel filteringModel;
    GenericModel encoder{QStringLiteral("x264Model")};
    bool withEncoder = false;
    QString output = QStringLiteral("/out/movie.mkv");
    GenericModel subtitleModel;
    QObject streamParent;
    StreamNode *videoStream = nullptr;
    MainModelJobElement main;
    MiscModelJobElement misc;
    AvisynthFileGenerator generator;
    bool withGenerator = true;
    QHash<QString, QString> toolVersions;
    QString tempFolder = QStringLiteral("/tmp");
    QString sourceId = QStringLiteral("1");
};

} // namespace MencoderFixtures
