# Recast/Detour from source: the upstream release v1.6.0, pinned to its commit. A machine without
# access to the code host passes the same release as an archive through TP_RECAST_ARCHIVE,
# checked against its SHA-256. The headers are linked into ${TP_RECAST_INCLUDE}/recastnavigation,
# the layout Debian installs them in.
include(FetchContent)

set(TP_RECAST_ARCHIVE "" CACHE FILEPATH
    "A local copy of the recastnavigation 1.6.0 release archive, used instead of fetching it")
set(TP_RECAST_ARCHIVE_SHA256 6a0e05fe8e9958a2af69545b836eb33463cf8e0ee95ebf11dd61e71ba2dc4522)
set(TP_RECAST_COMMIT 6dc1667f580357e8a2154c28b7867bea7e8ad3a7)

if(TP_RECAST_ARCHIVE)
    FetchContent_Declare(recastnavigation
        URL ${TP_RECAST_ARCHIVE}
        URL_HASH SHA256=${TP_RECAST_ARCHIVE_SHA256})
else()
    FetchContent_Declare(recastnavigation
        GIT_REPOSITORY https://github.com/recastnavigation/recastnavigation.git
        GIT_TAG ${TP_RECAST_COMMIT})
endif()
set(RECASTNAVIGATION_DEMO OFF CACHE BOOL "" FORCE)
set(RECASTNAVIGATION_TESTS OFF CACHE BOOL "" FORCE)
set(RECASTNAVIGATION_EXAMPLES OFF CACHE BOOL "" FORCE)
FetchContent_MakeAvailable(recastnavigation)

# The sources include the headers as Debian installs them, <recastnavigation/X.h>.
set(TP_RECAST_INCLUDE ${CMAKE_BINARY_DIR}/recast-include)
file(REMOVE_RECURSE ${TP_RECAST_INCLUDE})
file(MAKE_DIRECTORY ${TP_RECAST_INCLUDE}/recastnavigation)
foreach(part Recast Detour DetourCrowd)
    file(GLOB headers ${recastnavigation_SOURCE_DIR}/${part}/Include/*.h)
    foreach(h IN LISTS headers)
        get_filename_component(name ${h} NAME)
        file(CREATE_LINK ${h} ${TP_RECAST_INCLUDE}/recastnavigation/${name} SYMBOLIC)
    endforeach()
endforeach()

