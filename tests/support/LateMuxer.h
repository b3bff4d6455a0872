#pragma once

#include "support/ProgramRun.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QString>

// An mkvmerge made wrong on purpose for the result check's correction: every
// run makes the sound (".mka") it is given 400 ms late first, whatever the
// call then moves it by, so the first mux is off and the one muxed again with
// the shift taken back is right. It counts its runs in the job's temporary
// folder (beside the streams it muxes: the one place of the job's its runs may
// write), and its second run (the correction) waits until the file go is
// there.
namespace LateMuxer {

inline bool write(const QString &path, const QString &go)
{
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")));
    const QByteArray script =
        "#!/bin/sh\nstate=\nfor a in \"$@\"; do case \"$a\" in *.264|*.mka) state=\"${a%/*}/muxer-runs\";; esac; done\n"
        "n=0; if [ -n \"$state\" ] && [ -e \"$state\" ]; then n=$(cat \"$state\"); fi\n"
        "n=$((n+1)); if [ -n \"$state\" ]; then echo $n > \"$state\"; fi\n"
        "if [ $n = 2 ]; then while [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.05; done; fi\n"
        "c=$#; for a in \"$@\"; do case \"$a\" in *.mka) d=\"${a%/*}/late-$n.mka\"; '" + real
        + "' -q -o \"$d\" --sync 0:400 \"$a\" > /dev/null || exit 2; set -- \"$@\" \"$d\";; "
          "*) set -- \"$@\" \"$a\";; esac; done; shift $c\n"
          "exec '" + real + "' \"$@\"\n";
    return ProgramRun::writeFile(path, script)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Its second run has begun (and waits for go) in a job folder below temp.
inline bool secondRunBegun(const QString &temp)
{
    QDirIterator it(temp, {QStringLiteral("muxer-runs")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "2")
            return true;
    }
    return false;
}

} // namespace LateMuxer
