#include "ViewerCommandLine.h"

#include "ViewerOutput.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("framescope", text);
}

} // namespace

double parseAspectMultiplier(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "nan", "inf" and negative numbers read as numbers but would write a
    // broken resize call into the script.
    return ok && std::isfinite(value) && value > 0.0 ? value : 0.0;
}

ViewerStart parseViewerCommandLine(const QStringList &words)
{
    ViewerStart start;
    const int count = words.size();
    if (count < 2)
        return start;

    start.scriptPath = words.at(1);
    ViewerOutput::printLine(tr("input: %1").arg(start.scriptPath));
    if (count == 2) {
        if (!start.scriptPath.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)) {
            ViewerOutput::printLine(tr("Input has no .avs extension,.."));
            start.refused = true;
            start.exitStatus = -1;
        }
        return start;
    }

    start.aspectMultiplier = parseAspectMultiplier(words.at(2));
    ViewerOutput::printLine(tr("aspect mult: %1").arg(QString::number(start.aspectMultiplier, 'g', 6)));
    if (count < 4)
        return start;

    if (words.at(3) == QLatin1String("--cutSupport")) {
        start.cutMode = true;
        ViewerOutput::printLine(tr("cut support: ") + QLatin1Char('1'));
    }
    // A cut list is taken only from exactly five words, and only in cut mode.
    static const QLatin1String cutsOption("--cuts=");
    if (count == 5 && start.cutMode && words.at(4).startsWith(cutsOption)) {
        const QString cuts = words.at(4).mid(cutsOption.size());
        ViewerOutput::printLine(tr("cuts: %1").arg(cuts));
        start.cutList = cuts.trimmed();
    }
    return start;
}
