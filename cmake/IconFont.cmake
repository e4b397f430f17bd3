# The Material Icons font from npm (cmake/iconfont/install.sh; scripts/deps.sh runs it, and configure
# runs it when the font is missing), bundled into a target's resources at :/Pellmar/fonts/.
# Paths start at the repository, not the top project: the fuzz build includes app/ from fuzz/.
function(pm_bundle_icon_font target)
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
    set(dir ${root}/.cache/npm/iconfont)
    execute_process(COMMAND ${root}/cmake/iconfont/install.sh ${dir} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${dir}/MaterialIcons-Regular.woff)
        message(FATAL_ERROR "icon font could not be installed (npm); run scripts/deps.sh")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${root}/cmake/iconfont/package-lock.json)
    qt_add_resources(${target} pm_icon_font PREFIX /Pellmar/fonts BASE ${dir}
        FILES ${dir}/MaterialIcons-Regular.woff ${dir}/LICENSE)
endfunction()
