#pragma once

#include "app/startup/ApplicationFolders.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <memory>

// Shared pieces of the start-up tests: fixture files, a fresh set of program
// folders per test, and a recorder of the messages sent.

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary folder holding "program" (the program folder) and "config"
// (the per-user configuration base, also as $XDG_CONFIG_HOME), installed as
// the program's folders. Each create() starts afresh.
class StartupFolders
{
public:
    bool create()
    {
        m_dir.reset(new QTemporaryDir);
        if (!m_dir->isValid())
            return false;
        program = path(QStringLiteral("program"));
        config = path(QStringLiteral("config"));
        if (!QDir().mkpath(program) || !QDir().mkpath(config))
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        setApplicationFolders(program, config);
        return true;
    }

    QString path(const QString &name) const { return m_dir->filePath(name); }

    QString program;
    QString config;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Records every message sent while it lives.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_connection = QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal,
                                        [this](MessageTypes types, const QString &text) {
                                            m_messages.append({types, text});
                                        });
    }
    ~MessageRecorder() { QObject::disconnect(m_connection); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void clear() { m_messages.clear(); }

    // The texts of the messages that carry the category, oldest first.
    QStringList texts(MessageTypes type) const
    {
        QStringList result;
        for (const auto &message : m_messages) {
            if (message.first & type)
                result << message.second;
        }
        return result;
    }

    int count(MessageTypes type, const QString &start = QString()) const
    {
        int count = 0;
        for (const QString &text : texts(type)) {
            if (text.startsWith(start))
                ++count;
        }
        return count;
    }

private:
    QList<QPair<MessageTypes, QString>> m_messages;
    QMetaObject::Connection m_connection;
};
