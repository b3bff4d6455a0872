#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Operating system and CPU architecture, for debug lines and reports, e.g.
// "Debian GNU/Linux 12 (bookworm), x86_64".
QString systemText();

// Services that do not exist here answer "not present".
QString registryValue(const QString &key, const QString &name); // always empty
QStringList dotNetVersions();                                  // always empty
QStringList videoForWindowsDecoders();                         // always empty

enum class Bitness { Unknown, Bits32, Bits64 };
// Read from the file's ELF or PE header; Unknown for anything else.
Bitness executableBitness(const QString &path);

} // namespace Platform
