/*
 * Records which regular files a job was analysed from and tells later whether one of them has been
 * replaced or altered. take() gathers identities keyed by cleaned path, toText() and fromText()
 * carry them to and from JSON, and changedSince() compares a stored identity with a fresh one. The
 * text form travels inside a job record through carrierRecord() and readCarrierRecord(), which
 * must agree on the key and the field name.
 */
#include "jobs/execution/AnalysedInputs.h"

#include "core/helpers/EscapedText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace AnalysedInputs {

namespace {

// Numbers as texts: a JSON number holds no 64-bit inode or nanosecond time
// exactly.
QString number(qint64 value) { return QString::number(value); }
QString number(quint64 value) { return QString::number(value); }

QString carrierKey() { return QStringLiteral("analysedInputsOf"); }

} // namespace

// The key is the cleaned path, so "/a/./b.mkv" and "/a/b.mkv" end up as one entry. A lookup has to
// clean its path in the same way to find it.
Identities take(const QStringList &paths)
{
    Identities inputs;
    for (const QString &path : paths) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            continue;
        const QString clean = QDir::cleanPath(path);
        const Platform::FileIdentity identity = Platform::fileIdentity(clean);
        if (identity.isRegularFile)
            inputs.insert(clean, identity);
    }
    return inputs;
}

QString toText(const Identities &inputs)
{
    if (inputs.isEmpty())
        return QString();
    QStringList paths = inputs.keys();
    // A QHash has no defined order; sorting gives the same set of files the same text each time.
    paths.sort();
    QJsonArray files;
    for (const QString &path : qAsConst(paths)) {
        const Platform::FileIdentity &identity = inputs[path];
        files.append(QJsonObject{{QStringLiteral("path"), path},
                                 {QStringLiteral("device"), number(identity.device)},
                                 {QStringLiteral("inode"), number(identity.inode)},
                                 {QStringLiteral("size"), number(identity.size)},
                                 {QStringLiteral("modified"), number(identity.modifiedNs)}});
    }
    return QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Compact));
}

Identities fromText(const QString &text)
{
    Identities inputs;
    // Text that is empty or no JSON array gives an empty array here, and so an empty result rather
    // than an error.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &value : document.array()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || holdsControlCharacter(path))
            continue;
        Platform::FileIdentity identity;
        bool read[4] = {};
        identity.device = file.value(QStringLiteral("device")).toString().toULongLong(&read[0]);
        identity.inode = file.value(QStringLiteral("inode")).toString().toULongLong(&read[1]);
        identity.size = file.value(QStringLiteral("size")).toString().toLongLong(&read[2]);
        identity.modifiedNs = file.value(QStringLiteral("modified")).toString().toLongLong(&read[3]);
        // A missing field, or one stored as a JSON number instead of a text, reads as an empty
        // string, fails to convert and drops the entry. A half-read identity would make an
        // untouched file look changed.
        if (!read[0] || !read[1] || !read[2] || !read[3] || identity.size < 0)
            continue;
        identity.exists = true;
        identity.isRegularFile = true;
        inputs.insert(QDir::cleanPath(path), identity);
    }
    return inputs;
}

bool changedSince(const Platform::FileIdentity &analysed, const Platform::FileIdentity &now)
{
    // A name with no file behind it now gives false: a missing input doesn't count as changed, so
    // callers have to notice that case themselves.
    return now.exists
           && (!now.isRegularFile || now.inode != analysed.inode || now.size != analysed.size
               || now.modifiedNs != analysed.modifiedNs);
}

QString carrierRecord(const QString &parentId, const QString &text)
{
    // The leading :: picks the global function, which takes the key and the field name as well.
    return ::carrierRecord(carrierKey(), parentId, QStringLiteral("inputs"), text);
}

bool readCarrierRecord(const Job &record, QString *parentId, QString *text)
{
    return ::readCarrierRecord(record, carrierKey(), QStringLiteral("inputs"), parentId, text);
}

} // namespace AnalysedInputs
