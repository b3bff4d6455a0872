/*
 * Holds the settings of the job queue as named model fields, keeps dependent fields in step and
 * counts down to a start at a chosen time of day. The model fields are the state that the parts
 * share: a stateless service reacts to one field by setting others, and a mediator owns the timer.
 * Switching activateTimer on makes the mediator compute secondsTill and lower it once a second;
 * the service turns each new value into the text of timeTillStart. At zero the mediator switches
 * activateTimer off and emits startQueue. The external call is kept apart from the other fields,
 * in an ini file of its own.
 */
#include "jobs/queue/JobManagerModel.h"

#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTimer>

namespace {

const char *const context = "JobManagerModel";

QString externalCallField()
{
    return QStringLiteral("externalCall");
}

// Names the entry in the ini file, apart from the field name though the text is the same: a call
// stored under an old key is not found after a rename.
QString externalCallKey()
{
    return QStringLiteral("externalCall");
}

const int secondsPerDay = 86400;

} // namespace

// ------------------------------------------------------------- model

JobManagerModel::JobManagerModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("JobManagerModel"));
    const QStringList queueEnd = queueFinishedChoices();
    const QStringList notices = noticeChoices();
    addListField(QStringLiteral("onQueueFinishedDo"), queueEnd.first(), queueEnd);
    addRangeField(QStringLiteral("parallelJobs"), 1, 1, 64, 1);
    addBoolField(QStringLiteral("minimizeJobCL"), true);
    addBoolField(QStringLiteral("activateTimer"), false);
    addRangeField(QStringLiteral("startTime"), 0, 0, 86399, 1);
    addStringField(QStringLiteral("timeTillStart"), QStringLiteral("(00:00:00)"), false);
    addBoolField(QStringLiteral("jobQueueView"), true);
    addBoolField(QStringLiteral("jobQueueMisc"), false);
    // The upper bound is a whole day, one more than the last startTime (86399), because
    // secondsUntil gives 86400 when the start equals the present second.
    addRangeField(QStringLiteral("secondsTill"), 0, 0, secondsPerDay, 1);
    addRangeField(QStringLiteral("jobViewStack"), 0, 0, 1, 1);
    addStringField(QStringLiteral("playAtJobFinished"), QString());
    addStringField(QStringLiteral("playAtQueueFinished"), QString());
    addBoolField(QStringLiteral("deleteOldWithSameOutput"), false);
    addBoolField(QStringLiteral("autoDeleteFinished"), false);
    addStringField(QStringLiteral("playAtJobCrash"), QString());
    addStringField(externalCallField(), QString());
    addStringField(QStringLiteral("headerOrder"), QStringLiteral("0|1|2|5|6|3|4"));
    addStringField(QStringLiteral("headerVisibility"), QStringLiteral("+++++--"));
    addBoolField(QStringLiteral("autoSaveOnFinished"), false);
    // Seconds without output and CPU time after which a job's tool counts as
    // stalled; 0 never.
    addRangeField(QStringLiteral("stallSeconds"), 600, 0, secondsPerDay, 1);
    addListField(QStringLiteral("sendEmail"), notices.first(), notices, false);
    addListField(QStringLiteral("sendIRCMessage"), notices.first(), notices, false);
    registerService(JobInternalLogicService::instance());

    // A profile from elsewhere must not choose what runs at the end of the
    // queue: the field never travels in an XML form.
    addExcludedFields({externalCallField()});
    const QString stored =
        QSettings(externalCallStorePath(), QSettings::IniFormat).value(externalCallKey()).toString();
    // A missing or empty entry leaves the field at its empty default.
    if (!stored.isEmpty())
        setValue(externalCallField(), stored);
    // Connected only after the stored call is set, so reading it at construction does not write it
    // straight back.
    connect(this, &VidraxModel::changed, this, &JobManagerModel::storeExternalCall);
}

JobManagerModel::~JobManagerModel() = default;

QString JobManagerModel::translated(const char *text)
{
    return QCoreApplication::translate(context, text);
}

// The translated texts are themselves the values of the field, so code that compares the value
// needs the text in the same language. The first entry is the default.
QStringList JobManagerModel::queueFinishedChoices()
{
    return {translated("do nothing"), translated("close"), translated("shutdown"), translated("hibernate"),
            translated("call external")};
}

QStringList JobManagerModel::noticeChoices()
{
    return {translated("never"), translated("on job finish"), translated("on queue finish"),
            translated("on job & queue finish")};
}

QString JobManagerModel::externalCallStorePath()
{
    return QDir(Platform::userSettingsFolder()).filePath(QStringLiteral("JobQueue.ini"));
}

