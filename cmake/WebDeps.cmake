# The libraries of the WebAssembly build (Emscripten), which cannot link the host's binaries.
#
# Recast/Detour come from source (RecastSource.cmake). nlohmann-json and stb are header-only and
# come from the host's include folders, through a folder of links that holds only them: putting
# the host's /usr/include itself on the path would hide Emscripten's C library behind glibc's.
include(cmake/RecastSource.cmake)

set(TP_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(REMOVE_RECURSE ${TP_WEB_INCLUDE})
file(MAKE_DIRECTORY ${TP_WEB_INCLUDE})
find_path(TP_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TP_HOST_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(CREATE_LINK ${TP_HOST_JSON_DIR}/nlohmann ${TP_WEB_INCLUDE}/nlohmann SYMBOLIC)
foreach(name stb_image.h stb_image_write.h stb_truetype.h)
    file(CREATE_LINK ${TP_HOST_STB_DIR}/${name} ${TP_WEB_INCLUDE}/${name} SYMBOLIC)
endforeach()

add_library(tp_web_headers INTERFACE)
target_include_directories(tp_web_headers SYSTEM INTERFACE ${TP_WEB_INCLUDE} ${TP_RECAST_INCLUDE})

# Debian's libstb-dev ships the implementations compiled for the host only: compile them here.
file(WRITE ${CMAKE_BINARY_DIR}/stb_implementation.cpp
     "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n"
     "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n")
add_library(tp_web_stb STATIC ${CMAKE_BINARY_DIR}/stb_implementation.cpp)
target_link_libraries(tp_web_stb PRIVATE tp_web_headers)
