#pragma once
// What the tests of the piped encoders (Kvazaar, DivX265, CUDA H.264) share:
// models holding any text, and a generated call run the way a job runs it,
// behind a real ffmpeg that decodes a few test frames to raw video.

#include "core/CommandText.h"
#include "support/CommandRun.h"
#include "support/FakeTool.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace PipedEncoderRuns {

// A model named like the source whose fields are plain texts with the
// source's values, so a test can put in any text a settings file of another
// kind could hold.
inline std::unique_ptr<GenericModel> textCopy(const VidraxModel &source)
{
    auto copy = std::make_unique<GenericModel>(source.objectName());
    for (const QString &name : source.fieldNames())
        copy->addStringField(name, source.getString(name));
    return copy;
}

// A followed model named senderName with the fields of "a=1; b=true" (true
// and false as bool fields, the rest as texts).
inline std::unique_ptr<GenericModel> sender(const QString &senderName, const QString &fields)
{
    auto model = std::make_unique<GenericModel>(senderName);
    for (const ModelRuleRows::Setting &setting : ModelRuleRows::parseSettings(fields)) {
        if (setting.value == QLatin1String("true") || setting.value == QLatin1String("false"))
            model->addBoolField(setting.field, setting.value == QLatin1String("true"));
        else
            model->addStringField(setting.field, setting.value);
    }
    return model;
}

// The model's update with the changes of such a sender, as a connected
// changed signal delivers them.
inline void deliverChanges(VidraxModel &model, const QString &senderName, const QString &fields,
                           const QStringList &changes)
{
    model.update(sender(senderName, fields).get(), QSet<QString>(changes.begin(), changes.end()));
}

// The differences between the model and the settings, one per line.
inline QString differences(const VidraxModel &model, const QString &settings)
{
    return ModelRuleRows::differences(model, settings).join(QLatin1Char('\n'));
}

using Generator = QStringList (*)(const VidraxModel *, const QString &, const QString &, bool);

// The ERROR messages of a generator given a text copy of the source with one
// field set to any text; generated tells whether it still made calls.
inline QStringList refusals(Generator generator, const VidraxModel &source, const QString &field,
                            const QString &value, bool &generated)
{
    const auto model = textCopy(source);
    model->setValue(field, value);
    MessageRecorder messages;
    generated = !generator(model.get(), QString(), QString(), false).isEmpty();
    return messages.texts(ERROR);
}

// Runs the call text with the fake in place of the encoder program, fed with
// frames of width x height in yuv420p on standard input.
inline CommandRun::Result runOnRawFrames(const FakeTool &encoder, const QString &callText, int width, int height,
                                         int frames)
{
    const QStringList arguments = CommandText::splitArguments(callText);
    const QString decoder = QStringLiteral("ffmpeg -v error -f lavfi -i testsrc=size=%1x%2:rate=25 -frames:v %3 "
                                           "-pix_fmt yuv420p -f rawvideo -")
                                .arg(width)
                                .arg(height)
                                .arg(frames);
    return CommandRun::run(decoder + CommandText::chainSeparator()
                           + CommandText::join(QStringList{encoder.path()} + arguments.mid(1)));
}

// Bytes of that many raw yuv420p frames.
inline qint64 rawFrameBytes(int width, int height, int frames)
{
    return qint64(width) * height * 3 / 2 * frames;
}

} // namespace PipedEncoderRuns
