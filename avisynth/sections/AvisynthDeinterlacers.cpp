/*
 * Turns the deinterlacing settings into AviSynth lines for QTGMC, Yadif and Yadifmod, and writes
 * the bob clips that other filters take as an argument. A writer builds and checks its complete
 * call first; the MT mode, the conversion to YV12 and the call follow, so a refused setting leaves
 * the script as it was. The writers load no plugins themselves, which is left to the load methods,
 * while a bob clip brings its own plugin lines. The static helpers get the plugin handler as an
 * argument and so need no section object.
 */
#include "avisynth/sections/AvisynthDeinterlacers.h"

#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QFileInfo>
#include <QObject>

namespace {

const QString mtMode2 = QStringLiteral("2");
const QString interlacedInput = QStringLiteral("true");

} // namespace

// Returns 0 without a model, and 0 is a real choice for the caller: a qtgmcOrder of 0 selects
// AssumeBFF(), while -1 asks for the scanorder setting.
int AvisynthDeinterlacers::whole(const QString &key) const
{
    return m_filteringModel ? m_filteringModel->getInt(key) : 0;
}

// The 0 returned without a model fails the "> 0" tests in qtgmcCall, so neither noise argument is
// written then.
double AvisynthDeinterlacers::decimal(const QString &key) const
{
    return m_filteringModel ? m_filteringModel->getDouble(key) : 0;
}

// ------------------------------------------------------------------ plugins

void AvisynthDeinterlacers::loadQTGMCPlugins(const AvisynthPluginHandler &plugins, QStringList &script)
{
    // The two FFTW libraries are no AviSynth plugins, hence loadDll. They stand first because
    // dfttest and FFT3DFilter, loaded below, use FFTW.
    plugins.loadDll(script, QString(), QStringLiteral("fftw3.dll"), false);
    plugins.loadDll(script, QString(), QStringLiteral("libfftw3f-3.dll"), false);
    plugins.loadPlugins(script, {QStringLiteral("AddGrainC.dll"), QStringLiteral("dfttest.dll"),
                                 QStringLiteral("DirectShowSource.dll"), QStringLiteral("EEDI2.dll"),
                                 QStringLiteral("eedi3.dll"), QStringLiteral("FFT3DFilter.dll"),
                                 QStringLiteral("mt_masktools-26.dll"), QStringLiteral("mvtools2.dll"),
                                 QStringLiteral("nnedi.dll"), QStringLiteral("nnedi2.dll"),
                                 QStringLiteral("nnedi3.dll"), QStringLiteral("RemoveGrainSSE2.dll"),
                                 QStringLiteral("RepairSSE2.dll"), QStringLiteral("SSE2Tools.dll"),
                                 QStringLiteral("TDeint.dll"), QStringLiteral("VerticalCleanerSSE2.dll")});
    plugins.loadPlugin(script, QString(), QStringLiteral("yadif.dll"), true);
    plugins.loadPlugin(script, QString(), QStringLiteral("ffms2.dll"), true);
    // The newer QTGMC script where it is installed.
    const QString newer = QStringLiteral("QTGMC-3.33.avsi");
    // The handler's full path serves just for the test on disk; import gets the bare file name.
    // Version 3.32 is the fallback and is imported without such a test.
    plugins.import(script, QString(),
                         QFileInfo(plugins.pluginPath(QString(), newer)).isFile() ? newer
                                                                                  : QStringLiteral("QTGMC-3.32.avsi"));
}

void AvisynthDeinterlacers::loadYadifPlugin(const AvisynthPluginHandler &plugins, QStringList &script)
{
    plugins.loadPlugin(script, QString(), QStringLiteral("yadif.dll"), true);
}

// Passes this section's handler to the static form, which bobClip also uses because it has no
// object.
void AvisynthDeinterlacers::loadQTGMCPlugins(QStringList &script) const
{
    loadQTGMCPlugins(m_pluginHandler, script);
}

void AvisynthDeinterlacers::loadYadifPlugin(QStringList &script) const
{
    loadYadifPlugin(m_pluginHandler, script);
}

// Loads Yadifmod and the one NNEDI plugin that its edeint argument will call. The two names tested
// here must match the table in addYadifmod: any other text loads no interpolator here and is
// refused there.
void AvisynthDeinterlacers::loadYadifmodPlugins(QStringList &script) const
{
    m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("yadifmod.dll"));
    const QString edeint = choice(QStringLiteral("yadifmodEdeint"));
    if (edeint == QLatin1String("NNEDI2"))
        m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("nnedi2.dll"));
    else if (edeint == QLatin1String("NNEDI3"))
        m_pluginHandler.loadPlugin(script, QString(), QStringLiteral("nnedi3.dll"));
}

