# Fails when a file under src/ includes a header of a layer above its own.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
#
# Each folder of src/ lists the folders whose headers it may include (its
# own always). The layers run one way:
#   base -> physics -> model -> report -> terminal -> app
#   base -> records -> report;  physics / model -> outputs, input
#   physics -> texts (the user-facing texts) -> outputs, input, run
#   outputs, report, input -> run (a run without a terminal) -> app
# The physics, in double precision, sees base alone: nothing of the table
# method, the texts, the records, the report, the outputs or the terminal;
# the runs without a terminal (run/) nothing of the terminal.
# A new folder needs its line here.
set(allowed_base "")
set(allowed_physics base)
set(allowed_model physics base)
set(allowed_texts physics base)
set(allowed_records base)
set(allowed_report model physics records base)
set(allowed_outputs texts model physics base)
set(allowed_input texts model physics base)
set(allowed_run outputs report input texts model physics records base)
set(allowed_terminal report input model physics records base)
set(allowed_app run terminal outputs input report records texts model physics base)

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
