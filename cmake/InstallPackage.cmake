# The Debian package of the install (scripts/package-deb.sh runs `cpack -G DEB` on the release build).
# Its dependencies are the lines of scripts/packages.txt tagged "# runtime": the one list the build
# installs from also says what a machine needs to run the program.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/packages.txt pm_runtime_lines REGEX "^[a-z0-9][^#]*#[ \t]*runtime")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/packages.txt)
set(pm_runtime_packages "")
foreach(line ${pm_runtime_lines})
    string(REGEX MATCH "^[^ \t#]+" pkg "${line}")
    list(APPEND pm_runtime_packages ${pkg})
endforeach()
list(JOIN pm_runtime_packages ", " pm_depends)

set(PM_PACKAGE_MAINTAINER "Pellmar Client developers" CACHE STRING "Maintainer named by the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellmar-client)
set(CPACK_PACKAGE_VENDOR Pellmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop messenger for a self-hosted chat server")
set(CPACK_PACKAGE_DESCRIPTION
    "Pellmar Client signs one user in to a self-hosted chat server, chosen from a list of servers it keeps, and keeps the sign-in in the desktop's keyring.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${pm_depends}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
