# Seed corpora for the fuzz targets from the project's real files (cmake -P, run by the build):
#   cmake -DSOURCE=<repo> -DOUT=<build>/fuzz/corpus -P fuzz/MakeCorpus.cmake

# Copies every file matching `globs` (relative to SOURCE) into OUT/<target>, named by its path.
function(seed target)
  file(MAKE_DIRECTORY ${OUT}/${target})
  foreach(pattern ${ARGN})
    file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/${pattern})
    foreach(f ${files})
      string(REPLACE "/" "_" name "${f}")
      configure_file(${SOURCE}/${f} ${OUT}/${target}/${name} COPYONLY)
    endforeach()
  endforeach()
endfunction()

seed(fuzz_scene assets/scenes/*.json)
seed(fuzz_anim assets/anim/*.json)
seed(fuzz_script tests/e2e/*.script)

# Settings: "--- NAME" starts a settings file, "--- types" the declarations, "--- set" the
# overrides (one KEY=VALUE a line). One seed per file, and one with them all.
file(MAKE_DIRECTORY ${OUT}/fuzz_settings)
file(GLOB settings RELATIVE ${SOURCE}/assets/settings ${SOURCE}/assets/settings/*.json)
set(all "")
foreach(f ${settings})
  string(REGEX REPLACE "\\.json$" "" name "${f}")
  if(name STREQUAL "index")
    continue()
  endif()
  file(READ ${SOURCE}/assets/settings/${f} text)
  set(section "--- ${name}\n${text}\n")
  file(WRITE ${OUT}/fuzz_settings/${name} "${section}")
  string(APPEND all "${section}")
endforeach()
string(APPEND all "--- set\nads.fill=0.5\naudio.effectChannels=8\nengine.render.canvas=[1280,720]\n"
                  "crossp.serverURL=http://127.0.0.1:8080\nads.bannerFill=null\n")
file(WRITE ${OUT}/fuzz_settings/all "${all}")

# The ad list: the sample ads' records as the server lists them (a JSON array), and the sample
# file itself.
seed(fuzz_adlist tools/sample-ads/ads.json)
file(READ ${SOURCE}/tools/sample-ads/ads.json json)
string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" json "${json}")
string(JSON ads ERROR_VARIABLE error GET "${json}" ads)
if(NOT error)
  file(WRITE ${OUT}/fuzz_adlist/list.json "${ads}")
endif()

# Preference files as the game writes them (no file of the repo holds one).
file(MAKE_DIRECTORY ${OUT}/fuzz_prefs)
set(prefs_good [=[{
  "ints": {"Background": 1, "Coins": 120, "Fence": 2, "Shop_Fence_One": 1, "TutorialDone": 1},
  "strings": {"Save": "{\"selectContentUniqueCount\":3,\"showInterUniqueCount\":1}"}
}
]=])
set(prefs_bad [=[{"ints": {"Coins": 1e400, "Fence": "2", "House": 4294967296, "Road": 3},
 "strings": {"Save": 5, "Name": "ok"}, "extra": []}]=])
foreach(kind good bad)
  file(WRITE ${OUT}/fuzz_prefs/${kind}.json "${prefs_${kind}}")
endforeach()
