// qvl_bench's main: Google Benchmark's own, with each benchmark repeated
// three times and the console showing the aggregates, so that every figure
// is the median of three runs in one process rather than one run that a
// neighbour's leftovers or a busy moment may have decided. Flags given on
// the command line come after these and override them
// (--benchmark_repetitions=1 for a quick look).
#include <benchmark/benchmark.h>

#include <vector>

int main(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=3";
  static char aggregates[] = "--benchmark_display_aggregates_only=true";
  std::vector<char*> args{argv[0], repetitions, aggregates};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
