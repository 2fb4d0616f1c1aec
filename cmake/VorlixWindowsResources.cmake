# The Windows programs' resources: the project's icon, rendered from data/icons/vorlix.svg at
# the sizes Explorer, the taskbar and the shortcuts ask for, and a version block that Explorer's
# properties show. Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
find_program(VORLIX_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(VORLIX_ICOTOOL icotool REQUIRED)

set(VORLIX_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/vorlix.svg)
set(VORLIX_ICON_FILE ${CMAKE_BINARY_DIR}/icons/vorlix.ico)
# The small sizes are kept as 32-bit bitmaps, which every Windows version draws; the 256-pixel
# image as PNG, as Windows stores it, a tenth of its bitmap's size.
set(VORLIX_ICON_BITMAP_SIZES 16 20 24 32 40 48 64 128)
set(VORLIX_ICON_PNG_SIZES 256)

set(iconImages)
set(iconArguments)
foreach(size ${VORLIX_ICON_BITMAP_SIZES} ${VORLIX_ICON_PNG_SIZES})
  set(image ${CMAKE_BINARY_DIR}/icons/vorlix-${size}.png)
  add_custom_command(OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${VORLIX_RSVG_CONVERT} --width ${size} --height ${size} --output ${image} ${VORLIX_ICON_SVG}
    DEPENDS ${VORLIX_ICON_SVG}
    VERBATIM)
  list(APPEND iconImages ${image})
  if(size IN_LIST VORLIX_ICON_PNG_SIZES)
    list(APPEND iconArguments --raw=${image})
  else()
    list(APPEND iconArguments ${image})
  endif()
endforeach()
add_custom_command(OUTPUT ${VORLIX_ICON_FILE}
  COMMAND ${VORLIX_ICOTOOL} --create --output=${VORLIX_ICON_FILE} ${iconArguments}
  DEPENDS ${iconImages}
  VERBATIM)
add_custom_target(vorlix_icon ALL DEPENDS ${VORLIX_ICON_FILE})

# The application manifest's parts that only a program with a window carries: Common Controls 6
# (the system's current look of buttons and check boxes) and per-monitor DPI awareness (the
# window lays itself out for its monitor's DPI instead of being stretched as a bitmap), with
# the per-monitor form of Windows 8.1 as the fallback where dpiAwareness is not read.
set(VORLIX_MANIFEST_WINDOW_SETTINGS [=[

      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>]=])
set(VORLIX_MANIFEST_WINDOW_DEPENDENCIES [=[

  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>]=])

# Gives the program target (made in any folder) its icon, version block and application
# manifest; description is what Explorer shows as the file's description. WINDOW marks a
# program with a window, whose manifest asks for Common Controls 6 and per-monitor DPI awareness.
function(vorlix_add_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 resources "WINDOW" "" "")
  set(VORLIX_RESOURCE_DESCRIPTION "${description}")
  get_target_property(VORLIX_RESOURCE_INTERNAL_NAME ${target} OUTPUT_NAME)
  if(NOT VORLIX_RESOURCE_INTERNAL_NAME)
    set(VORLIX_RESOURCE_INTERNAL_NAME ${target})
  endif()
  set(VORLIX_RESOURCE_FILE_NAME ${VORLIX_RESOURCE_INTERNAL_NAME}.exe)
  if(VORLIX_WINDOWS_ARCH STREQUAL "x86")
    set(VORLIX_MANIFEST_ARCH x86)
  else()
    set(VORLIX_MANIFEST_ARCH amd64)
  endif()
  if(resources_WINDOW)
    set(VORLIX_MANIFEST_DEPENDENCIES "${VORLIX_MANIFEST_WINDOW_DEPENDENCIES}")
  else()
    set(VORLIX_MANIFEST_WINDOW_SETTINGS "")
    set(VORLIX_MANIFEST_DEPENDENCIES "")
  endif()
  set(VORLIX_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WindowsManifest.xml.in ${VORLIX_MANIFEST_FILE} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The script includes win32/ProgramResources.h, the resource ids shared with the code that
  # loads them.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${VORLIX_ICON_FILE};${VORLIX_MANIFEST_FILE}")
  add_dependencies(${target} vorlix_icon)
endfunction()
