# Warnings on for every target of the project (not for third-party code).
add_library(fortara_warnings INTERFACE)
target_compile_options(fortara_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter)
