# Renders one SVG to a PNG at its own size. Run as:
#   cmake -DRSVG=... -DSVG=... -DPNG=... -P Rasterise.cmake
# A failure names the source file and leaves no PNG behind.
get_filename_component(dir "${PNG}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${PNG}")
execute_process(
  COMMAND "${RSVG}" --format=png --output "${PNG}.tmp" "${SVG}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${PNG}.tmp")
  file(REMOVE "${PNG}.tmp")
  string(STRIP "${err}" err)
  message(FATAL_ERROR "broken SVG ${SVG}: ${err}")
endif()
file(RENAME "${PNG}.tmp" "${PNG}")
