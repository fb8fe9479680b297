// The power-of-ten tables against exact big-number arithmetic, and the order
// of the factors that scaleByPowerOfTen applies.
#include "arith/power_of_ten.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "testing/engines.h"

namespace rangsum {

// GoogleTest finds PrintTo through the namespace of its argument, so this stays outside the
// unnamed namespace below.
void PrintTo(const Extended& value, std::ostream* out) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llX e%04X", static_cast<unsigned long long>(value.significand),
                static_cast<unsigned>(value.signExponent));
  *out << text;
}

namespace {

// Significand times 2^(exponent - bias - 63): the exact value of a positive
// Extended.
mpq_class exactValue(Extended value) {
  mpz_class significand;
  // Imports the 64 bits as one word in native byte order, so the width of unsigned long, 32 bits
  // on some targets, does not matter.
  mpz_import(significand.get_mpz_t(), 1, 1, sizeof value.significand, 0, 0, &value.significand);
  // Bit 63 of the significand is the integer bit: 1.0 is 2^63 with the bias as its exponent, which
  // gives a shift of -63.
  const long shift = static_cast<long>(value.biasedExponent()) - kExtendedBias - 63;
  mpq_class result(significand);
  if (shift >= 0) {
    mpq_mul_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<unsigned long>(shift));
  } else {
    mpq_div_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<unsigned long>(-shift));
  }
  return result;
}

mpq_class exactPowerOfTen(int n) {
  mpz_class power;
  // GMP takes an unsigned exponent, so the power is built for |n| and inverted for a negative n.
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(n < 0 ? -n : n));
  return n < 0 ? mpq_class(mpz_class(1), power) : mpq_class(power);
}

// The Extended values next to a positive normal Extended.
Extended nextUp(Extended value) {
  // All ones plus one is 2^64, which does not fit; the same value is 2^63 with the exponent one
  // higher.
  if (value.significand == UINT64_MAX) return {UINT64_C(1) << 63, static_cast<uint16_t>(value.signExponent + 1)};
  return {value.significand + 1, value.signExponent};
}
Extended nextDown(Extended value) {
  // 2^63 is the smallest normalised significand, so the value below it is all ones with the
  // exponent one lower.
  if (value.significand == UINT64_C(1) << 63) return {UINT64_MAX, static_cast<uint16_t>(value.signExponent - 1)};
  return {value.significand - 1, value.signExponent};
}

// The exact positive rational q rounded to a 64-bit significand, to nearest,
// ties to even.
Extended roundToExtended(const mpq_class& q) {
  // The bit lengths put q / 2^shift between 2^62 and 2^64, so the loop corrects shift at most
  // once. For q = 1/10 the start is 1 - 4 - 63 = -66; 2^66/10 is below 2^63, and shift becomes
  // -67. Zero would never reach 2^63, and the loop would not end.
  long shift = static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2)) -
               static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2)) - 63;
  mpq_class scaled;
  for (;;) {
    scaled = q;
    if (shift >= 0) {
      mpq_div_2exp(scaled.get_mpq_t(), scaled.get_mpq_t(), static_cast<unsigned long>(shift));
    } else {
      mpq_mul_2exp(scaled.get_mpq_t(), scaled.get_mpq_t(), static_cast<unsigned long>(-shift));
    }
    if (scaled >= mpq_class(mpz_class(1) << 64)) {
      ++shift;
    } else if (scaled < mpq_class(mpz_class(1) << 63)) {
      --shift;
    } else {
      break;
    }
  }
  mpz_class whole = scaled.get_num() / scaled.get_den();
  const mpq_class rest = scaled - mpq_class(whole);
  if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && mpz_odd_p(whole.get_mpz_t()))) ++whole;
  // Rounding up from all ones gives 2^64. Halving that is exact, and without it mpz_export would
  // write two words into the single significand.
  if (whole == mpz_class(1) << 64) {
    whole >>= 1;
    ++shift;
  }
  uint64_t significand = 0;
  mpz_export(&significand, nullptr, 1, sizeof significand, 0, 0, whole.get_mpz_t());
  return {significand, static_cast<uint16_t>(shift + 63 + kExtendedBias)};
}

struct TableEntry {
  int group;
  int digit;
  int power;  // of the positive table; the negative table holds -power
};

// Group 0 holds 10^1 to 10^7, group 1 holds 10^8 to 10^56 in steps of 8, and group 2 holds 10^64
// to 10^320 in steps of 64: 19 entries.
std::vector<TableEntry> allEntries() {
  std::vector<TableEntry> entries;
  const int step[3] = {1, 8, 64};
  for (int group = 0; group < 3; ++group) {
    for (int digit = 1; digit <= (group == 2 ? 5 : 7); ++digit) entries.push_back({group, digit, digit * step[group]});
  }
  return entries;
}

