#pragma once

#include <QHash>
#include <QString>

// Pixel aspect ratios (PAR), display aspect ratios and frame-rate fractions.
// A PAR text is a ratio "a:b" or a decimal such as "1.422"; a fraction text is
// "numerator/denominator". Both separators mean the same to fractionToDouble.

// Program-wide tables, empty until start-up calls buildFrameRateFractionTable
// once; read-only afterwards.
extern QHash<QString, QString> frameRateFractions; // decimal text ('g', 6 digits) -> fraction text
extern QHash<QString, double> frameRateDecimals;   // fraction text -> its value

// The four standard-definition PAR shapes.
enum ParFamily { ParOther = 0, ParPal43 = 1, ParPal169 = 2, ParNtsc43 = 3, ParNtsc169 = 4 };

int parFamily(const QString &par);
bool isPal43Par(const QString &par);
bool isPal169Par(const QString &par);
bool isNtsc43Par(const QString &par);
bool isNtsc169Par(const QString &par);

// standard: "manual", "generic", "ITU 601" or "MPEG-4"; any other text leaves
// the PAR unchanged. An empty PAR counts as "1:1".
QString adjustParToStandard(const QString &par, const QString &standard);
// Brings "a:1000" ratios and decimals to a known "a:b" where the PAR table
// has one; otherwise to "n:1000" (0 < v < 3, v != 1) or "1:1".
QString normalizePar(const QString &par);
// The ratio the PAR table gives for a decimal (exact key, else the longest key
// the decimal begins with), or the text unchanged.
QString colonParForDecimal(const QString &decimal);
QString convertPar(const QString &par, const QString &standard);

// Display aspect ratio of a width x height frame with the given PAR, as
// "numerator:denominator" and as a decimal text.
QString parToDar(const QString &par, int width, int height);
QString fractionToDecimalString(const QString &par, int width, int height);

// Whether a picture of w x h inside a frame of fw x fh fits the frame size the
// named resize PAR preset stands for.
bool matchesParPreset(int w, int h, int fw, int fh, const QString &preset);

// Keeps a crop (width and height texts, changed in place) at the proportion of
// the reference size; both results are even.
void fitToAspect(bool enabled, double referenceWidth, double referenceHeight, QString &widthText,
                 QString &heightText);

// A track's display turn in degrees clockwise: 90, 180 or 270, and 0 for
// no turn or anything that is no quarter turn.
int quarterTurn(const QString &degrees);

double fractionToDouble(const QString &text);
QString decimalToFraction(double value);
void buildFrameRateFractionTable();
