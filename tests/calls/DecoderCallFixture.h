/*
 * Builds the inputs of a video call in memory, so that a test can change one detail and ask for
 * the call built from it. The fixture's constructor fills the models, the stream and the two
 * snapshots with defaults. Setters or text settings then alter them, and context() hands the
 * present state over, mostly as pointers into the fixture. A fixture therefore has to outlive the
 * contexts made from it. The script generator takes part once useGenerator is set, and it notes
 * its arguments before running the real generation.
 */
#pragma once

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/records/JobElements.h"
#include "calls/records/VideoCallContext.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "filtering/FilteringModel.h"
#include "support/GenericModel.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A script generator that remembers what it was asked.
class RecordingScriptGenerator : public AvisynthFileGenerator
{
public:
    // Records first and then passes the arguments on unchanged to the base class, so the caller
    // gets the real script text or whatever else the base returns.
    QString generateScript(const QString &tempFolder, const QString &frameRateMode, const QString &videoFormat,
                           const QString &interlacedAnalyseResult, const QString &colorSampling, const QString &id,
                           const QString &profile, bool dualView, bool cropView, bool preview, bool avisynthPreview,
                           const QString &timecodeFile, const QString &title, const QString &videoCodec,
                           int videoCount, const QString &ffmpegVideoId, bool scaleWithPar) override
    {
        // Counts up on every call, while the three records below are overwritten, so after two
        // calls they describe the second.
        ++calls;
        // The strings in signature order with the bools and the count left out, so positions
        // differ from the parameter list: timecodeFile is at 7, right after profile at 6, and
        // ffmpegVideoId is at 10.
        arguments = QStringList{tempFolder, frameRateMode, videoFormat, interlacedAnalyseResult, colorSampling, id,
                                profile, timecodeFile, title, videoCodec, ffmpegVideoId};
        // Same order as in the signature: avisynthPreview is at 3, and scaleWithPar, the last
        // parameter, at 4.
        flags = QVector<bool>{dualView, cropView, preview, avisynthPreview, scaleWithPar};
        count = videoCount;
        return AvisynthFileGenerator::generateScript(tempFolder, frameRateMode, videoFormat, interlacedAnalyseResult,
                                                     colorSampling, id, profile, dualView, cropView, preview,
                                                     avisynthPreview, timecodeFile, title, videoCodec, videoCount,
                                                     ffmpegVideoId, scaleWithPar);
    }
    int calls = 0;
    QStringList arguments;
    QVector<bool> flags;
    int count = 0;
};

