#pragma once

#include <QString>

class ModelGuiMediator;
class QObject;
class QWidget;

// Base of the importers that fill a settings area from outside data (a
// pasted command line, a profile file). Every field is written through the
// area's mediator, so its logic runs at once and its widgets follow.
class ProfileImporter
{
public:
    // The collaborators are objects an importer may need besides the
    // mediator (other areas' mediators or models); none is owned.
    ProfileImporter(QWidget *parent, QObject *firstCollaborator, QObject *secondCollaborator,
                    ModelGuiMediator *mediator, QObject *thirdCollaborator);
    virtual ~ProfileImporter();

    ProfileImporter(const ProfileImporter &) = delete;
    ProfileImporter &operator=(const ProfileImporter &) = delete;

    virtual QString name() const = 0;
    // Imports from a source the importer picks itself (a file dialog).
    virtual void import() = 0;
    virtual void import(const QString &input) = 0;

protected:
    QString m_filter;  // name filter for a file dialog
    QString m_caption; // caption of that dialog
    QObject *m_firstCollaborator;
    QObject *m_secondCollaborator;
    ModelGuiMediator *m_mediator;
    QObject *m_thirdCollaborator;
    QWidget *m_parent;
};
