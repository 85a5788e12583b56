// The stress parts' random values: one reproducible sequence per random
// start, so that a run that found a fault can be repeated.
#pragma once

#include <cstdint>
#include <random>

class Random
{
  public:
    explicit Random(uint32_t randomStart) : engine_(randomStart) {}
    uint32_t Bits() { return engine_(); }
    // Uniform in [low, high].
    int Between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    bool OneIn(int n) { return Between(1, n) == 1; }
    int32_t Int32() { return (int32_t)engine_(); }

  private:
    std::mt19937 engine_;
};
