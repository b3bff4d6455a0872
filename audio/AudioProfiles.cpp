/*
 * Keeps audio profiles as XML files in "profiles/audio" below the configured settings folder and
 * moves them into and out of the audio model through the mediator. Loading, saving and deleting
 * build on the same folder and name rules, and a successful save or delete lists the folder again
 * so that the field "audioProfiles" matches the disk. A MeGUI profile takes another way: its XML
 * is read here and translated setting by setting into field writes. Without a mediator, or with no
 * settings folder known, the operations that need them end early.
 */
#include "audio/AudioProfiles.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const QString xmlSuffix = QStringLiteral(".xml");
// This one field holds both the offered names (its elements) and the chosen name (its value).
const QString profilesField = QStringLiteral("audioProfiles");

} // namespace

AudioProfiles::AudioProfiles(ModelGuiMediator *mediator, QObject *parent)
    : QObject(parent)
    , m_mediator(mediator)
{
    setObjectName(QStringLiteral("AudioProfiles"));
}

// The name becomes part of a file path, so separators and ".." are refused to keep that path
// inside the profile folder. The test for ".." is a plain substring search: "a..b" is refused too,
// while "a.b" passes.
bool AudioProfiles::isValidProfileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String(".."));
}

// Tells the user why a name is refused, so callers just return on false and send no message of
// their own.
bool AudioProfiles::acceptProfileName(const QString &name) const
{
    if (isValidProfileName(name))
        return true;
    if (name.isEmpty())
        sendMessage(ERROR, tr("No audio profile is chosen."));
    else
        sendMessage(ERROR, MessageText(tr("An audio profile name must not contain '/', '\\' or '..': %1")).arg(name));
    return false;
}

// Gives an empty string while no global model is set. Callers have to test for that before they
// build a path from the result.
QString AudioProfiles::settingsFolder() const
{
    if (!m_global)
        return QString();
    // One resolution for listing, saving, loading and deleting, so that a
    // profile saved is the one found again.
    return relativeToAbsolutePath(m_global->getString(QStringLiteral("defaultVidraxPath")));
}

// Only puts the path together and checks nothing. The name must have passed acceptProfileName and
// settingsFolder must not be empty, since QDir takes an empty path as the current directory and a
// file there would be loaded or deleted instead.
QString AudioProfiles::profileFile(const QString &name) const
{
    return QDir(settingsFolder()).filePath(QStringLiteral("profiles/audio/") + name + xmlSuffix);
}

QString AudioProfiles::getProfilePath()
{
    sendMessage(AUDIO, QStringLiteral("getProfilePath called"));
    const QString base = settingsFolder();
    if (base.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir!"));
        return QString();
    }
    const QString profiles = QDir(base).filePath(QStringLiteral("profiles"));
    // QDir::mkdir creates a single level and no missing parents, so "profiles" has to exist before
    // "audio" can be made inside it.
    if (!QFileInfo(profiles).isDir() && !QDir(base).mkdir(QStringLiteral("profiles"))) {
        sendMessage(ERROR, tr("Could not create profiles subfolder in home dir."));
        return QString();
    }
    const QString audio = QDir(profiles).filePath(QStringLiteral("audio"));
    if (!QFileInfo(audio).isDir() && !QDir(profiles).mkdir(QStringLiteral("audio")))
        sendMessage(ERROR, tr("Could not create audio profiles subfolder in profiles dir."));
    return audio;
}

// Replaces the offered names with those found on disk. A missing folder leaves the list and the
// choice as they were and emits nothing; unlike getProfilePath, this method doesn't create the
// folder.
void AudioProfiles::collectAudioProfiles()
{
    sendMessage(AUDIO, QStringLiteral("collectAudioProfiles called,..."));
    const QString home = settingsFolder();
    if (home.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir!"));
        return;
    }
    const QString folder = QDir(home).filePath(QStringLiteral("profiles/audio"));
    if (!QFileInfo(folder).isDir() || !m_mediator)
        return;
    QStringList names;
    const QStringList found = collectFilesBySuffix(folder, QStringLiteral("xml"), 0);
    for (const QString &name : found) {
        // A name with outer blanks is left out of the list and reported, but the remaining names
        // are still collected.
        if (name.trimmed() != name) {
            sendMessage(LOG | INFO, MessageText(tr("Ignoring audio profile \"%1\" since it contains white-space(s) "
                                                   "at the end and/or beginning of the name,.."))
                                        .arg(name));
            continue;
        }
        names << name;
    }
    m_mediator->setElements(profilesField, names);
    // The first name found becomes the choice, whatever was chosen before. A caller that wants
    // another profile chosen has to set it after this method returns, as saveCurrentProfile does.
    // With no names found the value isn't written here.
    if (!names.isEmpty())
        m_mediator->setValue(profilesField, names.first());
    emit refreshAProfiles();
}

