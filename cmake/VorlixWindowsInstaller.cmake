# Windows Installer packages made by wixl (msitools) from packaging/windows/vorlix.wxs, for the
# architecture of this build: x64 into "Program Files\Vorlix", x86 into
# "Program Files (x86)\Vorlix".
find_program(VORLIX_WIXL wixl REQUIRED)
set(VORLIX_MSI_ARCH ${VORLIX_WINDOWS_ARCH})
set(VORLIX_MSI_ARCH_TEXT ${VORLIX_WINDOWS_BITS}-bit)
if(VORLIX_WINDOWS_ARCH STREQUAL "x64")
  set(VORLIX_MSI_FOLDER "C:\\Program Files\\Vorlix")
else()
  set(VORLIX_MSI_FOLDER "C:\\Program Files (x86)\\Vorlix")
endif()

# vorlix_add_msi(<target> <msi file> <version>): stages what the package installs, in the folder
# <target>-files beside it (the programs without their debugging sections, README.txt for this
# version, the icon), and builds the package from it. Its product version is <version> with
# three numbers (0.1 is 0.1.0), which is what the installer compares. vorlix-cli.exe goes in
# when this build makes it.
function(vorlix_add_msi target msi version)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}-files)
  set(VORLIX_MSI_VERSION ${version})
  set(productVersion ${version})
  if(productVersion MATCHES "^[0-9]+\\.[0-9]+$")
    string(APPEND productVersion .0)
  endif()
  set(readme ${CMAKE_CURRENT_BINARY_DIR}/${target}-README.txt)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${readme} @ONLY NEWLINE_STYLE CRLF)
  set(programs $<TARGET_FILE:vorlix>)
  set(programTargets vorlix)
  set(staged ${stage}/vorlix.exe)
  set(defines)
  if(TARGET vorlix-cli)
    list(APPEND programs $<TARGET_FILE:vorlix-cli>)
    list(APPEND programTargets vorlix-cli)
    list(APPEND staged ${stage}/vorlix-cli.exe)
    list(APPEND defines -D Cli=yes)
  endif()
  set(source ${PROJECT_SOURCE_DIR}/packaging/windows/vorlix.wxs)
  add_custom_command(OUTPUT ${msi}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${VORLIX_ICON_FILE} ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${stage}/README.txt
    COMMAND ${CMAKE_STRIP} ${staged}
    # The programs, then the package, signed when the build is given a certificate
    # (scripts/sign-windows.sh).
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/sign-windows.sh ${staged}
    COMMAND ${VORLIX_WIXL} --arch ${VORLIX_MSI_ARCH} -D Arch=${VORLIX_MSI_ARCH} -D Version=${productVersion}
            -D Publisher=${VORLIX_PUBLISHER} -D SourceDir=${target}-files ${defines} --output ${msi} ${source}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/sign-windows.sh ${msi}
    # wixl takes the files' sources relative to the folder it runs in: the stage's parent.
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${programTargets} ${source} ${readme} ${VORLIX_ICON_FILE} vorlix_icon
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${msi})
endfunction()
