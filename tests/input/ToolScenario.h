#pragma once

#include <QString>
#include <QStringList>

// Fake-tool scenario lines that print a tool's output on its standard
// output, line by line (backslashes escaped for the scenario).
inline QString printedLines(const QString &output)
{
    QString scenario;
    for (const QString &line : output.split(QLatin1Char('\n')))
        scenario += QStringLiteral("out ") + QString(line).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    + QLatin1Char('\n');
    return scenario;
}