// An emptied field is written too, so a cleared call stays cleared at the next start.
void JobManagerModel::storeExternalCall(const VidraxModel *model, const QSet<QString> &changes)
{
    if (model != this || !changes.contains(externalCallField()))
        return;
    QDir().mkpath(QFileInfo(externalCallStorePath()).path());
    QSettings settings(externalCallStorePath(), QSettings::IniFormat);
    settings.setValue(externalCallKey(), getString(externalCallField()));
    // Writes now, so that the status read next covers this write; setValue alone may leave it
    // pending.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        sendMessage(ERROR, MessageText(tr("Couldn't save %1")).arg(externalCallStorePath()));
}

void JobManagerModel::adjustToModel(const VidraxModel *other)
{
    Q_UNUSED(other)
}

void JobManagerModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    Q_UNUSED(model)
    Q_UNUSED(changes)
}

// ------------------------------------------------------------- logic service

JobInternalLogicService::JobInternalLogicService()
{
    m_name = QStringLiteral("JobInternalLogicService");
}

JobInternalLogicService::~JobInternalLogicService() = default;

JobInternalLogicService *JobInternalLogicService::instance()
{
    // One instance, made at first use, serves every model; it must hold nothing about a particular
    // one, which is why handleFieldChange is handed the model.
    static JobInternalLogicService service;
    return &service;
}

void JobInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                const QString &property, const QVariant &value)
{
    if (!model || property != QLatin1String("value"))
        return;
    // The two view switches are kept opposite: turning one on turns the other off, and the
    // reverse.
    if (field == QLatin1String("jobQueueView")) {
        setValue(model, QStringLiteral("jobQueueMisc"), !value.toBool());
        setValue(model, QStringLiteral("jobViewStack"), 1);
    } else if (field == QLatin1String("jobQueueMisc")) {
        setValue(model, QStringLiteral("jobQueueView"), !value.toBool());
        setValue(model, QStringLiteral("jobViewStack"), 0);
    } else if (field == QLatin1String("activateTimer")) {
        const bool armed = value.toBool();
        // The start time is read once, when the countdown is armed, so it is locked until the
        // timer is off again; a change in between would not reach secondsTill.
        setEnabled(model, QStringLiteral("startTime"), !armed);
        if (!armed)
            setValue(model, QStringLiteral("secondsTill"), 0);
    } else if (field == QLatin1String("secondsTill")) {
        setValue(model, QStringLiteral("timeTillStart"), secondsToTimeString(value.toInt()));
    }
}

// ------------------------------------------------------------- mediator

JobMediator::JobMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
    , m_clock([] { return QTime::currentTime(); })
{
    setObjectName(QStringLiteral("JobMediator"));
    m_timer = new QTimer(this);
    // The names are resolved at run time, so timeChange must stay a slot without parameters under
    // this name.
    checkedConnect(m_timer, SIGNAL(timeout()), this, SLOT(timeChange()));
}

JobMediator::~JobMediator() = default;

// Both values are seconds since midnight. A start that is not later than now means tomorrow: start
// 3600 at 82800 gives 86400 - 82800 + 3600 = 7200. The result is at least 1, so a countdown never
// begins at zero.
int JobMediator::secondsUntil(int startSeconds, int nowSeconds)
{
    return nowSeconds < startSeconds ? startSeconds - nowSeconds : secondsPerDay - nowSeconds + startSeconds;
}

int JobMediator::handleModelChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return -1;
    if (changes.contains(QStringLiteral("activateTimer")))
        armTimer(getBool(QStringLiteral("activateTimer")));
    ModelGuiMediator::handleModelChanges(model, changes);
    return 0;
}

void JobMediator::armTimer(bool armed)
{
    if (!armed) {
        m_timer->stop();
        return;
    }
    // Both times pass through the same text conversion and are compared in whole seconds.
    const int start = int(timeStringToSeconds(secondsToTimeString(getInt(QStringLiteral("startTime")))));
    const int now = int(timeStringToSeconds(m_clock().toString(QStringLiteral("hh:mm:ss"))));
    setValue(QStringLiteral("secondsTill"), double(secondsUntil(start, now)));
    // The first step is taken at once and also starts the timer, so 7200 becomes 7199 without a
    // second's wait. secondsTill must be set before, as timeChange reads it back.
    timeChange();
}

void JobMediator::timeChange()
{
    const int left = getInt(QStringLiteral("secondsTill"));
    setValue(QStringLiteral("secondsTill"), double(left - 1));
    // Started before the check for zero: switching activateTimer off below leads to
    // armTimer(false), and a start after that would set the timer going again.
    if (!m_timer->isActive())
        m_timer->start(1000);
    if (left - 1 == 0) {
        setValue(QStringLiteral("activateTimer"), false);
        emit startQueue();
    }
}
