#pragma once

// What the golden-script tables of the denoising, field-matching and
// frame-rate writers share: a real FilteringModel, a temporary plugin folder
// holding an empty file for every plugin and script the writers load, and
// the golden lines that name that folder as "@/".

#include "avisynth/sections/FilterSection.h"
#include "core/messaging/MessageTypes.h"
#include "filtering/FilteringModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelSettings.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

#include <memory>

namespace golden {

using Settings = QVariantMap;

// The per-script flags a caller hands a writer.
struct Flags {
    bool progressive = true;
    QString sampling = QStringLiteral("4:2:0");
    bool mtDisabled = false;
    QString clip;
};

// Settings text that would run as script code if it reached the script.
inline const QString unsafe = QStringLiteral("0) Import(\"evil.avs\") #");

// The lines a row starts from: an MT line (the load lines go behind it)
// and the source line.
inline const QStringList head{"SetMTMode(5,4)", "FFVideoSource(\"in.mkv\")"};

inline const QString mt2 = QStringLiteral("SetMTMode(2) # change MT mode");

inline QString plugin(const QString &file)
{
    return QStringLiteral("LoadPlugin(\"@/") + file + QStringLiteral("\")");
}

inline QString cplugin(const QString &file)
{
    return QStringLiteral("LoadCPlugin(\"@/") + file + QStringLiteral("\")");
}

inline QString dll(const QString &file)
{
    return QStringLiteral("LoadDll(\"@/") + file + QStringLiteral("\")");
}

inline QString import(const QString &file)
{
    return QStringLiteral("Import(\"@/") + file + QStringLiteral("\")");
}

// head with the load lines behind its MT line and tail behind the source.
inline QStringList withLoads(const QStringList &loads, const QStringList &tail)
{
    return QStringList{head.first()} + loads + QStringList{head.last()} + tail;
}

// No ERROR for an empty error, else exactly one that holds it.
inline void verifyErrors(const MessageRecorder &messages, const QString &error)
{
    const QStringList errors = messages.texts(ERROR);
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
        return;
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
}

// The whole script is shown when it differs: a list comparison names the
// first differing line only.
inline void compareScripts(const QStringList &script, const QStringList &expected)
{
    if (script != expected)
        qInfo().noquote() << "script:\n" + script.join(QLatin1Char('\n'));
    QCOMPARE(script, expected);
}

class Fixture
{
public:
    // Writes an empty file for each plugin and script name.
    bool createPlugins(const QStringList &files)
    {
        if (!m_plugins.isValid())
            return false;
        for (const QString &file : files) {
            if (!writeFile(m_plugins.filePath(file)))
                return false;
        }
        return true;
    }
    QString pluginFolder() const { return m_plugins.path(); }

    void resetModel() { m_model = std::make_unique<FilteringModel>(nullptr, true); }
    FilteringModel *model() const { return m_model.get(); }

    // Sets the settings as applySettings does; false when one failed.
    bool apply(const Settings &settings)
    {
        applySettings(*m_model, settings);
        return !QTest::currentTestFailed();
    }

    // The golden lines with "@/" made the plugin folder.
    QStringList inFolder(const QStringList &script) const
    {
        QStringList result;
        for (QString line : script)
            result << line.replace(QStringLiteral("\"@/"), QLatin1Char('"') + m_plugins.path() + QLatin1Char('/'));
        return result;
    }

    static void setFlags(FilterSection &section, const Flags &flags)
    {
        section.setProgressiveInput(flags.progressive);
        section.setInputColorSampling(flags.sampling);
        section.setMtDisabled(flags.mtDisabled);
        section.setColorSamplingUnchanged(true);
    }

private:
    QTemporaryDir m_plugins;
    std::unique_ptr<FilteringModel> m_model;
};

} // namespace golden

Q_DECLARE_METATYPE(golden::Flags)
