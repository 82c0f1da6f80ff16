# Writes OUTPUT, a header naming the program's version and the build's (git describe of
# SOURCE_DIR, "unknown" outside a git checkout). Run at every build; the header changes
# only when the build's version does, so nothing recompiles otherwise.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --tags
                OUTPUT_VARIABLE build OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR build STREQUAL "")
  set(build "unknown")
endif()
file(WRITE "${OUTPUT}.new"
     "#pragma once\n"
     "#define TELVARA_VERSION \"${VERSION}\"\n"
     "#define TELVARA_BUILD \"${build}\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
