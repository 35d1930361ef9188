# Reruns tools/reactions/generate.py into OUT and compares it byte for byte
# with the committed reactions/reaction_rows.cpp.
execute_process(COMMAND ${PYTHON} ${SOURCE}/tools/reactions/generate.py --output ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/reactions/generate.py failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SOURCE}/reactions/reaction_rows.cpp
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "reactions/reaction_rows.cpp is not what tools/reactions/generate.py writes: rerun it")
endif()
