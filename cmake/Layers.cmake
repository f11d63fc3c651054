# tp_layer(<target> <folder> [DEPS <layer targets>...] [CONTRACTS <headers>...] [EXCLUDE <regex>])
#
# A static library of the sources in src/<folder> that compiles against its own view of src/:
# a folder of links in the build tree holding <folder>, every folder its DEPS see (transitively),
# and the CONTRACTS headers (paths under src/) of folders it does not otherwise see. Nothing
# else of src/ is on its include path, so an include that breaks the layering fails to build.
# Layers above include this layer's headers through their own views, which hold this folder.
function(tp_layer target folder)
    cmake_parse_arguments(L "" "EXCLUDE" "DEPS;CONTRACTS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    if(L_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
    endif()
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC tp_options ${L_DEPS})

    set(visible ${folder})
    foreach(dep IN LISTS L_DEPS)
        get_property(seen GLOBAL PROPERTY TP_LAYER_FOLDERS_${dep})
        list(APPEND visible ${seen})
    endforeach()
    list(REMOVE_DUPLICATES visible)
    set_property(GLOBAL PROPERTY TP_LAYER_FOLDERS_${target} ${visible})

    # Links, never copies: an edit in src/ is seen at once. Removing the view removes the
    # links only, never what they point at.
    set(view ${CMAKE_BINARY_DIR}/layers/${target})
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view})
    foreach(f IN LISTS visible)
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${f} ${view}/${f} SYMBOLIC)
    endforeach()
    foreach(h IN LISTS L_CONTRACTS)
        string(REGEX MATCH "^[^/]+" top ${h})
        if(NOT top IN_LIST visible)
            get_filename_component(dir ${view}/${h} DIRECTORY)
            file(MAKE_DIRECTORY ${dir})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${h} ${view}/${h} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${view})
    set_property(TARGET ${target} PROPERTY TP_LAYER_VIEW ${view})
endfunction()

# tp_layer_probe(<name> <layer target> <header> ALLOWED|REFUSED)
#
# A test that compiles nothing but `#include "<header>"` against the layer's view: ALLOWED must
# compile, REFUSED must fail for want of the file (not for any other error).
function(tp_layer_probe name target header verdict)
    get_property(view TARGET ${target} PROPERTY TP_LAYER_VIEW)
    set(command ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${view} -include ${header} -x c++ /dev/null)
    add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${view})
    if(verdict STREQUAL "REFUSED")
        set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}: No such file")
    endif()
endfunction()
