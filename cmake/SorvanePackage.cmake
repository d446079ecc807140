# SPDX-License-Identifier: Apache-2.0
# The Debian package, made by `cpack -G DEB` in a build folder (script/package
# makes one from a Release build). It holds what `cmake --install` installs,
# under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VENDOR "Sorvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SORVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SQL statement and field list writer for database tables")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvane writes source text for one database table: INSERT, SELECT and UPDATE\n"
    "statements, field lists, and whatever else an editable format template\n"
    "describes. It connects through ODBC to SQLite, PostgreSQL, MariaDB, Access\n"
    "files and other databases, lists the tables and shows the fields of the\n"
    "chosen one. The connection is opened read-only and no generated statement\n"
    "is ever run.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/sorvane/sorvane")
# The libraries the program links (Qt, ICU, libsodium, the ODBC driver
# manager) become dependencies through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Each database kind needs its ODBC driver; the Japanese texts need a font
# with Japanese glyphs, the code panes a monospace font whose backslash is a
# backslash (the Japanese fonts draw a yen sign) and half as wide as a
# Japanese character, and Qt's own dialog texts come from its translations.
# The program runs without any of them (DejaVu Sans Mono or the desktop's
# monospace font stands in for Inconsolata), so they are recommended, not
# required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libsqliteodbc, odbc-postgresql, odbc-mariadb, odbc-mdbtools, tdsodbc, fonts-ipafont-gothic | fonts-noto-cjk, fonts-inconsolata, qt6-translations-l10n")

# cpack packs what the build folder holds and never builds it first: a build
# that runs beside it (the tests in the same folder) must not be rebuilt under
# it. script/package builds before it packs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

include(CPack)
