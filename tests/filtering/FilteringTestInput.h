/*
 * Builds an input tree in one constructor call: a container of type File, a stream node registered
 * in it, and a Video data node that carries the length, followed by the stream's properties as
 * text.
 */
#pragma once

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"

#include <QString>

// A file input with one 2-second video stream, as the input tab hands it over
// to the filtering area.
struct FilteringTestInput {
    ContainerNode container;
    StreamNode *stream;

    FilteringTestInput(const QString &input, const QString &interlacing, const QString &rate, int frames,
                       const QString &colorMatrix = QString(), const QString &width = QStringLiteral("320"),
                       const QString &height = QStringLiteral("240"))
    {
        container.setType(QStringLiteral("File"));
        container.setInput(input);
        stream = new StreamNode(&container, input);
        auto *info = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"));
        // The length stays 2 whatever frames and rate say; nothing here compares them.
        new DataNode(QStringLiteral("Length"), QStringLiteral("2"), info);
        stream->setData(QStringLiteral("Video"), info);
        container.addStream(stream);
        stream->addString(QStringLiteral("Frame rate"), rate);
        stream->addString(QStringLiteral("Frame count"), QString::number(frames));
        stream->addString(QStringLiteral("Interlacing"), interlacing);
        stream->addString(QStringLiteral("width"), width);
        stream->addString(QStringLiteral("height"), height);
        stream->addString(QStringLiteral("Format"), QStringLiteral("AVC"));
        // An empty matrix leaves the property out altogether, so the stream has no such entry
        // rather than an empty one.
        if (!colorMatrix.isEmpty())
            stream->addString(QStringLiteral("Color Matrix"), colorMatrix);
    }
};
