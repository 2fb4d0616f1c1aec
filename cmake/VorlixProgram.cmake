# A front end built twice from the same entry point, with run paths relative to the program's
# own folder (never the working directory) that are set at link time and never rewritten, so
# they hold no padding:
#   <name>            run from the build tree, it drives the simulated device (lib/sim);
#   <name>_installed  the program as installed (<name> in the bin folder), finding the USB
#                     library in its private folder <libdir>/vorlix.
# Building either also builds the library its run path leads to.
function(vorlix_add_program name mainSource frontEndLibrary)
  add_executable(${name} ${mainSource})
  target_link_libraries(${name} PRIVATE ${frontEndLibrary})
  add_dependencies(${name} davlux_sim)
  file(RELATIVE_PATH simFromProgram ${CMAKE_CURRENT_BINARY_DIR} ${VORLIX_SIM_LIBRARY_DIR})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/${simFromProgram}")
  if(WIN32)
    # No run paths there: the program finds its library beside itself, so one build serves.
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    return()
  endif()

  add_executable(${name}_installed ${mainSource})
  target_link_libraries(${name}_installed PRIVATE ${frontEndLibrary})
  if(TARGET davlux_usb)
    add_dependencies(${name}_installed davlux_usb)
  endif()
  file(RELATIVE_PATH privateFromProgram ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${VORLIX_INSTALL_PRIVATE_LIBDIR})
  set_target_properties(${name}_installed PROPERTIES
    OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/installed
    INSTALL_RPATH "$ORIGIN/${privateFromProgram}"
    BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${name}_installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
