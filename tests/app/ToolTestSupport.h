#pragma once

#include "app/tools/ToolNames.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/models/GlobalDataModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/Paths.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QStringList>

// A settings model of an area that is not built yet, with the fields the tool
// manager writes; the manager finds them by name only.
class FieldModel : public VidraxModel
{
public:
    explicit FieldModel(const QString &name)
    {
        setObjectName(name);
        if (name == QLatin1String("MainTabModel")) {
            for (const QString &tool : ToolNames::all()) {
                const QString key = ToolNames::mainTabKey(tool);
                if (!key.isEmpty())
                    addStringField(key, QString());
            }
            addStringField(QStringLiteral("vfwDecoders"), QString());
        } else if (name == QLatin1String("x264Model")) {
            addBoolField(QStringLiteral("x264HasSupportOpenCL"), false);
            addBoolField(QStringLiteral("x264SupportFadeCompensate"), false);
            addBoolField(QStringLiteral("x264SupportAdaptive3"), false);
        } else if (name == QLatin1String("ProResModel")) {
            addBoolField(QStringLiteral("ffmpegBeforeApril2013"), false);
        }
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

// The mail password of GlobalDataModel lives in the keychain; tests keep it
// in memory.
class TestCredentials
{
public:
    TestCredentials() { Platform::setCredentialStore(&m_store); }
    ~TestCredentials() { Platform::setCredentialStore(nullptr); }

private:
    Platform::MemoryCredentialStore m_store;
};

// A file with the execute bit that is never run (presence checks only test files).
inline bool createExecutable(const QString &path, bool executable = true, const QByteArray &content = "#\n")
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return writeFile(path, content) && QFile::setPermissions(path, permissions);
}

// The real tool of this system, or empty.
inline QString systemTool(const QString &name)
{
    return Platform::findExecutable(name);
}
