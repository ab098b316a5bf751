/*
 * Keeps one process-wide lagged-Fibonacci generator whose 100-word state ranX is shared by every
 * function here. ranStart builds that state from a seed. ranArray produces a block of numbers and
 * advances the state. ranArrCycle draws one value, first starting with a fixed seed if nothing has
 * started the generator. Each number is a difference of earlier ones modulo 2^30.
 */
#include "core/Random.h"

#include "core/Log.h"

#include <string>

namespace orva {

namespace {

constexpr int KK = 100;          // the long lag
constexpr int LL = 37;           // the short lag
constexpr long MM = 1L << 30;    // the modulus
constexpr int TT = 70;           // guaranteed separation between streams
constexpr int QUALITY = 1009;    // draw buffer length

long ranX[KK];                   // the generator state
long ranArrBuf[QUALITY];
bool ranStarted = false;

// Subtraction modulo 2^30: the mask works because MM is a power of two, so a negative difference
// wraps, e.g. modDiff(3, 5) is 2^30 - 2.
long modDiff(long x, long y) {
    return (x - y) & (MM - 1);
}

bool isOdd(long x) {
    return (x & 1) != 0;
}

} // namespace

// Needs n >= KK: the first KK outputs copy the state and each later one is aa[j-100] - aa[j-37];
// the next KK terms of the same recurrence are not returned but become the new state.
void ranArray(long aa[], int n) {
    int i = 0;
    int j = 0;
    for (j = 0; j < KK; j++) {
        aa[j] = ranX[j];
    }
    for (; j < n; j++) {
        aa[j] = modDiff(aa[j - KK], aa[j - LL]);
    }
    for (i = 0; i < LL; i++, j++) {
        ranX[i] = modDiff(aa[j - KK], aa[j - LL]);
    }
    for (; i < KK; i++, j++) {
        ranX[i] = modDiff(aa[j - KK], ranX[i - LL]);
    }
}

void ranStart(long seed) {
    long x[KK + KK - 1];
    long ss = (seed + 2) & (MM - 2);
    for (int j = 0; j < KK; j++) {
        x[j] = ss; // bootstrap the buffer
        ss <<= 1;
        if (ss >= MM) {
            ss -= MM - 2; // cyclic shift 29 bits
        }
    }
    x[1]++; // make x[1] (and only x[1]) odd

    // The seed's bits, lowest first, decide which squarings a multiply follows; after they run
    // out, TT - 1 = 69 plain squarings follow. Seed 5 (binary 101) takes three passes, multiplying
    // on the first and third.
    ss = seed & (MM - 1);
    int t = TT - 1;
    while (t != 0) {
        for (int j = KK - 1; j > 0; j--) { // "square"
            x[j + j] = x[j];
            x[j + j - 1] = 0;
        }
        for (int j = KK + KK - 2; j >= KK; j--) {
            x[j - (KK - LL)] = modDiff(x[j - (KK - LL)], x[j]);
            x[j - KK] = modDiff(x[j - KK], x[j]);
        }
        if (isOdd(ss)) { // "multiply by z"
            for (int j = KK; j > 0; j--) {
                x[j] = x[j - 1];
            }
            x[0] = x[KK]; // shift the buffer cyclically
            x[LL] = modDiff(x[LL], x[KK]);
        }
        if (ss != 0) {
            ss >>= 1;
        } else {
            t--;
        }
    }
    // The state is stored rotated: x[0..37) goes to ranX[63..100) and x[37..100) to ranX[0..63).
    for (int j = 0; j < LL; j++) {
        ranX[j + KK - LL] = x[j];
    }
    for (int j = LL; j < KK; j++) {
        ranX[j - LL] = x[j];
    }
    for (int j = 0; j < 10; j++) {
        ranArray(x, KK + KK - 1); // warm things up
    }
    ranStarted = true;
}

// After seeding, advances the state by 256 discarded blocks of 256 numbers.
void seedRandom(int seed) {
    Log::info("Seeded RNG with: " + std::to_string(static_cast<unsigned>(seed)));
    ranStart(seed);
    long scratch[256];
    for (int i = 0; i < 256; i++) {
        ranArray(scratch, 256);
    }
}

// Each call generates a whole QUALITY block and returns only its first number.
long ranArrCycle() {
    if (!ranStarted) {
        ranStart(314159L);
    }
    ranArray(ranArrBuf, QUALITY);
    ranArrBuf[KK] = -1;
    return ranArrBuf[0];
}

} // namespace orva
