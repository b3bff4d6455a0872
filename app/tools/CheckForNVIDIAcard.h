#pragma once

#include <QObject>
#include <QStringList>

// Looks for display adapters that the CUDA encoder supports. The adapter names
// come from the system's display adapter list; this platform offers none to a
// program, so a check started with the default constructor finds no card.
class CheckForNVIDIAcard : public QObject
{
    Q_OBJECT
public:
    explicit CheckForNVIDIAcard(QObject *parent);
    // With the adapter names already known (duplicates allowed).
    CheckForNVIDIAcard(QObject *parent, const QStringList &adapterNames);

    QStringList cards() const { return m_cards; }
    // The adapters whose names, without "NVIDIA" and anything after a "/",
    // are keys of the cudaCapable table, in adapter order.
    QStringList supportedCards() const;

private:
    void readCards(const QStringList &adapterNames);

    QStringList m_cards;
};
