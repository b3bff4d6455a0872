#include "core/process/ProbeListings.h"

#include "core/process/ToolInputKey.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace ProbeListings {

namespace {

struct Kept
{
    Listing listing;
    qint64 size = -1;
    QDateTime modified;
};

// A listing of a short file is a few tens of kilobytes; the last inputs
// opened are kept, which a queue of short clips runs through in turn.
constexpr int keptInputs = 64;

struct Store
{
    QMutex mutex;
    QHash<QString, Kept> kept;
    QStringList order; // oldest first
};

Store &store()
{
    static Store listings;
    return listings;
}

} // namespace

void keep(const QString &program, const QString &input, const Listing &listing)
{
    const QFileInfo file(input);
    if (program.isEmpty() || !file.isFile())
        return;
    Store &listings = store();
    const QMutexLocker lock(&listings.mutex);
    const QString at = toolInputKey(program, input);
    listings.order.removeOne(at);
    listings.order << at;
    listings.kept.insert(at, Kept{listing, file.size(), file.lastModified()});
    while (listings.order.size() > keptInputs)
        listings.kept.remove(listings.order.takeFirst());
}

bool find(const QString &program, const QString &input, Listing *listing)
{
    if (program.isEmpty() || input.isEmpty())
        return false;
    Store &listings = store();
    const QMutexLocker lock(&listings.mutex);
    const auto found = listings.kept.constFind(toolInputKey(program, input));
    if (found == listings.kept.constEnd())
        return false;
    const QFileInfo file(input);
    if (!file.isFile() || file.size() != found->size || file.lastModified() != found->modified)
        return false;
    *listing = found->listing;
    return true;
}

} // namespace ProbeListings
