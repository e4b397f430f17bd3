# The fuzz targets, shared by the clang build that fuzzes them (fuzz/CMakeLists.txt) and the
# sanitizer test build that replays their corpora (tests/fuzz/CMakeLists.txt).
# A target is fuzz/targets/<name>.cpp defining LLVMFuzzerInitialize and LLVMFuzzerTestOneInput;
# its seeds live in fuzz/corpus/<name>/, what the fuzz runs found that adds coverage in
# fuzz/corpus/<name>.tar.xz (fuzz/run.sh merge), its kept findings in fuzz/regressions/<name>/ and
# its dictionary, where the format has keywords, in fuzz/dict/<name>.dict.
set(PM_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
# Every fuzz/targets/<name>.cpp is a target, so adding one touches no shared list.
file(GLOB pm_fuzz_sources CONFIGURE_DEPENDS ${PM_FUZZ_DIR}/targets/*.cpp)
set(PM_FUZZ_TARGETS)
foreach(source ${pm_fuzz_sources})
    get_filename_component(name ${source} NAME_WE)
    list(APPEND PM_FUZZ_TARGETS ${name})
endforeach()

# pm_fuzz_target(<executable> <name> <driver-source>): the target's harness, the shared support
# and the real code it drives. The preferences file and the image codec live in the platform
# plug-ins, which only the replay build has as a library; the fuzz build compiles their sources itself.
function(pm_fuzz_target exe name driver)
    add_executable(${exe} ${PM_FUZZ_DIR}/targets/${name}.cpp ${PM_FUZZ_DIR}/support/FuzzSupport.cpp
                          ${PM_FUZZ_DIR}/support/FuzzSupport.h ${driver})
    target_include_directories(${exe} PRIVATE ${PM_FUZZ_DIR}/support ${PM_FUZZ_DIR}/../tests/support)
    target_compile_definitions(${exe} PRIVATE
        PM_FUZZ_LSAN_SUPPRESSIONS="${PM_FUZZ_DIR}/../tests/lsan.supp")
    target_link_libraries(${exe} PRIVATE App)
    set(plugin_sources "")
    if(name MATCHES "^(prefs|drafts|feature_flags|instance_registry)$")
        set(plugin_sources JsonFilePreferences.cpp)
    elseif(name STREQUAL "image_dimensions")
        set(plugin_sources QtImageCompress.cpp)
    endif()
    if(plugin_sources)
        if(TARGET pellmar_plugins)
            target_link_libraries(${exe} PRIVATE pellmar_plugins)
        else()
            list(TRANSFORM plugin_sources PREPEND ${PM_FUZZ_DIR}/../runner/plugins/)
            target_sources(${exe} PRIVATE ${plugin_sources})
            target_include_directories(${exe} PRIVATE ${PM_FUZZ_DIR}/../runner)
            set_target_properties(${exe} PROPERTIES AUTOMOC ON)
        endif()
    endif()
endfunction()
