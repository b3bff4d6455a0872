// Defaults, global profiles, profile lists and profile combinations of the
// configuration tab.
#include "gui/config/VdxMiscTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "gui/config/ProfileEncoders.h"
#include "ui_VdxMiscTab.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Turns the tab's buttons for defaults and profiles into signals, and keeps the profile lists in
// step with the folders that profileFolder() names. A combination is a small .cmb file holding a
// video and an audio profile name with this separator between them. Saving checks both names and
// writes the file; editing and applying read it back through readCombination() and look the
// profiles up again, since files may have gone in the meantime. Applying ends in setAV, the
// defaults buttons in reset, reload or save. The model is reached through m_mediator, which
// several methods allow to be null.
const QString comboSeparator = QStringLiteral(":*,*:");

// The text comes from the tab's translation context, because a free function has no tr() of its
// own. The same text is put into the lists and compared with their selection, so both must come
// from here.
QString passthroughEntry()
{
    return VdxMiscTab::tr("passthrough");
}

QString ignoreEntry()
{
    return VdxMiscTab::tr("ignore");
}

// Callers ask this before they look for a file, so these two entries need no profile on disk, and
// a profile file that bears one of these names is never looked up.
bool isSpecialEntry(const QString &entry)
{
    return entry == passthroughEntry() || entry == ignoreEntry();
}

// An empty folder yields the bare name; a plain join would give "/name", a path at the root of the
// file system.
QString below(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// A combination name becomes a file name: it must stay a plain name inside
// the combinations folder.
bool isValidCombinationName(const QString &name)
{
    // Either kind of slash is refused on every platform. Dots inside a name are fine: "a.b" is
    // stored as "a.b.cmb" and found again, because the lookup cuts at the last dot only.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        // Catches characters such as tab and line feed, which trimming removes from the ends of
        // the name but not from its middle.
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ defaults

QString VdxMiscTab::selectedModel(const QString &field) const
{
    // A missing mediator and an empty field look the same to the callers: they get an empty string
    // after the error message and emit nothing.
    const QString name = m_mediator ? m_mediator->getString(field) : QString();
    if (name.isEmpty())
        sendMessage(ERROR, field + QStringLiteral(" is empty"));
    return name;
}

QString VdxMiscTab::areaTitle(const QString &modelName)
{
    // The table is built once and keeps the untranslated literals; QT_TR_NOOP only marks them for
    // the translation tools. tr() runs at each call, so a title follows the translator installed
    // at that moment.
    static const QHash<QString, const char *> titles{
        {QStringLiteral("AudioModel"), QT_TR_NOOP("Audio")},
        {QStringLiteral("ChapterModel"), QT_TR_NOOP("Chapter")},
        {QStringLiteral("DivX265Model"), QT_TR_NOOP("DivX265")},
        {QStringLiteral("FilteringModel"), QT_TR_NOOP("Crop/Resize and Filtering")},
        {QStringLiteral("GlobalDataModel"), QT_TR_NOOP("Config")},
        {QStringLiteral("JobManagerModel"), QT_TR_NOOP("Jobs")},
        {QStringLiteral("KvazaarModel"), QT_TR_NOOP("Kvazaar")},
        {QStringLiteral("MainTabModel"), QT_TR_NOOP("Main")},
        {QStringLiteral("MuxingModel"), QT_TR_NOOP("Muxing")},
        {QStringLiteral("ProResModel"), QT_TR_NOOP("ProRes")},
        {QStringLiteral("SubtitleModel"), QT_TR_NOOP("Subtitle")},
        {QStringLiteral("TagModel"), QT_TR_NOOP("Tags")},
        {QStringLiteral("VP8Model"), QT_TR_NOOP("VP8/9")},
        {QStringLiteral("cudaH264Model"), QT_TR_NOOP("Cuda H.264")},
        {QStringLiteral("x264Model"), QT_TR_NOOP("x264")},
        {QStringLiteral("x265Model"), QT_TR_NOOP("x265")},
        {QStringLiteral("xvidModel"), QT_TR_NOOP("Xvid")},
    };
    const auto title = titles.constFind(modelName);
    // A model without a title is shown by its own name, so a new model still appears in the lists
    // before it gets an entry above.
    return title == titles.cend() ? modelName : tr(title.value());
}

// Needs the mediator and its model to be there already; otherwise it returns without connecting
// anything and the box stays unfilled. Call it once per box, as each call adds another pair of
// connections.
void VdxMiscTab::bindDefaultsChoice(const QString &field, QComboBox *box)
{
    if (!box || !m_mediator || !m_mediator->model())
        return;
    // The item's data is written, not its visible text: choosing "Crop/Resize and Filtering"
    // stores "FilteringModel". Index -1 means no selection and leaves the field alone.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, field, box](int index) {
        if (index >= 0 && m_mediator)
            m_mediator->setValue(field, box->itemData(index).toString());
    });
    // The box is the context object here, so this connection ends with the box and the lambda
    // cannot run on a deleted widget.
    connect(m_mediator->model(), &VidraxModel::changed, box,
            [this, field, box](const VidraxModel *, const QSet<QString> &changes) {
                if (changes.contains(field))
                    showDefaultsChoices(field, box);
            });
    showDefaultsChoices(field, box);
}

