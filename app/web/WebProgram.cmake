# The program for the browser: hollowmere.html (the page), .js, .wasm and .data (the content, and
# HM_WEB_DATA's copy of the native build's generated content and of the fonts the scenes name, at the
# paths the program looks them up under).
set(HM_WEB_DATA "" CACHE PATH "the folder scripts/web-data.sh made from a native build's content-gen")
if(NOT EXISTS "${HM_WEB_DATA}/.stamp")
  message(FATAL_ERROR "HM_WEB_DATA=${HM_WEB_DATA}: no data there; run scripts/web-data.sh")
endif()
set(web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(fonts /usr/share/fonts/truetype/dejavu)

add_executable(hollowmere WebMain.cpp)
target_link_libraries(hollowmere PRIVATE hm_app)
set_target_properties(hollowmere PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} SUFFIX .html)
hm_warnings(hollowmere)
target_link_options(hollowmere PRIVATE
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=134217728"
  "SHELL:-s TOTAL_STACK=5242880"
  # Debian's HTML minifier crashes on the page.
  "SHELL:-s MINIFY_HTML=0"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS']"
  -lidbfs.js
  # (SHELL: keeps each flag with its value: CMake would drop the repeated --preload-file.)
  "SHELL:--shell-file ${web}/shell.html"
  "SHELL:--pre-js ${web}/storage.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${HM_WEB_DATA}/content-gen@/content-gen"
  "SHELL:--preload-file ${HM_WEB_DATA}/fonts/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${HM_WEB_DATA}/fonts/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
set_property(TARGET hollowmere APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/storage.js ${HM_WEB_DATA}/.stamp)
