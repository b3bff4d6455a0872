#pragma once
// Helpers of framescope's tests: the printed lines, fixture scripts for the
// AviSynth stand-in and what the stand-in reports back.

#include "ViewerDialogs.h"
#include "ViewerOutput.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>

// Records what the viewer prints while it lives.
class PrintedLines
{
public:
    PrintedLines()
    {
        ViewerOutput::setRecorder([this](ViewerOutput::Channel channel, const QString &text) {
            (channel == ViewerOutput::Channel::Out ? out : errors) << text;
        });
    }
    ~PrintedLines() { ViewerOutput::setRecorder({}); }
    void clear()
    {
        out.clear();
        errors.clear();
    }
    // The printed lines that begin with prefix.
    QStringList outStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : out)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    QStringList out;
    QStringList errors;
};

inline QString writeFixture(const QString &folder, const QString &name, const QByteArray &content)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// What the stand-in library counts; the same library the viewer loads.
class FakeAvisynth
{
public:
    FakeAvisynth() : m_library(QStringLiteral(FAKE_AVISYNTH_LIBRARY)) { m_library.load(); }
    bool loaded() { return m_library.isLoaded(); }
    int liveEnvironments() { return call<int>("fakeAvisynthLiveEnvironments"); }
    int ffinfoCalls() { return call<int>("fakeAvisynthFFInfoCalls"); }
    int highestFrameAsked() { return call<int>("fakeAvisynthHighestFrameAsked"); }
    QString lastImport() { return QString::fromLocal8Bit(call<const char *>("fakeAvisynthLastImport")); }
    void reset()
    {
        if (auto function = reinterpret_cast<void (*)()>(m_library.resolve("fakeAvisynthReset")))
            function();
    }

private:
    template<typename T>
    T call(const char *name)
    {
        auto function = reinterpret_cast<T (*)()>(m_library.resolve(name));
        return function ? function() : T();
    }
    QLibrary m_library;
};

// Answers the window's dialogs instead of a user.
class AnsweringDialogs : public ViewerDialogs
{
public:
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return openAnswer; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return saveAnswer; }
    void warning(QWidget *, const QString &title, const QString &text) override { warnings << title + QLatin1String(": ") + text; }

    QString openAnswer;
    QString saveAnswer;
    QStringList warnings;
};
