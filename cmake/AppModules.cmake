# The app's modules: one static library and one QML module per layer folder of app/, so the link
# order is the layer order and a header of a higher layer cannot be included from a lower one.
#
# pm_add_app_module(<name> DIR <folder> [DEPS <module>...] [EXTRA <glob>...] [LIBS <target>...])
#   Declares target pm_<name>, QML URI "Pellmar.<folder with dots>" (its files stay at
#   qrc:/Pellmar/<folder>/...); pm_build_app_modules() then builds all declared modules in order.
#   Sources are every .cpp/.h/.qml below <folder>, except folders that are modules of their own and
#   files a module took with EXTRA. A module's include root (build tree) holds links to its
#   own folders only, so `#include "<folder>/X.h"` resolves for the module and whatever links it.
#   EXTRA: globs (relative to app/) of files living elsewhere that build with this module.
#   DEPS: the modules below it that it uses; LIBS: other libraries.
# Paths start at this file, not the top project: the fuzz build includes app/ from fuzz/.
get_filename_component(PM_APP_DIR ${CMAKE_CURRENT_LIST_DIR}/../app ABSOLUTE)
set_property(GLOBAL PROPERTY PM_APP_MODULES "")
set_property(GLOBAL PROPERTY PM_APP_MODULE_DIRS "")
set_property(GLOBAL PROPERTY PM_APP_CLAIMED_FILES "")