TEST(PowerOfTenTable, EveryEntryIsTheNearestExtendedWithoutATie) {
  for (const TableEntry& entry : allEntries()) {
    for (int sign : {1, -1}) {
      const Extended stored = (sign > 0 ? kPositivePowersOfTen : kNegativePowersOfTen)[entry.group][entry.digit - 1];
      const int n = sign * entry.power;
      SCOPED_TRACE("10^" + std::to_string(n));
      // exactValue and the neighbour functions need a positive normalised value, so these two
      // checks end the test instead of going on with meaningless distances.
      ASSERT_GE(stored.significand, UINT64_C(1) << 63) << "not normalised";
      ASSERT_FALSE(stored.negative());
      const mpq_class exact = exactPowerOfTen(n);
      const mpq_class distance = abs(exactValue(stored) - exact);
      // Strictly closer than either neighbour: nearest, and no tie possible.
      EXPECT_LT(distance, abs(exactValue(nextUp(stored)) - exact));
      EXPECT_LT(distance, abs(exactValue(nextDown(stored)) - exact));
      EXPECT_EQ(stored, roundToExtended(exact));
    }
  }
}

TEST(PowerOfTenTable, PowersUpToTenToTheTwentyFourAreExact) {
  for (const TableEntry& entry : allEntries()) {
    // 10^n is 5^n times a power of two, so it is exact when 5^n fits in 64 bits. 5^24 takes 56
    // bits; the next entry, 10^32, would need 75.
    if (entry.power > 24) continue;
    const Extended stored = kPositivePowersOfTen[entry.group][entry.digit - 1];
    EXPECT_EQ(exactValue(stored), exactPowerOfTen(entry.power)) << "10^" << entry.power;
  }
}

// The factors of p in the order they must be applied: 10^d0, 10^(8 d1),
// 10^(64 d2), each taken from the exact power and its product rounded.
Extended scaledByExactFactors(Extended v, int p) {
  // The octal digits of |p| choose the factors, lowest first: 346 = 2 + 3*8 + 5*64, so p = -346
  // gives 10^-2, 10^-24 and 10^-320.
  unsigned magnitude = static_cast<unsigned>(p < 0 ? -p : p);
  const int sign = p < 0 ? -1 : 1;
  const int weight[3] = {1, 8, 64};
  for (int group = 0; group < 3; ++group, magnitude >>= 3) {
    const int digit = static_cast<int>(magnitude & 7);
    if (digit == 0) continue;
    const Extended factor = roundToExtended(exactPowerOfTen(sign * digit * weight[group]));
    // Rounding after each factor makes the last bits depend on the order; one rounding at the end
    // could give a different result.
    v = roundToExtended(exactValue(v) * exactValue(factor));
  }
  return v;
}

struct ScaleCase {
  const char* what;
  Extended v;
  int p;
};

TEST(ScaleByPowerOfTen, MultipliesByEachOctalDigitsFactorInOrder) {
  const Extended largestDouble = extendedFromDouble(1.7976931348623157e308);
  const Extended smallestSubnormal = extendedFromDouble(4.9406564584124654e-324);
  const Extended nineteenDigits = extendedFromUnsigned(UINT64_C(1234567890123456789));
  const Extended allOnes = extendedFromUnsigned(UINT64_MAX);
  // clang-format off
  const ScaleCase cases[] = {
      {"largest Double by 10^-309 (10^-5, 10^-48, 10^-256)", largestDouble, -309},
      {"smallest subnormal by 10^323", smallestSubnormal, 323},
      {"smallest subnormal by 10^-323 stays a normal Extended", smallestSubnormal, -323},
      {"19-digit mantissa by 10^-346", nineteenDigits, -346},
      {"19-digit mantissa by 10^314", nineteenDigits, 314},
      {"19-digit mantissa by 10^-18", nineteenDigits, -18},
      {"all-ones significand by 10^383", allOnes, 383},
      {"all-ones significand by 10^-383", allOnes, -383},
      {"single factor 10^-7", allOnes, -7},
      {"single factor 10^56", nineteenDigits, 56},
      {"single factor 10^-320", largestDouble, -320},
      {"two factors 10^-65", nineteenDigits, -65},
  };
  // clang-format on
  beginArithmetic();
  // The expected value comes from GMP arithmetic alone, so each engine is held to the same bits.
  testing::onEachEngine([&](ArithmeticEngine engine) {
    for (const ScaleCase& c : cases) {
      SCOPED_TRACE(std::string(testing::engineName(engine)) + ": " + c.what);
      EXPECT_EQ(scaleByPowerOfTen(c.v, c.p), scaledByExactFactors(c.v, c.p));
    }
  });
  endArithmetic();
}

// A negative value is tried here and not above, because exactValue and roundToExtended work on
// positive values only.
TEST(ScaleByPowerOfTen, ZeroPowerReturnsTheValueUnchanged) {
  for (Extended v : {Extended{}, extendedFromDouble(-2.5), extendedFromUnsigned(UINT64_MAX)}) {
    EXPECT_EQ(scaleByPowerOfTen(v, 0), v);
  }
}

}  // namespace
}  // namespace rangsum
