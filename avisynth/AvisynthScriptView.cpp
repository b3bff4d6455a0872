/*
 * Shows the generated AviSynth script as plain text and rebuilds it from scratch on each refresh.
 * The model slot stores a new temporary folder when the global model reports one, while a change
 * of the filtering model runs the plain update(), which asks the generator with the stream's
 * values. Setting a stream or a folder does not refresh the text by itself.
 */
#include "avisynth/AvisynthScriptView.h"

#include "avisynth/AvisynthScriptGenerator.h"
#include "core/inputtree/StreamNode.h"
#include "core/model/VidraxModel.h"

#include "ui_AvisynthScriptView.h"

AvisynthScriptView::AvisynthScriptView(QWidget *parent, AvisynthScriptGenerator *generator)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , m_generator(generator)
    , m_ui(new Ui::AvisynthScriptViewClass)
{
    m_ui->setupUi(this);
}

AvisynthScriptView::~AvisynthScriptView()
{
    delete m_ui;
}

void AvisynthScriptView::setVideoStream(StreamNode *stream)
{
    m_stream = stream;
}

QTextBrowser *AvisynthScriptView::textBrowser() const
{
    return m_ui->avisynthScriptTextBrowser;
}

void AvisynthScriptView::update()
{
    QTextBrowser *browser = m_ui->avisynthScriptTextBrowser;
    // m_stream is a QPointer, so it turns null once the node is destroyed; the next refresh then
    // blanks the view instead of keeping the old script.
    if (!m_stream || !m_generator) {
        browser->clear();
        return;
    }
    const QString script = m_generator->generateScript(
        m_tempFolder, m_stream->getValue(QStringLiteral("Frame rate mode")), m_stream->getValue(QStringLiteral("Format")),
        m_stream->getValue(QStringLiteral("interlacedAnalyseResult")), m_stream->getValue(QStringLiteral("Color")),
        m_stream->id(), m_stream->getValue(QStringLiteral("Profile")), false, false, false, true,
        m_stream->getValue(QStringLiteral("timecode")), QString(), m_stream->getValue(QStringLiteral("Codec")), 1,
        QString(), false);
    // The script names input files; it is shown as text, never as markup.
    browser->clear();
    if (!script.isEmpty())
        browser->setPlainText(script);
}

void AvisynthScriptView::update(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    const QString name = model->objectName();
    if (name == QLatin1String("GlobalDataModel")) {
        // The folder is read only when it is among the changes, and merely stored; the next
        // refresh passes it on.
        if (changes.contains(QStringLiteral("defaultTempPath")))
            m_tempFolder = model->getString(QStringLiteral("defaultTempPath"));
    } else if (name == QLatin1String("FilteringModel")) {
        update();
    }
}
