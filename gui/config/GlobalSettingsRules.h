#pragma once

// Installs the rules that keep GlobalDataModel consistent into its logic
// service (MiscInternalLogicService): enabling dependent settings, the
// folders that follow the input and the output, thread counts, playlist
// filters, language lists and thumbnails. Installing again replaces them
// with the same rules.
namespace GlobalSettingsRules {

void install();

} // namespace GlobalSettingsRules
