# Small helpers so that each area's CMakeLists stays a few declarative lines.

set(HM_ALL_LIBRARIES "" CACHE INTERNAL "every hm_* library, in dependency order")

function(hm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(HM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(hm_sanitize target)
  if(HM_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# hm_library(<area> DEPS <targets...>): builds every .cpp of the calling folder into hm_<area>.
function(hm_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(hm_${name} SHARED ${sources})
  target_include_directories(hm_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(hm_${name} PUBLIC ${ARG_DEPS})
  target_link_options(hm_${name} PRIVATE -Wl,--no-as-needed)
  hm_warnings(hm_${name})
  hm_sanitize(hm_${name})
  set(HM_ALL_LIBRARIES ${HM_ALL_LIBRARIES} hm_${name} CACHE INTERNAL "")
endfunction()

# Components register themselves from static initialisers. The areas are shared libraries, linked even
# where nothing names one of their symbols, so that every registration runs.
function(hm_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE -Wl,--no-as-needed)
endfunction()
