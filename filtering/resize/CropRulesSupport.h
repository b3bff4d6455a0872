#pragma once

// Small helpers shared by the source files of the crop and resize rules.

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "filtering/FilteringModel.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace CropRules {

// Field names and fixed texts, written as plain literals in the rules.
inline QString F(const char *text)
{
    return QString::fromLatin1(text);
}

inline const FilteringModel *filtering(const VidraxModel *model)
{
    return qobject_cast<const FilteringModel *>(model);
}

// The model's own flags; a model that is no FilteringModel counts as idle and
// without input.
inline bool settingInput(const VidraxModel *model)
{
    const FilteringModel *f = filtering(model);
    return f && f->inputChangeRunning();
}

inline bool autoCropRunning(const VidraxModel *model)
{
    const FilteringModel *f = filtering(model);
    return f && f->autoCropRunning();
}

inline bool hasNoInput(const VidraxModel *model)
{
    const FilteringModel *f = filtering(model);
    return !f || f->hasNoInput();
}

// A calculated size as int: truncated toward zero, but kept within a range
// an int can hold, so that huge multipliers (a tiny crop scaled to a large
// target) or a not-a-number never make the conversion undefined.
inline int truncated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value > 1.0e9)
        return 1000000000;
    if (value < -1.0e9)
        return -1000000000;
    return int(value);
}

// "rounded" in the rules: truncation after adding 0.5.
inline int rounded(double value)
{
    return truncated(value + 0.5);
}

inline QString resolutionText(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

inline void trace(const QString &text)
{
    sendMessage(FILTERING, text);
}

inline QString joinedElements(const QStringList &elements)
{
    return elements.join(QStringLiteral(" ### "));
}

// The pixel-aspect presets ("PAR types") with their ratio and the disc frame
// family they belong to.
enum class DiscFrame { Square, BluRay43, Pal, Ntsc };

struct ParTyp
{
    const char *name;
    int parW;
    int parH;
    DiscFrame frame;
    bool mpeg2; // the MPEG-2 types form no disc-compliant combination
};

inline const ParTyp *parTypTable(int &count)
{
    // Two of the texts hold two blanks before the bracket; they are the
    // stored choice texts and must stay so.
    static const ParTyp table[] = {
        {"Square Pixel (1:1)", 1, 1, DiscFrame::Square, false},
        {"MP4 PAL 4:3 (12/11)", 12, 11, DiscFrame::Pal, false},
        {"MP4 NTSC 4:3 (10/11)", 10, 11, DiscFrame::Ntsc, false},
        {"MP4 PAL 16:9  (16/11)", 16, 11, DiscFrame::Pal, false},
        {"MP4 NTSC 16:9 (40/33)", 40, 33, DiscFrame::Ntsc, false},
        {"MPEG-2 PAL 4:3 (16/15)", 16, 15, DiscFrame::Pal, true},
        {"MPEG-2 NTSC 4:3 (8/9)", 8, 9, DiscFrame::Ntsc, true},
        {"MPEG-2 PAL 16:9  (64/45)", 64, 45, DiscFrame::Pal, true},
        {"MPEG-2 NTSC 16:9 (32/27)", 32, 27, DiscFrame::Ntsc, true},
        {"Blu-ray 4:3 (4/3)", 4, 3, DiscFrame::BluRay43, false},
    };
    count = int(sizeof(table) / sizeof(table[0]));
    return table;
}

// The preset of that text; null for "Custom" and any other text.
inline const ParTyp *findParTyp(const QString &name)
{
    int count = 0;
    const ParTyp *table = parTypTable(count);
    for (int i = 0; i < count; ++i) {
        if (name == QLatin1String(table[i].name))
            return &table[i];
    }
    return nullptr;
}

} // namespace CropRules
