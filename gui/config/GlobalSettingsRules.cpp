/*
 * Keeps dependent settings in step through rules, each registered under the field that triggers it
 * and called with the service, the model and that field's value. Rules write through the service
 * and read other fields straight from the model. The helpers in the unnamed namespace hold steps
 * that several rules share, such as the way from videoInput to outputDir and defaultOutputPath,
 * and from there to defaultTempPath. install only registers the rules, while applyToolFeatures
 * runs the tool check at once on the model it is given.
 */
#include "gui/config/GlobalSettingsRules.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/models/MiscInternalLogicService.h"

#include <QCoreApplication>

namespace {

using Service = MiscInternalLogicService;

// Does nothing unless adjustTempToOutput is on, so rules can call it after any folder change. An
// empty outputDir falls back to defaultOutputPath, which is why the rules of both fields lead
// here.
void adjustTempPath(Service *service, VidraxModel *model)
{
    if (!model->getBool(QStringLiteral("adjustTempToOutput")))
        return;
    const QString output = model->getString(QStringLiteral("outputDir"));
    service->setValue(model, QStringLiteral("defaultTempPath"),
                      output.isEmpty() ? model->getString(QStringLiteral("defaultOutputPath")) : output);
}

void adjustOutputPaths(Service *service, VidraxModel *model)
{
    if (!model->getBool(QStringLiteral("adjustOutputToInput")))
        return;
    // The input's folder comes first; with none to be had, for example before an input is chosen,
    // defaultInputPath stands in.
    QString folder = getFolder(model->getString(QStringLiteral("videoInput")));
    if (folder.isEmpty())
        folder = model->getString(QStringLiteral("defaultInputPath"));
    // Both output fields get the same folder, so adjustTempPath ends at that folder whichever of
    // the two it reads.
    service->setValue(model, QStringLiteral("outputDir"), folder);
    service->setValue(model, QStringLiteral("defaultOutputPath"), folder);
}

// Unticks every language of a multi-check list ("<language> :*: true").
void untickLanguages(Service *service, VidraxModel *model, const QString &field, bool limit)
{
    // Ticks are dropped only when the limit goes off: "German :*: true" becomes "German :*:
    // false". Switching it on leaves the list as it is and just enables it.
    if (!limit) {
        QString value = model->getString(field);
        value.replace(QLatin1String("true"), QLatin1String("false"));
        service->setValue(model, field, value);
    }
    service->setEnabled(model, field, limit);
}

// A file-name part that could lead out of the output folder is refused.
void checkNamePart(Service *service, VidraxModel *model, const QString &field, const QString &value)
{
    // The test is on plain text, so "a..b" is refused as well as "../a". An empty value passes, so
    // the cleared field does not raise the message again.
    if (!value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('\\')) && !value.contains(QLatin1String("..")))
        return;
    sendMessage(ERROR, MessageText(QCoreApplication::translate("GlobalDataModel",
                                                               "'%1' can't be a file name %2: it may not hold a "
                                                               "folder separator or '..'."))
                           .arg(value, field));
    service->setValue(model, field, QString());
}

// A tool path of blanks only counts as missing. The option is written only if it is still on, so a
// run that finds it off changes no value; a tool that turns up enables the option but does not
// tick it.
void followTool(Service *service, VidraxModel *model, const QString &option, const QString &tool)
{
    const bool present = !model->getString(tool).trimmed().isEmpty();
    service->setEnabled(model, option, present);
    if (!present && model->getBool(option))
        service->setValue(model, option, false);
}

void setRule(const char *field, Service::Rule rule)
{
    Service::instance()->setRule(QString::fromLatin1(field), std::move(rule));
}

void enableRule(const char *trigger, const char *dependent)
{
    // The lambda outlives this call, so it captures its own QString rather than the caller's
    // pointer.
    const QString target = QString::fromLatin1(dependent);
    setRule(trigger, [target](Service *service, VidraxModel *model, const QVariant &value) {
        service->setEnabled(model, target, value.toBool());
    });
}

} // namespace

