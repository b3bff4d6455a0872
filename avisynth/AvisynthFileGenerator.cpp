#include "avisynth/AvisynthFileGenerator.h"

QString AvisynthFileGenerator::generateScript(const QString &, const QString &, const QString &, const QString &,
                                              const QString &, const QString &, const QString &, bool, bool, bool,
                                              bool, const QString &, const QString &, const QString &, int,
                                              const QString &, bool)
{
    return m_script;
}
