#pragma once

class Monitoring;
class QObject;
class VidraxMainWindow;
struct StartUpSettings;

// The watch folder of the automatic-add mode, set up once after the tool
// check, when the start-up inputs have been handed to the input tab. Those
// inputs count as handed over, so an input that also lies in the watched
// folder is analysed (and queued) once; files that get jobs later count as
// handed over too, and no check runs while the window creates jobs. The
// monitoring is a child of owner; it reports itself why it watches nothing
// (no folder, no automatic-add mode).
Monitoring *setUpWatchFolder(VidraxMainWindow *window, const StartUpSettings &settings, QObject *owner);
