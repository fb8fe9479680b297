// Runs two commands side by side, alternating, and prints the median wall
// time of each and their ratio; or, with --rss, the peak resident memory of
// one command. The commands are started directly (no shell), each with its
// standard input from a file (or /dev/null) and its standard output and
// error on /dev/null, so that the figures hold only the commands' own work.
//
//   side_by_side [-n RUNS] [-i FIRST_INPUT] [-j SECOND_INPUT] FIRST... -- SECOND...
//   side_by_side --rss [-i INPUT] COMMAND...
//
// Output, one line:  first_seconds second_seconds ratio   (or: rss_kib)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Outcome {
  double seconds;
  long maxRssKib;
};

Outcome runOnce(const std::vector<char*>& argv, const std::string& input) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (child == 0) {
    const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
    std::fprintf(stderr, "side_by_side: %s did not run (status %d)\n", argv[0], status);
    std::exit(2);
  }
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: side_by_side [-n RUNS] [-i INPUT] [-j INPUT] FIRST... -- SECOND...\n"
               "       side_by_side --rss [-i INPUT] COMMAND...\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  bool rss = false;
  std::string firstInput, secondInput;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string option = argv[i];
    if (option == "--rss") {
      rss = true;
    } else if (option == "-n" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (option == "-i" && i + 1 < argc) {
      firstInput = argv[++i];
    } else if (option == "-j" && i + 1 < argc) {
      secondInput = argv[++i];
    } else {
      usage();
    }
  }
  std::vector<char*> first, second;
  bool inSecond = false;
  for (; i < argc; ++i) {
    if (!inSecond && std::strcmp(argv[i], "--") == 0) {
      inSecond = true;
      continue;
    }
    (inSecond ? second : first).push_back(argv[i]);
  }
  if (first.empty() || (!rss && second.empty())) usage();
  first.push_back(nullptr);
  second.push_back(nullptr);

  if (rss) {
    long peak = 0;
    for (int run = 0; run < runs; ++run) peak = std::max(peak, runOnce(first, firstInput).maxRssKib);
    std::printf("%ld\n", peak);
    return 0;
  }

  // One run of each to warm the caches, then alternating runs.
  runOnce(first, firstInput);
  runOnce(second, secondInput);
  std::vector<double> firstTimes, secondTimes;
  for (int run = 0; run < runs; ++run) {
    firstTimes.push_back(runOnce(first, firstInput).seconds);
    secondTimes.push_back(runOnce(second, secondInput).seconds);
  }
  const double a = median(firstTimes), b = median(secondTimes);
  std::printf("%.6f %.6f %.4f\n", a, b, a / b);
  return 0;
}
