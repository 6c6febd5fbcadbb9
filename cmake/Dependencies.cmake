# Every third-party library, found once. scripts/install-deps.sh installs them.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/Web.cmake)
  return()
endif()
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)

# Bullet: module mode only (its config file carries relative paths).
find_package(Bullet MODULE)
if(BULLET_FOUND AND NOT TARGET hm::bullet)
  add_library(hm::bullet INTERFACE IMPORTED)
  set_target_properties(hm::bullet PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${BULLET_LIBRARIES}")
endif()

find_package(SDL2 CONFIG)
pkg_check_modules(GLES3 IMPORTED_TARGET glesv2)
pkg_check_modules(EGL IMPORTED_TARGET egl)
find_package(OpenAL)
find_package(TinyGLTF CONFIG)
pkg_check_modules(STB IMPORTED_TARGET stb)
pkg_check_modules(VORBISFILE IMPORTED_TARGET vorbisfile)

if(NOT TARGET hm::tweeny AND EXISTS /usr/include/tweeny/tweeny.h)
  add_library(hm::tweeny INTERFACE IMPORTED)
endif()

find_package(GTest)
find_package(benchmark)

# sox encodes the generated music to Ogg Vorbis during the build (its vorbis format: libsox-fmt-base).
find_program(HM_SOX sox)
