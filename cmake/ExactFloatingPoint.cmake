# The globe's map depends on exactly where each value is rounded, and so do
# the per-pixel reference and the benchmark checks that compare with it: the
# compiler must not fuse a multiply and an add into one rounding. Linked
# PRIVATE (or only in the build tree), so nothing needs installing with it.
add_library(exact_fp INTERFACE)
target_compile_options(exact_fp INTERFACE -ffp-contract=off)
# The correctly rounded asin and cos need every double operation rounded once
# to double: on 32-bit x86, doubles go through SSE2 rather than the x87 unit
# (long double stays the x87 format).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  target_compile_options(exact_fp INTERFACE -msse2 -mfpmath=sse)
endif()
