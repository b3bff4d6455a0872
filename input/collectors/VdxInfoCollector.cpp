/*
 * Holds what the concrete collectors share: the result tree, the tool table, the stage watchdog
 * and the run flag. A subclass calls beginRun, then arms the watchdog and starts one analyser
 * after another; connectStage leads an analyser's end to the subclass's slot or, when the program
 * quits, to endStoppedRun. Quitting and time-outs both go through abortAnalysis into the
 * subclass's cleanUpAndFinish, which has to reach emitFinished for the run to end. m_runActive
 * filters out late or repeated ends.
 */
#include "input/collectors/VdxInfoCollector.h"

#include "core/inputtree/DataNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalysisPrefetch.h"

#include <QMetaMethod>
#include <QTimer>

VdxInfoCollector::VdxInfoCollector(QObject *parent, AnalysisCache *cache)
    : QObject(parent)
    , m_cache(cache)
{
    // Has to come before resetInfos, which builds the root's name from objectName(): the first
    // root is called "VdxInfoCollectorBaseDataNode".
    setObjectName(QStringLiteral("VdxInfoCollector"));
    // Receivers may take finished() across a queued connection or spy on it.
    qRegisterMetaType<DataNode *>("DataNode*");
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &VdxInfoCollector::onWatchdog);
    resetInfos();
}

VdxInfoCollector::~VdxInfoCollector()
{
    delete m_infos;
}

void VdxInfoCollector::resetInfos()
{
    sendMessage(ANALYSIS, QStringLiteral(" creating new m_infos Vidrax-DataNode,..."));
    if (m_infos)
        sendMessage(ANALYSIS, QStringLiteral(" old DataNode value"), m_infos->value());
    sendMessage(ANALYSIS, QStringLiteral(" deleting old,..."));
    delete m_infos;
    m_infos = nullptr;
    sendMessage(ANALYSIS, QStringLiteral(" deleted old,..."));
    m_infos = new DataNode(QStringLiteral("Vidrax"), objectName() + QStringLiteral("BaseDataNode"), parent());
}

void VdxInfoCollector::setToolPath(const QString &name, const QString &path)
{
    m_tools.insert(name, path);
}

QString VdxInfoCollector::addOrOverwriteValue(DataNode *parent, const QString &name, const QString &value)
{
    if (!parent || name.isEmpty())
        return value;
    if (DataNode *node = parent->findChild<DataNode *>(name)) {
        sendMessage(ANALYSIS, QStringLiteral(" -> overwrite: ") + name + QStringLiteral(" (") + node->value()
                                  + QStringLiteral(") -> ") + value);
        node->setValue(value);
    } else {
        new DataNode(name, value, parent);
        sendMessage(ANALYSIS, QStringLiteral(" -> new: ") + name + QStringLiteral(" -> ") + value);
    }
    return value;
}

QString VdxInfoCollector::copyAnalyserValue(const Analyser *analyser, DataNode *parent, const QString &key,
                                            const QString &name)
{
    if (!analyser || !parent || key.isEmpty() || name.isEmpty())
        return QString();
    const QString value = analyser->value(key).trimmed();
    if (value.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral(" -> found no infos for"), name);
        return QString();
    }
    return addOrOverwriteValue(parent, name, value);
}

void VdxInfoCollector::setStageTimeout(int milliseconds)
{
    m_stageTimeoutMs = qMax(0, milliseconds);
}

void VdxInfoCollector::abortAnalysis()
{
    // The root goes first, so that cleanUpAndFinish finds infos() null and has no half-filled tree
    // to hand over.
    delete m_infos;
    m_infos = nullptr;
    sendProgress(0, QString());
    cleanUpAndFinish();
}

void VdxInfoCollector::beginRun()
{
    m_runActive = true;
}

void VdxInfoCollector::emitFinished(DataNode *infos)
{
    disarmWatchdog();
    if (!m_runActive) {
        sendMessage(ANALYSIS, objectName() + QStringLiteral(" run already finished, not reporting again"));
        return;
    }
    // Cleared before the signal, because a receiver may start the next run from its slot or delete
    // the collector; clearing it afterwards would mark the new run as ended or write to a deleted
    // object.
    m_runActive = false;
    emit finished(infos);
}

void VdxInfoCollector::prepareAnalyser(Analyser *analyser) const
{
    analyser->setCache(m_cache);
    analyser->setPrefetch(m_prefetch);
    if (m_toolTimeoutMs > 0)
        analyser->setTimeout(m_toolTimeoutMs);
}

void VdxInfoCollector::releaseObject(QObject *object, const QString &memberName)
{
    // Disconnecting comes before stop(), so that an end reported while stopping cannot start the
    // next stage. deleteLater keeps the object alive until control is back in the event loop, as
    // this may run inside its own signal.
    object->disconnect();
    if (auto *analyser = qobject_cast<Analyser *>(object))
        analyser->stop();
    sendMessage(INFO, QStringLiteral("deleting ") + memberName);
    object->deleteLater();
}

void VdxInfoCollector::connectStage(Analyser *analyser, const char *slot)
{
    // SLOT() puts a code digit before the signature.
    const QByteArray signature = QMetaObject::normalizedSignature(slot ? slot + 1 : "");
    // metaObject() is virtual, so slots declared in a subclass are found too. SLOT(onDone())
    // arrives as "1onDone()" and is looked up as "onDone()".
    const int index = metaObject()->indexOfSlot(signature.constData());
    if (index < 0) {
        // As a failed connection is reported everywhere else.
        checkedConnect(analyser, SIGNAL(finished()), this, slot);
        return;
    }
    const QMetaMethod method = metaObject()->method(index);
    connect(analyser, &Analyser::finished, this, [this, analyser, method] {
        if (analyser->runStopped())
            endStoppedRun(inputOf(analyser));
        else
            method.invoke(this, Qt::DirectConnection);
    });
}

void VdxInfoCollector::endStoppedRun(const QString &input)
{
    // Several analysers can be stopped by the same quit; once the first has ended the run, the
    // others send no second message.
    if (!m_runActive)
        return;
    sendMessage(LOG | CONSOLE, MessageText(tr("Stopped analysing %1: Vidrax is quitting.")).arg(input));
    abortAnalysis();
}

void VdxInfoCollector::armWatchdog(const QString &stage)
{
    m_watchedStage = stage;
    // Starting a running timer restarts it, so a new stage gets the full time. A limit changed by
    // setStageTimeout counts from the next call here.
    if (m_stageTimeoutMs > 0)
        m_watchdog->start(m_stageTimeoutMs);
}

void VdxInfoCollector::disarmWatchdog()
{
    m_watchdog->stop();
    m_watchedStage.clear();
}

void VdxInfoCollector::onWatchdog()
{
    if (!m_runActive)
        return;
    stageTimedOut(m_watchedStage);
}

void VdxInfoCollector::stageTimedOut(const QString &stage)
{
    // The message is built before the abort: stage can refer to m_watchedStage, which
    // disarmWatchdog clears when the run ends. Dividing by 1000.0 keeps fractions, so 90500 ms
    // reads as 90.5 seconds.
    sendMessage(ERROR, MessageText(tr("Analysis stopped: %1 did not finish within %2 seconds."))
                           .arg(stage, QString::number(m_stageTimeoutMs / 1000.0)));
    abortAnalysis();
}
