# Warnings for every project target; -Werror when KORVANE_WERROR is on (CI).
# The GCC-only options are left out for clang (the fuzz build); the order of the others
# stays as it was, so that ccache keeps finding its objects.
set(gcc_only)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(gcc_only -Wshadow=local)
endif()
set(KORVANE_WARNINGS -Wall -Wextra -Wswitch ${gcc_only} -Wnon-virtual-dtor -Wno-unknown-pragmas)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false -Wrestrict on std::string at -O3 (GCC bug 105329).
  list(APPEND KORVANE_WARNINGS -Wno-restrict)
endif()
if(KORVANE_WERROR)
  list(APPEND KORVANE_WARNINGS -Werror)
endif()
if(KORVANE_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The instrumentation makes GCC 12 report false -Wmaybe-uninitialized inside std::regex
    # and std::function; the normal build keeps the warning.
    list(APPEND KORVANE_WARNINGS -Wno-maybe-uninitialized)
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KORVANE_FUZZ)
  # Coverage for libFuzzer in every library; any undefined behaviour stops the run as a finding.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