# <out> is TRUE when <path> lies below the folder <dir>.
function(_pm_is_below out path dir)
    string(FIND "${path}" "${dir}/" at)
    if(at EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Drops from the list <var> every path below one of <dirs>.
function(_pm_drop_below var dirs)
    set(kept "")
    foreach(path ${${var}})
        set(drop FALSE)
        foreach(dir ${dirs})
            _pm_is_below(below ${path} ${dir})
            if(below)
                set(drop TRUE)
            endif()
        endforeach()
        if(NOT drop)
            list(APPEND kept ${path})
        endif()
    endforeach()
    set(${var} ${kept} PARENT_SCOPE)
endfunction()

# Links <dst>/<entry> to every entry of <src> that is no other module's folder.
function(_pm_link_tree src dst module_dirs)
    file(MAKE_DIRECTORY ${dst})
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${src} ${src}/*)
    foreach(entry ${entries})
        set(path ${src}/${entry})
        set(nested FALSE)
        foreach(other ${module_dirs})
            _pm_is_below(holds ${other} ${path})
            if(path STREQUAL other)
                set(nested SKIP)
            elseif(holds)
                set(nested TRUE)
            endif()
        endforeach()
        if(nested STREQUAL SKIP)
            continue()
        elseif(nested)
            _pm_link_tree(${path} ${dst}/${entry} "${module_dirs}")
        else()
            file(CREATE_LINK ${path} ${dst}/${entry} SYMBOLIC)
        endif()
    endforeach()
endfunction()

function(pm_add_app_module name)
    cmake_parse_arguments(M "" "DIR" "DEPS;EXTRA;LIBS" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY PM_APP_MODULES ${name})
    set_property(GLOBAL APPEND PROPERTY PM_APP_MODULE_DIRS ${PM_APP_DIR}/${M_DIR})
    set_property(GLOBAL PROPERTY PM_APP_MODULE_${name} "${ARGN}")
    foreach(pattern ${M_EXTRA})
        file(GLOB found CONFIGURE_DEPENDS ${PM_APP_DIR}/${pattern})
        set_property(GLOBAL APPEND PROPERTY PM_APP_CLAIMED_FILES ${found})
    endforeach()
endfunction()

function(pm_build_app_modules)
    get_property(modules GLOBAL PROPERTY PM_APP_MODULES)
    foreach(name ${modules})
        get_property(args GLOBAL PROPERTY PM_APP_MODULE_${name})
        _pm_build_app_module(${name} ${args})
    endforeach()
endfunction()

function(_pm_build_app_module name)
    cmake_parse_arguments(M "" "DIR" "DEPS;EXTRA;LIBS" ${ARGN})
    set(target pm_${name})
    string(REPLACE "/" "." uri "Pellmar.${M_DIR}")
    set(module_dir ${PM_APP_DIR}/${M_DIR})
    # The folders of the modules nested in this one's folder.
    get_property(all_dirs GLOBAL PROPERTY PM_APP_MODULE_DIRS)
    set(module_dirs "")
    foreach(other ${all_dirs})
        _pm_is_below(below ${other} ${module_dir})
        if(below)
            list(APPEND module_dirs ${other})
        endif()
    endforeach()
    get_property(claimed GLOBAL PROPERTY PM_APP_CLAIMED_FILES)

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${module_dir}/*.cpp ${module_dir}/*.h ${module_dir}/*.qml)
    _pm_drop_below(files "${module_dirs}")
    if(claimed)
        list(REMOVE_ITEM files ${claimed})
    endif()
    set(extra_files "")
    foreach(pattern ${M_EXTRA})
        file(GLOB found ${PM_APP_DIR}/${pattern})
        list(APPEND extra_files ${found})
    endforeach()
    list(APPEND files ${extra_files})
    list(SORT files)
    set(sources ${files})
    list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
    set(qml_files ${files})
    list(FILTER qml_files INCLUDE REGEX "\\.qml$")

    # The include root: links to the module's own folders (and its EXTRA headers).
    set(root ${CMAKE_CURRENT_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${root})
    get_filename_component(parent ${root}/${M_DIR} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(module_dirs)
        _pm_link_tree(${module_dir} ${root}/${M_DIR} "${module_dirs}")
    else()
        file(CREATE_LINK ${module_dir} ${root}/${M_DIR} SYMBOLIC)
    endif()
    set(header_dirs "")
    foreach(f ${sources})
        if(f MATCHES "\\.h$")
            get_filename_component(d ${f} DIRECTORY)
            list(APPEND header_dirs ${d})
            if(f IN_LIST extra_files)
                file(RELATIVE_PATH rel ${PM_APP_DIR} ${f})
                get_filename_component(rel_dir ${rel} DIRECTORY)
                file(MAKE_DIRECTORY ${root}/${rel_dir})
                file(CREATE_LINK ${f} ${root}/${rel} SYMBOLIC)
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)

    foreach(f ${qml_files})
        file(RELATIVE_PATH alias ${module_dir} ${f})
        set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    endforeach()

    set(dep_uris "")
    set(dep_targets "")
    foreach(dep ${M_DEPS})
        list(APPEND dep_targets pm_${dep})
        get_property(dep_uri TARGET pm_${dep} PROPERTY PM_QML_URI)
        list(APPEND dep_uris ${dep_uri})
    endforeach()

    qt_add_library(${target} STATIC)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON PM_QML_URI ${uri})
    string(REPLACE "." ";" uri_parts ${uri})
    string(REPLACE ";" "/" uri_path "${uri_parts}")
    qt_add_qml_module(${target}
        URI ${uri}
        VERSION 1.0
        OUTPUT_DIRECTORY ${QT_QML_OUTPUT_DIRECTORY}/${uri_path}
        # The compiler of the QML files finds the app's own modules here; without them it compiles
        # to C++ only the bindings that touch nothing of ours, and interprets the rest.
        IMPORT_PATH ${QT_QML_OUTPUT_DIRECTORY}
        # QtQuick: the C++ types use its types (QColor, QQuickPaintedItem); tools reading the qmldir resolve them.
        DEPENDENCIES QtQuick ${dep_uris}
        QML_FILES ${qml_files}
        SOURCES ${sources})
    # Qt puts the defining folder (app/) on the include path for the registrations; that would
    # let every module include every header.
    get_target_property(include_dirs ${target} INCLUDE_DIRECTORIES)
    list(REMOVE_ITEM include_dirs ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES INCLUDE_DIRECTORIES "${include_dirs}")
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${dep_targets} ${M_LIBS} PRIVATE pm_options)
    # One precompiled header for all modules: the first one builds it, the others reuse it (their
    # flags are the same; GCC checks that and reads the plain header where they are not).
    if(PM_PCH)
        get_property(pch_owner GLOBAL PROPERTY PM_APP_PCH_OWNER)
        if(pch_owner)
            target_precompile_headers(${target} REUSE_FROM ${pch_owner})
        else()
            target_precompile_headers(${target} PRIVATE ${PM_PCH_DIR}/AppPrecompiled.h)
            set_property(GLOBAL PROPERTY PM_APP_PCH_OWNER ${target})
        endif()
    endif()
    # AUTOMOC re-runs only when a file it saw last time changes or goes, so a header the glob
    # adds later (a merge, a checkout) would build without its meta-object and the library
    # would not link. The module's file list, rewritten only when it changes, is made one of
    # its inputs: AUTOMOC's dependency file takes the folder's configure dependencies (with
    # Ninja, AUTOGEN_TARGET_DEPENDS only orders, it does not re-run).
    set(file_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    string(REPLACE ";" "\n" listed "${files}")
    file(CONFIGURE OUTPUT ${file_list} CONTENT "${listed}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file_list})
    # qmltyperegistrar includes the QML-visible headers by file name alone: only its generated
    # source sees the module's header folders, so names need to be unique within one module only.
    string(TOLOWER "${target}_qmltyperegistrations.cpp" registrations)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${registrations}
        PROPERTIES INCLUDE_DIRECTORIES "${header_dirs}")

    # Text tables (server error texts, settings texts) ship as data, at :/Pellmar/l10n/.
    file(GLOB_RECURSE tables CONFIGURE_DEPENDS ${module_dir}/*.json)
    list(FILTER tables INCLUDE REGEX "/l10n/[^/]*\\.json$")
    _pm_drop_below(tables "${module_dirs}")
    if(tables)
        foreach(t ${tables})
            get_filename_component(t_name ${t} NAME)
            set_source_files_properties(${t} PROPERTIES QT_RESOURCE_ALIAS ${t_name})
        endforeach()
        qt_add_resources(${target} ${target}_text_tables PREFIX /Pellmar/l10n FILES ${tables})
    endif()
endfunction()

# pm_app_module_plugins(<out-targets> <out-classes> <out-uris>): every module's library and QML
# plug-in target, the plug-ins' class names (for Q_IMPORT_QML_PLUGIN) and the URIs, in layer order.
function(pm_app_module_plugins out_targets out_classes out_uris)
    get_property(modules GLOBAL PROPERTY PM_APP_MODULES)
    set(targets "")
    set(classes "")
    set(uris "")
    foreach(name ${modules})
        get_target_property(plugin pm_${name} QT_QML_MODULE_PLUGIN_TARGET)
        get_target_property(class pm_${name} QT_QML_MODULE_CLASS_NAME)
        get_target_property(uri pm_${name} QT_QML_MODULE_URI)
        list(APPEND targets pm_${name} ${plugin})
        list(APPEND classes ${class})
        list(APPEND uris ${uri})
    endforeach()
    set(${out_targets} ${targets} PARENT_SCOPE)
    set(${out_classes} ${classes} PARENT_SCOPE)
    set(${out_uris} ${uris} PARENT_SCOPE)
endfunction()
