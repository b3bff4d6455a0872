#include "input/maintab/MainWindowModel.h"

#include <QCoreApplication>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindowModel", text);
}

} // namespace

MainWindowModel::MainWindowModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("MainWindowModel"));
    // The start values match those of a fresh input settings model.
    addBoolField(QStringLiteral("x264"), true);
    addBoolField(QStringLiteral("Xvid"), false);
    addBoolField(QStringLiteral("cudaH264"), false);
    addBoolField(QStringLiteral("DivX265"), false);
    addBoolField(QStringLiteral("x265"), false);
    addBoolField(QStringLiteral("Kvazaar"), false);
    addBoolField(QStringLiteral("ProRes"), false);
    addBoolField(QStringLiteral("VP8/9"), false);
    addBoolField(QStringLiteral("Crop/Resize"), true);
    addBoolField(QStringLiteral("Filtering"), true);
    addBoolField(QStringLiteral("Subtitle"), false);
    addBoolField(QStringLiteral("Chapter"), true);
    addBoolField(QStringLiteral("Audio"), false);
    addBoolField(QStringLiteral("Tags"), false);
    addBoolField(QStringLiteral("Muxing"), false);
    addBoolField(QStringLiteral("Config"), true);
    addBoolField(QStringLiteral("Jobs"), true);
    addBoolField(QStringLiteral("Log"), true);
}

MainWindowModel::~MainWindowModel() = default;

QStringList MainWindowModel::tabFlags()
{
    return {QStringLiteral("x264"),    QStringLiteral("Xvid"),        QStringLiteral("cudaH264"),
            QStringLiteral("DivX265"), QStringLiteral("x265"),        QStringLiteral("Kvazaar"),
            QStringLiteral("ProRes"),  QStringLiteral("VP8/9"),       QStringLiteral("Crop/Resize"),
            QStringLiteral("Filtering"), QStringLiteral("Subtitle"),  QStringLiteral("Chapter"),
            QStringLiteral("Audio"),   QStringLiteral("Tags"),        QStringLiteral("Muxing"),
            QStringLiteral("Config"),  QStringLiteral("Jobs"),        QStringLiteral("Log")};
}

void MainWindowModel::adjustToModel(const VidraxModel *other)
{
    if (other && other->objectName() == QLatin1String("MainTabModel"))
        adoptInputSettings(other);
}

void MainWindowModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // By field name, whoever sends it.
    for (const QString &field : changes) {
        if (field == QLatin1String("taggingSupport"))
            setValue(QStringLiteral("Tags"), model->getBool(field));
        else if (field == QLatin1String("subtitleSupport"))
            setValue(QStringLiteral("Subtitle"), model->getBool(field));
        else if (field == QLatin1String("Config"))
            setValue(QStringLiteral("Config"), model->getBool(field));
        else if (field == QLatin1String("chapterSupport"))
            setValue(QStringLiteral("Chapter"), model->getBool(field));
        else if (field == QLatin1String("videoHandling"))
            followVideoHandling(model->getString(field));
        else if (field == QLatin1String("audioHandling"))
            followAudioHandling(model->getString(field));
    }
}

void MainWindowModel::adoptInputSettings(const VidraxModel *model)
{
    setValue(QStringLiteral("Tags"), model->getBool(QStringLiteral("taggingSupport")));
    setValue(QStringLiteral("Subtitle"), model->getBool(QStringLiteral("subtitleSupport")));
    setValue(QStringLiteral("Config"), model->getBool(QStringLiteral("Config")));
    setValue(QStringLiteral("Chapter"), model->getBool(QStringLiteral("chapterSupport")));
    followVideoHandling(model->getString(QStringLiteral("videoHandling")));
    followAudioHandling(model->getString(QStringLiteral("audioHandling")));
}

void MainWindowModel::followVideoHandling(const QString &handling)
{
    // Encoder names are never translated; "passthrough", "ignore" or anything
    // else hides all eight encoder tabs.
    const QString v = handling.trimmed();
    setValue(QStringLiteral("x264"), v == QLatin1String("x264"));
    setValue(QStringLiteral("x265"), v == QLatin1String("x265"));
    setValue(QStringLiteral("Xvid"), v == QLatin1String("Xvid"));
    setValue(QStringLiteral("VP8/9"), v == QLatin1String("VP8/9"));
    setValue(QStringLiteral("ProRes"), v == QLatin1String("ProRes"));
    setValue(QStringLiteral("cudaH264"), v == QLatin1String("CUDA H.264"));
    setValue(QStringLiteral("DivX265"), v == QLatin1String("DivX265"));
    setValue(QStringLiteral("Kvazaar"), v == QLatin1String("Kvazaar"));
}

void MainWindowModel::followAudioHandling(const QString &handling)
{
    const QString a = handling.trimmed();
    const bool shown = a == translated("custom") || a == translated("auto add (first)")
                       || a == translated("auto add (all)");
    setValue(QStringLiteral("Audio"), shown);
}
