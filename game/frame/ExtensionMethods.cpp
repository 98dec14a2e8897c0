/*
 * Rescales numbers between ranges and writes them as whole numbers.
 */
#include "game/frame/ExtensionMethods.h"

#include <cmath>

namespace Tintwise::Utils {

float ExtensionMethods::Remap(float value, float from1, float to1, float from2, float to2) {
  // from1 and to1 must differ. 5 in 0..10 onto 0..100 gives 50.
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

std::string ExtensionMethods::WholeNumberPattern(double value) {
  if (!std::isfinite(value)) return "";
  const double whole = std::round(value);  // half away from zero
  // Also catches negative zero, from -0.4.
  if (whole == 0) return "";
  return std::to_string(static_cast<long long>(whole));
}

}  // namespace Tintwise::Utils
