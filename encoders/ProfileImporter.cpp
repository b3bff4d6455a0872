/*
 * Stores the file dialog texts and the pointers that derived importers work with; the pointers are
 * kept as given, without a null check, and the destructor deletes none of them.
 */
#include "encoders/ProfileImporter.h"

#include <QObject>

ProfileImporter::ProfileImporter(QWidget *parent, QObject *firstCollaborator, QObject *secondCollaborator,
                                 ModelGuiMediator *mediator, QObject *thirdCollaborator)
    : m_filter(QObject::tr("Input") + QLatin1String(" (*.*)"))
    , m_caption(QObject::tr("Select profile file"))
    , m_firstCollaborator(firstCollaborator)
    , m_secondCollaborator(secondCollaborator)
    , m_mediator(mediator)
    , m_thirdCollaborator(thirdCollaborator)
    , m_parent(parent)
{
}

ProfileImporter::~ProfileImporter() = default;
