# CLI11 (command-line parsing) and nlohmann-json, header-only libraries from Debian's packages
# (libcli11-dev, nlohmann-json3-dev). Each becomes an interface target whose include folder is a
# folder of the build tree holding links to just that library's headers, so that the Windows
# cross build can use them without the host's /usr/include, and its system headers, on its
# search path.
set(VORLIX_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the host's CLI11 and nlohmann-json headers are")

function(vorlix_header_only_library target header_folder probe)
  if(NOT EXISTS ${VORLIX_HOST_INCLUDE_DIR}/${header_folder}/${probe})
    message(FATAL_ERROR "${VORLIX_HOST_INCLUDE_DIR}/${header_folder}/${probe} is missing: run scripts/install-deps.sh")
  endif()
  set(folder ${CMAKE_BINARY_DIR}/header-only/${target})
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${VORLIX_HOST_INCLUDE_DIR}/${header_folder} ${folder}/${header_folder} SYMBOLIC)
  add_library(${target} INTERFACE)
  # As system headers: their own warnings are not the project's.
  target_include_directories(${target} SYSTEM INTERFACE ${folder})
endfunction()

vorlix_header_only_library(vorlix_cli11 CLI CLI.hpp)
vorlix_header_only_library(vorlix_json nlohmann json.hpp)
