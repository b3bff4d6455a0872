#pragma once

#include <QString>

class VidraxModel;

// What the encoder models take over from the models they follow in the same
// way: the output size and rate of the filtering settings, the size
// calculator's bitrate and target size, the program's output folders, and the
// full refresh a change of the restriction choice asks for.

// Applies one changed field of a followed model; false when the name is not
// one of these.
bool followSizeAndCalculatorField(VidraxModel &model, const VidraxModel &sender, const QString &name);
// The calculator's file size becomes the target size while the target mode
// is "custom" and the two differ by a step (0.1 MiB) or more.
void adoptCalculatedTargetSize(VidraxModel &model, const VidraxModel &calculator);
// "main_output" and "main_defaultOutput" from the program-wide settings.
void copyOutputPaths(VidraxModel &model, const VidraxModel &global);
