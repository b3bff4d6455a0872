#pragma once

#include <QtGlobal>

// Categories of a message; one message may carry several. Consumers test a
// message against their own mask with a bitwise AND.
enum MessageType : quint32 {
    ERROR = 0x1,
    INFO = 0x2,
    POPUP = 0x4,
    LOG = 0x8,
    REPORT = 0x10,
    STATUS = 0x20,
    GUI = 0x40,
    TITLE = 0x80,
    CALCULATION = 0x100,
    FILTERING = 0x200,
    PROCESSING = 0x400,
    JOBS = 0x800,
    TOOLS = 0x1000,
    ANALYSIS = 0x2000,
    SYSTEM = 0x4000,
    AUDIO = 0x8000,
    CHAPTERS = 0x10000,
    ENCODER = 0x20000,
    CONFIG = 0x80000,
    SUBTITLES = 0x400000,
    TAGS = 0x800000,
    MAINTAB = 0x1000000,
    PREVIEW = 0x4000000,
    LEVELS = 0x8000000,
    INTERNALS = 0x20000000,
    FRACTIONS = 0x40000000,
    AVISYNTH = 0x80000000
};

// A plain 32-bit set, so that "ERROR | INFO" needs no casts at the call site.
using MessageTypes = quint32;
