#include "core/helpers/TimedTextHeader.h"

#include <QDomDocument>

QDomElement writeTtxtHeader(QDomElement &element, QDomDocument &document)
{
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    document.appendChild(document.createComment(QStringLiteral("GPAC 3GPP Text Stream")));
    element = document.createElement(QStringLiteral("TextStream"));
    element.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    document.appendChild(element);
    return element;
}
