# Flags for the project's own targets; third-party headers come in as SYSTEM so their warnings stay out.
add_library(pm_options INTERFACE)
target_compile_options(pm_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
# GCC 12 at -O3 (the release build the benchmarks use) reports false uninitialised and
# overlapping-copy warnings deep inside the standard and Qt containers; they stay visible
# without failing that build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(pm_options INTERFACE
        "$<$<CONFIG:Release>:-Wno-error=maybe-uninitialized;-Wno-error=restrict>")
endif()
target_compile_definitions(pm_options INTERFACE
    PM_VERSION="${PROJECT_VERSION}"
    QT_NO_URL_CAST_FROM_STRING)

if(PM_SANITIZE)
    set(PM_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${PM_SAN_FLAGS})
    add_link_options(${PM_SAN_FLAGS})
endif()

# Precompiled headers: the library headers (Qt, QCoro, JSON) compile once per group of targets
# with the same flags instead of once per source: one for the app's modules, one for the tests.
option(PM_PCH "Precompile the library headers the sources share" OFF)
set(PM_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Debug trees grow past 20 GB, and every worktree has one: archives refer to their objects instead
# of copying them, and what is linked keeps its debug sections compressed. Objects stay as the
# compiler made them, so the compiler cache is unaffected.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    foreach(lang C CXX)
        set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
        set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
    endforeach()
    add_link_options(LINKER:--compress-debug-sections=zlib)
endif()
