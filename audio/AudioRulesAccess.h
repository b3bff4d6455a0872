#pragma once

#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QLatin1String>
#include <QString>

// Small readers the audio rules share. Formats, mixing modes and profiles are
// named by their position in the shared audio vocabulary, so that translated
// texts compare equal.
namespace AudioRulesAccess {

enum Format { Aac = 0, Mp3 = 1, Ogg = 2, Ac3 = 3, Flac = 4, Pcm = 5, Dts = 6, Opus = 7 };
enum Mix { DontChange = 0, Mono = 1, ToStereo = 2, ToStereoDpl2 = 4, To51 = 8, Custom = 9 };
enum AacProfile { LowComplexity = 0, HighEfficiency = 1, HighEfficiencyV2 = 2, AutoProfile = 3 };

inline const QString &format(Format which) { return audioFormats.at(which); }
inline const QString &mix(Mix which) { return downmixModes.at(which); }
inline const QString &aacProfile(AacProfile which) { return aacProfiles.at(which); }

inline bool flag(const VidraxModel *model, const char *field) { return model->getBool(QLatin1String(field)); }
inline QString text(const VidraxModel *model, const char *field) { return model->getString(QLatin1String(field)); }
inline int number(const VidraxModel *model, const char *field) { return model->getInt(QLatin1String(field)); }

inline bool targetIs(const VidraxModel *model, Format which)
{
    return text(model, "audioTargetFormat") == format(which);
}

// Mixing choices that end in stereo all begin with this text.
inline bool isStereoMix(const QString &downMix) { return downMix.startsWith(mix(ToStereo)); }

} // namespace AudioRulesAccess
