#include "app/frame_pace.h"

#include <algorithm>
#include <cmath>

namespace pm::app {

float FramePace::next(double real_seconds) {
  const double owed = std::max(real_seconds, 0.0) + carry_;
  const auto step = static_cast<float>(std::round(owed / kGrid) / 240.0);
  carry_ = owed - static_cast<double>(step);  // what the engine is handed, to the bit
  return step;
}

}  // namespace pm::app
