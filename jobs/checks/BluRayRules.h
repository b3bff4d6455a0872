#pragma once

#include <QString>

class VidraxModel;

// The frame rate, scan and frame size combinations Blu-ray and AVCHD players
// accept, enforced when the filtering settings restrict the output to those
// players. Rates match with NTSC tolerance (23.976 is 24000/1001).

// "" when the settings pass or are not restricted, else the refusal.
QString checkFramerateRestrictions(const VidraxModel *filteringModel, const VidraxModel *x264Model,
                                   const VidraxModel *xvidModel);
// Whether frameRate is allowed with the current scan type and frame size.
bool checkFramerateAVC(double frameRate, const VidraxModel *filteringModel, const VidraxModel *x264Model);
// Applies the x264 soft-pulldown factor to frameRate (the caller sees the new
// rate) and answers checkFramerateAVC for it.
bool checkFramerateX264Pulldown(double &frameRate, const VidraxModel *filteringModel, const VidraxModel *x264Model);
