#pragma once

// Installs the rules that keep GlobalDataModel consistent into its logic
// service (MiscInternalLogicService): enabling dependent settings, the
// folders that follow the input and the output, thread counts, playlist
// filters, language lists and thumbnails. Installing again replaces them
// with the same rules.
#include <QList>
#include <QPair>
#include <QString>

class VidraxModel;

namespace GlobalSettingsRules {

void install();

// Options that need a tool of their own, as (option, tool path field): an
// option whose tool is missing (an empty path) is off and cannot be chosen.
const QList<QPair<QString, QString>> &toolFeatures();

// Puts the model's options in line with its tool paths as they stand; the
// rules keep them so from then on.
void applyToolFeatures(VidraxModel *model);

} // namespace GlobalSettingsRules
