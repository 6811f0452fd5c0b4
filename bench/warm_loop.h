// The timed loop of a benchmark whose every iteration does the same step.
#pragma once

#include <benchmark/benchmark.h>

// Runs step once untimed, then once per iteration. Whatever the first run
// makes for good (the driver's shader variants, the heap grown to the
// step's size, a socket's buffers grown, a cache filled on first use) is
// then paid before timing starts: paid in the first timed iteration, it
// would weigh on the figure, and alone decide it once it passes the
// minimum time, the figure then being that one iteration.
template <class Step>
void warm_then_time(benchmark::State& state, Step&& step) {
  step();
  for (auto _ : state) step();
}

// The same for a step that changes what it works on: reset puts it back
// before each run, outside the timing.
template <class Reset, class Step>
void warm_then_time(benchmark::State& state, Reset&& reset, Step&& step) {
  reset();
  step();
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    step();
  }
}
