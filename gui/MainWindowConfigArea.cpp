// The configuration area: the "Config" tab on GlobalDataModel with its
// mediator and global settings rules, wired to the window's defaults
// commands, the encoder and audio profile lists and the input tab's profile
// combinations.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModelMediator.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/VideoTab.h"
#include "gui/config/GlobalSettingsRules.h"
#include "gui/config/MiscModelMediator.h"
#include "gui/config/ProfileEncoders.h"
#include "gui/config/VdxMiscTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"

// Sets up the configuration tab on the existing global model and connects its requests to the
// window, the profile lists and the input tab. It relies on the start-up order: the encoder tabs
// must already be in m_tabWidgets, and the audio mediator and input tab must exist, or their links
// are left out. Once everything is connected, the lists are filled for the first time.
// setAVProfiles later answers the tab's setAV signal by putting a video and audio profile pair
// into effect through the input model, the encoder's tab and the audio mediator.
void VidraxMainWindow::initConfigArea()
{
    GlobalSettingsRules::install();
    m_miscTab = new VdxMiscTab(this, m_startUpSettings.styleGiven, m_startUpSettings.styleSheetGiven);
    areaTabSteps(m_miscTab, QStringLiteral("Config"));
    m_miscMediator = new MiscModelMediator(this, m_globalModel);
    registerModelMediator(m_miscMediator);
    m_miscTab->init(m_miscMediator);

    connect(m_miscTab, &VdxMiscTab::resetDefaults, this, &VidraxMainWindow::resetDefaults);
    // loadDefaults returns the first error code; the lambda drops it, as a signal has no use for
    // it.
    connect(m_miscTab, &VdxMiscTab::reloadDefaults, this, [this] { loadDefaults(); });
    connect(m_miscTab, &VdxMiscTab::saveDefaults, this, &VidraxMainWindow::saveDefaults);
    connect(m_miscTab, &VdxMiscTab::reset, this, &VidraxMainWindow::reset);
    connect(m_miscTab, &VdxMiscTab::reload, this, &VidraxMainWindow::reload);
    // save has two overloads, so the one taking just the name is picked explicitly; it writes its
    // success message to the log.
    connect(m_miscTab, &VdxMiscTab::save, this, qOverload<const QString &>(&VidraxMainWindow::save));
    connect(m_miscTab, &VdxMiscTab::stayOnTop, this, &VidraxMainWindow::setMyWindowFlags);
    connect(m_miscTab, &VdxMiscTab::minimizeSize, this, &VidraxMainWindow::fitWindowToContents);
    connect(m_miscTab, &VdxMiscTab::popupToolVersions, this, &VidraxMainWindow::popupToolVersions);
    connect(m_miscTab, &VdxMiscTab::setAV, this, &VidraxMainWindow::setAVProfiles);

    // m_tabWidgets holds the tabs of all kinds of areas; the cast picks out the encoder tabs, and
    // the others are passed over.
    for (QWidget *tab : qAsConst(m_tabWidgets)) {
        if (auto *videoTab = qobject_cast<VideoTab *>(tab))
            connect(videoTab, &VideoTab::refreshVProfiles, m_miscTab, &VdxMiscTab::refreshVideoProfiles);
    }
    if (m_audioMediator)
        connect(m_audioMediator, &AudioModelMediator::refreshAProfiles, m_miscTab, &VdxMiscTab::refreshAudioProfiles);
    if (m_mainTab) {
        connect(m_miscTab, &VdxMiscTab::refreshAv, m_mainTab, &VdxMainTab::refreshAVCombos);
        connect(m_mainTab, &VdxMainTab::applyAvCombo, m_miscTab, &VdxMiscTab::applyAvCombo);
        // The Matroska tag additions follow the current input container.
        connect(m_mainTab, &VdxMainTab::currentContainer, m_miscMediator, [this](ContainerNode *container) {
            // Without a current container an empty text is passed on, so the tags of the previous
            // one do not linger.
            m_miscMediator->setCurrentContainer(container ? container->containerTags() : QString());
        });
    }
    m_miscTab->refreshGlobalProfiles();
    m_miscTab->refreshVideoProfiles();
    m_miscTab->refreshAudioProfiles();
    m_miscTab->refreshAVCombos();
    m_miscTab->setIcons();
}

// The video and audio halves are independent: when the video profile cannot be loaded, the error
// is reported and the audio part still runs. An unknown encoder leaves videoHandling unchanged.
void VidraxMainWindow::setAVProfiles(const QString &videoEncoder, const QString &profileName,
                                     const QString &aProfileName)
{
    sendMessage(GUI, MessageText(QStringLiteral("setAVProfiles(%1, %2, %3)")).arg(videoEncoder, profileName, aProfileName));
    if (m_mainTabModel) {
        // With "dummy" there is no encoder, and the profile name is itself the video handling:
        // "dummy" with the text for passthrough sets videoHandling to that text and loads nothing.
        if (videoEncoder == QLatin1String("dummy")) {
            m_mainTabModel->setValue(QStringLiteral("videoHandling"), profileName);
        } else if (const ProfileEncoder *encoder = profileEncoderForHandling(videoEncoder)) {
            // Set before the profile is loaded, so the reactions to the new handling, such as
            // switching tab flags, come first and the profile's values after them.
            m_mainTabModel->setValue(QStringLiteral("videoHandling"), videoEncoder);
            // Every encoder whose profiles a combination can name loads its
            // profile through its own tab.
            QWidget *area = m_areaTabs.value(encoder->tabFlag);
            // The lookup gives null when no tab was stored under the flag. That is reported
            // separately from a tab that exists but is no VideoTab.
            if (auto *tab = qobject_cast<VideoTab *>(area))
                tab->loadVideoProfile(profileName);
            else if (area)
                sendMessage(ERROR, MessageText(tr("The %1 area loads no profiles; the profile %2 was not loaded."))
                                       .arg(videoEncoder, profileName));
            else
                sendMessage(ERROR, MessageText(tr("The %1 area is missing; its profile %2 was not loaded."))
                                       .arg(videoEncoder, profileName));
        } else {
            sendMessage(ERROR, MessageText(tr("Unknown video encoder %1, the profile %2 was not loaded."))
                                   .arg(videoEncoder, profileName));
        }
    }
    // The text is translated in the configuration tab's context, not the window's, since the same
    // word may be translated differently there.
    if (aProfileName == VdxMiscTab::tr("passthrough")) {
        if (m_audioModel)
            m_audioModel->setValue(QStringLiteral("reencodeAudio"), false);
        // The audio handling is picked by its position in audioHandlingChoices, here and in the
        // branches below, so reordering that list changes what they select. A position past its
        // end would give an empty text.
        if (m_mainTabModel)
            m_mainTabModel->setValue(QStringLiteral("audioHandling"), MainTabModel::audioHandlingChoices().value(4));
    } else if (aProfileName == VdxMiscTab::tr("ignore")) {
        if (m_mainTabModel)
            m_mainTabModel->setValue(QStringLiteral("audioHandling"), MainTabModel::audioHandlingChoices().value(0));
    } else {
        // Any other text, an empty one included, is taken as the name of an audio profile; the
        // handling is set first, then the profile is loaded.
        if (m_mainTabModel)
            m_mainTabModel->setValue(QStringLiteral("audioHandling"), MainTabModel::audioHandlingChoices().value(3));
        if (m_audioMediator)
            m_audioMediator->loadProfile(aProfileName);
    }
}
