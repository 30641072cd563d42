#include "measurement.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

// VmHWM is the peak of this process image alone.  getrusage's maxrss is not:
// it carries over the peak of the parent that forked us (a Python process of
// some hundred megabytes) across exec.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

Measurement Measure(int warmups, const std::function<bool()>& warmup, int repetitions,
                    const std::function<bool()>& work) {
  Measurement m;
  m.peakRssBeforeKb = PeakRssKb();
  for (int i = 0; i < warmups; ++i)
    if (!warmup()) return m;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const auto stop = std::chrono::steady_clock::now();
    if (!ok) break;
    m.seconds.push_back(std::chrono::duration<double>(stop - start).count());
  }
  m.peakRssAfterKb = PeakRssKb();
  return m;
}

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out.push_back('\\');
    if (ch == '\n') {
      out += "\\n";
      continue;
    }
    if (static_cast<unsigned char>(ch) >= 0x20) out.push_back(ch);
  }
  return out;
}

std::string Number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

}  // namespace

void WriteJson(const std::string& path, const Measurement& m) {
  std::ofstream out(path);
  if (!out) throw std::runtime_error(path + ": cannot write");
  out << "{\"seconds\": [";
  for (std::size_t i = 0; i < m.seconds.size(); ++i) out << (i ? ", " : "") << Number(m.seconds[i]);
  out << "], \"peak_rss_before_kb\": " << m.peakRssBeforeKb
      << ", \"peak_rss_after_kb\": " << m.peakRssAfterKb;
  for (const auto& [key, value] : m.extra) out << ", \"" << Escaped(key) << "\": " << Number(value);
  out << ", \"error\": \"" << Escaped(m.error) << "\"}\n";
}
