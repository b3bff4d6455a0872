/*
 * Links the audio model to the main tab, the global settings and the profile handling. Changes of
 * another model arrive in handleModelChanges, which copies them into the audio model and starts
 * the handling routines; changes of the audio model itself go on to the base class. Profile
 * requests are passed to one AudioProfiles object, whose signals are sent on from here. The
 * constructor creates that object and the collector, so the setters can use both without a check.
 */
#include "audio/AudioModelMediator.h"

#include "audio/AudioProfiles.h"

#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/Vocabularies.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "input/maintab/MainTabModel.h"

AudioModelMediator::AudioModelMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("AudioModelMediator"));
    m_infoCollector = new VdxFileInfoCollector(this, m_mkvVersion, nullptr);
    // Only the audio of a separately chosen file matters here.
    m_infoCollector->setAudioOnly(true);
    checkedConnect(m_infoCollector, SIGNAL(finished(DataNode*)), this, SLOT(collectAudioInfos(DataNode*)));
    m_profiles = new AudioProfiles(this, this);
    checkedConnect(m_profiles, SIGNAL(refreshAProfiles()), this, SIGNAL(refreshAProfiles()));
    checkedConnect(m_profiles, SIGNAL(adjustAudioModelToGlobal()), this, SIGNAL(adjustAudioModelToGlobal()));
}

AudioModelMediator::~AudioModelMediator()
{
    delete m_ownContainer;
}

// The collector got its version at construction, so a later change has to be handed to it as well.
void AudioModelMediator::setMkvVersion(const QString &version)
{
    m_mkvVersion = version;
    m_infoCollector->setMkvVersion(version);
}

void AudioModelMediator::setQaacVersion(double version)
{
    m_qaacVersion = version;
}

void AudioModelMediator::setGlobalModel(GlobalDataModel *globalModel)
{
    m_globalModel = globalModel;
    m_profiles->setGlobalModel(globalModel);
}

// Gives an empty text while no global model is set, which adjustToNoAudioPresent takes as no
// source loaded.
QString AudioModelMediator::globalString(const QString &field) const
{
    return m_globalModel ? m_globalModel->getString(field) : QString();
}

void AudioModelMediator::handleTrigger(const QString &actionText, const QString &tabName)
{
    if (tabName != QLatin1String("VdxAudioTab"))
        return;
    // The position in audioMenuPages is the page number, so the table must keep the order of the
    // pages. The text has to match exactly; -1 means there is no such page.
    const int page = audioMenuPages.indexOf(actionText);
    if (page >= 0) {
        setValue(QStringLiteral("stackedAudio"), page);
        return;
    }
    sendMessage(ERROR, MessageText(tr("%1, unknown trigger name %2, please report!")).arg(tabName, actionText));
}

int AudioModelMediator::handleModelChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    if (model && model != m_model) {
        const QStringList handling = MainTabModel::audioHandlingChoices();
        for (const QString &name : changes) {
            if (name == QLatin1String("audioHandling")) {
                const QString value = model->getString(name);
                sendMessage(AUDIO, QStringLiteral("Set main_audioHandling to"), value);
                // Stored first, because adjustToAudioHandling and applyHandlingToEveryInput read
                // the choice back from the audio model.
                setValue(QStringLiteral("main_audioHandling"), value);
                sendMessage(AUDIO, QStringLiteral("calling adjustToAudioHandling"));
                // Index 1 is the custom choice, which keeps its entries. Any other choice starts
                // with an empty queue, also with several inputs, where adjustToAudioHandling alone
                // would keep the entries made under the previous automatic handling.
                if (value != handling.value(1)) {
                    sendMessage(AUDIO, QStringLiteral("Clearing audio queue since audioHandling changed,.."));
                    setValue(QStringLiteral("audioQueue"), QString());
                }
                adjustToAudioHandling();
                // Chosen after the inputs were opened: the other inputs follow too.
                applyHandlingToEveryInput();
            } else if (name == QLatin1String("input")) {
                if (getBool(QStringLiteral("clearOnAVInputChange"))) {
                    sendMessage(AUDIO, QStringLiteral("Clear audio queue on av-input change."));
                    setValue(QStringLiteral("audioQueue"), QString());
                }
                const QString input = model->getString(name);
                setValue(QStringLiteral("multiInput"), input);
                // Several inputs arrive as one text joined by " :*: "; without that separator
                // there is a single source and nothing to pick from.
                setEnabled(QStringLiteral("multiInput"), input.contains(QLatin1String(" :*: ")));
            } else if (name == QLatin1String("currentAudioTitle")) {
                sendMessage(AUDIO, QStringLiteral("current audio title changed,.. adjusting audio mediator,..."));
                setCurrentAudioInput(model->getString(name));
            } else if (name == QLatin1String("currentSourceTitle")) {
                setValue(QStringLiteral("currentSource"), model->getInt(name));
            }
        }
        // The main tab's fields have no widgets here; the audio model's own
        // changes made above have refreshed theirs already.
        return 0;
    }
    return ModelGuiMediator::handleModelChanges(model, changes);
}

// This and the profile methods below only forward to m_profiles, which exists from construction
// on.
QString AudioModelMediator::getProfilePath()
{
    return m_profiles->getProfilePath();
}

void AudioModelMediator::collectAudioProfiles()
{
    m_profiles->collectAudioProfiles();
}

void AudioModelMediator::loadProfile(const QString &name)
{
    m_profiles->loadProfile(name);
}

void AudioModelMediator::loadCurrentProfile()
{
    m_profiles->loadCurrentProfile();
}

void AudioModelMediator::saveProfile(QWidget *parent, bool sameName)
{
    m_profiles->saveProfile(parent, sameName);
}

void AudioModelMediator::saveCurrentProfile(const QString &path)
{
    m_profiles->saveCurrentProfile(path);
}

void AudioModelMediator::deleteCurrentProfile()
{
    m_profiles->deleteCurrentProfile();
}

void AudioModelMediator::importMeguiProfile(QWidget *parent)
{
    m_profiles->importMeguiProfile(parent);
}
