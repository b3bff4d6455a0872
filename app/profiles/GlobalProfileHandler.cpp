/*
 * Writes the main window's settings models to XML profile files, and checks, deletes and requests
 * the loading of such files. Saving asks for a target, collects the parent's children into one
 * document, writes it and then refreshes the tab's list. Loading and deleting by name deal with
 * empty and unsuitable names first, and only then build a path below the settings folder. The home
 * folder has to be set before any of this, since paths and folder creation both start from it.
 */
#include "app/profiles/GlobalProfileHandler.h"

#include "core/ProgramVersion.h"

#include "core/gui/Presenter.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/InterfaceLock.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxModel.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const QString profilesFolderName = QStringLiteral("profiles");
const QString globalFolderName = QStringLiteral("global");
const QString profileSuffix = QStringLiteral(".xml");

// "folder/name", or the bare name for an empty folder (then relative to the
// current directory).
QString below(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The models a profile holds: settings models whose object name ends in
// "Model"; the calculator's state is no setting.
bool belongsInProfile(const QString &objectName)
{
    return objectName.endsWith(QLatin1String("Model")) && objectName != QLatin1String("CalculatorModel");
}

} // namespace

// The object name does not end in "Model", so the saving loop passes over the handler itself,
// which is a child of the same parent.
GlobalProfileHandler::GlobalProfileHandler(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("GlobalProfileHandler"));
}


void GlobalProfileHandler::setHomeDir(const QString &homeDir)
{
    m_homeDir = homeDir;
}

void GlobalProfileHandler::setMiscTab(QObject *miscTab)
{
    m_miscTab = miscTab;
    if (!miscTab)
        return;
    // The tab is known only as a QObject, so signals and slots are matched by signature text at
    // run time; a renamed one still compiles.
    checkedConnect(miscTab, SIGNAL(deleteGlobalProfile(QString)), this, SLOT(deleteGlobalProfile(QString)));
    checkedConnect(miscTab, SIGNAL(saveGlobalProfile()), this, SLOT(saveGlobalProfile()));
    checkedConnect(miscTab, SIGNAL(loadGlobalProfile(QString)), this, SLOT(loadGlobalProfile(QString)));
}

