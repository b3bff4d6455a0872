#pragma once

#include <QSet>
#include <QString>

class VidraxModel;

// The output facts of the filtering settings and the calculator's bitrate
// and size, copied into an encoder model from the changed field names of any
// model (the sender's name is not looked at). Each copy is a set of its own,
// so the encoder's logic service runs for it. A calculated size closer than
// 0.1 MB to the current target size changes nothing.
void copyOutputAndCalculatorChanges(VidraxModel &encoder, const VidraxModel &sender, const QSet<QString> &changes);

// The calculated size as the new target size, unless it lies within 0.1 MB.
void takeCalculatedFilesize(VidraxModel &encoder, const VidraxModel &calculator);
