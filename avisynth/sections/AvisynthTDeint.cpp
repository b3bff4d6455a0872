// The TDeint writer of the deinterlacers: most arguments are written only
// where they differ from TDeint's own defaults, and the choice texts of the
// settings become TDeint's numbers.

#include "avisynth/sections/AvisynthDeinterlacers.h"

#include "avisynth/sections/AvisynthPluginHandler.h"

#include <QObject>

void AvisynthDeinterlacers::unlessDefault(FilterLine &filter, const QString &name, const QString &key,
                                          int tdeintDefault) const
{
    if (whole(key) != tdeintDefault)
        filter.number(name, key);
}

bool AvisynthDeinterlacers::addTDeint(QStringList &script, const QString &clip)
{
    const QString edeint = choice(QStringLiteral("tDeintEDeint"));
    const QString emask = choice(QStringLiteral("tDeintEDeintMask"));
    const bool noEdeint = edeint == QLatin1String("none");
    Bob bob = Bob::Yadif;
    if (edeint == QLatin1String("QTGMC"))
        bob = Bob::QTGMC;
    else if (edeint == QLatin1String("EEDI2"))
        bob = Bob::EEDI2;
    else if (!noEdeint && edeint != QLatin1String("Yadif")) {
        refuse(QStringLiteral("TDeint"), QObject::tr("the setting tDeintEDeint holds no edge interpolator"));
        return false;
    }
    // Without both an edeint clip and a mask TDeint builds its own motion mask.
    const bool ownMask = noEdeint || emask == QLatin1String("none");
    const QString interpolation = choice(QStringLiteral("tDeintInterpolation"));

    FilterLine filter = line(clip, QStringLiteral("TDeint"));
    unlessDefault(filter, QStringLiteral("mode"), QStringLiteral("tDeintMode"), 0);
    unlessDefault(filter, QStringLiteral("order"), QStringLiteral("tDeintOrder"), -1);
    unlessDefault(filter, QStringLiteral("field"), QStringLiteral("tDeintField"), -1);
    if (ownMask) {
        unlessDefault(filter, QStringLiteral("mthreshL"), QStringLiteral("tDeintMotionL"), 6);
        unlessDefault(filter, QStringLiteral("mthreshC"), QStringLiteral("tDeintMotionC"), 6);
    }
    const QString map = choice(QStringLiteral("tDeintMap"));
    if (map != QLatin1String("no map")) {
        const QString number = mapChoice(map, {{"pixel from current frame", "1"},
                                               {"use pixel from previous frame", "51"},
                                               {"use pixel from next frame", "102"},
                                               {"use average of curr/next", "153"},
                                               {"use average of curr/prev", "204"},
                                               {"use [1 2 1] average of prev/curr/next", "230"},
                                               {"interpolate pixel", "230"},
                                               {"merged map", "2"}});
        filter.fixed(QStringLiteral("map"), number.isEmpty() ? QStringLiteral("0") : number);
    }
    const bool kernel = interpolation == QLatin1String("kernel");
    if (!kernel) {
        const QString number = mapChoice(
            interpolation, {{"cubic", "0"}, {"modified ELA", "1"}, {"modified ELA-2", "3"}, {"blend", "4"}});
        filter.fixed(QStringLiteral("type"), number.isEmpty() ? QStringLiteral("2") : number);
    }
    if (flag(QStringLiteral("tDeintDebug")))
        filter.fixed(QStringLiteral("debug"), QStringLiteral("true"));
    const QString motionMode = choice(QStringLiteral("tDeintMotionMode"));
    if (ownMask && motionMode != QLatin1String("5 field")) {
        const QString number =
            mapChoice(motionMode, {{"4 field", "0"}, {"4 field - replace", "2"}, {"5 field - replace", "3"}});
        filter.fixed(QStringLiteral("mtnmode"), number.isEmpty() ? QStringLiteral("1") : number);
    }
    if (!flag(QStringLiteral("tDeintSharp")) && kernel)
        filter.fixed(QStringLiteral("sharp"), QStringLiteral("false"));
    const QString edeintName = bobClipName(clip);
    if (!noEdeint)
        filter.fixed(QStringLiteral("edeint"), edeintName);
    if (!ownMask) {
        // The settings offer the [1 2 1] mask as "blend", the map as "average".
        QString mask = mapChoice(emask, {{"pixel from current frame", "10"},
                                         {"use pixel from previous frame", "20"},
                                         {"use pixel from next frame", "30"},
                                         {"use average of curr/next", "40"},
                                         {"use average of curr/prev", "50"},
                                         {"use [1 2 1] average of prev/curr/next", "70"},
                                         {"use [1 2 1] blend of prev/curr/next", "70"},
                                         {"interpolate pixel", "60"}});
        // TMM works on the clip TDeint deinterlaces, also a named one.
        if (emask == QLatin1String("TMM"))
            mask = (clip.isEmpty() ? QString() : clip + QLatin1Char('.')) + QStringLiteral("TMM(mode=0)");
        filter.fixed(QStringLiteral("emask"), mask.isEmpty() ? QStringLiteral("0") : mask);
    }
    const QString speed = choice(QStringLiteral("tDeintSpeed"));
    if (speed != QLatin1String("slow")) {
        const QString number = mapChoice(speed, {{"normal", "0"}, {"slowest", "2"}});
        filter.fixed(QStringLiteral("slow"), number.isEmpty() ? QStringLiteral("1") : number);
    }
    if (flag(QStringLiteral("tDeintChroma")))
        filter.fixed(QStringLiteral("chroma"), QStringLiteral("true"));
    unlessDefault(filter, QStringLiteral("MI"), QStringLiteral("tDeintMI"), 64);
    if (!flag(QStringLiteral("tDeintFull")))
        filter.fixed(QStringLiteral("full"), QStringLiteral("false"));
    unlessDefault(filter, QStringLiteral("cthresh"), QStringLiteral("tDeintCombedThresh"), 6);
    if (!accept(filter, QStringLiteral("TDeint")))
        return false;

    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip, QStringLiteral("true"));
    if (!noEdeint)
        bobClip(m_pluginHandler, script, clip, bob);
    appendLine(script, filter);
    return true;
}
