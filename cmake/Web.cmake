# The browser build (emscripten; `make web`, scripts/web-build.sh): the same libraries as the native
# build, as targets of the same names, over what scripts/web-deps.sh built into HM_WEB_PREFIX. OpenAL
# and WebGL 2 are emscripten's own; the header-only libraries are Debian's, seen through the folder of
# links web-deps.sh made so that no other system header reaches the compiler. stb and tinygltf keep
# their implementations in Debian's shared libraries, which a browser cannot load: hm_web_third_party
# compiles them from the same headers.
set(HM_WEB_PREFIX "" CACHE PATH "the prefix scripts/web-deps.sh installed the libraries into")
if(NOT IS_DIRECTORY "${HM_WEB_PREFIX}/lib")
  message(FATAL_ERROR "HM_WEB_PREFIX=${HM_WEB_PREFIX}: no libraries there; run scripts/web-deps.sh")
endif()
set(headers ${HM_WEB_PREFIX}/system-headers)
list(PREPEND CMAKE_FIND_ROOT_PATH ${HM_WEB_PREFIX})

# Exceptions are part of the program's error handling (bad content is reported, not fatal), and
# coroutines resume each other by tail calls (symmetric transfer), which WebAssembly has only with its
# tail-call extension (README.md: the browsers that have it).
# (HM_ENUM_NAMES qualifies its specialisation so that it works from any namespace, which clang warns of;
# clang 14 warns of the Coroutines TS types its libc++ has, engine/core/Routine.h.)
add_compile_options(-fexceptions -mtail-call -Wno-extra-qualification -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

function(hm_web_interface name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;LINK_OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  if(ARG_LINK_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${ARG_LINK_OPTIONS}")
  endif()
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
hm_web_interface(nlohmann_json::nlohmann_json INCLUDES ${headers})
hm_web_interface(glm::glm INCLUDES ${headers})
hm_web_interface(hm::tweeny INCLUDES ${headers})
hm_web_interface(SQLite::SQLite3 INCLUDES ${HM_WEB_PREFIX}/include LIBS ${HM_WEB_PREFIX}/lib/libsqlite3.a)
hm_web_interface(hm::bullet INCLUDES ${HM_WEB_PREFIX}/include/bullet
  LIBS "${HM_WEB_PREFIX}/lib/libBulletSoftBody.a;${HM_WEB_PREFIX}/lib/libBulletDynamics.a;${HM_WEB_PREFIX}/lib/libBulletCollision.a;${HM_WEB_PREFIX}/lib/libLinearMath.a")
hm_web_interface(SDL2::SDL2 INCLUDES ${HM_WEB_PREFIX}/include/SDL2 LIBS ${HM_WEB_PREFIX}/lib/libSDL2.a)
hm_web_interface(PkgConfig::GLES3 LINK_OPTIONS "SHELL:-s MAX_WEBGL_VERSION=2" "SHELL:-s MIN_WEBGL_VERSION=2")
hm_web_interface(OpenAL::OpenAL LIBS openal)
hm_web_interface(PkgConfig::VORBISFILE INCLUDES ${HM_WEB_PREFIX}/include
  LIBS "${HM_WEB_PREFIX}/lib/libvorbisfile.a;${HM_WEB_PREFIX}/lib/libvorbis.a;${HM_WEB_PREFIX}/lib/libogg.a")

add_library(hm_web_third_party STATIC ${PROJECT_SOURCE_DIR}/cmake/WebThirdParty.cpp)
target_include_directories(hm_web_third_party SYSTEM PUBLIC ${headers} ${headers}/stb)
target_compile_options(hm_web_third_party PRIVATE -O2 -w)
hm_web_interface(PkgConfig::STB LIBS hm_web_third_party)
hm_web_interface(TinyGLTF::TinyGLTF LIBS hm_web_third_party)
