#pragma once

// Frame rates as settings and analysers give them (23.976, 23.976024,
// 29.97, 25.0): a rate matches a nominal one within 0.005 fps, and the NTSC
// family is the nominal rate times 1000/1001, so 23.976 and 24000/1001 are
// the same rate.
bool isFrameRate(double fps, double nominal);
bool isNtscFrameRate(double fps, double nominal);
bool isFrameRateOrNtsc(double fps, double nominal);
