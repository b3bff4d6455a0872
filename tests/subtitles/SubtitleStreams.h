#pragma once

#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"

#include <QHash>
#include <QString>

#include <memory>

// A subtitle stream of input as the analysis describes it: its values by name.
inline std::unique_ptr<StreamNode> subtitleStream(const QString &input, const QHash<QString, QString> &values)
{
    auto node = std::make_unique<StreamNode>(nullptr, input);
    auto *root = new DataNode(QStringLiteral("Subtitle"), QStringLiteral("0"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        new DataNode(it.key(), it.value(), root);
    node->setData(QStringLiteral("Subtitle"), root);
    return node;
}