// Loads the file in two passes, then settles the dialog normalization, then asks for the global
// settings to be applied. The signal at the end goes out only when both passes returned 0; a
// refused name, a missing file or a failed pass ends the method before it.
void AudioProfiles::loadProfile(const QString &name)
{
    if (!m_mediator || !acceptProfileName(name))
        return;
    if (settingsFolder().isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir!"));
        return;
    }
    const QString path = profileFile(name);
    sendMessage(TOOLS, QStringLiteral("Looking for"), path);
    if (!QFileInfo(path).isFile()) {
        sendMessage(ERROR, MessageText(tr("There's no profile %1")).arg(path));
        return;
    }
    // Each load runs the rules for every field it changes; the second pass
    // writes the file's values over what the rules changed in the first.
    if (m_mediator->loadModel(path, false, false) != 0)
        return;
    if (m_mediator->loadModel(path, false, false) != 0)
        return;
    // This has to follow the second pass, which could otherwise write the file's own "aftenDNorm"
    // over the value taken from the current input.
    if (m_mediator->getBool(QStringLiteral("adjustToInputDialNorm"))) {
        bool ok = false;
        int dialNorm = m_mediator->getString(QStringLiteral("audioDialNormLabel")).toInt(&ok);
        // The sign is dropped and the result limited to 31: a label of "-27" gives 27, "-40" gives
        // 40 and then 31. A label that is no whole number gives 0.
        dialNorm = ok ? qAbs(dialNorm) : 0;
        if (dialNorm > 31) {
            sendMessage(AUDIO, MessageText(QStringLiteral("adjusted dialog normalization from %1dB to 31dB."))
                                   .arg(QString::number(dialNorm)));
            dialNorm = 31;
        }
        m_mediator->setValue(QStringLiteral("aftenDNorm"), dialNorm);
    }
    // Also after limiting the dialog normalisation: the profile was loaded,
    // and the global settings apply to it like to every other load.
    emit adjustAudioModelToGlobal();
}

void AudioProfiles::loadCurrentProfile()
{
    if (!m_mediator || !m_global)
        return;
    sendMessage(AUDIO, QStringLiteral("loadCurrentProfile called"));
    loadProfile(m_mediator->getString(profilesField));
}

// With sameName the chosen profile is written again under its name; otherwise the user picks a
// file, starting in the profile folder. Both ways meet in the same suffix handling and in
// saveCurrentProfile.
void AudioProfiles::saveProfile(QWidget *parent, bool sameName)
{
    if (!m_mediator)
        return;
    QString file;
    if (sameName) {
        // Without a chosen profile this would write a nameless, hidden ".xml".
        const QString name = m_mediator->getString(profilesField);
        if (!acceptProfileName(name))
            return;
        const QString folder = getProfilePath();
        if (folder.isEmpty())
            return;
        file = QDir(folder).filePath(name + xmlSuffix);
    } else {
        const QString folder = getProfilePath();
        file = presenter()->getSaveFileName(parent, tr("Save audio Profile"), folder,
                                            tr("profile") + QLatin1String(" (*.xml)"));
    }
    file = file.trimmed();
    // A cancelled dialog gives an empty name. It has to be caught before the suffix is added, or
    // the name would turn into ".xml".
    if (file.isEmpty())
        return;
    // The comparison ignores case, so "Movie.XML" stays as it is and "Movie" becomes "Movie.xml".
    if (!file.endsWith(xmlSuffix, Qt::CaseInsensitive))
        file += xmlSuffix;
    saveCurrentProfile(file);
}

void AudioProfiles::saveCurrentProfile(const QString &file)
{
    if (!m_mediator)
        return;
    sendMessage(AUDIO, QStringLiteral("saveCurrentProfile"), file);
    // The file is replaced only once the new one is completely written.
    if (!m_mediator->saveModel(file)) {
        sendMessage(ERROR, MessageText(tr("Couldn't save the audio profile %1.")).arg(file));
        return;
    }
    // Collecting chooses the first profile of the list, so the saved one is chosen again
    // afterwards. A file saved outside the profile folder adds no name to the list; unless a
    // listed profile has the same name, the first one then stays chosen.
    collectAudioProfiles();
    QString name = QFileInfo(file).fileName();
    if (name.endsWith(xmlSuffix, Qt::CaseInsensitive))
        name.chop(xmlSuffix.size());
    if (m_mediator->getElements(profilesField).contains(name))
        m_mediator->setValue(profilesField, name);
}