// Only a whole name of "." or ".." is refused, so "night..v2" passes. An empty name passes too;
// callers handle it before they ask.
bool GlobalProfileHandler::isValidProfileName(const QString &name)
{
    // Names come from the tab's list and from the command line; none may
    // lead out of the profile folder.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// True means refused, with the error already sent, so a caller only has to leave.
bool GlobalProfileHandler::refuseInvalidName(const QString &name)
{
    if (isValidProfileName(name))
        return false;
    sendMessage(ERROR, MessageText(tr("\"%1\" is no global profile name; a name may not hold a folder separator or "
                          "be \"..\"."))
                           .arg(name));
    return true;
}

// Builds the path without creating or checking anything. The suffix is added to whatever comes in,
// so names are passed without it: "night" ends in "profiles/global/night.xml".
QString GlobalProfileHandler::profilePath(const QString &name) const
{
    const QString folder = below(below(relativeToAbsolutePath(m_homeDir), profilesFolderName), globalFolderName);
    return folder + QLatin1Char('/') + name + profileSuffix;
}

// ------------------------------------------------------------------- saving

void GlobalProfileHandler::saveGlobalProfile()
{
    sendMessage(GUI, QStringLiteral("---- saveGlobalProfile ----"));
    const QString path = savenameForGlobalProfile();
    sendMessage(GUI, QStringLiteral(" text"), path);
    // Empty stands for a cancelled dialog as well as for a folder that could not be created.
    if (path.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> text is empty"));
        return;
    }
    if (!saveProfileTo(path)) {
        // saveTextTo has reported the failed write; the old file is untouched.
        sendMessage(ERROR, MessageText(tr("Couldn't save the global profile %1")).arg(path));
        return;
    }
    sendMessage(GUI, QStringLiteral("  calling refresh on MiscTab"));
    refreshMiscTab();
    sendMessage(GUI, QStringLiteral("---- saveGlobalProfile finished ----"));
}

bool GlobalProfileHandler::saveProfileTo(const QString &path)
{
    QDomDocument document;
    QDomElement root = document.createElement(ModelXml::globalProfileElementName());
    root.setAttribute(QStringLiteral("version"), ::programVersion());

    sendMessage(GUI, QStringLiteral(" grabbing children,.."));
    // Without a parent the list is empty and the file gets a root element alone.
    const QObjectList children = parent() ? parent()->children() : QObjectList();
    sendMessage(GUI, QStringLiteral("  children count"), children.size());
    for (QObject *child : children) {
        const QString name = child->objectName();
        auto *model = qobject_cast<VidraxModel *>(child);
        // Both tests are needed: the name leaves out the calculator, and the cast leaves out
        // children that are merely named like a model and have no toXml to call.
        if (!belongsInProfile(name) || !model) {
            sendMessage(GUI, QStringLiteral("   skipping child"), name);
            continue;
        }
        sendMessage(GUI, MessageText(QStringLiteral("   converting %1 to XML and appending to root")).arg(name));
        const QDomElement element = model->toXml(name, document);
        // A model that yields a null element is left out of the file, and the save goes on.
        if (!element.isNull())
            root.appendChild(element);
    }
    document.appendChild(root);

    sendMessage(GUI, QStringLiteral("  saveXMLTo document"), path);
    // Attributes in name order, so one state always gives the same file.
    return saveTextTo(ModelXml::xmlText(document), path) == 0;
}

QString GlobalProfileHandler::savenameForGlobalProfile()
{
    sendMessage(GUI, QStringLiteral("savenameForGlobalProfile called,.."));
    // The folder is made before the dialog opens, so the dialog has an existing place to start in;
    // it stays even when the user cancels.
    const QString folder = globalProfileFolder();
    if (folder.isEmpty())
        return QString();
    sendMessage(GUI, QStringLiteral("opening savenameForGlobalProfile file dialog"));
    QString chosen = presenter()->getSaveFileName(nullptr, tr("Save global profile"), folder,
                                                  tr("profile") + QStringLiteral(" (*.xml)"));
    if (chosen.isEmpty())
        return chosen;
    // Case is ignored here: "night.XML" is kept, "night" becomes "night.xml" and "night.v2"
    // becomes "night.v2.xml".
    if (!chosen.endsWith(profileSuffix, Qt::CaseInsensitive))
        chosen += profileSuffix;
    return chosen;
}

// Works one level at a time because QDir::mkdir does not create missing parents. The settings
// folder itself must therefore exist, or the first mkdir fails. A plain file named "profiles" ends
// the same way: it is no folder, and mkdir cannot replace it.
QString GlobalProfileHandler::globalProfileFolder()
{
    const QString home = relativeToAbsolutePath(m_homeDir);
    sendMessage(GUI, QStringLiteral("m_homeDir"), m_homeDir);
    const QString profiles = below(home, profilesFolderName);
    sendMessage(GUI, QStringLiteral("profilePath(1)"), profiles);
    if (!QFileInfo(profiles).isDir()) {
        // An empty home means the current directory, in step with below(), which then gave the
        // bare "profiles".
        if (!QDir(home.isEmpty() ? QStringLiteral(".") : home).mkdir(profilesFolderName)) {
            sendMessage(ERROR, tr("could not create profiles subfolder in home dir."));
            return QString();
        }
        sendMessage(GUI, QStringLiteral("profiles folder created"));
    }
    sendMessage(GUI, QStringLiteral("profilePath(2)"), profiles);
    const QString global = below(profiles, globalFolderName);
    if (!QFileInfo(global).isDir()) {
        if (!QDir(profiles).mkdir(globalFolderName)) {
            sendMessage(ERROR, tr("could not create global profiles subfolder in profiles dir."));
            return QString();
        }
        sendMessage(GUI, QStringLiteral("global folder created"));
    }
    return global;
}

// ------------------------------------------------------------------ loading

void GlobalProfileHandler::loadGlobalProfile(const QString &name)
{
    sendMessage(GUI, QStringLiteral("loading global profile named"), name);
    if (name.isEmpty())
        return;
    if (refuseInvalidName(name)) {
        sendMessage(ERROR, tr("Couldn't load GlobalProfile"), name);
        return;
    }
    // Held through the check and the load itself; released on every way out.
    const InterfaceHold hold;
    if (!profileFileExists(name, false)) {
        // Nothing to load: the main window is not asked to read a file that
        // is not there.
        sendMessage(ERROR, tr("Couldn't load GlobalProfile"), name);
        return;
    }
    emit loadGlobal(profilePath(name), true);
}

// Only checks: unlike loadGlobalProfile it emits no loadGlobal, so a true result has loaded
// nothing yet.
bool GlobalProfileHandler::loadGlobalProfileFile(const QString &nameOrPath, bool isFullPath)
{
    if (nameOrPath.isEmpty())
        return true;
    // A full path holds separators by nature, so only bare names go through the name check.
    if (!isFullPath && refuseInvalidName(nameOrPath))
        return false;
    const InterfaceHold hold;
    return profileFileExists(nameOrPath, isFullPath);
}

bool GlobalProfileHandler::profileFileExists(const QString &nameOrPath, bool isFullPath)
{
    sendMessage(GUI, QStringLiteral("loading GlobalProfile"), nameOrPath);
    sendMessage(GUI, QStringLiteral(" isFullPath"), isFullPath);
    sendMessage(GUI, QStringLiteral(">>>>>>>>>> loading GlobalProfile START <<<<<<<<<<"));
    const QString path = isFullPath ? relativeToAbsolutePath(nameOrPath) : profilePath(nameOrPath);
    sendMessage(GUI, QStringLiteral("  full path"), path);
    // A folder at that path does not count as a profile. The popup shows the argument as given;
    // the resolved path goes to the GUI trace above.
    if (!QFileInfo(path).isFile()) {
        sendMessage(POPUP, MessageText(tr("There's no global profile at: %1")).arg(nameOrPath));
        return false;
    }
    return true;
}

// ----------------------------------------------------------------- deleting

void GlobalProfileHandler::deleteGlobalProfile(const QString &name)
{
    // An empty name would otherwise resolve to a file called just ".xml" in the profile folder.
    if (name.isEmpty())
        return;
    sendMessage(GUI, QStringLiteral("deleteGlobalProfile"), name);
    if (refuseInvalidName(name))
        return;
    const QString path = profilePath(name);
    QFile file(path);
    // A file that is already gone is no failure: the removal is skipped and the tab is still told
    // to refresh its list.
    if (file.exists() && !file.remove()) {
        sendMessage(POPUP, tr("Could not delete "), name);
        return;
    }
    refreshMiscTab();
}

void GlobalProfileHandler::refreshMiscTab()
{
    // The QPointer turns null when the tab is destroyed, so a later call ends here.
    if (!m_miscTab)
        return;
    // The slot is found by name at run time, and the call fails if the tab has none. Being direct,
    // it has finished when this returns.
    if (!QMetaObject::invokeMethod(m_miscTab, "refreshGlobalProfiles", Qt::DirectConnection))
        sendMessage(ERROR, MessageText(QStringLiteral("Couldn't call refreshGlobalProfiles on %1")).arg(m_miscTab->objectName()));
}
