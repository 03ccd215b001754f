# The zip for a site: the program, the tools for people, the character widths and the
# installation notes, in one folder named after the project. Target `site_zip`.
set(MORVENTO_SITE_NAME morvento-windows)
set(site_dir ${CMAKE_BINARY_DIR}/${MORVENTO_SITE_NAME})
set(site_files $<TARGET_FILE:morvento> ${CMAKE_BINARY_DIR}/fonts.dat
               ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/INSTALL.txt)
set(site_tools)
foreach(src IN LISTS tool_sources)
  get_filename_component(tool ${src} NAME_WE)
  string(REPLACE "_" "-" tool ${tool})
  list(APPEND site_files $<TARGET_FILE:morvento-${tool}>)
  list(APPEND site_tools morvento-${tool})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${MORVENTO_SITE_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${site_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${site_files} ${site_dir}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${MORVENTO_SITE_NAME}.zip --format=zip
          ${MORVENTO_SITE_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS morvento fonts_dat ${site_tools} ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/INSTALL.txt
  COMMENT "Packing ${MORVENTO_SITE_NAME}.zip")
add_custom_target(site_zip DEPENDS ${CMAKE_BINARY_DIR}/${MORVENTO_SITE_NAME}.zip)
