#pragma once

#include <QList>
#include <QString>

// The video encoders that keep profiles: the folder below "profiles/video"
// and the video handling choice of the input tab that selects the encoder
// (the id profile combinations hand to the main window), in the order the
// folders are searched and listed.
struct ProfileEncoder
{
    QString folder;
    QString handling;
};

inline const QList<ProfileEncoder> &profileEncoders()
{
    static const QList<ProfileEncoder> encoders{
        {QStringLiteral("x264"), QStringLiteral("x264")},
        {QStringLiteral("xvid"), QStringLiteral("Xvid")},
        {QStringLiteral("cudaH264"), QStringLiteral("CUDA H.264")},
        {QStringLiteral("DivX265"), QStringLiteral("DivX265")},
        {QStringLiteral("vp8"), QStringLiteral("VP8/9")},
        {QStringLiteral("ProRes"), QStringLiteral("ProRes")},
        {QStringLiteral("x265"), QStringLiteral("x265")},
        {QStringLiteral("Kvazaar"), QStringLiteral("Kvazaar")}};
    return encoders;
}

// The handling choice of an encoder folder; empty for an unknown folder.
inline QString handlingForProfileFolder(const QString &folder)
{
    for (const ProfileEncoder &encoder : profileEncoders()) {
        if (encoder.folder == folder)
            return encoder.handling;
    }
    return QString();
}

// True for a handling choice that has a profile folder.
inline bool isProfileEncoder(const QString &handling)
{
    for (const ProfileEncoder &encoder : profileEncoders()) {
        if (encoder.handling == handling)
            return true;
    }
    return false;
}
