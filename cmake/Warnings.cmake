# Every target links earth_warnings PRIVATE, so the whole project is held to
# the same warnings and none of them leaks into a consumer's flags.
add_library(earth_warnings INTERFACE)
target_compile_options(earth_warnings INTERFACE
  -Wall          # the common mistakes
  -Wextra        # unused parameters, signed/unsigned comparisons and more
  -Wpedantic     # stay within standard C++17, no compiler extensions
  -Wshadow       # a local that hides a field or an outer variable
  -Wconversion   # an implicit conversion that can change a value (wide to narrow, float to int)
  -Wsign-conversion  # an implicit change of signedness, such as an int index into a size_t
  $<$<BOOL:${EARTH_WARNINGS_AS_ERRORS}>:-Werror>)
