#pragma once
// A source as job generation hands it to the extraction builders: one video
// stream with the analysers' values, the two job snapshots, the filtering
// settings the video parameters are read from, an optional muxing model.
#include "calls/records/VideoCallContext.h"
#include "core/CommandText.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "support/GenericModel.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

struct ExtractionSource
{
    explicit ExtractionSource(const QString &input)
        : stream(new StreamNode(&container, input))
    {
        stream->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("Video")));
        // The stream as the analysers describe a 5-minute AVC stream with
        // four chapters, all of them selected.
        setStream({{"Format", "AVC"}, {"VideoID", "1"}, {"mkvID", "1"}, {"mp4ID", "1"},
                   {"Frame rate", "25.000"}, {"Frame count", "7500"}, {"Length", "00:05:00.000"},
                   {"Chapter selection", "1-4"}, {"Chapter count", "4"}, {"Title", "0"}});
        filtering.addStringField(QStringLiteral("codec"), QStringLiteral("passthrough"));
        filtering.addStringField(QStringLiteral("outputFramecount"), QStringLiteral("7500"));
        filtering.addStringField(QStringLiteral("outputFramerate"), QStringLiteral("25"));
        setCut(0, 0);
        setSelection(0, 300);
        main.mkvmergeVersion = QStringLiteral("74.0.0");
        main.videoStreamCount = 1;
        misc.defaultTempPath = QStringLiteral("/work area/temp");
        misc.outputDir = QStringLiteral("/work area/out");
        // MP4Box installed, unless a test takes it away.
        misc.hasMp4Box = true;
        output = QStringLiteral("/work area/out/movie.mkv");
    }

    void setStream(const QHash<QString, QString> &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            stream->addString(it.key(), it.value());
    }
    void setStream(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        for (const auto &value : values)
            stream->addString(QString::fromUtf8(value.first), QString::fromUtf8(value.second));
    }
    void setValue(const QString &name, const QString &value) { stream->addString(name, value); }

    static QString seconds(double value) { return QString::number(value, 'f', 3); }
    // The cut and the chapter selection as the main tab and the filtering
    // settings both hold them.
    void setCut(double start, double end)
    {
        setFiltering(QStringLiteral("cutStartTime"), seconds(start));
        setFiltering(QStringLiteral("cutEndTime"), seconds(end));
        main.cutSupport = start != 0.0 || end != 0.0;
        main.cutStartTime = seconds(start);
        main.cutEndTime = seconds(end);
    }
    void setSelection(double start, double end)
    {
        setFiltering(QStringLiteral("selectionStartTime"), seconds(start));
        setFiltering(QStringLiteral("selectionEndTime"), seconds(end));
        main.selectionStart = seconds(start);
        main.selectionEnd = seconds(end);
    }
    void setFiltering(const QString &name, const QString &value)
    {
        if (filtering.hasField(name))
            filtering.setValue(name, value);
        else
            filtering.addStringField(name, value);
    }

    // A context made from the current settings (the video parameters are a
    // snapshot taken here).
    VideoCallContext &context()
    {
        m_context.reset(new VideoCallContext(nullptr, main, misc, &filtering, nullptr, nullptr, muxing, QString(),
                                             QString(), output, tempFolder, stream, nullptr, QString(), nullptr,
                                             sourceId));
        return *m_context;
    }

    QObject container;
    StreamNode *stream;
    GenericModel filtering{QStringLiteral("FilteringModel")};
    GenericModel *muxing = nullptr;
    MainModelJobElement main;
    MiscModelJobElement misc;
    QString output;
    QString tempFolder = QStringLiteral("/work area/job");
    QString sourceId = QStringLiteral("1");

private:
    std::unique_ptr<VideoCallContext> m_context;
};

// The parts of a list entry: "<call> ### <file>" or the action fields.
inline QStringList entryFields(const QString &entry)
{
    if (entry.startsWith(QLatin1String("GENERATE")) || entry.startsWith(QLatin1String("DELETE")))
        return entry.split(CommandText::fieldSeparator());
    return CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
}

// What each step of a list does: the tool's name or the action, in order.
inline QString listShape(const QStringList &list)
{
    QStringList steps;
    for (int i = 1; i < list.size(); ++i) {
        const QStringList fields = entryFields(list.at(i));
        steps << CommandText::parse(fields.first()).program;
    }
    return steps.join(QLatin1Char(' '));
}
