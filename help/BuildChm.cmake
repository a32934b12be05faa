# Stages the UTF-8 sources as GB2312, the code page of a Simplified Chinese help file, so every
# CHM viewer reads the table of contents right, then compiles them with chmcmd.
# Inputs: SOURCE_DIR, SOURCES (list), STAGE_DIR, OUTPUT, CHMCMD, ICONV.
file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${STAGE_DIR})

# wxHtml (xCHM) wraps lines only at white space, and a Chinese sentence has none: a line break after each
# comma, full stop and semicolon lets a paragraph wrap in a narrow window. Examples in <pre> stay as they are.
function(break_clauses text out)
  set(result "")
  set(rest "${text}")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "<pre" start)
    if(start EQUAL -1)
      set(prose "${rest}")
      set(rest "")
      set(kept "")
    else()
      string(SUBSTRING "${rest}" 0 ${start} prose)
      string(SUBSTRING "${rest}" ${start} -1 rest)
      string(FIND "${rest}" "</pre>" end)
      math(EXPR end "${end} + 6")
      string(SUBSTRING "${rest}" 0 ${end} kept)
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    foreach(mark "，" "。" "；")
      string(REPLACE "${mark}" "${mark}\n" prose "${prose}")
    endforeach()
    string(APPEND result "${prose}${kept}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

foreach(name IN LISTS SOURCES)
  file(READ ${SOURCE_DIR}/${name} text)
  string(REPLACE "charset=utf-8" "charset=gb2312" text "${text}")
  if(name MATCHES "\\.html$")
    break_clauses("${text}" text)
  endif()
  file(WRITE ${STAGE_DIR}/${name}.utf8 "${text}")
  # iconv fails on a character outside GB2312: better a failed build than a garbled page.
  execute_process(
    COMMAND ${ICONV} -f UTF-8 -t GB2312 ${STAGE_DIR}/${name}.utf8
    OUTPUT_FILE ${STAGE_DIR}/${name}
    ERROR_VARIABLE error
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: not representable in GB2312: ${error}")
  endif()
  file(REMOVE ${STAGE_DIR}/${name}.utf8)
endforeach()

execute_process(
  COMMAND ${CHMCMD} --html-scan Kalvoria.hhp
  WORKING_DIRECTORY ${STAGE_DIR}
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log
  RESULT_VARIABLE rc)
# chmcmd exits with 0 on a broken link; its warnings are taken as errors here.
if(NOT rc EQUAL 0 OR log MATCHES "(Warning|Error)")
  message(FATAL_ERROR "chmcmd failed:\n${log}")
endif()
file(COPY_FILE ${STAGE_DIR}/Kalvoria.chm ${OUTPUT})
