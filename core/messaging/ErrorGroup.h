#pragma once

#include "core/messaging/MessageTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Gathers the ERROR messages of one piece of work (the analysis of one
// input) so that the user gets them together when the work ends: one box,
// one block on the console. While a group is open the error consumers show
// nothing; closing the outermost group hands over what was gathered.
class ErrorGroup : public QObject
{
    Q_OBJECT
public:
    static ErrorGroup *instance();

    // Opens a group; heading (plain text) names the work. Nested opens are
    // counted, the outermost heading stays.
    void open(const QString &heading);
    // Closes the group opened last; the outermost close emits closed() when
    // errors were gathered.
    void close();
    bool isOpen() const { return m_depth > 0; }

    // The gathered errors as one box text: the heading, then each message
    // (markup kept, plain text escaped) separated by an empty line.
    static QString boxText(const QString &heading, const QStringList &errors);

signals:
    void closed(const QString &heading, const QStringList &errors);

private:
    ErrorGroup();
    void collect(MessageTypes types, const QString &message);

    int m_depth = 0;
    QString m_heading;
    QStringList m_errors;
};
