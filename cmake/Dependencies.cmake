# Every dependency is a Debian package; nothing is downloaded at build time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_path(HTTPLIB_INCLUDE_DIR httplib.h)
# Debian builds cpp-httplib as a library: the header alone does not link.
pkg_check_modules(HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)

# What the engine library links on the desktop (cmake/Web.cmake has the browser's).
set(FARM_PLATFORM_DEPS
  PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_MIXER PkgConfig::SDL2_TTF
  nlohmann_json::nlohmann_json Threads::Threads ${CMAKE_DL_LIBS})
