# What `cmake --install` puts below its prefix (any folder, or /usr for the Debian package):
#   bin/pellmar_client                        finds its library through a RUNPATH relative to itself
#   lib/pellmar_client/libpellmar_app.so      private to the program, hence not in the shared lib folder
#   lib/pellmar_client/qml/Pellmar/...        the QML modules; the library looks for them beside itself
#   share/applications, share/icons/hicolor, share/metainfo   the program's identity on the desktop
# Nothing installed names a folder of the build tree, so the prefix can be moved as a whole.
set(PM_INSTALL_LIBDIR lib/${PM_PROGRAM})
set(PM_INSTALL_QMLDIR ${PM_INSTALL_LIBDIR}/qml)

set_target_properties(pellmar_client PROPERTIES INSTALL_RPATH "$ORIGIN/../${PM_INSTALL_LIBDIR}")
install(TARGETS pellmar_client RUNTIME DESTINATION bin BUNDLE DESTINATION .)
# Qt and the other libraries come from the system: the library needs no RUNPATH of its own.
set_target_properties(App PROPERTIES INSTALL_RPATH "")
install(TARGETS App LIBRARY DESTINATION ${PM_INSTALL_LIBDIR})

# The module folders as the build lays them out (qmldir, type descriptions, the views' sources for
# tools). The modules' static plug-ins are inside the library already; the "Pellmar" module's own
# plug-in, which lets any QML engine import the modules, goes through install(TARGETS) below so
# that its RUNPATH is rewritten rather than copied from the build.
get_target_property(pm_app_plugin App QT_QML_MODULE_PLUGIN_TARGET)
install(DIRECTORY ${QT_QML_OUTPUT_DIRECTORY}/Pellmar DESTINATION ${PM_INSTALL_QMLDIR}
    PATTERN "*.a" EXCLUDE
    PATTERN "*.so" EXCLUDE)
if(TARGET ${pm_app_plugin})
    set_target_properties(${pm_app_plugin} PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
    install(TARGETS ${pm_app_plugin} LIBRARY DESTINATION ${PM_INSTALL_QMLDIR}/Pellmar)
endif()

if(UNIX AND NOT APPLE)
    set(pm_dist ${CMAKE_SOURCE_DIR}/dist/linux)
    set(pm_dist_out ${CMAKE_BINARY_DIR}/dist)
    configure_file(${pm_dist}/${PM_APP_ID}.desktop.in ${pm_dist_out}/${PM_APP_ID}.desktop @ONLY)
    configure_file(${pm_dist}/${PM_APP_ID}.metainfo.xml.in ${pm_dist_out}/${PM_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${pm_dist_out}/${PM_APP_ID}.desktop DESTINATION share/applications)
    install(FILES ${pm_dist_out}/${PM_APP_ID}.metainfo.xml DESTINATION share/metainfo)

    # The app icon: the vector drawing of the logo, and renderings of it at the sizes desktops ask for.
    find_program(PM_RSVG_CONVERT rsvg-convert REQUIRED)
    set(pm_icon ${pm_dist}/${PM_APP_ID}.svg)
    set(pm_icon_pngs "")
    foreach(size 16 22 24 32 48 64 128 256 512)
        set(png ${pm_dist_out}/icons/hicolor/${size}x${size}/apps/${PM_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${pm_dist_out}/icons/hicolor/${size}x${size}/apps
            COMMAND ${PM_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${pm_icon}
            DEPENDS ${pm_icon}
            COMMENT "Rendering the ${size} px app icon"
            VERBATIM)
        list(APPEND pm_icon_pngs ${png})
    endforeach()
    add_custom_target(pm_app_icons ALL DEPENDS ${pm_icon_pngs})
    install(FILES ${pm_icon} DESTINATION share/icons/hicolor/scalable/apps)
    install(DIRECTORY ${pm_dist_out}/icons/hicolor DESTINATION share/icons)
endif()

# Everything the install copies, for a build of the package alone (scripts/package-deb.sh).
add_custom_target(pm_installed_parts)
add_dependencies(pm_installed_parts pellmar_client App)
if(TARGET ${pm_app_plugin})
    add_dependencies(pm_installed_parts ${pm_app_plugin})
endif()
if(TARGET pm_app_icons)
    add_dependencies(pm_installed_parts pm_app_icons)
endif()
