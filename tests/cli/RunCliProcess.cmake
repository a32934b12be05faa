# Runs the built kalvoria-cli as a real process: cmake -DCLI=<path> -DWORK=<dir> -P RunCliProcess.cmake
file(MAKE_DIRECTORY "${WORK}")
set(record "${WORK}/process-record.txt")

execute_process(COMMAND "${CLI}" --a 2E-10 lattice size-fq 8 total-fq 0 pair-fq 0 7 1 save "${record}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "run: exit ${rc}, stderr '${err}', ${out}")
endif()
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "save wrote no record file")
endif()

execute_process(COMMAND "${CLI}" lattice size-fq 0 all-fq
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR out STREQUAL "" OR err STREQUAL "")
  message(FATAL_ERROR "refused size: exit ${rc}, stderr '${err}'")
endif()

execute_process(COMMAND "${CLI}" bogus RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "usage: kalvoria-cli")
  message(FATAL_ERROR "unknown command: exit ${rc}, stderr '${err}'")
endif()
