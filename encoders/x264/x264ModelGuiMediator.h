#pragma once

#include "core/gui/ModelGuiMediator.h"

#include <QString>

#include <memory>

class x264Model;
class X264SettingsStringImporter;

// The mediator of the x264 settings tab. Beyond binding fields and widgets
// (the base) it applies x264 presets and tunes as ordered field assignments,
// switches the tab's pages and imports the settings text x264 writes into its
// streams.
//
// Every assignment goes through ModelGuiMediator::setValue, so the x264 logic
// service reacts to it before the next one: later steps see the maxima and
// values that earlier ones changed. A value a field refuses is dropped and
// the list goes on.
class x264ModelGuiMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    x264ModelGuiMediator(QObject *parent, x264Model *model);
    ~x264ModelGuiMediator() override;

    // Page menu of the x264 tab: "Main", "Timecodes", "Imports/Additions".
    void handleTrigger(const QString &actionText, const QString &tabName) override;

    // A preset of encoderPresets ("none" changes nothing); an unknown name
    // gets the medium base only.
    void applyPreset(const QString &preset);
    void applySelectedPreset();
    // A tune of x264Tunes; "none" and unknown names change nothing.
    void applyTune(const QString &tune);
    void applySelectedTune();

    // The "Encoding settings" text of an x264 stream: the medium preset as
    // the starting point, then every setting the text names.
    void importSettingsString(const QString &settings);

private:
    void applyMediumPreset(bool isBase, bool isBluRay);
    void applyUltrafastPreset(bool isBluRay);
    void applySuperfastPreset(bool isBluRay);
    void applyVeryfastPreset(bool isBluRay);
    void applyFasterPreset(bool isBluRay);
    void applyFastPreset(bool isBluRay);
    void applySlowPreset(bool isBluRay);
    void applySlowerPreset(bool isBase, bool isBluRay, bool isDXVA);
    void applyVeryslowPreset(bool isBase, bool isBluRay, bool isDXVA);
    void applyPlaceboPreset(bool isBase, bool isBluRay, bool isDXVA);

    void applyFilmTune();
    void applyAnimationTune();
    void applyGrainTune();
    void applyStillimageTune();
    void applyPsnrTune();
    void applySsimTune();
    void applyFastdecodeTune();
    void applyZerolatencyTune();

    // The field's maximum, and the smaller of it and value.
    int maximumOf(const QString &field) const;
    int atMostMaximum(const QString &field, int value) const;
    void setSubpel(int mode);
    void weightReferencesUnlessBluRay(bool isBluRay);
    void allowP4x4();
    // Deblocking on, strength and threshold alike; the two psy strengths.
    void setDeblockingAndPsy(int deblocking, double rateDistortion, double trellis);

    std::unique_ptr<X264SettingsStringImporter> m_importer;
};
