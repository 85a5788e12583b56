# Runs a generator into an empty directory and compares what it writes with
# the committed files, byte for byte, file for file.
#   cmake -DEMULATOR=... -DGENERATOR=... -DOUTPUT=dir -DCOMMITTED=dir -DPATTERN=*.bmp -P this
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${EMULATOR} ${GENERATOR} . WORKING_DIRECTORY ${OUTPUT}
                INPUT_FILE /dev/null RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()
file(GLOB generated RELATIVE ${OUTPUT} ${OUTPUT}/${PATTERN})
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/${PATTERN})
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "generated files (${generated}) differ from committed files (${committed})")
endif()
if(NOT committed)
  message(FATAL_ERROR "no committed files ${PATTERN} in ${COMMITTED}")
endif()
foreach(name ${committed})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${COMMITTED}/${name}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name} differs from its generator's output; "
                        "run resources/tools/regenerate and commit the result")
  endif()
  message(STATUS "${name}: identical")
endforeach()
