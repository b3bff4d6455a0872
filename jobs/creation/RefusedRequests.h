#pragma once

class VidraxModel;

// A request that makes no job leaves nothing in the output folder: the
// subtitles the program extracted for it while adding the input go, as long
// as no queued job uses them and the program knows how to make them again.
// Their queue entries stay; a job made later extracts them again. Runs where
// a request is refused, before job generation or during it.
void discardUnusedProgramSubtitles(const VidraxModel *subtitleModel);
