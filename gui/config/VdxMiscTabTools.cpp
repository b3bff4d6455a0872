// The tool paths and default folders of the configuration tab.
#include "gui/config/VdxMiscTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"
#include "ui_VdxMiscTab.h"

#include <QDir>
#include <QLabel>

// The name is the model key of one tool path, and it also names the field in the error message and
// in getVersionFor(). The pick is normalised, stored and then read back, because the read-back is
// how a refusal by the field shows itself here.
void VdxMiscTab::grabFile(const QString &name)
{
    // Without a mediator there is nowhere to store a pick, so the dialog does not even open.
    if (!m_mediator)
        return;
    // The dialog always starts in the program's folder.
    const QString picked =
        presenter()->getOpenFileName(this, QString(), Platform::programFolder(), QStringLiteral("*.*"));
    // A cancelled dialog gives an empty text; the stored path then stays as it was.
    if (picked.trimmed().isEmpty())
        return;
    // Qt's form with forward slashes is used from here on, so the comparisons below do not depend
    // on the platform's separators.
    QString path = QDir::fromNativeSeparators(picked);
    if (m_mediator->getString(name) == path)
        return;
    // This conversion has to come before the store: the text written, the text read back and the
    // text sent with the signal must be the same one, or the comparison below would report a good
    // pick as refused.
    path = absoluteToRelativePath(path);
    m_mediator->setValue(name, path);
    // The field takes only a file that can be started; a refused pick
    // starts no check of a program that is not there.
    if (m_mediator->getString(name) != path) {
        // The message shows the path as the user picked it, with native separators, and not the
        // converted one that was tried.
        sendMessage(ERROR, MessageText(tr("%1 was not taken as the path of %2: it is no executable file."))
                               .arg(QDir::toNativeSeparators(picked), name));
        return;
    }
    // Reached only when the model holds exactly this path, so a receiver may look the same value
    // up under the same name.
    emit getVersionFor(name, path);
}

// The slots from here on differ only in the key they pass. Their names have the on_object_signal
// form that Qt's connectSlotsByName() looks for, so such a slot and its button have to be renamed
// together.
void VdxMiscTab::on_x264PushButton_clicked() { grabFile(QStringLiteral("x264")); }
// The key need not match the button's name: here the button says cudaEnc and the key is cuda.
// Changing a key means changing the model's field too.
void VdxMiscTab::on_cudaEncPushButton_clicked() { grabFile(QStringLiteral("cuda")); }
void VdxMiscTab::on_divX265PushButton_clicked() { grabFile(QStringLiteral("DivX265")); }
void VdxMiscTab::on_x265PushButton_clicked() { grabFile(QStringLiteral("x265")); }
void VdxMiscTab::on_kvazaarPushButton_clicked() { grabFile(QStringLiteral("Kvazaar")); }
void VdxMiscTab::on_vpxencPushButton_clicked() { grabFile(QStringLiteral("vpxenc")); }
void VdxMiscTab::on_mediaInfoPushButton_clicked() { grabFile(QStringLiteral("MediaInfo")); }
void VdxMiscTab::on_ffmpegPushButton_clicked() { grabFile(QStringLiteral("ffmpeg")); }
void VdxMiscTab::on_mencoderPushButton_clicked() { grabFile(QStringLiteral("mencoder")); }
void VdxMiscTab::on_mplayerPushButton_clicked() { grabFile(QStringLiteral("mplayer")); }
void VdxMiscTab::on_tsMuxeRPushButton_clicked() { grabFile(QStringLiteral("tsMuxeR")); }
void VdxMiscTab::on_mp4BoxPushButton_clicked() { grabFile(QStringLiteral("MP4Box")); }
void VdxMiscTab::on_mp4fpsmodPushButton_clicked() { grabFile(QStringLiteral("mp4fpsmod")); }
void VdxMiscTab::on_mkvmergePushButton_clicked() { grabFile(QStringLiteral("mkvmerge")); }
void VdxMiscTab::on_mkvextractPushButton_clicked() { grabFile(QStringLiteral("mkvextract")); }
void VdxMiscTab::on_mkvinfoPushButton_clicked() { grabFile(QStringLiteral("mkvinfo")); }
void VdxMiscTab::on_framecounterPushButton_clicked() { grabFile(QStringLiteral("FrameCounter")); }
void VdxMiscTab::on_delaycutPushButton_clicked() { grabFile(QStringLiteral("delaycut")); }
void VdxMiscTab::on_clipmeterPushButton_clicked() { grabFile(QStringLiteral("clipmeter")); }
void VdxMiscTab::on_framescopePushButton_clicked() { grabFile(QStringLiteral("framescope")); }
void VdxMiscTab::on_avs2yuvPushButton_clicked() { grabFile(QStringLiteral("avs2yuv")); }
void VdxMiscTab::on_namedPipePushButton_clicked() { grabFile(QStringLiteral("NamedPipe")); }
void VdxMiscTab::on_soxPushButton_clicked() { grabFile(QStringLiteral("sox")); }
void VdxMiscTab::on_neroAacEncPushButton_clicked() { grabFile(QStringLiteral("neroAacEnc")); }
void VdxMiscTab::on_oggencPushButton_clicked() { grabFile(QStringLiteral("oggenc")); }
void VdxMiscTab::on_aftenPushButton_clicked() { grabFile(QStringLiteral("aften")); }
void VdxMiscTab::on_dcaencPushButton_clicked() { grabFile(QStringLiteral("dcaenc")); }
void VdxMiscTab::on_opusencPushButton_clicked() { grabFile(QStringLiteral("opusenc")); }
void VdxMiscTab::on_vStripFreeIfoPushButton_clicked() { grabFile(QStringLiteral("vStripFree")); }
void VdxMiscTab::on_lsdvdPushButton_clicked() { grabFile(QStringLiteral("lsdvd")); }
void VdxMiscTab::on_lamePushButton_clicked() { grabFile(QStringLiteral("lame")); }
void VdxMiscTab::on_faacPushButton_clicked() { grabFile(QStringLiteral("faac")); }
void VdxMiscTab::on_fdkaacPushButton_clicked() { grabFile(QStringLiteral("fdkaac")); }
void VdxMiscTab::on_fhgaacencPushButton_clicked() { grabFile(QStringLiteral("fhgaacenc")); }
void VdxMiscTab::on_qaacPushButton_clicked() { grabFile(QStringLiteral("qaac")); }
void VdxMiscTab::on_flvextractclPushButton_clicked() { grabFile(QStringLiteral("FLVExtractCL")); }
void VdxMiscTab::on_flacclPushButton_clicked() { grabFile(QStringLiteral("flaccl")); }
void VdxMiscTab::on_imgBurnPushButton_clicked() { grabFile(QStringLiteral("ImgBurn")); }
// This key holds plus signs, which no C++ identifier can, so it could not be derived from the
// slot's name.
void VdxMiscTab::on_bdsup2subPushButton_clicked() { grabFile(QStringLiteral("bdsup2sub++")); }
void VdxMiscTab::on_telxccPushButton_clicked() { grabFile(QStringLiteral("telxcc")); }

