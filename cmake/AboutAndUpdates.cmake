# The About page's assets, the licence list of the build's dependencies and the update channel's
# build settings. Included by app/CMakeLists.txt after the modules are built.

# Update channel: the update server (https; empty, the default: the build checks for no updates),
# where releases are published and, optionally, the Ed25519 public key (PEM) whose signature every
# release asset must carry.
set(PM_UPDATE_SERVER_URL "" CACHE STRING "Update server base address (https); empty: no update check")
set(PM_RELEASE_REPOSITORY_URL "https://github.com/pellmar/pellmar-client" CACHE STRING
    "Repository page whose releases hold the update assets")
set(PM_RELEASE_DOWNLOAD_PREFIX "" CACHE STRING "Prefix put before release download addresses (a mirror); empty: none")
set(PM_RELEASE_SIGNING_KEY "" CACHE STRING "Ed25519 public key (PEM) release assets are signed with; empty: digest only")
foreach(setting PM_UPDATE_SERVER_URL PM_RELEASE_REPOSITORY_URL PM_RELEASE_DOWNLOAD_PREFIX PM_RELEASE_SIGNING_KEY)
    string(REPLACE "\\" "\\\\" value "${${setting}}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    target_compile_definitions(pm_update PRIVATE ${setting}="${value}")
endforeach()
if(NOT PM_UPDATE_SERVER_URL STREQUAL "" AND NOT PM_UPDATE_SERVER_URL MATCHES "^https://")
    message(FATAL_ERROR "PM_UPDATE_SERVER_URL must be an https address")
endif()

# The app's own licence and the bundled font's, as text assets (qrc:/Pellmar/LICENSE and
# qrc:/Pellmar/assets/font/LICENSE.txt; the latter comes with the assets folder).
qt_add_resources(pm_settingsscreen pm_about_license PREFIX /Pellmar BASE ${PM_REPO_DIR}
    FILES ${PM_REPO_DIR}/LICENSE)

# The licence list, generated at build time from the packages the build is made of.
set(pm_licenses_dir ${CMAKE_CURRENT_BINARY_DIR}/licenses)
set(pm_licenses ${pm_licenses_dir}/dependencies.txt)
set(pm_license_locks
    "${PM_REPO_DIR}/app/services/markdown/jsbundle/package-lock.json=${PM_REPO_DIR}/.cache/npm/markdown/node_modules"
    "${PM_REPO_DIR}/app/shell/theme/colorgen/package-lock.json=${PM_REPO_DIR}/.cache/npm/colorgen/node_modules"
    "${PM_REPO_DIR}/cmake/iconfont/package-lock.json=${PM_REPO_DIR}/.cache/npm/iconfont/node_modules")
set(pm_license_inputs ${PM_REPO_DIR}/scripts/packages.txt ${PM_REPO_DIR}/cmake/GenerateLicenseList.cmake)
foreach(pair ${pm_license_locks})
    string(REGEX REPLACE "=.*" "" lock "${pair}")
    list(APPEND pm_license_inputs ${lock})
endforeach()
list(JOIN pm_license_locks "|" pm_license_locks_arg)
add_custom_command(OUTPUT ${pm_licenses}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pm_licenses_dir}
    COMMAND ${CMAKE_COMMAND} -DPACKAGES=${PM_REPO_DIR}/scripts/packages.txt "-DLOCKS=${pm_license_locks_arg}"
        -DOUT=${pm_licenses} -P ${PM_REPO_DIR}/cmake/GenerateLicenseList.cmake
    DEPENDS ${pm_license_inputs}
    COMMENT "Licence list of the build's dependencies"
    VERBATIM)
set_source_files_properties(${pm_licenses} PROPERTIES GENERATED TRUE)
qt_add_resources(pm_settingsscreen pm_dependency_licenses PREFIX /Pellmar/licenses BASE ${pm_licenses_dir}
    FILES ${pm_licenses})