namespace GlobalSettingsRules {

void install()
{
    setRule("defaultOutputPath", [](Service *service, VidraxModel *model, const QVariant &) {
        adjustTempPath(service, model);
    });
    enableRule("autoPassthroughSubtitle", "autoEmbedSubtitle");
    enableRule("createDebug", "debugLevel");
    // A loaded setting turns on an option too: both its tool and the option
    // itself are watched.
    for (const auto &feature : toolFeatures()) {
        const QString option = feature.first;
        const QString tool = feature.second;
        // One rule serves both triggers: it ignores the value passed in and reads tool and option
        // from the model, so it does not matter which of them changed. The names are captured by
        // copy.
        const Service::Rule follow = [option, tool](Service *service, VidraxModel *model, const QVariant &) {
            followTool(service, model, option, tool);
        };
        Service::instance()->setRule(tool, follow);
        Service::instance()->setRule(option, follow);
    }
    // Together with the enableAvisynthForDVD rule this keeps one invariant: alwaysUseAvisynth on
    // means enableAvisynthForDVD on. Switching "always" on ticks and locks the DVD option;
    // switching it off unlocks the option but leaves its tick.
    setRule("alwaysUseAvisynth", [](Service *service, VidraxModel *model, const QVariant &value) {
        const bool always = value.toBool();
        if (always)
            service->setValue(model, QStringLiteral("enableAvisynthForDVD"), true);
        service->setEnabled(model, QStringLiteral("enableAvisynthForDVD"), !always);
    });
    // The two options exclude each other: preferring the original rate unticks and locks
    // alwaysExtractTimecodes. Going back only unlocks it, the earlier tick is not restored.
    setRule("preferOriginalFrameRate", [](Service *service, VidraxModel *model, const QVariant &value) {
        const bool prefer = value.toBool();
        if (prefer)
            service->setValue(model, QStringLiteral("alwaysExtractTimecodes"), false);
        service->setEnabled(model, QStringLiteral("alwaysExtractTimecodes"), !prefer);
    });
    setRule("enableAvisynthForDVD", [](Service *service, VidraxModel *model, const QVariant &value) {
        if (!value.toBool())
            service->setValue(model, QStringLiteral("alwaysUseAvisynth"), false);
    });
    // adjustTempPath reads the switch from the model, not from value. With the switch off the path
    // keeps its last folder and merely becomes editable again.
    setRule("adjustTempToOutput", [](Service *service, VidraxModel *model, const QVariant &value) {
        sendMessage(CONFIG, QStringLiteral("adjustTempToOutputChanged"), value.toBool());
        service->setEnabled(model, QStringLiteral("defaultTempPath"), !value.toBool());
        adjustTempPath(service, model);
    });
    // Works like the temp path rule above, one step earlier in the chain: defaultOutputPath is
    // locked while it follows the input.
    setRule("adjustOutputToInput", [](Service *service, VidraxModel *model, const QVariant &value) {
        sendMessage(CONFIG, QStringLiteral("adjustOutputToInputChanged"), value.toBool());
        service->setEnabled(model, QStringLiteral("defaultOutputPath"), !value.toBool());
        adjustOutputPaths(service, model);
    });
    // Switching the manual count off puts back the default, the processor count capped at 8: 16
    // gives 8, 4 stays 4.
    setRule("lavThreads", [](Service *service, VidraxModel *model, const QVariant &value) {
        service->setEnabled(model, QStringLiteral("lavThreadsValue"), value.toBool());
        if (!value.toBool())
            service->setValue(model, QStringLiteral("lavThreadsValue"),
                              qMin(model->getInt(QStringLiteral("cpuCount")), 8));
    });
    enableRule("splitOutput", "splitOutputEach");
    setRule("videoInput", [](Service *service, VidraxModel *model, const QVariant &value) {
        sendMessage(CONFIG, QStringLiteral("videoInputChanged"), value.toString());
        adjustOutputPaths(service, model);
    });
    setRule("outputDir", [](Service *service, VidraxModel *model, const QVariant &) {
        adjustTempPath(service, model);
    });
    setRule("cpuCount", [](Service *service, VidraxModel *model, const QVariant &value) {
        const int count = value.toInt();
        // Only a stored value of exactly 2 is replaced: with a count of 16 it becomes 8, while a
        // stored 6 stays 6.
        if (model->getInt(QStringLiteral("lavThreadsValue")) == 2)
            service->setValue(model, QStringLiteral("lavThreadsValue"), qMin(count, 8));
        service->setValue(model, QStringLiteral("cpuCountLabel"), QString::number(count));
    });
    // Switching the filter off overwrites the limits, so switching it on again enables the widget
    // with these values and not with the earlier ones.
    setRule("ignoreMpls", [](Service *service, VidraxModel *model, const QVariant &value) {
        if (!value.toBool()) {
            // The values that let every playlist pass.
            service->setValue(model, QStringLiteral("ignoreMplsBelow"), 0);
            service->setValue(model, QStringLiteral("ignoreEntriesWithLessThanVideo"), 0);
            service->setValue(model, QStringLiteral("ignoreEntriesWithLessThanAudio"), 0);
            service->setValue(model, QStringLiteral("ignoreEntriesWithLessThanMB"), 1);
            service->setValue(model, QStringLiteral("ignoreEntriesWithMoreThanVideo"), 999);
            service->setValue(model, QStringLiteral("ignoreEntriesWithMoreThanAudio"), 999);
            service->setValue(model, QStringLiteral("ignoreEntriesWithMoreThanMB"), 51200);
        }
        service->setEnabled(model, QStringLiteral("ignoreMplsWidget"), value.toBool());
    });
    setRule("limitSubExtraction", [](Service *service, VidraxModel *model, const QVariant &value) {
        untickLanguages(service, model, QStringLiteral("languageOnlyMulti"), value.toBool());
    });
    setRule("limitAudioAll", [](Service *service, VidraxModel *model, const QVariant &value) {
        untickLanguages(service, model, QStringLiteral("audioLanguageOnlyMulti"), value.toBool());
    });
    enableRule("generateThumbnails", "thumbnailFormat");
    setRule("thumbResolutionType", [](Service *service, VidraxModel *model, const QVariant &value) {
        // The choice is compared with the second list entry itself, not with a fixed text, so the
        // order of the elements matters. value(1) gives an empty string when the list is shorter.
        const bool custom = value.toString() == model->getElements(QStringLiteral("thumbResolutionType")).value(1);
        service->setEnabled(model, QStringLiteral("thumbnailWidth"), custom);
        service->setEnabled(model, QStringLiteral("thumbnailHeight"), custom);
    });
    setRule("thumbnailFrequencyType", [](Service *service, VidraxModel *model, const QVariant &value) {
        // The third entry is the one choice that needs no frequency; the field is enabled for the
        // others. Reordering the elements would move this exception to another choice.
        const QString middle = model->getElements(QStringLiteral("thumbnailFrequencyType")).value(2);
        service->setEnabled(model, QStringLiteral("thumbnailFrequency"), value.toString() != middle);
    });
    setRule("preferFFmpeg", [](Service *, VidraxModel *, const QVariant &value) {
        sendMessage(CONFIG, QStringLiteral(" Global Model, prefer ffmpeg changed to"), value.toString());
    });
    // Forcing FFmpeg includes the Blu-ray case, so that option is ticked and locked; without force
    // it is unlocked and keeps its tick.
    setRule("forceFFmpegExtraction", [](Service *service, VidraxModel *model, const QVariant &value) {
        service->setEnabled(model, QStringLiteral("preferFFmpegBlurayExtraction"), !value.toBool());
        if (value.toBool())
            service->setValue(model, QStringLiteral("preferFFmpegBlurayExtraction"), true);
    });
    enableRule("mp4ManualFastStart", "mp4ManualFastStartValue");
    // This rule and the next tie the two size limits together: a lower limit of 700 is handed to
    // the upper field as its minimum, and an upper limit of 9000 to the lower field as its
    // maximum.
    setRule("ignoreEntriesWithLessThanMB", [](Service *service, VidraxModel *model, const QVariant &value) {
        service->doSet(model, QStringLiteral("ignoreEntriesWithMoreThanMB"), QStringLiteral("minimum"), value.toInt());
    });
    setRule("ignoreEntriesWithMoreThanMB", [](Service *service, VidraxModel *model, const QVariant &value) {
        service->doSet(model, QStringLiteral("ignoreEntriesWithLessThanMB"), QStringLiteral("maximum"), value.toInt());
    });
    setRule("prefix", [](Service *service, VidraxModel *model, const QVariant &value) {
        checkNamePart(service, model, QStringLiteral("prefix"), value.toString());
    });
    setRule("suffix", [](Service *service, VidraxModel *model, const QVariant &value) {
        checkNamePart(service, model, QStringLiteral("suffix"), value.toString());
    });
}

const QList<QPair<QString, QString>> &toolFeatures()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<QPair<QString, QString>> features{
        {QStringLiteral("createIso"), QStringLiteral("ImgBurn")},
        {QStringLiteral("useDelayCut"), QStringLiteral("delaycut")},
    };
    return features;
}

void applyToolFeatures(VidraxModel *model)
{
    if (!model)
        return;
    // Runs the same step as the installed rules, but directly, so options and tool paths agree
    // without any field having to change first.
    for (const auto &feature : toolFeatures())
        followTool(Service::instance(), model, feature.first, feature.second);
}

} // namespace GlobalSettingsRules
