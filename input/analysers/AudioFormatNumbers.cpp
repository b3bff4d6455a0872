/*
 * Looks up a format name by the tag's decimal text.
 */
#include "input/analysers/AudioFormatNumbers.h"

#include "core/tables/ResourceTables.h"

QString formatForNumber(int tag)
{
    return numberToFormat.value(QString::number(tag));
}
