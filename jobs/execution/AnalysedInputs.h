#pragma once

#include "jobs/execution/JobRecord.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The inputs of a job as they were when the job was made from their
// analysis: what was analysed (its streams, its length, its frame times) is
// what the job's calls were made for, so an input that changed since then is
// no longer the one the job converts. Kept with the job and saved with the
// queue, so a job started after a restart knows it too.
namespace AnalysedInputs {

using Identities = QHash<QString, Platform::FileIdentity>;

// The regular files among paths (absolute, as the job's calls name them),
// each with its identity now; a name that is no regular file is left out.
Identities take(const QStringList &paths);

// JSON; empty for none. Read back, entries that can't be read are left out.
QString toText(const Identities &inputs);
Identities fromText(const QString &text);

// The file under the name is no longer the one analysed: another size,
// modification time or file. The device is not compared: a removable disk
// may come back under another number.
bool changedSince(const Platform::FileIdentity &analysed, const Platform::FileIdentity &now);

// In a job list they travel as a record of the default id, which every
// reader of job lists passes over: a list without one loads as before (its
// jobs are checked only while they run), and an older program reads a list
// that holds one as before.
QString carrierRecord(const QString &parentId, const QString &text);
bool readCarrierRecord(const Job &record, QString *parentId, QString *text);

} // namespace AnalysedInputs