// ------------------------------------------------------------ default folders

QString VdxMiscTab::chooseDefaultFolder(const QString &kind)
{
    // The kind is put into the caption untranslated: "temp" gives "Select default temp-folder".
    const QString caption = tr("Select default %1-folder").arg(kind);
    QString field;
    // Picks the field whose folder the dialog opens in. The click slots below pass the same field
    // names for storing, so both places must change together; an unknown kind leaves the field
    // empty and the dialog without a start folder.
    if (kind == QLatin1String("temp"))
        field = QStringLiteral("defaultTempPath");
    else if (kind == QLatin1String("output"))
        field = QStringLiteral("defaultOutputPath");
    else if (kind == QLatin1String("input"))
        field = QStringLiteral("defaultInputPath");
    const QString start = field.isEmpty() || !m_mediator ? QString()
                                                         : relativeToAbsolutePath(m_mediator->getString(field));
    const QString chosen = presenter()->getExistingDirectory(this, caption, start).trimmed();
    // Sent before the check for an empty result, so a cancelled dialog leaves a trace as well.
    sendMessage(INTERNALS, QStringLiteral("Path ") + kind, chosen);
    if (chosen.isEmpty())
        return QString();
    // Absolute, without a trailing separator; the root stays "/".
    return QDir::cleanPath(QDir::fromNativeSeparators(chosen));
}

void VdxMiscTab::chooseFolderFor(const QString &kind, const QString &field)
{
    const QString folder = chooseDefaultFolder(kind);
    // A cancelled dialog keeps the folder that was set.
    if (folder.isEmpty() || !m_mediator)
        return;
    // The folder is stored in its absolute form, unlike the tool paths, which go through
    // absoluteToRelativePath().
    m_mediator->setValue(field, folder);
}

void VdxMiscTab::on_defaultInputPathPushButton_clicked()
{
    chooseFolderFor(QStringLiteral("input"), QStringLiteral("defaultInputPath"));
}

void VdxMiscTab::on_defaultOutputPathPushButton_clicked()
{
    chooseFolderFor(QStringLiteral("output"), QStringLiteral("defaultOutputPath"));
}

void VdxMiscTab::on_defaultTempPathPushButton_clicked()
{
    chooseFolderFor(QStringLiteral("temp"), QStringLiteral("defaultTempPath"));
}

void VdxMiscTab::showMonitoredFolder(const QString &folder)
{
    ui->monitoringPathLabel->setText(folder);
}
