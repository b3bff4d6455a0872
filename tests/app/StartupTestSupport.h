#pragma once

#include "app/startup/ApplicationFolders.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// Shared pieces of the start-up tests: a fresh set of program folders per
// test, with the whole-file helpers and the message recorder they all use.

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
