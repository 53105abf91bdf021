# The browser build (emscripten): SDL2 and its libraries come from FARM_WEB_PREFIX, built from
# their Debian sources by tools/web/deps.sh; HTTP goes through the browser's fetch, the data
# folder lives in the browser's storage, and there is no video decoder.
set(FARM_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "where tools/web/deps.sh installed the browser's libraries")
set(FARM_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "where the page's code is written")
set(FARM_WEB_TEST_OUT "${CMAKE_BINARY_DIR}/test-page" CACHE PATH
  "where the test page's code is written (with the test hooks)")
# Threads start only on workers made before: the first frame decodes every sprite page it
# draws side by side, and a few services keep a thread of their own.
set(FARM_WEB_THREADS 20 CACHE STRING "web workers started with the page, one for each thread")

# Desktop sources that platform/web/ replaces in the browser: the engine's loadable libraries
# (the HTTP transport is fetch, linked in; there is no video decoder), the loop, the storage.
set(FARM_WEB_REPLACED
  core/EngineLibrary.cpp
  app/MainLoop.cpp
  store/Persist.cpp)
# Only the test page has these.
set(FARM_WEB_TEST_ONLY web/TestHooks.cpp)

# The code's optimisation level (compile and link): OPT_COMPILE for the sources, OPT_LINK for what
# the linker's optimiser does over the whole program, the slowest step of the build at -O2 and up.
set(FARM_WEB_OPT_COMPILE "-O2" CACHE STRING "optimisation level of the page's sources")
set(FARM_WEB_OPT_LINK "-O1" CACHE STRING "optimisation level of the page's link")
set(CMAKE_C_FLAGS_RELEASE "${FARM_WEB_OPT_COMPILE} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "${FARM_WEB_OPT_COMPILE} -DNDEBUG")
# Most of a source's compile time is the headers it shares with the others (the JSON library, the
# reflection, the engine): batches of sources compile as one translation unit each.
set(FARM_WEB_UNITY_BATCH 16 CACHE STRING "sources a translation unit (0: one each)")
if(FARM_WEB_UNITY_BATCH GREATER 0)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${FARM_WEB_UNITY_BATCH})
  # Sources whose file-local names meet a neighbour's in one unit compile on their own.
  set(FARM_WEB_UNITY_ALONE app/Settings.cpp audio/AudioSystem.cpp core/Random.cpp core/Trace.cpp
    input/PointerInput.cpp physics/CollisionLayers.cpp sdk/analytics/LocalAnalytics.cpp)
  # (src/CMakeLists.txt marks them)
  list(TRANSFORM FARM_WEB_UNITY_ALONE PREPEND "${CMAKE_SOURCE_DIR}/src/platform/")
endif()

# Threads share the page's memory: every object, the libraries' too, is built with the same
# thread and exception flags. The C++ library here has no <coroutine>: tools/web/include does.
set(FARM_WEB_FLAGS -pthread -fwasm-exceptions)
add_compile_options(${FARM_WEB_FLAGS})
add_link_options(${FARM_WEB_FLAGS})
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/tools/web/include")

foreach(lib SDL2 SDL2_image SDL2_mixer SDL2_ttf freetype)
  if(NOT EXISTS "${FARM_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "${FARM_WEB_PREFIX}/lib/lib${lib}.a is missing: run bash tools/web.sh")
  endif()
endforeach()

# The JSON library is headers only: the machine's copy, seen through a folder of its own so
# that no other system header is found before the browser's.
find_path(FARM_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH)
if(NOT FARM_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (apt-get install nlohmann-json3-dev)")
endif()
set(FARM_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${FARM_WEB_INCLUDE}")
if(NOT EXISTS "${FARM_WEB_INCLUDE}/nlohmann")
  file(CREATE_LINK "${FARM_JSON_INCLUDE}/nlohmann" "${FARM_WEB_INCLUDE}/nlohmann" SYMBOLIC)
endif()

# Plain include folders (-I), searched before the toolchain's own SDL headers.
add_library(farm_web_deps INTERFACE)
target_include_directories(farm_web_deps INTERFACE
  "${FARM_WEB_PREFIX}/include/SDL2" "${FARM_WEB_PREFIX}/include" "${FARM_WEB_INCLUDE}")
target_link_libraries(farm_web_deps INTERFACE
  "${FARM_WEB_PREFIX}/lib/libSDL2_ttf.a" "${FARM_WEB_PREFIX}/lib/libfreetype.a"
  "${FARM_WEB_PREFIX}/lib/libSDL2_mixer.a" "${FARM_WEB_PREFIX}/lib/libSDL2_image.a"
  "${FARM_WEB_PREFIX}/lib/libSDL2.a")
set(FARM_PLATFORM_DEPS farm_web_deps)

# The page's program: the code, its worker script, the WebGL and storage glue. The asset tree
# is packaged beside it by tools/web.sh, and the page (tools/web/index.html) loads both.
set(FARM_WEB_LINK_OPTIONS
  ${FARM_WEB_OPT_LINK}
  -sPTHREAD_POOL_SIZE=${FARM_WEB_THREADS}
  -sINITIAL_MEMORY=256MB
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=1GB
  -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web,worker
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,FS_createPath,FS_createDataFile,FS_createPreloadedFile,addRunDependency,removeRunDependency,ccall
  # SDL's browser audio wakes the audio context on the first touch with this helper.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/src/platform/web/library-functions.json
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/platform/web/storage.js")

function(farm_web_program target)
  target_link_options(${target} PRIVATE ${FARM_WEB_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME farm SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${FARM_WEB_OUT}")
  # The same program with the hooks the browser test reads (an object's screen rectangle).
  add_executable(farm_test_page ${CMAKE_SOURCE_DIR}/src/main.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/web/TestHooks.cpp)
  target_compile_definitions(farm_test_page PRIVATE FARM_WEB_TEST_HOOKS)
  target_link_libraries(farm_test_page PRIVATE farm_game farm_platform)
  target_link_options(farm_test_page PRIVATE ${FARM_WEB_LINK_OPTIONS})
  set_target_properties(farm_test_page PROPERTIES OUTPUT_NAME farm SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${FARM_WEB_TEST_OUT}")
endfunction()