void VdxMiscTab::showDefaultsChoices(const QString &field, QComboBox *box)
{
    // Clearing and refilling moves the current index. Without the blocker, the first item added
    // would be reported as a choice and written over the field that this method is meant to show.
    const QSignalBlocker quiet(box);
    box->clear();
    QList<QPair<QString, QString>> choices;
    for (const QString &name : m_mediator->getElements(field)) {
        if (!name.isEmpty())
            choices.append({areaTitle(name), name});
    }
    // Sorted by the translated title without regard to case, so the order can differ from that of
    // the model names: "cudaH264Model" is listed as "Cuda H.264", after "Config".
    std::sort(choices.begin(), choices.end(), [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto &choice : qAsConst(choices))
        box->addItem(choice.first, choice.second);
    // findData() gives -1 when the field's value is not among the choices, and the box then shows
    // no selection instead of a wrong one.
    box->setCurrentIndex(box->findData(m_mediator->getString(field)));
    box->setEnabled(m_mediator->isEnabled(field));
}

void VdxMiscTab::on_resetSelectedPushButton_clicked()
{
    const QString name = selectedModel(QStringLiteral("resetDefaultValue"));
    if (!name.isEmpty())
        emit reset(name);
}

void VdxMiscTab::on_reloadSelectedPushButton_clicked()
{
    const QString name = selectedModel(QStringLiteral("reloadDefaultValue"));
    if (!name.isEmpty())
        emit reload(name);
}

void VdxMiscTab::on_saveSelectedPushButton_clicked()
{
    const QString name = selectedModel(QStringLiteral("saveDefaultValue"));
    if (!name.isEmpty())
        emit save(name);
}

// ----------------------------------------------------------- global profiles

void VdxMiscTab::on_loadGlobalProfilePushButton_clicked()
{
    emit loadGlobalProfile(ui->globalProfileComboBox->currentText());
}

void VdxMiscTab::on_deleteGlobalProfilePushButton_clicked()
{
    emit deleteGlobalProfile(ui->globalProfileComboBox->currentText());
}

void VdxMiscTab::on_saveGlobalProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_saveGlobalProfilePushButton_clicked"));
    emit saveGlobalProfile();
}

// The list is cleared before the folder is checked, so a missing folder leaves it empty and does
// not keep names that can no longer be loaded.
void VdxMiscTab::refreshGlobalProfiles()
{
    sendMessage(GUI, QStringLiteral("refreshGlobalProfiles"));
    ui->globalProfileComboBox->clear();
    const QString folder = relativeToAbsolutePath(profileFolder(3));
    if (!pathExists(folder)) {
        sendMessage(GUI, MessageText(tr("Global profiles could not be refreshed, since %1 does not exist!")).arg(folder));
        return;
    }
    sendMessage(GUI, QStringLiteral("collectFileNames for"), folder);
    const QStringList names = collectFilesBySuffix(folder, QStringLiteral("xml"), 0);
    if (names.isEmpty())
        sendMessage(GUI, QStringLiteral("found no global profiles in"), folder);
    sendMessage(GUI, QStringLiteral("adding names"), names);
    ui->globalProfileComboBox->addItems(names);
}

// ----------------------------------------------------------- profile folders

