#pragma once

// Functions of doubles checked against MPFR's correctly rounded results (the
// tests that use it link MPFR).
#include <gtest/gtest.h>

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace earth {

typedef double (*Function)(double);
typedef int (*Reference)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// MPFR's result at 53 bits, rounded to nearest.
class Rounded {
public:
    Rounded() {
        mpfr_init2(in, 53);
        mpfr_init2(out, 53);
    }
    ~Rounded() {
        mpfr_clear(in);
        mpfr_clear(out);
    }
    Rounded(const Rounded&) = delete;
    Rounded& operator=(const Rounded&) = delete;

    double Of(Reference reference, double x) {
        mpfr_set_d(in, x, MPFR_RNDN);
        reference(out, in, MPFR_RNDN);
        return mpfr_get_d(out, MPFR_RNDN);
    }

private:
    mpfr_t in, out;
};

inline bool SameDouble(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Whether function gives the correctly rounded result on every argument;
// the first few that it misses otherwise.
inline testing::AssertionResult RoundsCorrectly(Function function, Reference reference, const std::vector<double>& arguments) {
    Rounded rounded;
    long misses = 0;
    std::string shown;
    for (double x : arguments) {
        double want = rounded.Of(reference, x);
        double got = function(x);
        if (SameDouble(got, want)) continue;
        if (++misses <= 5) {
            char line[160];
            snprintf(line, sizeof line, "\n  %a: %a instead of %a", x, got, want);
            shown += line;
        }
    }
    if (misses == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << misses << " of " << arguments.size() << " arguments missed:" << shown;
}

// Sorts the values and drops repeats (-0 and +0 stay apart).
inline void Distinct(std::vector<double>& values) {
    auto before = [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); };
    std::sort(values.begin(), values.end(), before);
    values.erase(std::unique(values.begin(), values.end(), SameDouble), values.end());
}

}  // namespace earth
