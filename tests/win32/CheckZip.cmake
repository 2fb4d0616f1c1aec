# Unpacks the users' zip and checks what it holds: exactly vorlix.exe, vorlix-cli.exe, README.txt (with Windows
# line ends) and the two simulator DLLs in their own folders, none of them needing a compiler
# DLL. Run with -DZIP=<zip> -DOBJDUMP=<objdump> -DWORK=<empty folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "${ZIP} cannot be unpacked")
endif()

file(GLOB_RECURSE files RELATIVE ${WORK} ${WORK}/*)
list(SORT files)
set(expected vorlix/README.txt vorlix/simulator/DAVLUX.dll vorlix/simulator/without-close-entry/DAVLUX.dll
  vorlix/vorlix-cli.exe vorlix/vorlix.exe)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds\n  ${files}\nnot\n  ${expected}")
endif()

file(READ ${WORK}/vorlix/README.txt readme HEX)
if(NOT readme MATCHES "0d0a")
  message(FATAL_ERROR "README.txt lacks Windows line ends")
endif()

foreach(binary vorlix/vorlix.exe vorlix/vorlix-cli.exe vorlix/simulator/DAVLUX.dll vorlix/simulator/without-close-entry/DAVLUX.dll)
  execute_process(COMMAND ${OBJDUMP} -p ${WORK}/${binary} OUTPUT_VARIABLE headers RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "${binary}: ${OBJDUMP} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  if(imports MATCHES "libstdc|libgcc|libwinpthread")
    message(FATAL_ERROR "${binary} needs a compiler DLL: ${imports}")
  endif()
  if(binary STREQUAL "vorlix/vorlix.exe" AND NOT imports MATCHES "USER32")
    message(FATAL_ERROR "${binary}: no user32 among ${imports}")
  endif()
endforeach()