QString VdxMiscTab::profileFolder(int kind) const
{
    // With a base folder of "/opt/v", kind 2 gives "/opt/v/profiles/combos". Without a mediator
    // the result is the relative "profiles/combos", and the callers pass it through
    // relativeToAbsolutePath() themselves.
    QString folder = m_mediator ? relativeToAbsolutePath(m_mediator->getString(QStringLiteral("defaultVidraxPath")))
                                : QString();
    // The slash is added only behind a non-empty base; otherwise an empty one would turn into
    // "/profiles/" at the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QLatin1String("profiles/");
    switch (kind) {
    case 0: return folder + QLatin1String("audio");
    case 1: return folder + QLatin1String("video");
    case 2: return folder + QLatin1String("combos");
    case 3: return folder + QLatin1String("global");
    default: return folder;
    }
}

// For the suffix "xml", a file "My.Film.XML" matches the name "My.Film", but not "my.film" or
// "My". The path is built from the name found on disk, so it keeps the file's real letter case.
// Symbolic links are passed over, and an empty result means there is no match.
QString VdxMiscTab::findProfileFile(const QString &folder, const QString &name, const QString &suffix) const
{
    // The same rule as the lists: the suffix behind the last dot, in any
    // letter case, and the name before it exactly.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (file.suffix().compare(suffix, Qt::CaseInsensitive) != 0)
            continue;
        if (file.completeBaseName() == name)
            return below(folder, file.fileName());
    }
    return QString();
}

// The encoder folders are searched in the order of profileEncoders() and the first hit wins, so of
// two profiles with the same name under different encoders the earlier encoder's is used.
// encoderFolder is written only on a hit and otherwise keeps what the caller put in.
QString VdxMiscTab::findVideoProfile(const QString &name, QString *encoderFolder) const
{
    if (name.isEmpty())
        return QString();
    const QString videoFolder = relativeToAbsolutePath(profileFolder(1));
    for (const ProfileEncoder &encoder : profileEncoders()) {
        const QString folder = below(videoFolder, encoder.folder);
        if (!QFileInfo(folder).isDir())
            continue;
        const QString path = findProfileFile(folder, name, QStringLiteral("xml"));
        if (!path.isEmpty()) {
            if (encoderFolder)
                *encoderFolder = encoder.folder;
            return path;
        }
    }
    return QString();
}

QString VdxMiscTab::findInProfileFolder(int kind, const QString &name, const QString &suffix) const
{
    if (name.isEmpty())
        return QString();
    const QString folder = relativeToAbsolutePath(profileFolder(kind));
    // Stops here when the folder is missing, so callers see the same empty result as for an
    // unknown name.
    if (!QFileInfo(folder).isDir())
        return QString();
    return findProfileFile(folder, name, suffix);
}

QString VdxMiscTab::findAudioProfile(const QString &name) const
{
    return findInProfileFolder(0, name, QStringLiteral("xml"));
}

QString VdxMiscTab::findCombination(const QString &name) const
{
    return findInProfileFolder(2, name, QStringLiteral("cmb"));
}

// Tells the user about a missing profile itself, so a caller only has to stop and needs no popup
// of its own.
bool VdxMiscTab::checkVideoProfile(const QString &name)
{
    if (isSpecialEntry(name) || !findVideoProfile(name).isEmpty())
        return true;
    sendMessage(POPUP, MessageText(tr("There's no video profile named %1!")).arg(name));
    return false;
}

bool VdxMiscTab::checkAudioProfile(const QString &name)
{
    if (isSpecialEntry(name) || !findAudioProfile(name).isEmpty())
        return true;
    sendMessage(POPUP, MessageText(tr("There's no audio profile named %1!")).arg(name));
    return false;
}

// -------------------------------------------------------------------- lists

void VdxMiscTab::refreshVideoProfiles()
{
    ui->videoProfileComboBox->clear();
    const QString videoFolder = relativeToAbsolutePath(profileFolder(1));
    // The two special entries come first and are offered even when no profile folder exists.
    QStringList names{passthroughEntry(), ignoreEntry()};
    for (const ProfileEncoder &encoder : profileEncoders()) {
        const QString folder = below(videoFolder, encoder.folder);
        if (!QFileInfo(folder).isDir())
            continue;
        // The reserved default profile is no choice.
        const QString reserved = encoder.folder + QLatin1String(" Vidrax Default");
        // The reserved name is built per encoder: in a folder "x264" the profile "x264 Vidrax
        // Default" is left out, while the same name in another encoder's folder would be listed. A
        // name that occurs under two encoders appears twice.
        for (const QString &name : collectFilesBySuffix(folder, QStringLiteral("xml"), 0)) {
            if (name != reserved)
                names << name;
        }
    }
    ui->videoProfileComboBox->addItems(names);
}

