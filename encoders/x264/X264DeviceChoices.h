#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Choice texts the device, level and rate-control rules compare field values
// with and build element lists from. They pass through the translation lookup
// like the choice lists of the model, so comparisons stay exact.
namespace x264choice {

inline QString unrestricted() { return QObject::tr("unrestricted"); }
inline QString dxva() { return QObject::tr("DXVA"); }
inline QString bluRay() { return QObject::tr("Blu-ray/AVCHD"); }
inline QString avcIntra() { return QObject::tr("AVC-Intra"); }

inline QString disabled() { return QObject::tr("disabled"); }
inline QString strict() { return QObject::tr("strict"); }
inline QString normal() { return QObject::tr("normal"); }

inline QString base() { return QObject::tr("Base"); }
inline QString mainProfile() { return QObject::tr("Main"); }
inline QString high() { return QObject::tr("High"); }
inline QString high10() { return QObject::tr("High10"); }
inline QString high422() { return QObject::tr("High4:2:2"); }
inline QString high444() { return QObject::tr("High4:4:4"); }
inline QString noProfile() { return QObject::tr("None"); }

// This x264 is one binary for 8 and 10 bit; 9 bit does not exist any more.
inline QString eightBit() { return QObject::tr("8-bit"); }
inline QString tenBit() { return QObject::tr("10-bit"); }

inline QString joined(const QStringList &elements) { return elements.join(QStringLiteral(" ### ")); }

} // namespace x264choice
