// Small numeric helpers the screens share.
#pragma once

#include <string>

namespace Tintwise::Utils {

struct ExtensionMethods {
  // `value` mapped linearly from from1..to1 onto from2..to2, without clamping.
  static float Remap(float value, float from1, float to1, float from2, float to2);
  // `value` written with the number pattern "#": rounded to a whole number, half away from zero,
  // and no digits at all when that is 0 (0.4 gives "", 66.7 gives "67", -2.5 gives "-3").
  static std::string WholeNumberPattern(double value);
};

}  // namespace Tintwise::Utils
