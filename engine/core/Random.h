#pragma once

namespace orva {

// Knuth's lagged-Fibonacci generator (rng.c, 2002 revision).
// ranArray fills aa[0..n) with fresh numbers; n must be at least 100.
void ranArray(long aa[], int n);
void ranStart(long seed);

// Restarts the generator from a seed and warms it up.
void seedRandom(int seed);

// One random integer in [0, 2^30); starts the generator with 314159 when unseeded.
long ranArrCycle();

} // namespace orva