void VdxMiscTab::refreshAudioProfiles()
{
    ui->audioProfilesComboBox->clear();
    QStringList names{passthroughEntry(), ignoreEntry()};
    const QString folder = relativeToAbsolutePath(profileFolder(0));
    if (QFileInfo(folder).isDir())
        names << collectFilesBySuffix(folder, QStringLiteral("xml"), 0);
    ui->audioProfilesComboBox->addItems(names);
}

void VdxMiscTab::refreshAVCombos()
{
    sendMessage(INFO, QStringLiteral(" refreshing AV-combos,..."));
    ui->avCombosComboBox->clear();
    const QString folder = relativeToAbsolutePath(profileFolder(2));
    if (!QFileInfo(folder).isDir()) {
        sendMessage(INFO, QStringLiteral("  refreshing AV-combos finished,.."));
        return;
    }
    const QStringList names = collectFilesBySuffix(folder, QStringLiteral("cmb"), 0);
    ui->avCombosComboBox->addItems(names);
    sendMessage(INFO, QStringLiteral("  refreshing AV-combos finished,.."));
    // Hands the fresh names to the receivers of refreshAv, so their combination lists can follow
    // after a save or a delete.
    emit refreshAv(names);
}

// ------------------------------------------------------------- combinations

bool VdxMiscTab::ensureCombosFolder(QString &path)
{
    // The path is set before anything can fail, so the caller's variable holds it even when false
    // is returned. mkpath() also creates missing parent folders, which makes the first save work
    // in a new profile tree.
    path = relativeToAbsolutePath(profileFolder(2));
    if (QFileInfo(path).isDir())
        return true;
    if (QDir().mkpath(path)) {
        sendMessage(GUI, QStringLiteral("profiles folder created"), path);
        return true;
    }
    sendMessage(POPUP, MessageText(tr("Could not create folder %1.")).arg(path));
    return false;
}

bool VdxMiscTab::readCombination(const QString &name, QString &path, QString &video, QString &audio)
{
    path = findCombination(name);
    // A combination without a file yields no parts and an empty file yields one, so both fail the
    // test below with the same popup. "A:*,*:ignore" yields the two parts "A" and "ignore"; a
    // second separator in the text makes three and is refused too.
    const QStringList parts = path.isEmpty() ? QStringList()
                                              : readTextFrom(path, QStringLiteral("auto")).split(comboSeparator);
    if (parts.size() != 2) {
        // path is empty when no file was found; the popup then names the combination instead.
        sendMessage(POPUP, MessageText(tr("Illegal content in %1!")).arg(path.isEmpty() ? name : path));
        return false;
    }
    // Trimming drops a line end or blanks around the names, which would otherwise break the exact
    // comparison with the profile files.
    video = parts.at(0).trimmed();
    audio = parts.at(1).trimmed();
    return true;
}

void VdxMiscTab::on_saveComboPushButton_clicked()
{
    const QString name = ui->avComboNameLineEdit->text().trimmed();
    if (name.isEmpty()) {
        sendMessage(POPUP, tr("You forgot to enter a name for the av-combo."));
        return;
    }
    if (!isValidCombinationName(name)) {
        sendMessage(POPUP, MessageText(tr("'%1' can't be the name of an av-combo: a name may not hold a folder "
                                          "separator or a control character, nor be '.' or '..'."))
                               .arg(name));
        return;
    }
    const QString video = ui->videoProfileComboBox->currentText();
    const QString audio = ui->audioProfilesComboBox->currentText();
    sendMessage(INFO, MessageText(QStringLiteral("save profile, video: %1, audio: %2")).arg(video, audio));
    if (video.isEmpty() || audio.isEmpty()) {
        sendMessage(POPUP, tr("Both audio and video need to be selected."));
        return;
    }
    // Both profiles are checked before the folder is created, so a refused save leaves nothing on
    // disk.
    if (!checkVideoProfile(video)) {
        sendMessage(GUI, QStringLiteral("found no matching video profile for"), video);
        return;
    }
    if (!checkAudioProfile(audio)) {
        sendMessage(GUI, QStringLiteral("found no matching audio profile for"), audio);
        return;
    }
    QString folder;
    if (!ensureCombosFolder(folder))
        return;
    // An existing combination of this name is overwritten without a question; that is how an
    // edited one is stored back.
    const QString path = below(folder, name + QLatin1String(".cmb"));
    sendMessage(GUI, QStringLiteral("saving ") + video + comboSeparator + audio + QStringLiteral(" to"), path);
    // The old file is replaced only once the new one is written completely.
    if (saveTextTo(video + comboSeparator + audio, path) != 0) {
        sendMessage(POPUP, MessageText(tr("Couldn't save %1!")).arg(path));
        return;
    }
    refreshAVCombos();
}

