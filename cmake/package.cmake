# The release (circular-ripple-VERSION-win32.zip) and the host author's kit
# (circular-ripple-sdk-VERSION.zip), made by CPack into dist/ (./run package).

# Release binaries: stripped copies in release/, their symbols kept beside
# them in release/symbols (linked to them by name).
set(FX_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
set(release_files)
foreach(target CircularRipple ORBFRM40 fxhost)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    set(file ${target}.exe)
  else()
    set(file ${target}.dll)
  endif()
  add_custom_command(OUTPUT ${FX_RELEASE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FX_RELEASE_DIR}/symbols
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${FX_RELEASE_DIR}/symbols/${file}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${FX_RELEASE_DIR}/symbols/${file}.debug
            $<TARGET_FILE:${target}> ${FX_RELEASE_DIR}/${file}
    DEPENDS ${target} VERBATIM)
  list(APPEND release_files ${FX_RELEASE_DIR}/${file})
endforeach()
add_custom_target(release_binaries ALL DEPENDS ${release_files})

# The texts of the release, with the version filled in, and the list of
# third-party parts with the codec libraries' licences.
set(FX_VERSION ${PROJECT_VERSION})
configure_file(packaging/README.txt ${FX_RELEASE_DIR}/README.txt @ONLY)
configure_file(packaging/sdk/README.txt ${CMAKE_BINARY_DIR}/sdk/README.txt @ONLY)
set(licenses ${FX_CODECS_PREFIX}/licenses)
file(GLOB jpeg_source ${FX_CODECS_DIR}/src/libjpeg-turbo-*)
file(GLOB png_source ${FX_CODECS_DIR}/src/libpng1.6-*)
file(GLOB tiff_source ${FX_CODECS_DIR}/src/tiff-*)
string(REGEX REPLACE ".*-" "" FX_JPEG_VERSION "${jpeg_source}")
string(REGEX REPLACE ".*-" "" FX_PNG_VERSION "${png_source}")
string(REGEX REPLACE ".*-" "" FX_TIFF_VERSION "${tiff_source}")
configure_file(packaging/THIRD-PARTY.txt.in ${FX_RELEASE_DIR}/THIRD-PARTY.txt @ONLY)
foreach(part libjpeg-turbo.md libpng.txt libtiff.md)
  file(READ ${licenses}/${part} text)
  file(APPEND ${FX_RELEASE_DIR}/THIRD-PARTY.txt "\n---- ${part} ----\n\n${text}")
endforeach()
file(READ ${CMAKE_FIND_ROOT_PATH}/include/zlib.h zlib_header LIMIT 2000)
string(REGEX MATCH "Copyright \\(C\\)[^*]*" zlib_license "${zlib_header}")
file(APPEND ${FX_RELEASE_DIR}/THIRD-PARTY.txt "\n---- zlib ----\n\n  ${zlib_license}\n")
# The compilers' runtime, linked into every file: the copyright files of
# the packages that ship it.
set(FX_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-common/copyright CACHE FILEPATH
    "The mingw-w64 runtime's copyright file, for the release's third-party list")
set(FX_GCC_COPYRIGHT /usr/share/doc/gcc-mingw-w64-base/copyright CACHE FILEPATH
    "GCC's copyright file (its runtime library exception), for the release's third-party list")
foreach(part "mingw-w64 runtime|${FX_MINGW_COPYRIGHT}" "GCC runtime|${FX_GCC_COPYRIGHT}")
  string(REPLACE "|" ";" part "${part}")
  list(GET part 0 name)
  list(GET part 1 path)
  if(EXISTS ${path})
    file(READ ${path} text)
  else()
    message(WARNING "${path} is missing: the release's THIRD-PARTY.txt lacks the ${name}'s licence")
    set(text "(missing from the machine that made this release: ${path})\n")
  endif()
  file(APPEND ${FX_RELEASE_DIR}/THIRD-PARTY.txt "\n---- ${name} ----\n\n${text}")
endforeach()

# fx_text_with_crlf(OUT SOURCE NAME): SOURCE copied to the zips' staging
# folder as NAME with Windows line ends, as the texts a Windows user opens
# expect; OUT names the copy. Copied again whenever SOURCE changes.
set(FX_CRLF_DIR ${CMAKE_BINARY_DIR}/crlf)
function(fx_text_with_crlf out source name)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${FX_CRLF_DIR}/${name} "${text}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(${out} ${FX_CRLF_DIR}/${name} PARENT_SCOPE)
endfunction()

# Each zip unpacks into one folder named as the zip is, without its -win32.
set(FX_RELEASE_TOP circular-ripple-${PROJECT_VERSION})
set(FX_SDK_TOP circular-ripple-sdk-${PROJECT_VERSION})

set(release_texts)
foreach(text ${FX_RELEASE_DIR}/README.txt ${FX_RELEASE_DIR}/THIRD-PARTY.txt
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG)
  get_filename_component(name ${text} NAME)
  fx_text_with_crlf(copy ${text} release/${name})
  list(APPEND release_texts ${copy})
endforeach()
install(FILES ${release_files} ${release_texts} DESTINATION ${FX_RELEASE_TOP} COMPONENT release)

file(GLOB sdk_headers RELATIVE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/include/fx/*.h)
foreach(header ${sdk_headers})
  fx_text_with_crlf(copy ${CMAKE_SOURCE_DIR}/include/${header} sdk/include/${header})
endforeach()
install(DIRECTORY ${FX_CRLF_DIR}/sdk/include/fx DESTINATION ${FX_SDK_TOP}/include COMPONENT sdk)
install(FILES $<TARGET_LINKER_FILE:ORBFRM40> DESTINATION ${FX_SDK_TOP}/lib COMPONENT sdk)
set(sdk_texts)
foreach(text ${CMAKE_SOURCE_DIR}/packaging/sdk/example_host.cpp
             ${CMAKE_SOURCE_DIR}/packaging/sdk/CMakeLists.txt
             ${CMAKE_SOURCE_DIR}/cmake/toolchain-i686-mingw.cmake
             ${CMAKE_BINARY_DIR}/sdk/README.txt ${CMAKE_SOURCE_DIR}/LICENSE)
  get_filename_component(name ${text} NAME)
  fx_text_with_crlf(copy ${text} sdk/${name})
  list(APPEND sdk_texts ${copy})
endforeach()
install(FILES ${sdk_texts} DESTINATION ${FX_SDK_TOP} COMPONENT sdk)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME circular-ripple)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# The top folders are the install destinations above, one for each zip.
set(CPACK_COMPONENTS_ALL release sdk)
set(CPACK_ARCHIVE_RELEASE_FILE_NAME circular-ripple-${PROJECT_VERSION}-win32)
set(CPACK_ARCHIVE_SDK_FILE_NAME circular-ripple-sdk-${PROJECT_VERSION})
include(CPack)
