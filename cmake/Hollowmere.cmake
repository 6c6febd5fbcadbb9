# Small helpers so that each area's CMakeLists stays a few declarative lines.

set(HM_ALL_LIBRARIES "" CACHE INTERNAL "every hm_* library, in dependency order")

function(hm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(HM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(hm_sanitize target)
  if(HM_FUZZ)
    # Every library the fuzzers link gets their coverage and the sanitizers.
    # (-fsanitize=function with coverage trips clang 14 on some files: "difference across sections".)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                             -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  elseif(HM_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# "camera_rig" -> "CameraRig"
function(hm_camel_case word out)
  string(REPLACE "_" ";" parts ${word})
  set(result "")
  foreach(part IN LISTS parts)
    string(SUBSTRING ${part} 0 1 first)
    string(SUBSTRING ${part} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND result ${first}${rest})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# hm_library(<name> DEPS <targets...>): builds every .cpp of the calling folder into the static library
# hm_<name>, one of the pieces every program links into itself. The name is the folder's: engine/physics
# -> physics (hm_physics), platform/tween -> platform_tween, game/flow -> game_flow, app -> app. An area
# uses only areas listed before it in HM_AREAS (the top-level CMakeLists.txt), so every hm_* library in
# DEPS must already exist when the area is added.
#
# Each area registers its types through one function, named after its folder, declared in the folder's
# <Name>Types.h: engine/physics -> hm::RegisterPhysicsTypes() in engine/physics/PhysicsTypes.h,
# kit/objects -> hm::RegisterKitObjectsTypes() in KitObjectsTypes.h, game/flow ->
# game::RegisterGameFlowTypes() in GameFlowTypes.h. The library records both, so that hm_types_main()
# can call the function for any program that links the library.
function(hm_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" parts ${folder})
  list(GET parts 0 layer)
  list(GET parts -1 area)
  list(LENGTH parts depth)
  if(layer STREQUAL "engine" OR depth EQUAL 1)
    set(expected ${area})
  else()
    set(expected ${layer}_${area})
  endif()
  if(NOT name STREQUAL expected)
    message(FATAL_ERROR "${folder}: the area's library is hm_${expected}, not hm_${name}")
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^hm_" AND NOT TARGET ${dep})
      if(HM_ONLY)
        message(FATAL_ERROR "${folder} uses ${dep}: add its area to HM_ONLY")
      endif()
      message(FATAL_ERROR "${folder} uses ${dep}, which is not an area listed before it in HM_AREAS")
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(hm_${name} STATIC ${sources})
  target_include_directories(hm_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(hm_${name} PUBLIC ${ARG_DEPS})
  set_target_properties(hm_${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  hm_warnings(hm_${name})
  hm_sanitize(hm_${name})

  hm_camel_case(${area} stem)
  if(NOT layer STREQUAL "engine")
    hm_camel_case(${layer} prefix)
    set(stem ${prefix}${stem})
  endif()
  set(namespace hm)
  if(layer STREQUAL "game")
    set(namespace game)
  endif()
  set(header ${folder}/${stem}Types.h)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    message(FATAL_ERROR "${folder}: the area's type registration, ${namespace}::Register${stem}Types(), "
                        "belongs in ${header}")
  endif()
  set_target_properties(hm_${name} PROPERTIES
    HM_TYPES_HEADER ${header} HM_TYPES_FUNCTION ${namespace}::Register${stem}Types)
  set(HM_ALL_LIBRARIES ${HM_ALL_LIBRARIES} hm_${name} CACHE INTERNAL "")
endfunction()

# hm_types_main(<target> TEMPLATE <file.in> [FILE <name.cpp>] LIBS <libraries...>): gives the program a
# main (or, from another template, the function FILE defines), made from the template, that first calls
# the type registration of each listed hm_* library (each also registers the areas it stands on); other
# entries of LIBS are ignored.
function(hm_types_main target)
  cmake_parse_arguments(ARG "" "TEMPLATE;FILE" "LIBS" ${ARGN})
  set(HM_TYPE_INCLUDES "")
  set(HM_TYPE_CALLS "")
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(header ${lib} HM_TYPES_HEADER)
    get_target_property(function ${lib} HM_TYPES_FUNCTION)
    if(header AND function)
      string(APPEND HM_TYPE_INCLUDES "#include \"${header}\"\n")
      string(APPEND HM_TYPE_CALLS "    ${function}();\n")
    endif()
  endforeach()
  set(HM_TARGET ${target})
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${target}_main.cpp)
  if(ARG_FILE)
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${ARG_FILE})
  endif()
  configure_file(${ARG_TEMPLATE} ${main} @ONLY)
  target_sources(${target} PRIVATE ${main})
endfunction()
