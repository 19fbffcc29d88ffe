# The libraries of the page: SDL2 and friends, Box2D and SQLite built for wasm by
# scripts/web-libs (found through CMAKE_FIND_ROOT_PATH), and the header-only libraries taken
# from the machine's own headers through a folder of their own (never all of /usr/include).
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(box2d REQUIRED)
find_package(SQLite3 REQUIRED)
# Static builds name their targets *-static; the game links the plain names.
foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir nlohmann fmt spdlog CLI)
  find_path(header_root_${dir} ${dir} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  file(CREATE_LINK ${header_root_${dir}}/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()
function(hop_header_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers}
                                           INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
endfunction()
hop_header_library(nlohmann_json::nlohmann_json)
hop_header_library(fmt::fmt FMT_HEADER_ONLY=1)
hop_header_library(spdlog::spdlog FMT_HEADER_ONLY=1 SPDLOG_FMT_EXTERNAL=1)
hop_header_library(CLI11::CLI11)

# Exceptions are part of the game's error handling (JSON, options).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
