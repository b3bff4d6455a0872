#pragma once

#include "input/analysers/Analyser.h"

#include <QString>

// Whether a Matroska input's chapters hold an ordered edition: one whose
// chapters name the parts of the file a player plays, in their order
// (fansub releases skip a part so). mkvextract (tool path "mkvextract")
// writes the chapters, read from the file's header, as XML.
//
// ordered() holds only after a run that did not fail; parts() is how many
// chapters the ordered edition plays.
class OrderedEditionCheck : public Analyser
{
    Q_OBJECT
public:
    explicit OrderedEditionCheck(QObject *parent = nullptr);

    bool ordered() const { return m_ordered; }
    int parts() const { return m_parts; }

protected:
    void analyseData() override;
    QString createCall(QString input) override;
    bool exitCodeAccepted(int exitCode) const override;

private:
    bool m_ordered = false;
    int m_parts = 0;
};
