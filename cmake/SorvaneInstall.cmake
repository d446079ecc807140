# What `cmake --install` puts under the prefix: the program, its shipped
# templates, and the desktop entry, icons and AppStream file that make it show
# up in the desktop's menus and software centres. An installed program finds
# its templates in ../share/sorvane/format beside its bin folder.
include(GNUInstallDirs)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The installed program looks for its templates in ../share/sorvane/format "
                  "beside its own folder; other install folders leave it without templates")
endif()

if(SORVANE_BUILD_UI)
  install(TARGETS sorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS sorvane-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cli/sorvane-gen.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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

install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorvane)

# The package is Sorvane's own: a project that adds Sorvane as a subproject
# keeps its own packaging.
if(PROJECT_IS_TOP_LEVEL)
  include(${CMAKE_CURRENT_LIST_DIR}/SorvanePackage.cmake)
endif()
