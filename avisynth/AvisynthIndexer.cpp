#include "avisynth/AvisynthIndexer.h"

AvisynthIndexer::AvisynthIndexer(const VidraxModel *filteringModel, const VidraxModel *mainTabModel, QObject *parent)
    : QObject(parent)
    , m_filteringModel(filteringModel)
    , m_mainTabModel(mainTabModel)
{
    setObjectName(QStringLiteral("AvisynthIndexer"));
}

AvisynthIndexer::~AvisynthIndexer() = default;

void AvisynthIndexer::setToolPath(const QString &toolName, const QString &path)
{
    m_toolPaths.insert(toolName, path);
}

QString AvisynthIndexer::toolPath(const QString &) const
{
    return QString();
}

QString AvisynthIndexer::getIndexCall(const QString &, const QString &) const
{
    return QString();
}

void AvisynthIndexer::createIndexFiles(const QHash<QString, QString> &)
{
    emit indexingIsFinished();
}

bool AvisynthIndexer::softTelecineFromLog(const QString &, int *, int *)
{
    return false;
}

bool AvisynthIndexer::parseFfmsIndexProgress(const QString &, int *, QString *)
{
    return false;
}
