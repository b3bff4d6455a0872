#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

namespace CommandText {

// splitOutsideQuotes's parts as views into text (valid while it is), for
// readers that look at a few characters of each part of many texts.
QVector<QStringView> partsOutsideQuotes(const QString &text, const QString &separator);

} // namespace CommandText
