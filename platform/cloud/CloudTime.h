// Dates as the container's JSON files keep them: seconds since 1970 as a
// double. Whole seconds and the fraction are converted apart, so a date
// read from a file and written back keeps its value. Any thread.
#pragma once

#include <chrono>

namespace nw::cloud {

std::chrono::system_clock::time_point timeOfSeconds(double secondsSince1970);
double secondsOfTime(std::chrono::system_clock::time_point time);

}  // namespace nw::cloud
