# kz_add_library(NAME SOURCES...): a subsystem's static library, with the
# project root on its include path so that headers are named by folder
# ("model/kz_model.h").
function(kz_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
endfunction()

# kz_embed_lines(TXT OUT): turns a data file of one entry per line into an
# include file of C string literals, one per line, so that a table can be
# written as { #include "x.inc" }.  The data file stays the reviewable source.
function(kz_embed_lines txt out)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${txt} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/embed_lines.cmake
    DEPENDS ${txt} ${PROJECT_SOURCE_DIR}/cmake/embed_lines.cmake
    COMMENT "Embedding ${txt}"
    VERBATIM)
endfunction()
