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

// Whether an input's transfer description is a high-dynamic-range curve (PQ
// or HLG, in any spelling the analysers use).
bool isHdrTransfer(const QString &inputTransfer);

// The VUI value x264 writes for one colour property of an input with the
// adjust-to-input switch on, whether or not the user switched the property
// on: the input's own description, so a result is flagged as its source is.
// Empty when nothing is to be written (undescribed input). A PQ or HLG input
// is tone-mapped for 8-bit x264, so its result is described as BT.709.
QString x264VuiPrimesForInput(const QString &inputPrimes, const QString &inputTransfer);
QString x264VuiTransferForInput(const QString &inputTransfer);
QString x264VuiMatrixForInput(const QString &derivedMatrix, const QString &inputTransfer);