// One source as job generation hands it to the call builders: models with
// the fields by name, a stream with its information values and the two
// snapshots. Defaults describe a plain progressive 320x240 H.264 file that
// x264 can read itself.
struct DecoderCallFixture
{
    // realFilteringModel: the program's filtering model with all its fields
    // and ranges (for builders that read many of them); otherwise a model
    // holding only the fields set here, which takes any value.
    explicit DecoderCallFixture(const QString &encoderName = QStringLiteral("x264Model"),
                                const QString &input = QStringLiteral("/media/clip.mkv"),
                                bool realFilteringModel = false)
        : filteringHolder(realFilteringModel
                              ? std::unique_ptr<VidraxModel>(std::make_unique<FilteringModel>(nullptr, false))
                              : std::unique_ptr<VidraxModel>(
                                  std::make_unique<GenericModel>(QStringLiteral("FilteringModel"))))
        , filtering(*filteringHolder)
        , encoder(std::make_unique<GenericModel>(encoderName))
    {
        // The type of each value matters where the model lacks the field: false makes a bool
        // field, while a number such as 320 makes a string field holding "320". With the real
        // filtering model the values have to be ones its fields accept, since set() ends the run
        // on a refusal.
        const QList<QPair<const char *, QVariant>> filteringDefaults = {
            {"deinterlacer", QStringLiteral("none")}, {"scanorder", QStringLiteral("progressive")},
            {"deinterlace", false}, {"autoDeinterlace", true}, {"outputInterlaced", false},
            {"enforceFFmpegAsDecoder", false}, {"telecine", false}, {"colorMod", false}, {"denoise", false},
            {"denoiser", QStringLiteral("denoise3D - fast")}, {"sharpen", false},
            {"rotateValue", QStringLiteral("off")}, {"cropping", false}, {"cropTop", 0}, {"cropBottom", 0},
            {"cropLeft", 0}, {"cropRight", 0}, {"cropWidth", 320}, {"cropHeight", 240}, {"expand", false},
            {"expandWidth", 320}, {"expandHeight", 240}, {"resizing", false}, {"resizeWidth", 320},
            {"resizeHeight", 240}, {"resizer", QStringLiteral("10 - bicubic spline")}, {"outputParW", 1},
            {"outputParH", 1}, {"framerate", 25}, {"outputFramerate", 25}, {"cut", false},
            {"cutStartTime", 0}, {"cutEndTime", 0}, {"selectionStartTime", 0}, {"selectionEndTime", 0},
            {"outputWidth", 320}, {"outputHeight", 240}, {"cropToDar", false},
            {"hardware_value", QStringLiteral("unrestricted")}, {"codec", QStringLiteral("x264")},
            {"outputPar", QStringLiteral("1:1")}, {"outputFramecount", 50}, {"srt2assForEmbedding", false}};
        for (const auto &field : filteringDefaults)
            set(filtering, QLatin1String(field.first), field.second);
        set(subtitles, QStringLiteral("subtitleQueue"), QString());
        set(*encoder, QStringLiteral("preferX264sInternalDecoder"), true);
        set(*encoder, QStringLiteral("outputColorSpace"), QStringLiteral("i420"));
        set(*encoder, QStringLiteral("bitDepth"), QStringLiteral("8-bit"));
        set(*encoder, QStringLiteral("videoInputDepth"), QStringLiteral("8-bit"));
        set(*encoder, QStringLiteral("decodedBy"), QString());
        set(*encoder, QStringLiteral("interlaced"), false);

        // The node goes behind a plain pointer and is given streamParent, a member of this
        // fixture, as its first argument. It has to exist before the setStream() calls below,
        // which use the pointer unchecked.
        stream = new StreamNode(&streamParent, input);
        stream->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("Video")));
        const QList<QPair<const char *, const char *>> streamDefaults = {
            {"Format", "AVC"}, {"Codec", "V_MPEG4/ISO/AVC"}, {"Title", "0"}, {"width", "320"},
            {"height", "240"}, {"Color", "4:2:0"}, {"Frame rate mode", "CFR"}, {"Profile", "High@L3"}};
        for (const auto &value : streamDefaults)
            setStream(QLatin1String(value.first), QLatin1String(value.second));

        // The input path is held in three places: the stream, this snapshot and misc.videoInput.
        // Changing one of them later leaves the other two as they were.
        main.input = input;
        main.videoStreamCount = 1;
        misc.defaultTempPath = QStringLiteral("/work/temp");
        misc.videoInput = input;
        misc.lavThreadsValue = QStringLiteral("2"); // the global settings' default
    }

    // Sets a field of a model, adding it (typed after the value) when missing.
    static void set(VidraxModel &model, const QString &name, const QVariant &value)
    {
        // A missing field is created with the value already in it, so this path returns without
        // the read-back below.
        if (!model.hasField(name)) {
            if (value.type() == QVariant::Bool)
                model.addBoolField(name, value.toBool());
            else
                model.addStringField(name, value.toString());
            return;
        }
        model.set(name, QStringLiteral("value"), value);
        // Reads the field back, because a model with ranges or fixed choices may not keep what it
        // was given. Comparing as text lets the number 320 match a stored "320", but "2.50" would
        // not match a stored 2.5. Stopping here keeps a test from going on with a value it didn't
        // ask for.
        if (model.getValue(name).toString() != value.toString())
            qFatal("%s refused %s", qPrintable(name), qPrintable(value.toString()));
    }
    void setFiltering(const QString &name, const QVariant &value) { set(filtering, name, value); }
    void setEncoder(const QString &name, const QVariant &value) { set(*encoder, name, value); }
    void setStream(const QString &name, const QString &value) { stream->addString(name, value); }

    // "f:" filtering field ("f:name+=value" first adds the value to the
    // field's choices), "e:" encoder field, "s:" stream value, "q:" the
    // subtitle queue, "m:"/"g:" a snapshot flag; "name=value".
    void apply(const QStringList &settings)
    {
        // Settings are applied in list order, so a later one for the same field wins.
        for (const QString &setting : settings) {
            const QString kind = setting.left(2);
            const QString name = setting.mid(2).section(QLatin1Char('='), 0, 0);
            // Cuts at the first "=" and keeps later ones: "s:Title=a=b" gives the name "Title" and
            // the text "a=b". Without an "=" the text is empty.
            const QString text = setting.section(QLatin1Char('='), 1);
            // Exactly "true" and "false" become bools, which decides the type of a field that
            // set() has to add. Everything else, numbers included, stays text.
            const QVariant value = text == QLatin1String("true") || text == QLatin1String("false")
                                       ? QVariant(text == QLatin1String("true"))
                                       : QVariant(text);
            // For "f:resizer+=x" the cut at "=" leaves the name "resizer+", so the plus is chopped
            // off. This test has to come before the plain "f:" one, which would take "resizer+" as
            // a field name. The choice is added before the value is set, so that the read-back in
            // set() finds it accepted.
            if (kind == QLatin1String("f:") && name.endsWith(QLatin1Char('+'))) {
                filtering.setElements(name.chopped(1), filtering.getElements(name.chopped(1)) << text);
                setFiltering(name.chopped(1), value);
            } else if (kind == QLatin1String("f:")) {
                setFiltering(name, value);
            }
            else if (kind == QLatin1String("e:"))
                setEncoder(name, value);
            else if (kind == QLatin1String("s:"))
                setStream(name, text);
            else if (kind == QLatin1String("q:"))
                set(subtitles, QStringLiteral("subtitleQueue"), setting.mid(2));
            else if (kind == QLatin1String("m:"))
                setMainFlag(name, text);
            else if (kind == QLatin1String("g:"))
                setGlobalFlag(name, value.toBool());
            else
                qFatal("unknown setting kind %s", qPrintable(setting));
        }
    }
    // For the two flags any text but "true" means false, "1" included. "titles" is a number, and
    // text that isn't one gives 0.
    void setMainFlag(const QString &name, const QString &value)
    {
        if (name == QLatin1String("DVDSupport"))
            main.DVDSupport = value == QLatin1String("true");
        else if (name == QLatin1String("ffmpegHasLibBluray"))
            main.ffmpegHasLibBluray = value == QLatin1String("true");
        else if (name == QLatin1String("titles"))
            main.videoStreamCount = value.toInt();
        else
            qFatal("unknown main setting %s", qPrintable(name));
    }
    // The value arrives through QVariant::toBool(), which is looser than the test for the main
    // flags: "g:preferFFmpeg=1" turns the flag on, since only empty text, "0" and "false" count as
    // false.
    void setGlobalFlag(const QString &name, bool value)
    {
        if (name == QLatin1String("preferFFmpeg"))
            misc.preferFFmpeg = value;
        else if (name == QLatin1String("32bitffmpeg"))
            misc.ffmpeg32bit = value;
        else if (name == QLatin1String("mplayerHasLibBluray"))
            misc.mplayerHasLibBluray = value;
        else
            qFatal("unknown global setting %s", qPrintable(name));
    }

    // Reads the switches and members at the moment of the call, so settle useGenerator and the
    // without... switches first. A switched-off part is passed as a null pointer, though its model
    // or stream stays in the fixture.
    VideoCallContext context()
    {
        return VideoCallContext(withoutEncoder ? nullptr : encoder.get(), main, misc,
                                withoutFiltering ? nullptr : &filtering, nullptr,
                                withoutSubtitles ? nullptr : &subtitles, nullptr, QString(), QString(), output,
                                tempFolder, withoutStream ? nullptr : stream, useGenerator ? &generator : nullptr,
                                QString(), &toolVersions, sourceId);
    }

    // Has to stay declared before the reference below: members are initialised in declaration
    // order, and the reference is bound to the object this one owns.
    std::unique_ptr<VidraxModel> filteringHolder;
    VidraxModel &filtering;
    GenericModel subtitles{QStringLiteral("SubtitleModel")};
    std::unique_ptr<GenericModel> encoder;
    QObject streamParent;
    StreamNode *stream = nullptr;
    MainModelJobElement main;
    MiscModelJobElement misc;
    RecordingScriptGenerator generator;
    // Off by default, so the context gets a null generator and generator.calls stays 0 unless a
    // test turns this on.
    bool useGenerator = false;
    bool withoutEncoder = false;
    bool withoutFiltering = false;
    bool withoutSubtitles = false;
    bool withoutStream = false;
    QHash<QString, QString> toolVersions;
    QString output = QStringLiteral("/out/film.mkv");
    // Starts out equal to misc.defaultTempPath but is a separate value; a test that moves the temp
    // folder may need to set both.
    QString tempFolder = QStringLiteral("/work/temp");
    QString sourceId = QStringLiteral("1");
};

// The same source with the program's own filtering model.
struct RealFilteringFixture : DecoderCallFixture
{
    // Passing true sends the constructor's defaults through the real model's own fields, so each
    // existing field is checked by the read-back in set().
    explicit RealFilteringFixture(const QString &encoderName = QStringLiteral("x264Model"),
                                  const QString &input = QStringLiteral("/media/clip.mkv"))
        : DecoderCallFixture(encoderName, input, true)
    {
    }
};