void AvisynthDeinterlacers::loadTDeintPlugins(QStringList &script) const
{
    m_pluginHandler.loadPlugins(script, {QStringLiteral("TDeint.dll"), QStringLiteral("TMM.dll")});
}

// ---------------------------------------------------------------- bob clips

QString AvisynthDeinterlacers::bobClipName(const QString &clip)
{
    // The implicit clip has no name to build on, so it gets a fixed one. The same clip gives the
    // same name each time, so a second bob clip of it replaces the first variable.
    return clip.isEmpty() ? QStringLiteral("A2") : clip + QStringLiteral("_bob");
}

// Works in two steps: the clip is first assigned to the new variable, then the chosen call is
// applied to that variable. All three calls keep the source's frame rate, so frame n of the bob
// clip belongs to frame n of the clip.
QString AvisynthDeinterlacers::bobClip(const AvisynthPluginHandler &plugins, QStringList &script,
                                       const QString &clip, Bob bob)
{
    const QString name = bobClipName(clip);
    // "last" is AviSynth's name for the implicit clip. Assigning it to a variable does not change
    // it, so the following filter still sees the interlaced picture.
    script.append(name + QStringLiteral(" = ") + (clip.isEmpty() ? QStringLiteral("last") : clip));
    QString call;
    switch (bob) {
    case Bob::Yadif:
        loadYadifPlugin(plugins, script);
        // Mode 0 gives one frame for each input frame; mode 1 would double the rate and break the
        // match with the clip.
        call = QStringLiteral("Yadif(0)");
        break;
    case Bob::QTGMC:
        loadQTGMCPlugins(plugins, script);
        // QTGMC doubles the frame rate by itself. FPSDivisor=2 halves it again, for example 25 to
        // 50 and back to 25.
        call = QStringLiteral("QTGMC(Preset=\"fast\", FPSDivisor=2)");
        break;
    case Bob::EEDI2:
        plugins.loadPlugin(script, QString(), QStringLiteral("EEDI2.dll"));
        // Keeps one field of each frame and lets EEDI2 double its height. With 25 frames of 576
        // lines: 50 fields of 288 lines, 25 after SelectEven(), then 25 full frames of 576 lines.
        // AssumeBFF() decides which field comes first and so is kept; field = -1 makes EEDI2
        // follow the clip's parity.
        call = QStringLiteral("AssumeBFF().SeparateFields().SelectEven().EEDI2(field = -1)");
        break;
    }
    script.append(clipCallPrefix(name) + call);
    return name;
}

// The bob clip's lines go into the script at once, the argument just into tfmArguments. The caller
// must therefore append its TFM line after this call, or the variable would be used before it is
// assigned.
void AvisynthDeinterlacers::addTfmBobClip(const AvisynthPluginHandler &plugins, QStringList &script,
                                          const QString &clip, QString &tfmArguments,
                                          const QString &tfmDeinterlacer)
{
    QString name;
    if (tfmDeinterlacer == QLatin1String("QTGMC(preset=fast)"))
        name = bobClip(plugins, script, clip, Bob::QTGMC);
    else if (tfmDeinterlacer == QLatin1String("Yadif"))
        name = bobClip(plugins, script, clip, Bob::Yadif);
    else
        return; // "inner": TFM deinterlaces combed frames itself
    // The trailing comma lets the next argument follow directly, as in "clip2 = A2, " for the
    // implicit clip.
    tfmArguments += QStringLiteral("clip2 = ") + name + QStringLiteral(", ");
}

// ------------------------------------------------------------------- QTGMC

void AvisynthDeinterlacers::addFieldOrder(QStringList &script, const QString &clip, int order)
{
    QString line;
    // -1 stands for "as the scanorder setting says". If that holds neither of the two texts, no
    // line is written and the clip keeps the parity it already has.
    if (order == -1) {
        const QString scanOrder = choice(QStringLiteral("scanorder"));
        if (scanOrder == QLatin1String("bottom field first"))
            line = QStringLiteral("AssumeBFF()");
        else if (scanOrder == QLatin1String("top field first"))
            line = QStringLiteral("AssumeTFF()");
    } else {
        // 1 is top field first; every other value, 0 included, gives bottom field first.
        line = order == 1 ? QStringLiteral("AssumeTFF()") : QStringLiteral("AssumeBFF()");
    }
    if (!line.isEmpty())
        script.append(clipCallPrefix(clip) + line);
}

