/*
 * Binds C math functions from a shared library at run time, and checks the error text when a
 * library or a symbol is absent.
 */
#include "engine/core/shared_library.h"

#include <gtest/gtest.h>

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, BindsTheSymbolsOfTheFirstNameThatLoads) {
  // The first name cannot load, so cos is found only if the second is tried.
  SharedLibrary lib({"libtintwise-no-such-library.so.1", "libm.so.6"});
  double (*cosine)(double) = nullptr;
  lib.bind(cosine, "cos");
  ASSERT_TRUE(lib.ok()) << lib.error();
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibrary, SaysWhatIsMissing) {
  SharedLibrary absent({"libtintwise-no-such-library.so.1"});
  void (*function)() = nullptr;
  absent.bind(function, "anything");
  EXPECT_FALSE(absent.ok());
  EXPECT_EQ(function, nullptr);
  EXPECT_NE(absent.error().find("libtintwise-no-such-library.so.1"), std::string::npos)
      << absent.error();

  SharedLibrary math({"libm.so.6"});
  double (*cosine)(double) = nullptr;
  math.bind(cosine, "cos");
  math.bind(function, "tintwise_no_such_symbol");
  math.bind(function, "tintwise_nor_this_one");
  // The bind of cos succeeded, yet two failures make the whole library not ok; the error lists
  // them in bind order.
  EXPECT_FALSE(math.ok());
  EXPECT_EQ(math.error(), "missing symbols: tintwise_no_such_symbol, tintwise_nor_this_one");
}

}  // namespace
