/*
 * Builds the chapter tab on a real model and mediator, without a main window, and fills in-memory
 * stream nodes for it to read. Tests change options through the model, hand the tab a stream made
 * here, and read the resulting list back from the model's "chapters" text.
 */
#pragma once

#include "chapters/ChapterModel.h"
#include "chapters/VdxChapterTab.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

using StreamValues = QList<QPair<QString, QString>>;

// A video stream of the input with the given information, filed in the container.
inline StreamNode *addVideoStream(ContainerNode &container, const QString &input, const StreamValues &values)
{
    auto *stream = new StreamNode(&container, input);
    auto *root = new DataNode(QStringLiteral("Video"));
    for (const auto &value : values)
        new DataNode(value.first, value.second, root);
    stream->setData(QStringLiteral("Video"), root);
    container.addStream(stream);
    return stream;
}

// The chapter area as the main window builds it: model, mediator, tab.
struct ChapterArea
{
    ChapterModel model;
    ChapterModelMediator *mediator = new ChapterModelMediator(nullptr, &model);
    std::unique_ptr<VdxChapterTab> tab{new VdxChapterTab};
    ContainerNode container;

    ChapterArea() { tab->init(mediator); }
    ~ChapterArea()
    {
        // The tab was initialised with the mediator, and the mediator with the model's address, so
        // they go in reverse: tab, mediator, then the model as a member.
        tab.reset();
        delete mediator;
    }

    QString chapters() const { return model.getString(QStringLiteral("chapters")); }
    void setChapters(const QString &text) { model.setValue(QStringLiteral("chapters"), text); }
    StreamNode *stream(const QString &input, const StreamValues &values)
    {
        return addVideoStream(container, input, values);
    }
};