// Builds the text without touching the script. error must point to an empty string on entry.
// Building goes on after a bad setting, so the returned text can have gaps and is usable only
// while error is still empty. Preset "Fast" with bob off and "FPSDiv" selected gives
// QTGMC(Preset="Fast", FPSDivisor=2) when the show switches are off.
QString AvisynthDeinterlacers::qtgmcCall(bool bob, const QString &select, QString *error) const
{
    // QTGMC's arguments are written with a blank after each comma.
    QString call = QStringLiteral("QTGMC(Preset=");
    const auto piece = [&call](const QString &name, const QString &value) {
        call += QStringLiteral(", ") + name + QLatin1Char('=') + value;
    };
    const auto number = [&](const QString &key) {
        QString reason;
        const QString value = FilterLine::checkedNumber(m_filteringModel, key, &reason);
        // The first reason is kept, so the message names the first bad setting and not the last.
        if (value.isNull() && error->isEmpty())
            *error = reason;
        return value;
    };
    // The names map to themselves because the table serves as a list of permitted texts: a setting
    // that is not in it gives an empty result and is reported, and its text does not reach the
    // script.
    static const ChoiceTable presets = {
        {"Draft", "Draft"},         {"Ultra Fast", "Ultra Fast"}, {"Super Fast", "Super Fast"},
        {"Very Fast", "Very Fast"}, {"Faster", "Faster"},         {"Fast", "Fast"},
        {"Medium", "Medium"},       {"Slow", "Slow"},             {"Slower", "Slower"},
        {"Very Slow", "Very Slow"}, {"Placebo", "Placebo"}};
    const QString preset = choice(QStringLiteral("qtgmcPreset"));
    // "Custom" is no QTGMC preset. It switches on the single arguments below, and the preset they
    // build on comes from a second setting.
    const bool custom = preset == QLatin1String("Custom");
    const QString presetKey = custom ? QStringLiteral("qtgmcCPreset") : QStringLiteral("qtgmcPreset");
    const QString presetName = mapChoice(choice(presetKey), presets);
    if (presetName.isEmpty())
        *error = QObject::tr("the setting %1 holds no QTGMC preset").arg(presetKey);
    call += QLatin1Char('"') + presetName + QLatin1Char('"');

    if (custom) {
        piece(QStringLiteral("InputType"), number(QStringLiteral("qtgmcInputTyp")));
        piece(QStringLiteral("TR2"), number(QStringLiteral("qtgmcTr2")));
        piece(QStringLiteral("Sharpness"), number(QStringLiteral("qtgmcSharpness")));
        const QString sourceMatch =
            mapChoice(choice(QStringLiteral("qtgmcSourceMatch")),
                      {{"off", "0"}, {"basic", "1"}, {"refined", "2"}, {"2xrefined", "3"}});
        if (sourceMatch.isEmpty() && error->isEmpty())
            *error = QObject::tr("the setting qtgmcSourceMatch holds no QTGMC source match");
        piece(QStringLiteral("SourceMatch"), sourceMatch);
        const QString lossless = choice(QStringLiteral("qtgmcLossless"));
        // Unlike the source match above, no text is refused here: whatever is not one of the two
        // named choices becomes 2.
        piece(QStringLiteral("Lossless"), lossless == QLatin1String("off")                     ? QStringLiteral("0")
                                          : lossless == QLatin1String("after temporal smooth") ? QStringLiteral("1")
                                                                                                : QStringLiteral("2"));
        bool noise = false;
        // At most one of the two noise arguments is written, and EZDenoise goes first. A value of
        // 0 counts as off even with its switch on: qtgmcUseEzd with value 0 and qtgmcUseEzk with
        // value 1 give EZKeepGrain.
        if (flag(QStringLiteral("qtgmcUseEzd")) && decimal(QStringLiteral("qtgmcEzdValue")) > 0) {
            piece(QStringLiteral("EZDenoise"), number(QStringLiteral("qtgmcEzdValue")));
            noise = true;
        } else if (flag(QStringLiteral("qtgmcUseEzk"))
                   && decimal(QStringLiteral("qtgmcEzkValue")) > 0) {
            piece(QStringLiteral("EZKeepGrain"), number(QStringLiteral("qtgmcEzkValue")));
            noise = true;
        }
        if (noise) {
            // The quotes are part of the mapped values, since piece writes a value exactly as it
            // gets it.
            const QString noisePreset =
                mapChoice(choice(QStringLiteral("qtgmcNoisePreset")),
                          {{"Slower", "\"Slower\""}, {"Slow", "\"Slow\""}, {"Medium", "\"Medium\""},
                           {"Fast", "\"Fast\""}, {"Faster", "\"Faster\""}});
            if (noisePreset.isEmpty() && error->isEmpty())
                *error = QObject::tr("the setting qtgmcNoisePreset holds no QTGMC noise preset");
            piece(QStringLiteral("NoisePreset"), noisePreset);
        }
    }
    if (flag(QStringLiteral("qtgmcShow")))
        piece(QStringLiteral("ShowSettings"), QStringLiteral("true"));
    if (flag(QStringLiteral("qtgmcShowNoise")))
        piece(QStringLiteral("ShowNoise"), QStringLiteral("true"));
    // One of three ways back to the source's frame rate; the other two, SelectEven() and
    // SelectOdd(), are separate lines that addQTGMC writes after the call. With bob on, the
    // doubled rate is kept.
    if (!bob && select == QLatin1String("FPSDiv"))
        piece(QStringLiteral("FPSDivisor"), QStringLiteral("2"));
    return call + QLatin1Char(')');
}

