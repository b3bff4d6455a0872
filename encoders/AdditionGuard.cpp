/*
 * Watches one text field of a model and corrects it when its value changes. Text that cannot be
 * split into arguments is emptied; otherwise the two functions handed to the constructor find and
 * strip the file options. Both corrections send an ERROR first and then write the new text back
 * into the same field.
 */
#include "encoders/AdditionGuard.h"

#include "core/CommandText.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QObject>

AdditionGuard::AdditionGuard(const QString &serviceName, const QString &field, const QString &tool,
                             FileOptionsIn fileOptionsIn, WithoutFileOptions withoutFileOptions)
    : m_field(field)
    , m_tool(tool)
    , m_fileOptionsIn(fileOptionsIn)
    , m_withoutFileOptions(withoutFileOptions)
{
    m_name = serviceName;
}

void AdditionGuard::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                      const QVariant &value)
{
    // Changes to other fields or to other properties of this field leave here, so only new text is
    // parsed.
    if (field != m_field || property != QLatin1String("value"))
        return;
    const QString addition = value.toString();
    QString splitError;
    CommandText::splitArguments(addition, &splitError);
    if (!splitError.isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("The additional %1 options cannot be read as options (%2); "
                                                   "they were removed."))
                               .arg(m_tool, splitError));
        setValue(model, field, QString());
        return;
    }
    // Reached only by text that splits, so the user hears of one problem per change, never both.
    const QStringList found = m_fileOptionsIn(addition);
    if (found.isEmpty())
        return;
    sendMessage(ERROR, MessageText(QObject::tr("The additional %1 options held options that name files to "
                                               "write, read or run; they were removed: %2"))
                           .arg(m_tool, found.join(QLatin1Char(' '))));
    setValue(model, field, m_withoutFileOptions(addition));
}
