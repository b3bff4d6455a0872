#pragma once

#include <QString>
#include <QStringList>

class StreamNode;

// The colour description and HDR metadata of a source as its analysis
// reports it (MediaInfo's texts), turned into what x265 writes into its
// stream again.
namespace HdrMetadata {

// x265's --master-display value, "G(x,y)B(x,y)R(x,y)WP(x,y)L(max,min)" in
// its units (0.00002 for chromaticity, 0.0001 cd/m2 for luminance), from
// MediaInfo's "Mastering display color primaries" (a named set or
// "R: x=... y=..., G: ..., B: ..., White point: ...") and "Mastering display
// luminance" ("min: 0.0050 cd/m2, max: 1000 cd/m2"). Empty when either
// can't be read.
QString x265MasterDisplay(const QString &primaries, const QString &luminance);

// x265's --max-cll value "<MaxCLL>,<MaxFALL>" from "1000 cd/m2" and
// "400 cd/m2"; empty without a content light level.
QString x265MaxCll(const QString &maxCll, const QString &maxFall);

// The x265 options that describe the picture as the source is described:
// primaries, transfer, matrix and range, and for PQ the mastering display
// and light levels with HDR10 signalling. When the picture is tone-mapped
// to SDR on its way, BT.709 throughout.
QStringList x265ColourArguments(const StreamNode *stream, bool toneMappedToSdr);

// The options that flag a tone-mapped picture as BT.709 for an encoder
// (model object name) that says colours in options of its own, in the form
// it takes them: Kvazaar's VUI, vpxenc's VP9 colour space. Empty where the
// encoder writes no colour description (VP8, Xvid, the hardware encoders)
// or describes the picture itself (x264, x265).
QStringList sdrColourArguments(const QString &encoderName, bool vp9);

// An encoder call with arguments in place of the options of the same names
// it held ("--x v" and "--x=v" forms), set in front of its output option
// ("-o" or "--output"). Empty, with error set, when the call can't be read
// or stored again; unchanged when it has no output option.
QString withColourArguments(const QString &call, const QStringList &arguments, QString *error);

} // namespace HdrMetadata