bool AvisynthDeinterlacers::addQTGMC(QStringList &script, const QString &clip)
{
    const bool bob = flag(QStringLiteral("qtgmcBob"));
    const QString select = choice(QStringLiteral("qtgmcSelect"));
    QString error;
    // Must stay ahead of the first line that writes to the script, so that a refusal leaves
    // nothing behind.
    const QString call = qtgmcCall(bob, select, &error);
    if (!error.isEmpty()) {
        refuse(QStringLiteral("QTGMC"), error);
        return false;
    }
    addSetMTMode(script, mtMode2);
    // Input type 0 is interlaced video; the progressive types are left to
    // the conversion to work out.
    const bool interlacedType = choice(QStringLiteral("qtgmcInputTyp")) == QLatin1String("0");
    convertToYv12(script, clip, interlacedType ? interlacedInput : QString());
    // QTGMC reads the field order from the clip's parity, so this line has to come before the
    // call.
    addFieldOrder(script, clip, whole(QStringLiteral("qtgmcOrder")));
    appendLine(script, clipCallPrefix(clip) + call);
    // QTGMC has doubled the rate at this point: 25 interlaced frames per second became 50, and
    // keeping every second one gives 25 again. Any selection other than "Even" and "FPSDiv" takes
    // the odd frames.
    if (!bob && select != QLatin1String("FPSDiv")) {
        script.append(clipCallPrefix(clip)
                      + (select == QLatin1String("Even") ? QStringLiteral("SelectEven()")
                                                         : QStringLiteral("SelectOdd()")));
    }
    return true;
}

// ------------------------------------------------------------ Yadif, Yadifmod

bool AvisynthDeinterlacers::writeInterlacedLine(QStringList &script, const QString &clip, const FilterLine &filter,
                                                const QString &filterName)
{
    // Has to come before the MT mode and the conversion, which would otherwise stay in the script
    // without their filter.
    if (!accept(filter, filterName))
        return false;
    addSetMTMode(script, mtMode2);
    convertToYv12(script, clip, interlacedInput);
    appendLine(script, filter);
    return true;
}

// Just the exact custom text adds mode and order; with any other text the call has no arguments
// and Yadif uses its own defaults.
bool AvisynthDeinterlacers::addYadif(QStringList &script, const QString &clip, const QString &deinterlacer)
{
    FilterLine filter = line(clip, QStringLiteral("Yadif"));
    if (deinterlacer == QLatin1String("Yadif - custom (Avisynth)")) {
        filter.number(QStringLiteral("mode"), QStringLiteral("yadifMode"))
            .number(QStringLiteral("order"), QStringLiteral("yadifOrder"));
    }
    return writeInterlacedLine(script, clip, filter, QStringLiteral("Yadif"));
}

// Three checks come before the first write: the interpolator, the NNEDI field and, inside
// writeInterlacedLine, the numbers.
bool AvisynthDeinterlacers::addYadifmod(QStringList &script, const QString &clip)
{
    const QString edeint = choice(QStringLiteral("yadifmodEdeint"));
    // The mapped values are open calls, closed further down once the field is known.
    const QString interpolator = mapChoice(edeint, {{"NNEDI2", "nnedi2("}, {"NNEDI3", "nnedi3("}});
    if (interpolator.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("Unknown YadifMod Edeint value"), edeint);
        return false;
    }
    FilterLine filter = line(clip, QStringLiteral("Yadifmod"));
    filter.number(QStringLiteral("mode"), QStringLiteral("yadifmodMode"))
        .number(QStringLiteral("order"), QStringLiteral("yadifmodOrder"));
    const QString field = mapChoice(choice(QStringLiteral("nnediField")),
                                    {{"-2", "-2"}, {"-1", "-1"}, {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}});
    if (field.isEmpty()) {
        refuse(QStringLiteral("Yadifmod"), QObject::tr("the setting nnediField holds no NNEDI field"));
        return false;
    }
    // With "NNEDI3" and field -1 this gives edeint=nnedi3(field=-1). The text goes in as it is, so
    // both of its parts come from the tables above.
    filter.fixed(QStringLiteral("edeint"), interpolator + QStringLiteral("field=") + field + QLatin1Char(')'));
    return writeInterlacedLine(script, clip, filter, QStringLiteral("Yadifmod"));
}
