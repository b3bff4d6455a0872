#pragma once

#include "core/model/VidraxModel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The program-wide settings: default folders, tool paths, tool capabilities,
// automatic choices, container and naming options, thumbnails, window
// behaviour, diagnostics and notifications. Everything reads and writes its
// fields through the generic model operations by name.
//
// Rules the fields carry:
// - Tool-path fields (named after the tools) take only an empty text or the
//   path of a file that can be started (an existing regular executable file,
//   or a ".jar" started through java); anything else is refused, also when it
//   comes from a defaults file or a global profile.
// - "customMkvmergeAddition" is kept as plain text. Whoever builds the mkvmerge
//   call splits it with CommandText::splitArguments and appends the pieces as
//   separate arguments; it never reaches a shell.
// - "sslEmailSMTPPassword" lives in the keychain (Platform::credentialStore())
//   under the key passwordKey(): it is never written to an XML form, never
//   traced, never compared; a value still found in an old file is moved to
//   the keychain and the file is rewritten without it.
class GlobalDataModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit GlobalDataModel(QObject *parent = nullptr);
    ~GlobalDataModel() override;

    // The table of tool name -> configured path, refreshed on every call. The
    // model owns it; the pointer stays valid for the model's life.
    QHash<QString, QString> *toolPaths();

    void adjustToMainTab(const VidraxModel *mainTab);
    void adjustToMainTabOutput(const VidraxModel *mainTab);
    void adjustToMainTabInput(const VidraxModel *mainTab);
    void adjustToMainTabTempPath(const VidraxModel *mainTab);
    void adjustToMainTabOutputDir(const VidraxModel *mainTab);

    // Full paths of the ".qss" files below the program folder's "styles".
    static QStringList listStyleSheets();

    // True when the current settings equal "GlobalDataModelDefaults.xml" in
    // the settings folder, or when there is no such file.
    bool equalsDefaults(const QString &settingsFolder);

    // The 38 tool-path field names, in the tool table's order.
    static QStringList toolNames();
    // The fields the configuration tab keeps out of the saved form.
    static QStringList savedFormExclusions();
    // The keychain key of the mail password.
    static QString passwordKey();

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

protected:
    void takeSecretFromFile(const QString &field, const QString &value, SecretStored done) override;

private:
    void initFields();
    void loadPasswordFromKeychain();
    void storePassword(const QString &password, SecretStored done);
    void followOwnChanges(const VidraxModel *model, const QSet<QString> &changes);

    QHash<QString, QString> *m_toolTable;
    QString m_keychainPassword;   // what the keychain holds (or is being given)
    bool m_passwordTouched = false;
};
