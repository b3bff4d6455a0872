/*
 * Keeps a list of display adapter names and picks from it the cards listed in cudaCapable. Both
 * constructors fill the list through readCards, and supportedCards filters it anew on each call.
 */
#include "app/tools/CheckForNVIDIAcard.h"

#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "platform/SystemInfo.h"

namespace {

// Adapter descriptions as the system registry lists them; there is no such
// registry here, so the list stays empty.
QStringList systemAdapterNames()
{
    const QString value = Platform::registryValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Video"),
        QStringLiteral("Device Description"));
    return value.isEmpty() ? QStringList() : QStringList{value};
}

} // namespace

CheckForNVIDIAcard::CheckForNVIDIAcard(QObject *parent)
    : QObject(parent)
{
    readCards(systemAdapterNames());
}

CheckForNVIDIAcard::CheckForNVIDIAcard(QObject *parent, const QStringList &adapterNames)
    : QObject(parent)
{
    readCards(adapterNames);
}

void CheckForNVIDIAcard::readCards(const QStringList &adapterNames)
{
    m_cards = adapterNames;
    // The message is sent before duplicates are dropped, so it shows the names as they were
    // received.
    sendMessage(PROCESSING, QStringLiteral("Detected graphic cards"), m_cards);
    m_cards.removeDuplicates();
}

QStringList CheckForNVIDIAcard::supportedCards() const
{
    QStringList supported;
    for (const QString &card : m_cards) {
        // The prefix test is case sensitive. For example, "NVIDIA GeForce GTX 480/PCIe/SSE2" loses
        // the vendor name, is cut at the first slash and is looked up as "GeForce GTX 480".
        if (!card.startsWith(QLatin1String("NVIDIA")))
            continue;
        QString name = card;
        name.remove(QStringLiteral("NVIDIA"));
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            name.truncate(slash);
        name = name.trimmed();
        if (cudaCapable.contains(name))
            supported << name;
    }
    return supported;
}
