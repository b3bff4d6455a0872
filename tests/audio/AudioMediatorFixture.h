/*
 * Builds container trees by hand, so a test can give the audio mediator chosen stream facts
 * without running an analysis tool. A fact list, altered by withFact() where needed, goes into
 * makeContainer(), which turns it into a StreamNode through addStream(). AudioArea ties the model,
 * the mediator and the global model together; a test hands container.get() to its mediator and
 * reads the outcome from the model. The test keeps ownership of the container, while the mediator
 * works with the bare pointer.
 */
#pragma once

// An audio area without its tab: the model, its mediator, a global model and
// hand-built input containers whose stream facts a test chooses.

#include "audio/AudioInternalLogicService.h"
#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "audio/AudioQueueEntry.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/models/GlobalDataModel.h"

#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

using Facts = QList<QPair<QString, QString>>;

// A stream of that type with an information tree holding the facts.
inline StreamNode *addStream(ContainerNode *container, const QString &type, const Facts &facts)
{
    auto *stream = new StreamNode(container, container->input());
    // A type other than "Audio" gets a VideoID root, so video is the one other type that fits
    // here.
    auto *root = new DataNode(type == QLatin1String("Audio") ? QStringLiteral("AudioID") : QStringLiteral("VideoID"));
    for (const auto &fact : facts) {
        // The fact named like the root becomes the root's own value and the rest become its
        // children: with ac3Facts() the root holds "2" and has 15 children.
        if (fact.first == root->objectName())
            root->setValue(fact.second);
        else
            new DataNode(fact.first, fact.second, root);
    }
    // The facts are attached first, so the container does not receive a stream without its tree.
    stream->setData(type, root);
    container->addStream(stream);
    return stream;
}

// An AC-3 5.1 track as the analysers describe one in a Matroska file.
inline Facts ac3Facts()
{
    // The tests compare labels with these values, such as ID 2, language eng and delay -40, so a
    // change here must be made there too.
    return {{QStringLiteral("AudioID"), QStringLiteral("2")},
            {QStringLiteral("Format"), QStringLiteral("AC-3")},
            {QStringLiteral("Channels"), QStringLiteral("6")},
            {QStringLiteral("Channel Mapping"), QStringLiteral("Front: L C R, Side: L R, LFE")},
            {QStringLiteral("Sample rate"), QStringLiteral("48000")},
            {QStringLiteral("Bit rate"), QStringLiteral("448000")},
            {QStringLiteral("Language"), QStringLiteral("eng")},
            {QStringLiteral("Length"), QStringLiteral("12.5")},
            {QStringLiteral("Title"), QStringLiteral("Main mix")},
            {QStringLiteral("Codec"), QStringLiteral("A_AC3")},
            {QStringLiteral("Video delay"), QStringLiteral("-40")},
            {QStringLiteral("Dialog Normalization"), QStringLiteral("-27")},
            {QStringLiteral("ffmpegID"), QStringLiteral("1")},
            {QStringLiteral("mkvID"), QStringLiteral("2")},
            {QStringLiteral("default"), QStringLiteral("true")},
            {QStringLiteral("forced"), QStringLiteral("false")}};
}

// An AAC stereo track.
inline Facts aacFacts()
{
    // There is no "Video delay" here; containerFacts() relies on that to see "?" in the label.
    return {{QStringLiteral("AudioID"), QStringLiteral("3")},
            {QStringLiteral("Format"), QStringLiteral("AAC")},
            {QStringLiteral("Channels"), QStringLiteral("2")},
            {QStringLiteral("Channel Mapping"), QStringLiteral("Front: L R")},
            {QStringLiteral("Sample rate"), QStringLiteral("44100")},
            {QStringLiteral("Bit rate"), QStringLiteral("128000")},
            {QStringLiteral("Language"), QStringLiteral("ger")},
            {QStringLiteral("Length"), QStringLiteral("12.5")},
            {QStringLiteral("Codec"), QStringLiteral("A_AAC")},
            {QStringLiteral("ffmpegID"), QStringLiteral("2")},
            {QStringLiteral("mkvID"), QStringLiteral("3")}};
}

// Works on its own copy: the first fact of that name is replaced, or a new one is appended. An
// empty value does not remove the fact.
inline Facts withFact(Facts facts, const QString &name, const QString &value)
{
    for (auto &fact : facts) {
        if (fact.first == name) {
            fact.second = value;
            return facts;
        }
    }
    facts.append({name, value});
    return facts;
}

// A "File" container with one video stream and the audio streams in the
// order given (the container lists the stream added last first).
inline std::unique_ptr<ContainerNode> makeContainer(const QString &input, const QList<Facts> &audio,
                                                    bool withVideo = true)
{
    auto container = std::make_unique<ContainerNode>();
    container->setType(QStringLiteral("File"));
    container->setInput(input);
    container->setSource(input);
    // Runs backwards: for {ac3, aac} it adds aac, then ac3, and the container lists ac3 first. An
    // empty list starts at -1 and adds nothing.
    for (int i = int(audio.size()) - 1; i >= 0; --i)
        addStream(container.get(), QStringLiteral("Audio"), audio.at(i));
    if (withVideo)
        addStream(container.get(), QStringLiteral("Video"), {{QStringLiteral("VideoID"), QStringLiteral("1")}});
    return container;
}

// Holds a QLineEdit, so a QApplication must exist before an area is built.
struct AudioArea
{
    AudioArea()
        : model(nullptr, AudioInternalLogicService::instance())
        , mediator(nullptr, &model)
    {
        mediator.setGlobalModel(&global);
        // The tab binds widgets; one is enough to have the base refresh them.
        mediator.addUiElementForField(QStringLiteral("audioQueue"), &queueView);
    }

    QString queue() const { return model.getString(QStringLiteral("audioQueue")); }
    QStringList entries() const { return AudioQueue::entries(queue()); }
    // An index past the end gives splitEntry() an empty text, as value() does not assert.
    QStringList entry(int i) const { return AudioQueue::splitEntry(entries().value(i)); }

    // Must stay above the mediator: members are built in the order of declaration, and the
    // mediator takes this address.
    AudioModel model;
    GlobalDataModel global;
    AudioModelMediator mediator;
    QLineEdit queueView;
};
