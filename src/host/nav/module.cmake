# The navigation mesh is built with Recast and walked with Detour's crowd; Debian ships no pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
target_include_directories(fieldops_nav SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
fieldops_link(fieldops_nav ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY} fieldops_physics fieldops_render)
