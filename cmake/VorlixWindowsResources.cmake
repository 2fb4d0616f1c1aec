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

# Gives the program target (made in any folder) its icon and version block; description is
# what Explorer shows as the file's description.
function(vorlix_add_windows_resources target description)
  set(VORLIX_RESOURCE_DESCRIPTION "${description}")
  get_target_property(VORLIX_RESOURCE_INTERNAL_NAME ${target} OUTPUT_NAME)
  if(NOT VORLIX_RESOURCE_INTERNAL_NAME)
    set(VORLIX_RESOURCE_INTERNAL_NAME ${target})
  endif()
  set(VORLIX_RESOURCE_FILE_NAME ${VORLIX_RESOURCE_INTERNAL_NAME}.exe)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The script includes win32/ProgramResources.h, the resource ids shared with the code that
  # loads them.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${VORLIX_ICON_FILE})
  add_dependencies(${target} vorlix_icon)
endfunction()
