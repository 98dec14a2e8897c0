// The desktop's data folder is on the disk before the game starts (see data_arrival.h).
#include "engine/io/data_arrival.h"

namespace engine {

float DataArrival::share() {
  return 1;
}

void DataArrival::wait(const std::atomic<bool>&) {}

}  // namespace engine
