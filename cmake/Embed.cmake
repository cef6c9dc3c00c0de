# zol_embed(<target> <symbol> <file>...): links the concatenation of the files into
# <target> as read-only data: `extern "C" const unsigned char <symbol>[]` (followed by a
# NUL byte that is not counted) and `extern "C" const unsigned long long <symbol>_size`.
function(zol_embed target symbol)
  set(files ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/embed)
  file(MAKE_DIRECTORY ${dir})
  list(LENGTH files count)
  if(count EQUAL 1)
    get_filename_component(payload ${files} ABSOLUTE)
  else()
    set(payload ${dir}/${symbol}.joined)
    set(abs_files)
    foreach(f ${files})
      get_filename_component(a ${f} ABSOLUTE)
      list(APPEND abs_files ${a})
    endforeach()
    add_custom_command(OUTPUT ${payload}
      COMMAND ${CMAKE_COMMAND} -E cat ${abs_files} > ${payload}
      DEPENDS ${abs_files} VERBATIM)
    add_custom_target(${symbol}_joined DEPENDS ${payload})
    add_dependencies(${target} ${symbol}_joined)
  endif()
  # Files made by the build itself (under the build tree) appear only when it runs.
  string(FIND "${payload}" "${CMAKE_BINARY_DIR}/" in_build)
  if(NOT EXISTS ${payload} AND count EQUAL 1 AND NOT in_build EQUAL 0)
    message(FATAL_ERROR "Embedded file ${payload} is missing; run scripts/install-deps")
  endif()
  set(asm ${dir}/${symbol}.S)
  file(WRITE ${asm}
"    .section .rodata
    .global ${symbol}
    .type ${symbol}, @object
    .balign 16
${symbol}:
    .incbin \"${payload}\"
${symbol}_end:
    .byte 0
    .global ${symbol}_size
    .type ${symbol}_size, @object
    .balign 8
${symbol}_size:
    .quad ${symbol}_end - ${symbol}
    .section .note.GNU-stack,\"\",@progbits
")
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${payload} LANGUAGE ASM)
  target_sources(${target} PRIVATE ${asm})
endfunction()