void VdxMiscTab::on_editComboPushButton_clicked()
{
    const QString name = ui->avCombosComboBox->currentText();
    if (name.isEmpty())
        return;
    QString path;
    QString video;
    QString audio;
    if (!readCombination(name, path, video, audio))
        return;
    // All checks come before the first widget is changed, so a broken combination leaves the form
    // as it was.
    if (!isSpecialEntry(video) && findVideoProfile(video).isEmpty()) {
        sendMessage(POPUP, MessageText(tr("There's no video profile named %1!")).arg(video));
        return;
    }
    if (!isSpecialEntry(audio) && findAudioProfile(audio).isEmpty()) {
        sendMessage(POPUP, MessageText(tr("There's no audio profile named %1!")).arg(audio));
        return;
    }
    // A profile may exist on disk and still be missing here, because the list shows the state of
    // its last refresh. The index is needed below, and -1 would clear the selection.
    const int videoIndex = ui->videoProfileComboBox->findText(video, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (videoIndex < 0) {
        sendMessage(POPUP, MessageText(tr("There's no video profile named %1 in video combobox!")).arg(video));
        return;
    }
    const int audioIndex = ui->audioProfilesComboBox->findText(audio, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (audioIndex < 0) {
        sendMessage(POPUP, MessageText(tr("There's no audio profile named %1 in audio combobox!")).arg(audio));
        return;
    }
    ui->avComboNameLineEdit->setText(name);
    ui->videoProfileComboBox->setCurrentIndex(videoIndex);
    ui->audioProfilesComboBox->setCurrentIndex(audioIndex);
}

void VdxMiscTab::on_deleteComboPushButton_clicked()
{
    const QString name = ui->avCombosComboBox->currentText();
    if (name.isEmpty())
        return;
    const QString path = findCombination(name);
    // A file that is already gone is no error: the refresh below simply drops its entry.
    if (!path.isEmpty() && !QFile::remove(path))
        sendMessage(POPUP, MessageText(tr("Couldn't delete %1!")).arg(name));
    refreshAVCombos();
}

void VdxMiscTab::applyAvCombo(const QString &name)
{
    if (name.isEmpty())
        return;
    QString path;
    QString video;
    QString audio;
    if (!readCombination(name, path, video, audio))
        return;
    sendMessage(INFO, MessageText(QStringLiteral("applying video profile: %1 and audio profile: %2")).arg(video, audio));
    QString encoderFolder;
    // encoderFolder is filled by this lookup and stays empty for a special entry, which is why the
    // encoder choice below tests for that case first.
    if (!isSpecialEntry(video) && findVideoProfile(video, &encoderFolder).isEmpty()) {
        sendMessage(POPUP, MessageText(tr("There's no video profile named %1!")).arg(video));
        return;
    }
    if (!isSpecialEntry(audio) && findAudioProfile(audio).isEmpty()) {
        sendMessage(POPUP, MessageText(tr("There's no audio profile named %1!")).arg(audio));
        return;
    }
    // The encoder is the one whose profile folder holds the profile, not a
    // word that happens to occur somewhere in the path.
    const QString encoder = isSpecialEntry(video) ? QStringLiteral("dummy") : handlingForProfileFolder(encoderFolder);
    // Sent only when both names were found or are special, so a receiver never gets half a
    // combination. With a special video entry the encoder is "dummy".
    emit setAV(encoder, video, audio);
}
