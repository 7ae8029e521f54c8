#include <gtest/gtest.h>

#include <limits>

#include "probe.h"

namespace fw::test {
namespace {

// What a call by name may pass: the method's own argument type decides, and numbers that an
// int cannot hold are refused rather than converted with undefined results.
TEST(CallArgs, MethodsSayWhatTheyTakeAndArgumentsAreCheckedAgainstIt) {
  const TypeInfo& probe = typeOf<Probe>();
  EXPECT_EQ(probe.methodArg("Ping"), ArgKind::None);
  EXPECT_EQ(probe.methodArg("Add"), ArgKind::Int);
  struct Case {
    Arg arg;
    ArgKind kind;
    bool fits;
  };
  const Case cases[] = {
      {Arg{}, ArgKind::None, true},
      {Arg{3}, ArgKind::None, false},
      {Arg{3}, ArgKind::Int, true},
      {Arg{4.0f}, ArgKind::Int, true},
      {Arg{4.5f}, ArgKind::Int, false},
      {Arg{1e10f}, ArgKind::Int, false},
      {Arg{std::numeric_limits<float>::infinity()}, ArgKind::Float, false},
      {Arg{std::string("4")}, ArgKind::Int, false},
      {Arg{}, ArgKind::Int, false},
      {Arg{2}, ArgKind::Float, true},
      {Arg{true}, ArgKind::Float, false},
      {Arg{true}, ArgKind::Bool, true},
      {Arg{std::string("x")}, ArgKind::String, true},
      {Arg{1}, ArgKind::String, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(argToString(c.arg) + " for " + argKindName(c.kind));
    EXPECT_EQ(argFits(c.arg, c.kind), c.fits);
  }
  // Editor-wired events still convert, now without overflow.
  EXPECT_EQ(argToInt(Arg{1e10f}), std::numeric_limits<int>::max());
  EXPECT_EQ(argToInt(Arg{-1e10f}), std::numeric_limits<int>::min());
  EXPECT_EQ(argToInt(Arg{std::string("1e12")}), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace fw::test
