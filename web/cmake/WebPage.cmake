# The page: the game built for wasm with its assets and a font that holds only the glyphs
# the game's texts use, then the page of our own around it (build/web/page).
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(web_src ${PROJECT_SOURCE_DIR}/web)
set(host_web ${PROJECT_SOURCE_DIR}/src/platform/host/web)

# The font at the place the renderer opens it, cut down to the game's own texts.
set(font_file /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(font_subset ${CMAKE_BINARY_DIR}/font/wqy-microhei.ttc)
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.json
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${font_subset}
  COMMAND python3 ${web_src}/tools/subset_font.py ${font_file} ${font_subset} ${PROJECT_SOURCE_DIR}
  DEPENDS ${web_src}/tools/subset_font.py ${text_sources}
  COMMENT "Font subset of the game's texts")
add_custom_target(page_font DEPENDS ${font_subset})

# SDL built outside the ports needs the JS helpers the port would have added.
set(library_funcs ${CMAKE_BINARY_DIR}/library-funcs.json)
file(WRITE ${library_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]")

file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
add_dependencies(hopspire page_font)
set_target_properties(hopspire PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_dir}
  LINK_DEPENDS "${host_web}/pre.js;${font_subset};${asset_files}")
target_link_options(hopspire PRIVATE
  -O3 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -lidbfs.js "SHELL:--pre-js ${host_web}/pre.js"
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font_subset}@${font_file}")

# The picture worker: the game's own picture making on its own, run by a worker of the page.
add_executable(hopspire_raster ${web_src}/raster/raster.cpp)
target_link_libraries(hopspire_raster PRIVATE platform_render SDL2_image::SDL2_image SDL2::SDL2)
set_target_properties(hopspire_raster PROPERTIES OUTPUT_NAME hopspire-raster SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(hopspire_raster PRIVATE
  -O3 -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1 --no-entry
  "-sEXPORTED_FUNCTIONS=_raster_svg,_raster_release,_malloc,_free")

# The page around it: copied, compressed, the service worker stamped with the build's version.
file(GLOB page_sources CONFIGURE_DEPENDS ${web_src}/page/*)
add_custom_target(page ALL
  COMMAND python3 ${web_src}/tools/make_page.py ${web_src}/page ${page_dir}
  DEPENDS hopspire hopspire_raster ${web_src}/tools/make_page.py ${page_sources}
  COMMENT "Page in ${page_dir}")
