#pragma once

#include <QString>

// What the Call column of a sub-job row shows: the call itself (a short
// prefix removed) or a short description made from the sub-job's kind
// suffix and the first word and characteristic options of its call. Plain
// text tests on the call texts the job creators write; nothing is run.
namespace SubJobDescriptions {

// The short description of a call; the id's kind suffix selects the rules.
QString describeCall(const QString &call, const QString &id);

// The Call column text of a sub-job: a "GETGAIN:"/"GETNORM:" or "count<N>_"
// prefix removed, then the description when minimize is on (a "_create"
// sub-job is always described: its call carries a whole file's content),
// and no text for a bare "0" or "0%".
QString callColumnText(const QString &call, const QString &id, bool minimize);

} // namespace SubJobDescriptions
