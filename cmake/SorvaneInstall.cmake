# SPDX-License-Identifier: Apache-2.0
# What `cmake --install` puts under the prefix: the programs and their manual
# pages, the shipped templates, the desktop entry, icons and AppStream file
# that make it show up in the desktop's menus and software centres, the
# copyright file, the package's changelog in Debian's format and CHANGELOG.md.
# An installed program finds its templates in ../share/sorvane/format beside
# its bin folder.
include(GNUInstallDirs)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The installed program looks for its templates in ../share/sorvane/format "
                  "beside its own folder; other install folders leave it without templates")
endif()

# Debian wants manual pages and the changelog compressed; gzip -n leaves out
# the file name and time stamp, so that every build makes the same bytes.
# cmake --install lays them out as the package does.
find_program(SORVANE_GZIP gzip REQUIRED)
set(sorvane_compressed_dir ${PROJECT_BINARY_DIR}/compressed)
set(sorvane_compressed)
function(sorvane_compress source name)
  add_custom_command(
    OUTPUT ${sorvane_compressed_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sorvane_compressed_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${sorvane_compressed_dir}/${name}
    COMMAND ${SORVANE_GZIP} -9nf ${sorvane_compressed_dir}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(sorvane_compressed ${sorvane_compressed} ${sorvane_compressed_dir}/${name}.gz PARENT_SCOPE)
endfunction()

if(SORVANE_BUILD_UI)
  install(TARGETS sorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  sorvane_compress(${PROJECT_SOURCE_DIR}/app/sorvane.1 sorvane.1)
  install(FILES ${sorvane_compressed_dir}/sorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The window's English, where Qt keeps the catalogues of its own texts.
  install(FILES ${SORVANE_WINDOW_QM} DESTINATION ${CMAKE_INSTALL_DATADIR}/qt6/translations)
endif()
install(TARGETS sorvane-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
sorvane_compress(${PROJECT_SOURCE_DIR}/cli/sorvane-gen.1 sorvane-gen.1)
install(FILES ${sorvane_compressed_dir}/sorvane-gen.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/format/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sorvane/format
        FILES_MATCHING PATTERN "*.txt")
install(FILES ${PROJECT_SOURCE_DIR}/data/sorvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.sorvane.Sorvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/src/ui/images/sorvane${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME sorvane.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/images/sorvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Who makes the package: its Maintainer field and the signature of its
# changelog entries.
set(SORVANE_PACKAGE_CONTACT "Sorvane developers <sorvane@users.noreply.github.com>")

# The package's changelog in Debian's format, from the releases of the
# AppStream file (cmake/SorvaneDebianChangelog.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/SorvaneDebianChangelog.cmake)
sorvane_debian_changelog(${PROJECT_SOURCE_DIR}/data/io.github.sorvane.Sorvane.metainfo.xml
                         ${PROJECT_BINARY_DIR}/debian/changelog)

# The documents Debian expects in the package's doc folder, and the
# project's own changelog under its own name.
sorvane_compress(${PROJECT_BINARY_DIR}/debian/changelog changelog)
sorvane_compress(${PROJECT_SOURCE_DIR}/CHANGELOG.md CHANGELOG.md)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${sorvane_compressed_dir}/changelog.gz
              ${sorvane_compressed_dir}/CHANGELOG.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorvane)
add_custom_target(sorvane_compressed ALL DEPENDS ${sorvane_compressed})

# The package is Sorvane's own: a project that adds Sorvane as a subproject
# keeps its own packaging.
if(PROJECT_IS_TOP_LEVEL)
  include(${CMAKE_CURRENT_LIST_DIR}/SorvanePackage.cmake)
endif()
