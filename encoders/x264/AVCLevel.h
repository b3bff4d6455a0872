#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>

class VidraxModel;

// H.264 levels: their order, their bitrate, buffer and picture-buffer limits,
// which level an encode needs, and adapting an encoder model to a level.
//
// Levels travel as texts: "1.0", "1b", "1.1" ... "5.2" and "unrestricted";
// "N" and "N.0" are the same level; the CUDA model also uses "auto". Limits
// come from the program-wide level tables (core/tables/ResourceTables.h).
//
// A stateless base of the logic services of the H.264 encoder areas (the x264
// one and the CUDA one): the calculations keep nothing between calls and read
// the model's fields by name; x264-only steps test the object name
// "x264Model". The adjusting operations write only through the service's
// doSet/setValue, so every change they make runs all services of the model.
//
// Medium caps never raise a limit: a disc medium lowers what the level
// allows, and only where the level itself sets no limit does the cap stand
// in for it. Minimising the level for the input stores the level the input
// needs on every device and bounds the VBV by that level, so the level the
// call declares is one the stream keeps.
class AVCLevel : public VidraxModelService
{
public:
    AVCLevel();
    ~AVCLevel() override;

    // --- the whole adjustment to a level and its steps
    void adjustToLevel(VidraxModel *model, const QString &level);
    void minimizeLevelForInput(VidraxModel *model);
    void applyLevelLimits(VidraxModel *model, const QString &level);
    void applyRateLimits(VidraxModel *model, int maxBitrate, int maxBuffer);
    void adjustMaxReferences(VidraxModel *model);
    void adjustP4x4(VidraxModel *model, const QString &level);

    // --- limits of a level (kbit/s, kbit, bytes)
    static int maxBitrateForLevel(const VidraxModel *model, const QString &level);
    static int maxBufferForMainLevel(const QString &level);
    static int maxBufferForLevel(const VidraxModel *model, const QString &level);
    static int maxDpbForLevel(const QString &level);
    static void mediumBitrateCap(const VidraxModel *model, int &limit);
    static void mediumBufferCap(const VidraxModel *model, int &limit);

    // --- frame figures of a model
    static double frameBytes(const VidraxModel *model);
    static double referenceBytes(const VidraxModel *model, double frameBytes);

    // --- the level an encode needs
    static QString levelForBuffer(const VidraxModel *model);
    static void minLevelForHardware(QString &level, const VidraxModel *model);
    static void minLevelForBitrate(QString &level, const VidraxModel *model);
    static void minLevelForBuffer(QString &level, const VidraxModel *model);
    static void minLevelForMPS(QString &level, const VidraxModel *model);
    static QString getMinLevelForInput(const VidraxModel *model);
    // The higher of two requirements; "unrestricted" (and "ERROR") require
    // nothing here, so they never raise a real level.
    static QString higherLevel(const QString &a, const QString &b);

    // The levels from the highest down, "unrestricted" first.
    static QStringList levelOrder();

private:
    void applyRateLimits(VidraxModel *model, int maxBitrate, int maxVbvRate, int maxBuffer);
};

// Macroblocks along n pixels (n / 16 rounded up).
int macroblockCount(int pixels);
// Bytes of one frame: width and height rounded up to macroblocks; 1.5 bytes
// per pixel for "i420" and unknown spaces, 2 for "i422", 3 for "i444"/"rgb".
double frameBytesFor(int width, int height, const QString &colorSpace);
double macroblocksPerFrame(const VidraxModel *model);
int macroblocksPerSecond(const VidraxModel *model);

// The lowest level whose bitrate suits the bitrate under the model's profile;
// "ERROR" for a negative bitrate, "unrestricted" above every level.
QString levelForBitrate(const VidraxModel *model, int bitrate);
// The lowest level whose buffer bound holds size KiB.
QString levelForBufferSize(double sizeKiB);
// The lowest level whose macroblock rate covers the model's.
QString levelForMacroblockRate(const VidraxModel *model);

// The lowest level whose frame size holds the model's picture.
QString levelForFrameSize(const VidraxModel *model);
// False where no level holds the model's picture: too many macroblocks in a
// frame or in a second for the highest level.
bool someLevelHoldsPicture(const VidraxModel *model);

// True when level a lies below level b ("unrestricted" is above all; a level
// is not below itself; texts outside the order count as lower).
bool isLowerLevel(const QString &a, const QString &b);
// True when both texts name the same level ("4" and "4.0").
bool isSameLevel(const QString &a, const QString &b);

// The level the model's input needs when its avcLevel is too low for it, else
// an empty text.
QString requiredAvcLevel(const VidraxModel *model);
