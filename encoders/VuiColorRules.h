#pragma once

#include <QString>

class VidraxModel;
class VidraxModelService;

// The VUI colour rules that every H.264/HEVC settings area with the same VUI
// field names shares (vuiColorPrimes, vuiColorPrimesValue,
// adjustVUIColorPrimesToInput, source_inputColorPrimes, ...). Each works on
// the model it is given and writes only through the given service, so the
// model's services see every change as their own rules would.

// Enable a value field exactly when its switch is on.
void enableVUIVideoFormatValue(VidraxModelService *service, VidraxModel *model, bool on);
void enableVUIRangeValue(VidraxModelService *service, VidraxModel *model, bool on);
void enableVUIColorPrimesValue(VidraxModelService *service, VidraxModel *model, bool on);
void enableVUITransferValue(VidraxModelService *service, VidraxModel *model, bool on);
void enableVUIChromaLocationValue(VidraxModelService *service, VidraxModel *model, bool on);

// Derive a value field from the input's colour description when its
// adjust-to-input switch is on; otherwise leave the value to the user and
// make it editable while its switch is on.
void adjustVUIColorMatrixValue(VidraxModelService *service, VidraxModel *model);
void adjustVUIColorPrimesValue(VidraxModelService *service, VidraxModel *model);
void adjustVUIColorTransferValue(VidraxModelService *service, VidraxModel *model);

// All three derivations, matrix first: a new input can change any of its
// colour facts, and each value must follow the input it belongs to.
void adjustVUIColorValuesToInput(VidraxModelService *service, VidraxModel *model);

// The pure mappings behind the derivations: an input's description (as the
// analysers report it, any letter case) to the encoder's VUI name.
QString vuiColorMatrixForInput(const QString &inputMatrix, int width, int height);
QString vuiColorPrimesForInput(const QString &inputPrimes);
QString vuiColorTransferForInput(const QString &inputTransfer);
