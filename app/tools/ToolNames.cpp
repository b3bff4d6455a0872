#include "app/tools/ToolNames.h"

#include "core/models/GlobalDataModel.h"

#include <QHash>

namespace ToolNames {

QStringList all()
{
    // The global settings model owns the path fields, so it also owns the list.
    return GlobalDataModel::toolNames();
}

bool isToolName(const QString &name)
{
    return all().contains(name);
}

QStringList modelPushOrder()
{
    static const QStringList order{
        QStringLiteral("x264"),        QStringLiteral("ffmpeg"),     QStringLiteral("mplayer"),
        QStringLiteral("mencoder"),    QStringLiteral("MediaInfo"),  QStringLiteral("mkvmerge"),
        QStringLiteral("mkvextract"),  QStringLiteral("mkvinfo"),    QStringLiteral("tsMuxeR"),
        QStringLiteral("oggenc"),      QStringLiteral("aften"),      QStringLiteral("FrameCounter"),
        QStringLiteral("MP4Box"),      QStringLiteral("mp4fpsmod"),  QStringLiteral("clipmeter"),
        QStringLiteral("framescope"),  QStringLiteral("x265"),       QStringLiteral("sox"),
        QStringLiteral("vpxenc"),      QStringLiteral("dcaenc"),     QStringLiteral("opusenc"),
        QStringLiteral("lame"),        QStringLiteral("faac"),       QStringLiteral("fdkaac"),
        QStringLiteral("delaycut"),    QStringLiteral("FLVExtractCL"), QStringLiteral("telxcc"),
        QStringLiteral("bdsup2sub++"), QStringLiteral("neroAacEnc"), QStringLiteral("flaccl"),
        QStringLiteral("Kvazaar"),     QStringLiteral("vStripFree"), QStringLiteral("NamedPipe"),
        QStringLiteral("cuda"),        QStringLiteral("DivX265"),    QStringLiteral("qaac"),
        QStringLiteral("fhgaacenc"),   QStringLiteral("ImgBurn")};
    return order;
}

QString jobTableKey(const QString &tool)
{
    return tool == QLatin1String("Kvazaar") ? QStringLiteral("kvazaar") : tool;
}

QString mainTabKey(const QString &tool)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("ffmpeg"), QStringLiteral("tools_ffmpeg")},
        {QStringLiteral("mplayer"), QStringLiteral("tools_mplayer")},
        {QStringLiteral("mencoder"), QStringLiteral("tools_mencoder")},
        {QStringLiteral("MediaInfo"), QStringLiteral("tools_mediainfo")},
        {QStringLiteral("mkvmerge"), QStringLiteral("tools_mkvmerge")},
        {QStringLiteral("mkvextract"), QStringLiteral("tools_mkvextract")},
        {QStringLiteral("mkvinfo"), QStringLiteral("tools_mkvinfo")},
        {QStringLiteral("tsMuxeR"), QStringLiteral("tools_tsMuxeR")},
        {QStringLiteral("FrameCounter"), QStringLiteral("tools_framecounter")},
        {QStringLiteral("vStripFree"), QStringLiteral("tools_vStripFree")}};
    return keys.value(tool);
}

} // namespace ToolNames
