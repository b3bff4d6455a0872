#pragma once

// Frame rates as settings and analysers give them (23.976, 23.976024,
// 29.97, 25.0): a rate matches a nominal one within 0.005 fps, and the NTSC
// family is the nominal rate times 1000/1001, so 23.976 and 24000/1001 are
// the same rate.
bool isFrameRate(double fps, double nominal);
bool isNtscFrameRate(double fps, double nominal);
bool isFrameRateOrNtsc(double fps, double nominal);

class QString;

#include <vector>

// The frame times of a variable frame rate, as a version 2 time code text: a
// header line, then one time in whole milliseconds per frame.
//
// The top rate the frames run at: the rate of the shortest frame durations
// that at least a tenth of the frames have (a frame shown a little early
// does not count), taken as a common rate (25, 29.97, 60 ...) when within
// half a percent of one. A constant rate at the top rate repeats
// frames of the slower parts and drops none. 0 without three times.
double topFrameRate(const QString &timecodes);
// The same of frame times in milliseconds, in showing order.
double topFrameRate(const std::vector<double> &times);
// Frame times in milliseconds, in showing order, whose steps differ from the
// first step by more than 3 ms (the rounding of whole-millisecond times at
// any common rate stays within that): the rate varies. False for fewer than
// three times.
bool isVariableFrameTimes(const std::vector<double> &times);
// The same over runs of frame times read at places apart: the steps within
// each run are held against the first step of the first run of three or
// more times; a run of fewer times says nothing.
bool isVariableFrameTimes(const std::vector<std::vector<double>> &runs);
// Seconds from the first frame's time to the end of the last frame, which
// lasts as long as the one before it; 0 without two times.
double timecodesSpan(const QString &timecodes);
