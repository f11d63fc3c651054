# The executables of the WebAssembly build.
#
#   trampoline-park       the browser's game: WebGL 2, the assets packed into a .data file that
#                         the page fetches, preferences in IndexedDB through IDBFS.
#   trampoline-park-node  the same program under node with the host's file system (NODERAWFS),
#                         for headless runs whose report is checked against the native binary's.
#
# Exceptions are caught in C++ (the data loaders report bad files by catching the JSON
# library's), so both compile and link with Emscripten's exception support.
# Its clang 14 warns that <experimental/coroutine> will go in LLVM 15 (that library has no
# other), and reads a routine that starts a new routine of itself as endless recursion.
# It also counts the dereference of a smart pointer inside typeid as an evaluated side effect.
target_compile_options(tp_options INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine
                                            -Wno-infinite-recursion -Wno-potentially-evaluated-expression)
target_link_options(tp_options INTERFACE -fexceptions -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

# The UI's font, at the path where the renderer looks for it on Debian (fonts-dejavu-core).
set(TP_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${TP_WEB_FONT})
    message(FATAL_ERROR "${TP_WEB_FONT} is missing: install Debian's fonts-dejavu-core")
endif()
target_link_options(trampoline-park PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -lidbfs.js -sFORCE_FILESYSTEM=1
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${TP_WEB_FONT}@${TP_WEB_FONT}"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_tp_page_state']")

add_executable(trampoline-park-node src/app/main.cpp)
target_link_libraries(trampoline-park-node PRIVATE tp_app)
target_include_directories(trampoline-park-node PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_options(trampoline-park-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sMAX_WEBGL_VERSION=2)
