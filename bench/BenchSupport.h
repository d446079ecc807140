// SPDX-License-Identifier: Apache-2.0
// Timing helpers shared by the benchmark programs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds that one call of Work takes.
template <typename Fn>
double Seconds(Fn&& Work) {
  const Clock::time_point start = Clock::now();
  Work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Time of work over time of floor, measured in alternating blocks of about
// BlockSeconds each for about Seconds in all, so that a change in the
// machine's load falls on both alike. TimeWork(n) and TimeFloor(n) run their
// code n times and return the seconds it took.
template <typename TimeWorkFn, typename TimeFloorFn>
double AlternatingRatio(TimeWorkFn TimeWork, TimeFloorFn TimeFloor, double Seconds,
                        double BlockSeconds) {
  const double once = std::max(TimeWork(1), 1e-7);
  const int block = std::max(1, static_cast<int>(BlockSeconds / once));
  double work = 0;
  double floor = 0;
  while (work + floor < Seconds) {
    work += TimeWork(block);
    floor += TimeFloor(block);
  }
  return floor > 0 ? work / floor : 0;
}

// AlternatingRatio of Work and Floor, each block timed as a whole.
template <typename WorkFn, typename FloorFn>
double InterleavedRatio(WorkFn Work, FloorFn Floor, double Seconds, double BlockSeconds) {
  auto timeOf = [](auto& Fn) {
    return [&Fn](int Times) {
      return bench::Seconds([&] {
        for (int i = 0; i < Times; ++i) Fn();
      });
    };
  };
  return AlternatingRatio(timeOf(Work), timeOf(Floor), Seconds, BlockSeconds);
}

// AlternatingRatio of Work and Floor that time themselves and return seconds,
// so that preparation between two runs stays out of the figures.
template <typename WorkFn, typename FloorFn>
double SelfTimedRatio(WorkFn Work, FloorFn Floor, double Seconds, double BlockSeconds) {
  auto timeOf = [](auto& Fn) {
    return [&Fn](int Times) {
      double seconds = 0;
      for (int i = 0; i < Times; ++i) seconds += Fn();
      return seconds;
    };
  };
  return AlternatingRatio(timeOf(Work), timeOf(Floor), Seconds, BlockSeconds);
}

// On Debian, psql on the PATH is a wrapper script that picks a server
// version and starts that version's psql program. The newest of those
// programs, timed on its own too; where there is none, psql again.
inline std::string ClientProgram() {
  std::string client = "psql";
  int newest = -1;
  std::error_code error;
  for (const auto& folder : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
    const std::filesystem::path program = folder.path() / "bin" / "psql";
    const int version = std::atoi(folder.path().filename().c_str());
    if (version > newest && std::filesystem::exists(program, error)) {
      newest = version;
      client = program.string();
    }
  }
  return client;
}

}  // namespace bench