void AudioProfiles::deleteCurrentProfile()
{
    if (!m_mediator || !m_global)
        return;
    sendMessage(AUDIO, QStringLiteral("deleteCurrentProfile called"));
    const QString name = m_mediator->getString(profilesField);
    // The empty name is tested first so that deleting with nothing chosen stays silent;
    // acceptProfileName would report it as an error.
    if (name.isEmpty() || !acceptProfileName(name) || settingsFolder().isEmpty())
        return;
    const QString path = profileFile(name);
    if (!QFileInfo::exists(path))
        return;
    // The new listing drops the deleted name and chooses the first of the remaining profiles.
    if (QFile::remove(path))
        collectAudioProfiles();
    else
        sendMessage(POPUP, MessageText(tr("Couldn't delete %1!")).arg(path));
}

// ---------------------------------------------------------------- MeGUI

QString AudioProfiles::snapMeguiBitrate(int bitrate, const QStringList &elements)
{
    // MeGUI's bitrate is the one the user wants; the nearest offered choice
    // that does not fall below it.
    int best = -1;
    // The elements needn't be sorted, and those that are no whole numbers are skipped. With 96,
    // 128, 160 and 192 offered, 130 gives 160 and 128 stays 128; 320 lies above them all and gives
    // an empty string, on which the caller leaves the target bitrate alone.
    for (const QString &element : elements) {
        bool ok = false;
        const int value = element.toInt(&ok);
        if (ok && value >= bitrate && (best < 0 || value < best))
            best = value;
    }
    return best < 0 ? QString() : QString::number(best);
}

QString AudioProfiles::meguiStartFolder() const
{
    if (!m_global)
        return QString();
    const QString videoInput = m_global->getString(QStringLiteral("videoInput"));
    if (!videoInput.isEmpty() && !getFolder(videoInput).isEmpty())
        return getFolder(videoInput);
    // The first of these fields that isn't empty wins, so their order is the order of preference
    // once the video input gives no folder.
    for (const char *name : {"defaultInputPath", "outputDir", "defaultOutputPath", "defaultTempPath"}) {
        const QString folder = m_global->getString(QLatin1String(name));
        if (!folder.isEmpty())
            return folder;
    }
    return QString();
}

void AudioProfiles::importMeguiProfile(QWidget *parent)
{
    const QString path = presenter()->getOpenFileName(parent, tr("Select input file"), meguiStartFolder(),
                                                      tr("MeGui audio profile") + QLatin1String(" (*.xml)"));
    if (path.isEmpty())
        return;
    importMeguiProfileFile(path);
}

// The root element's tag decides the target format, which is set before the single settings are
// applied. That order matters because a bitrate is matched against the choices
// "audioTargetBitrate" offers at that moment. An unknown root tag is reported before any field is
// written.
void AudioProfiles::importMeguiProfileFile(const QString &path)
{
    if (!m_mediator)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(ERROR, MessageText(tr("Couldn't open MeGui audio config file %1")).arg(path));
        return;
    }
    QDomDocument document;
    if (!document.setContent(&file)) {
        sendMessage(ERROR, MessageText(tr("Couldn't load file %1")).arg(path));
        return;
    }
    file.close();
    const QDomElement root = document.documentElement();
    const QString rootName = root.tagName();
    QString type;
    const QString format = QStringLiteral("audioTargetFormat");
    if (rootName == QLatin1String("GenericProfileOfNeroAACSettings")) {
        m_mediator->setValue(format, QStringLiteral("aac"));
        m_mediator->setValue(QStringLiteral("useNeroAAC"), true);
        type = QStringLiteral("aac");
    } else if (rootName == QLatin1String("GenericProfileOfFaacSettings")) {
        m_mediator->setValue(format, QStringLiteral("aac"));
        m_mediator->setValue(QStringLiteral("useNeroAAC"), false);
        type = QStringLiteral("aac");
    } else if (rootName == QLatin1String("GenericProfileOfMP3Settings")) {
        type = QStringLiteral("mp3");
    } else if (rootName == QLatin1String("GenericProfileOfAC3Settings")) {
        type = QStringLiteral("ac3");
    } else if (rootName == QLatin1String("GenericProfileOfOggVorbisSettings")) {
        type = QStringLiteral("ogg");
    } else {
        sendMessage(ERROR, MessageText(tr("Profile has an unsupported audio typ: %1!")).arg(rootName));
        return;
    }
    if (type != QLatin1String("aac"))
        m_mediator->setValue(format, type);
    if (!root.hasChildNodes()) {
        sendMessage(ERROR, tr("Not a valid MeGUI audio profile!\r\nProfile has no children!"));
        return;
    }
    m_mediator->setValue(QStringLiteral("reencodeAudio"), true);
    const QDomElement settings = root.firstChildElement(QStringLiteral("Settings"));
    // Without a "Settings" element the node is null from the start and the loop doesn't run.
    // Settings are applied in file order, so when two of them write the same field, the later one
    // wins; nodes that aren't elements, such as comments, are passed over.
    for (QDomNode node = settings.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            applyMeguiSetting(node.toElement(), type);
    }
}

