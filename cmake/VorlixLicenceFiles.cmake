# The licence and the third-party notices as the Windows zips and installers ship them: text
# files with Windows line ends, named .txt so that a double click opens them.
set(VORLIX_WINDOWS_LICENCE_DIR ${CMAKE_BINARY_DIR}/licence)
set(VORLIX_WINDOWS_LICENCE_FILES)
foreach(name LICENSE THIRD-PARTY-NOTICES)
  set(source ${PROJECT_SOURCE_DIR}/${name})
  if(NOT EXISTS ${source})
    set(source ${source}.txt)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${VORLIX_WINDOWS_LICENCE_DIR}/${name}.crlf "${text}")
  # Replaced only when it differs, so that the zips and installers are not rebuilt for nothing.
  configure_file(${VORLIX_WINDOWS_LICENCE_DIR}/${name}.crlf ${VORLIX_WINDOWS_LICENCE_DIR}/${name}.txt COPYONLY)
  list(APPEND VORLIX_WINDOWS_LICENCE_FILES ${VORLIX_WINDOWS_LICENCE_DIR}/${name}.txt)
endforeach()
