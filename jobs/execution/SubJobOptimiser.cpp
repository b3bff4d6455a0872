#include "jobs/execution/SubJobOptimiser.h"

JobOptimizer::JobOptimizer(QObject *parent)
    : QObject(parent)
{
}

void JobOptimizer::optimizeJobs(QStringList &)
{
}

QString JobOptimizer::subJobNumberText(int k, int count)
{
    const int width = qMax(2, QString::number(count).size());
    return QStringLiteral("%1").arg(k, width, 10, QLatin1Char('0'));
}
