/*
 * Has mkvextract print a Matroska file's chapters as XML and looks there for an edition flagged as
 * ordered. createCall clears the previous result and builds the command; analyseData then parses
 * the collected output, keeps the flag and the part count, and reports the flag.
 */
#include "input/analysers/OrderedEditionCheck.h"

#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"

#include <QXmlStreamReader>

OrderedEditionCheck::OrderedEditionCheck(QObject *parent)
    : Analyser(parent)
{
    setObjectName(QStringLiteral("OrderedEditionCheck"));
}

QString OrderedEditionCheck::createCall(QString input)
{
    m_running = 1;
    m_ordered = false;
    m_parts = 0;
    return AnalyserTools::toolCommand(toolPath(QStringLiteral("mkvextract")),
                                      tr("OrderedEditionCheck: Absolute path for mkvextract not set!"),
                                      tr("OrderedEditionCheck: mkvextract does not exist at %1!"),
                                      {QStringLiteral("--ui-language"), QStringLiteral("en_US"),
                                       AnalyserTools::toolInputPath(input), QStringLiteral("chapters"),
                                       QStringLiteral("-")});
}

// mkvtoolnix exits with 1 after warnings; the chapters are complete then.
bool OrderedEditionCheck::exitCodeAccepted(int exitCode) const
{
    return exitCode == 0 || exitCode == 1;
}

void OrderedEditionCheck::analyseData()
{
    // Per edition: its ordered flag and its chapters of the first level.
    QXmlStreamReader xml(m_outData);
    // Counts open elements: with Chapters at 1 and EditionEntry at 2, a ChapterAtom at 3 is
    // counted, while one nested in it at 4 is not.
    int depth = 0;
    int editionDepth = -1;
    bool editionOrdered = false;
    int editionParts = 0;
    // Empty or malformed XML also ends the loop, leaving whatever was found up to then.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QStringRef name = xml.name();
            if (name == QLatin1String("EditionEntry")) {
                editionDepth = depth;
                editionOrdered = false;
                editionParts = 0;
            } else if (editionDepth >= 0 && depth == editionDepth + 1) {
                if (name == QLatin1String("EditionFlagOrdered"))
                    editionOrdered = xml.readElementText().trimmed() == QLatin1String("1");
                else if (name == QLatin1String("ChapterAtom"))
                    ++editionParts;
                // readElementText has already consumed the flag's end tag, so the branch below
                // never sees it. Without this step depth would stay at 3 and the next ChapterAtom,
                // taken as 4, would be missed.
                if (xml.isEndElement())
                    --depth;
            }
        } else if (xml.isEndElement()) {
            if (depth == editionDepth) {
                // Decided at the edition's end, so the flag may come before or after the chapters.
                // The first ordered edition sets the part count; later ones don't change it.
                if (editionOrdered && !m_ordered) {
                    m_ordered = true;
                    m_parts = editionParts;
                }
                editionDepth = -1;
            }
            --depth;
        }
    }
    sendMessage(ANALYSIS, QStringLiteral("ordered edition"), m_ordered);
}
