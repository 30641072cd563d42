// Repeated timing of one piece of work in this process, with the process's
// peak resident memory before and after, written as one JSON object.
#ifndef SPX_COMPARE_MEASUREMENT_H
#define SPX_COMPARE_MEASUREMENT_H

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Measurement {
  std::vector<double> seconds;  // one per timed repetition, warm-ups excluded
  long peakRssBeforeKb = 0;     // peak RSS once the inputs are in memory
  long peakRssAfterKb = 0;      // peak RSS after every repetition
  std::map<std::string, double> extra;
  std::string error;            // non-empty when the work failed
};

// Runs `warmup` `warmups` times, untimed, then `work` `repetitions` times; a
// run that returns false stops the measurement and `error` is left to the
// caller to fill in.  The warm-up may be the same work or a smaller version
// of it (large images are warmed up on a crop, to bound the run time).
Measurement Measure(int warmups, const std::function<bool()>& warmup, int repetitions,
                    const std::function<bool()>& work);

long PeakRssKb();
void WriteJson(const std::string& path, const Measurement& measurement);

#endif