// Translates one MeGUI setting into field writes; a tag not named here is ignored. It uses the
// mediator without a test, so the caller must have made sure there is one.
void AudioProfiles::applyMeguiSetting(const QDomElement &setting, const QString &type)
{
    const QString name = setting.tagName();
    const QString text = setting.text().trimmed();
    if (name == QLatin1String("delay")) {
        m_mediator->setValue(QStringLiteral("audioDelay"), text);
    } else if (name == QLatin1String("delayEnabled")) {
        // Only "false" acts, by setting the delay to 0; with "true" the delay stays as it is.
        if (text == QLatin1String("false"))
            m_mediator->setValue(QStringLiteral("audioDelay"), 0);
    } else if (name == QLatin1String("BitrateMode")) {
        // CBR turns both fields on and VBR turns both off. Any other mode leaves them unchanged.
        if (text == QLatin1String("CBR") || text == QLatin1String("VBR")) {
            const bool constant = text == QLatin1String("CBR");
            m_mediator->setValue(QStringLiteral("cbrMP3"), constant);
            m_mediator->setValue(QStringLiteral("bitrateEncode"), constant);
        }
    } else if (name == QLatin1String("Bitrate")) {
        bool ok = false;
        const int bitrate = text.toInt(&ok);
        const QString target = QStringLiteral("audioTargetBitrate");
        const QString snapped = ok ? snapMeguiBitrate(bitrate, m_mediator->getElements(target)) : QString();
        if (!snapped.isEmpty())
            m_mediator->setValue(target, snapped);
    } else if (name == QLatin1String("Quality")) {
        const bool scaled = type == QLatin1String("aac") || type == QLatin1String("ogg") || type == QLatin1String("mp3");
        bool ok = false;
        // The factor depends on the format: 0.5 becomes 50 for aac and 5 for ogg, while mp3 takes
        // the number as it is. For ac3 the text isn't used and the quality is 100. The limit of
        // 1.0e6 keeps the largest product at 1.0e8, which still fits the int that qRound returns.
        const double quality = text.toDouble(&ok);
        // A text that is no finite number sets nothing (its range check
        // would refuse the result anyway).
        if (scaled && (!ok || !qIsFinite(quality) || qAbs(quality) > 1.0e6))
            return;
        double value = 100.0;
        if (type == QLatin1String("aac"))
            value = quality * 100.0;
        else if (type == QLatin1String("ogg"))
            value = quality * 10.0;
        else if (type == QLatin1String("mp3"))
            value = quality;
        m_mediator->setValue(QStringLiteral("audioQuality"), qRound(value));
    } else if (name == QLatin1String("SampleRateType")) {
        bool ok = false;
        const int kind = text.toInt(&ok);
        static const QStringList rates{QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("22050"),
                                       QStringLiteral("44100"), QStringLiteral("48000")};
        if (ok && kind == 0) {
            m_mediator->setValue(QStringLiteral("keepInputSampleRate"), true);
        } else if (ok && kind >= 1 && kind <= rates.size()) {
            // Kind 0 keeps the input's rate, so the list starts at kind 1 and the index is one
            // lower: kind 4 reads index 3, "44100". Kind 6 or a text that is no number is reported
            // and changes no field.
            m_mediator->setValue(QStringLiteral("keepInputSampleRate"), false);
            m_mediator->setValue(QStringLiteral("targetSamplerate"), rates.at(kind - 1));
        } else {
            sendMessage(ERROR, MessageText(tr("Unsupported audio sample rate handling typ: %1")).arg(text));
        }
    }
}
