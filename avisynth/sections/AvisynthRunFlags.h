#pragma once

// The state of one script run that the generator shares with the sections
// that read and update it during the run (the deinterlacing and frame
// section and its writers). The generator owns one record, sets it at the
// start of every run and reads it at the end; the sections keep a reference
// and never keep run state of their own.
struct AvisynthRunFlags {
    // Filters were written, so the source needs a script. Steps only OR
    // into it; the generator clears it at the start of a run.
    bool filterNeeded = false;
    // AviSynth is needed for deinterlacing or field matching.
    bool deinterlaceNeeded = false;
    // No "SetMTMode(" lines in this run.
    bool mtDisabled = false;
    // The clip still has the input's colour sampling; every filter line
    // that may change it clears this.
    bool inputSamplingKept = true;
    bool progressiveInput = true;
    // The input is loaded through DGSource (DGDecodeNV).
    bool useDGDecodeNV = false;
};
