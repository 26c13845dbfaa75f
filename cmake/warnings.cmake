# Warnings for every project target; -Werror when KORVANE_WERROR is on (CI).
set(KORVANE_WARNINGS -Wall -Wextra -Wswitch -Wshadow=local -Wnon-virtual-dtor -Wno-unknown-pragmas
  # GCC 12 reports false -Wrestrict on std::string at -O3 (GCC bug 105329).
  -Wno-restrict)
if(KORVANE_WERROR)
  list(APPEND KORVANE_WARNINGS -Werror)
endif()
if(KORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
