#pragma once

#include <QList>
#include <QString>

// The video encoders that keep profiles: the folder below "profiles/video",
// the video handling choice of the input tab that selects the encoder (the
// id profile combinations hand to the main window) and the main window's
// tab flag of the encoder's area, in the order the folders are searched and
// listed.
struct ProfileEncoder
{
    QString folder;
    QString handling;
    QString tabFlag;
};

inline const QList<ProfileEncoder> &profileEncoders()
{
    static const QList<ProfileEncoder> encoders{
        {QStringLiteral("x264"), QStringLiteral("x264"), QStringLiteral("x264")},
        {QStringLiteral("xvid"), QStringLiteral("Xvid"), QStringLiteral("Xvid")},
        {QStringLiteral("cudaH264"), QStringLiteral("CUDA H.264"), QStringLiteral("cudaH264")},
        {QStringLiteral("DivX265"), QStringLiteral("DivX265"), QStringLiteral("DivX265")},
        {QStringLiteral("vp8"), QStringLiteral("VP8/9"), QStringLiteral("VP8/9")},
        {QStringLiteral("ProRes"), QStringLiteral("ProRes"), QStringLiteral("ProRes")},
        {QStringLiteral("x265"), QStringLiteral("x265"), QStringLiteral("x265")},
        {QStringLiteral("Kvazaar"), QStringLiteral("Kvazaar"), QStringLiteral("Kvazaar")}};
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

// The encoder of a handling choice; null for a choice without profiles.
inline const ProfileEncoder *profileEncoderForHandling(const QString &handling)
{
    for (const ProfileEncoder &encoder : profileEncoders()) {
        if (encoder.handling == handling)
            return &encoder;
    }
    return nullptr;
}
