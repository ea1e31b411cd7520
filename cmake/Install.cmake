# What `cmake --install` puts where, in the layout a distribution expects:
# the program, its desktop entry, the icon for the icon theme, the AppStream
# metadata, the manual page and the package documents.
include(GNUInstallDirs)

# The reverse-DNS id of the desktop entry, the icon and the metadata. The
# application tells the desktop the same name (CQuillonApp.cpp).
set(QUILLON_APP_ID org.example.quillon)
set(QUILLON_ICON_SIZES 16 24 32 48 64 128 256)

add_subdirectory(tools)

# The icon files come from the drawing the window uses, rendered here by a
# helper of the build, so they cannot drift from it.
set(_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(_icon_outputs)
set(_icon_commands)
foreach(_size IN LISTS QUILLON_ICON_SIZES)
  set(_png ${_icon_dir}/${_size}x${_size}/apps/${QUILLON_APP_ID}.png)
  list(APPEND _icon_outputs ${_png})
  list(APPEND _icon_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_icon_dir}/${_size}x${_size}/apps
    COMMAND quillon_render_icon png ${_size} ${_png})
endforeach()
set(_svg ${_icon_dir}/scalable/apps/${QUILLON_APP_ID}.svg)
list(APPEND _icon_outputs ${_svg})
add_custom_command(OUTPUT ${_icon_outputs}
  ${_icon_commands}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_icon_dir}/scalable/apps
  COMMAND quillon_render_icon svg ${_svg}
  DEPENDS quillon_render_icon
  COMMENT "Rendering the icon for the icon theme"
  VERBATIM)

# Manual page and package changelog, compressed as Debian wants them: best
# compression, no name and no time stamp in the header.
find_program(QUILLON_GZIP gzip REQUIRED)
set(_gzipped)
foreach(_name quillon.1 changelog)
  set(_copy ${CMAKE_CURRENT_BINARY_DIR}/dist/${_name})
  add_custom_command(OUTPUT ${_copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/${_name} ${_copy}
    COMMAND ${QUILLON_GZIP} -9nf ${_copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/${_name}
    VERBATIM)
  list(APPEND _gzipped ${_copy}.gz)
endforeach()
set(_man ${CMAKE_CURRENT_BINARY_DIR}/dist/quillon.1.gz)
set(_changelog ${CMAKE_CURRENT_BINARY_DIR}/dist/changelog.gz)

add_custom_target(quillon_install_data ALL DEPENDS ${_icon_outputs} ${_gzipped})

install(TARGETS quillon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES dist/${QUILLON_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${QUILLON_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${_icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Named after the package, not the project, as Debian's policy asks.
install(FILES dist/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillon)
