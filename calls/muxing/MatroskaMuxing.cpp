#include "calls/muxing/MatroskaMuxing.h"

QStringList generateMkvMuxCall(const QStringList &, const QStringList &, const QStringList &, const QString &,
                               const QString &, const QString &, const QString &, const MiscModelJobElement &,
                               double)
{
    return {};
}
