/*
 * Builds the opening of a timed-text document inside a QDomDocument that the caller supplies. The
 * header function adds the prolog and the root element, and the second function hangs a sample
 * description below whatever parent it is given. To describe samples under the root, write the
 * header first and pass its element on as the parent.
 */
#include "core/helpers/TimedTextHeader.h"

#include <QDomDocument>

QDomElement writeTtxtHeader(QDomElement &element, QDomDocument &document)
{
    // The document should still be empty here: nodes are written in the order they are appended,
    // and XML allows nothing ahead of the declaration.
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    document.appendChild(document.createComment(QStringLiteral("GPAC 3GPP Text Stream")));
    element = document.createElement(QStringLiteral("TextStream"));
    element.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    document.appendChild(element);
    // QDomElement is a handle to a shared node, so a change made through the returned value also
    // shows in element.
    return element;
}

QDomElement addTtxtSampleDescription(QDomDocument &document, QDomElement &parent,
                                     const QString &horizontalJustification,
                                     const QString &verticalJustification, const QString &name)
{
    QDomElement description = document.createElement(QStringLiteral("TextSampleDescription"));
    description.setAttribute(QStringLiteral("name"), name);
    description.setAttribute(QStringLiteral("horizontalJustification"), horizontalJustification);
    description.setAttribute(QStringLiteral("verticalJustification"), verticalJustification);
    description.setAttribute(QStringLiteral("backColor"), QStringLiteral("00 00 00 00"));
    description.setAttribute(QStringLiteral("verticalText"), QStringLiteral("no"));
    description.setAttribute(QStringLiteral("fillTextRegion"), QStringLiteral("no"));
    description.setAttribute(QStringLiteral("continuousKaraoke"), QStringLiteral("no"));
    description.setAttribute(QStringLiteral("scroll"), QStringLiteral("None"));
    description.setAttribute(QStringLiteral("wrap"), QStringLiteral("Automatic"));
    // Creating an element does not place it in the tree; this call does. Repeated calls add
    // further descriptions in call order, with no check for a name already used.
    parent.appendChild(description);
    return description;
}
