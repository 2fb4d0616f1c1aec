# Unpacks the users' zip and checks what it holds: exactly vorlix.exe, README.txt (with Windows
# line ends, naming its architecture) and the two simulator DLLs in their own folders, all of
# the zip's architecture and none of them needing a compiler DLL.
# Run with -DZIP=<zip> -DOBJDUMP=<objdump> -DARCH=<x64|x86> -DBITS=<64|32> -DWORK=<empty folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "${ZIP} cannot be unpacked")
endif()

file(GLOB_RECURSE files RELATIVE ${WORK} ${WORK}/*)
list(SORT files)
set(expected vorlix/README.txt vorlix/simulator/DAVLUX.dll vorlix/simulator/without-close-entry/DAVLUX.dll
  vorlix/vorlix.exe)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds\n  ${files}\nnot\n  ${expected}")
endif()

if(NOT ZIP MATCHES "-windows-${ARCH}\\.zip$")
  message(FATAL_ERROR "${ZIP} is not named for ${ARCH}")
endif()
file(READ ${WORK}/vorlix/README.txt readme HEX)
if(NOT readme MATCHES "0d0a")
  message(FATAL_ERROR "README.txt lacks Windows line ends")
endif()
file(STRINGS ${WORK}/vorlix/README.txt title LIMIT_COUNT 1)
if(NOT title MATCHES "for ${BITS}-bit Windows \\(${ARCH}\\)")
  message(FATAL_ERROR "README.txt's title names another build: ${title}")
endif()

# objdump's name for the file format of each architecture's programs and DLLs.
if(ARCH STREQUAL "x86")
  set(format "pei-i386")
else()
  set(format "pei-x86-64")
endif()

foreach(binary vorlix/vorlix.exe vorlix/simulator/DAVLUX.dll vorlix/simulator/without-close-entry/DAVLUX.dll)
  execute_process(COMMAND ${OBJDUMP} -p ${WORK}/${binary} OUTPUT_VARIABLE headers RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "${binary}: ${OBJDUMP} failed")
  endif()
  if(NOT headers MATCHES "file format ${format}")
    message(FATAL_ERROR "${binary} is not of the ${ARCH} format ${format}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  if(imports MATCHES "libstdc|libgcc|libwinpthread")
    message(FATAL_ERROR "${binary} needs a compiler DLL: ${imports}")
  endif()
  if(binary STREQUAL "vorlix/vorlix.exe" AND NOT imports MATCHES "USER32")
    message(FATAL_ERROR "${binary}: no user32 among ${imports}")
  endif()
endforeach()
