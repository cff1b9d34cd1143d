# The globe's map depends on exactly where each value is rounded, and so do
# the per-pixel reference and the benchmark checks that compare with it: the
# compiler must not fuse a multiply and an add into one rounding. Linked
# PRIVATE (or only in the build tree), so nothing needs installing with it.
add_library(exact_fp INTERFACE)
target_compile_options(exact_fp INTERFACE -ffp-contract=off)
