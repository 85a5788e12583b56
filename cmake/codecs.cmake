# fxhost's image codecs: libjpeg-turbo, libpng and libtiff built from
# Debian's source packages by scripts/build-codecs into the build tree (once;
# the script returns at once when they are there), and the mingw-w64 zlib.
# All static: fxhost imports no codec DLL.
set(FX_CODECS_DIR ${CMAKE_BINARY_DIR}/codecs CACHE PATH
    "Where scripts/build-codecs builds fxhost's codec libraries (install/ below it)")
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-codecs ${FX_CODECS_DIR}
                RESULT_VARIABLE codecs_result)
if(NOT codecs_result EQUAL 0)
  message(FATAL_ERROR "fxhost's codecs could not be built (scripts/build-codecs ${FX_CODECS_DIR})")
endif()
set(FX_CODECS_PREFIX ${FX_CODECS_DIR}/install)
set(FX_ZLIB_LIBRARY ${CMAKE_FIND_ROOT_PATH}/lib/libz.a CACHE FILEPATH "The static mingw-w64 zlib")

add_library(fx_codecs INTERFACE)
target_include_directories(fx_codecs SYSTEM INTERFACE ${FX_CODECS_PREFIX}/include)
target_link_libraries(fx_codecs INTERFACE
  ${FX_CODECS_PREFIX}/lib/libtiff.a ${FX_CODECS_PREFIX}/lib/libpng16.a
  ${FX_CODECS_PREFIX}/lib/libjpeg.a ${FX_ZLIB_LIBRARY})
