#pragma once

#include "core/gui/ModelGuiMediator.h"

#include <QString>

class x265Model;

// The mediator of the x265 settings tab. Beyond binding fields and widgets
// (the base) it applies x265 presets and tunes as ordered field assignments.
// Every assignment goes through ModelGuiMediator::setValue, so the x265 logic
// service reacts to it before the next one; a value a field refuses is
// dropped and the list goes on.
class x265ModelGuiMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    x265ModelGuiMediator(QObject *parent, x265Model *model);

    // The preset or tune chosen in the model's "x265Presets" / "x265Tune".
    void applySelectedPreset();
    void applySelectedTune();
    // "none" changes nothing; any other preset starts from the defaults,
    // "medium" and unknown names add nothing to them.
    void applyPreset(const QString &name);
    // "none" and unknown names change nothing.
    void applyTune(const QString &name);
    // The values every preset starts from.
    void applyDefaults();
};
