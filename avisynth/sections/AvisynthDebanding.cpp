/*
 * Writes the call of the chosen debander after its plugin load and MT mode. GradFun2db is a plain
 * call with one threshold. The arguments of f3kdb depend on the sample mode and the precision, and
 * its call goes into the script either directly behind the clip or as text handed to a wrapper,
 * depending on what the YV12 conversion reports about interlacing.
 */
#include "avisynth/sections/AvisynthDebanding.h"

#include "avisynth/sections/AvisynthPluginHandler.h"

bool AvisynthDebanding::add(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useDeband")))
        return false;
    addComment(script, QStringLiteral("debanding"));
    trace(QStringLiteral("   adding debanding"));
    const QString debander = choice(QStringLiteral("deBandFilter"));
    if (debander == QLatin1String("GradFun2D"))
        return addGradFun2db(script, clip);
    if (debander == QLatin1String("Flash3k deband"))
        return addF3kdb(script, clip);
    return true;
}

// Unlike the f3kdb path, this one asks for no YV12 conversion: the call directly follows the MT
// mode step.
bool AvisynthDebanding::addGradFun2db(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("GradFun2db"));
    filter.number(QStringLiteral("thr"), QStringLiteral("gradfun2dbTresh"));
    if (!accept(filter, QStringLiteral("GradFun2db")))
        return false;
    load(script, {QStringLiteral("gradfun2db.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}

bool AvisynthDebanding::addF3kdb(QStringList &script, const QString &clip)
{
    const QString sampleMode = choice(QStringLiteral("flash3kdbSMode"));
    const QString precision = choice(QStringLiteral("flash3kdbPrecision"));
    // Everything except the exact text "no dither" counts as dithering, also a text that the list
    // below does not know.
    const bool dither = sampleMode != QLatin1String("no dither");
    // The call itself, without the clip: it may stand inside the wrapper.
    FilterLine filter = line(QString(), QStringLiteral("f3kdb"));
    filter.number(QStringLiteral("range"), QStringLiteral("flash3kdbRange"));
    const QString sampleModeNumber = mapChoice(
        sampleMode, {{"no dither", "0"}, {"2px dither", "1"}, {"4px dither", "2"}});
    // An empty number means the choice was not in the list; the argument is then left out, and the
    // filter falls back to its default. "2px dither" gives sample_mode 1.
    if (!sampleModeNumber.isEmpty())
        filter.fixed(QStringLiteral("sample_mode"), sampleModeNumber);
    // Without dithering the algorithm, the grain and the thresholds all stay out of the call, and
    // only range, sample_mode and the two switches at the end remain.
    if (dither) {
        const QString algorithm = mapChoice(precision, {{"Low precision", "0"},
                                                        {"No dithering", "1"},
                                                        {"Ordered dithering", "2"},
                                                        {"Floyd-Steinberg dithering", "3"}});
        if (!algorithm.isEmpty())
            filter.fixed(QStringLiteral("dither_algo"), algorithm);
        filter.number(QStringLiteral("grainY"), QStringLiteral("flash3kdbDitherY"))
            .number(QStringLiteral("grainC"), QStringLiteral("flash3kdbDitherC"))
            .boolean(QStringLiteral("dynamic_grain"), QStringLiteral("flash3kdbDynDitherNoise"));
        // The thresholds go along with each precision but the lowest: "Ordered dithering" sends
        // dither_algo 2 with Y, Cb and Cr, "Low precision" sends dither_algo 0 and the grain
        // alone.
        if (precision != QLatin1String("Low precision")) {
            filter.number(QStringLiteral("Y"), QStringLiteral("flash3kdbYthresh"))
                .number(QStringLiteral("Cb"), QStringLiteral("flash3kdbCbthresh"))
                .number(QStringLiteral("Cr"), QStringLiteral("flash3kdbCrthresh"));
        }
    }
    filter.boolean(QStringLiteral("blur_first"), QStringLiteral("flash3kdbBlurFirst"))
        .boolean(QStringLiteral("keep_tv_range"), QStringLiteral("flash3kdbForceTV"));
    // The numbers are checked on the bare call, before it can be wrapped, so both forms below
    // carry the same checked arguments.
    if (!accept(filter, QStringLiteral("f3kdb")))
        return false;

    load(script, {QStringLiteral("flash3kyuu_deband.dll")});
    // The mode-3 line ends the script when the mode-2 step comes, which
    // takes it off again: f3kdb runs under mode 2.
    addSetMTMode(script, QStringLiteral("3"));
    addSetMTMode(script, QStringLiteral("2"));
    const QString interlaced = convertToYv12(script, clip);
    addSetMTMode(script, QStringLiteral("2"));
    // The clip stands in front of whichever call is outermost. That is why filter was built
    // without one: inside the wrapper's text it would be out of place. The triple quotes let the
    // inner call contain quotes of its own.
    QString text = clipCallPrefix(clip);
    if (interlaced == QLatin1String("true")) {
        // Filtered field by field; the call is a triple-quoted text argument.
        m_pluginHandler.import(script, QString(), QStringLiteral("ApplyInterlacedFilter.avs"));
        text += QStringLiteral("ApplyInterlacedFilter(\"\"\"") + filter.text() + QStringLiteral("\"\"\")");
    } else {
        text += filter.text();
    }
    appendLine(script, text);
    return true;
}
