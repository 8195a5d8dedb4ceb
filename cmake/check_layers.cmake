# Fails when a file under src/ includes a header of a layer above its own.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
#
# Each folder of src/ lists the folders whose headers it may include (its
# own always). The layers run one way:
#   platform -> layout -> core -> screen / model / report -> views -> driver
# and the model, the numerical core, sees core and the standard library only.
# A new folder needs its line here.
set(allowed_platform "")
set(allowed_physics "")
set(allowed_layout platform)
set(allowed_core layout platform)
set(allowed_screen core layout platform)
set(allowed_report core layout platform)
set(allowed_model core)
set(allowed_views model screen report core layout platform)
set(allowed_case core layout platform)
set(allowed_cli case core layout platform)
set(allowed_answers model core layout platform)
set(allowed_solver answers model core layout platform)
set(allowed_exports core layout platform)
set(allowed_plots exports core layout platform)
set(allowed_driver views model screen report case cli answers solver exports plots core layout platform)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(wrong "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED allowed_${folder})
    string(APPEND wrong "  src/${file}: folder '${folder}' has no line in cmake/check_layers.cmake\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()  # a header beside the file
    endif()
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(target STREQUAL folder)
      continue()
    endif()
    list(FIND allowed_${folder} ${target} at)
    if(at EQUAL -1)
      string(APPEND wrong "  src/${file} includes \"${header}\": ${folder} may include only ${folder} ${allowed_${folder}}\n")
    endif()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "Includes against the layers:\n${wrong}")
endif()
list(LENGTH files count)
message(STATUS "check_layers: ${count} files, every include runs down the layers")
