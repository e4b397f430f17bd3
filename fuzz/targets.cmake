# The fuzz targets, shared by the clang build that fuzzes them (fuzz/CMakeLists.txt) and the
# sanitizer test build that replays their corpora (tests/fuzz/CMakeLists.txt).
# A target is fuzz/targets/<name>.cpp defining LLVMFuzzerInitialize and LLVMFuzzerTestOneInput;
# its seeds live in fuzz/corpus/<name>/, its kept findings in fuzz/regressions/<name>/ and its
# dictionary, where the format has keywords, in fuzz/dict/<name>.dict.
set(PM_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PM_FUZZ_TARGETS envelope pem json records prefs instance backup database realtime_frames sync_reply
    presence_reply group_info chat_list history_reply group_members group_replies friend_replies
    notification_replies notification_entry)

# pm_fuzz_target(<executable> <name> <driver-source>): the target's harness, the shared support
# and the real code it drives. The preferences file lives in the platform plug-ins, which only
# the replay build has as a library; the fuzz build compiles that one source itself.
function(pm_fuzz_target exe name driver)
    add_executable(${exe} ${PM_FUZZ_DIR}/targets/${name}.cpp ${PM_FUZZ_DIR}/support/FuzzSupport.cpp
                          ${PM_FUZZ_DIR}/support/FuzzSupport.h ${driver})
    target_include_directories(${exe} PRIVATE ${PM_FUZZ_DIR}/support ${PM_FUZZ_DIR}/../tests/support)
    target_compile_definitions(${exe} PRIVATE
        PM_FUZZ_LSAN_SUPPRESSIONS="${PM_FUZZ_DIR}/../tests/lsan.supp")
    target_link_libraries(${exe} PRIVATE App)
    if(name STREQUAL "prefs")
        if(TARGET pellmar_plugins)
            target_link_libraries(${exe} PRIVATE pellmar_plugins)
        else()
            target_sources(${exe} PRIVATE ${PM_FUZZ_DIR}/../runner/plugins/JsonFilePreferences.cpp)
            target_include_directories(${exe} PRIVATE ${PM_FUZZ_DIR}/../runner)
            set_target_properties(${exe} PROPERTIES AUTOMOC ON)
        endif()
    endif()
endfunction()
