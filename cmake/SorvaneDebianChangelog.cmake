# SPDX-License-Identifier: Apache-2.0
# sorvane_debian_changelog(METAINFO OUTPUT)
# Writes the package's changelog in Debian's format, which Debian reads from
# changelog.gz of a package without a Debian revision, to OUTPUT: an entry
# for each <release> of the AppStream file METAINFO (newest first, as both
# keep them), dated on its release date and pointing to CHANGELOG.md.gz for
# what changed. The newest release must be the version being built
# (PROJECT_VERSION). The file is written only when its text changes, and
# configuring runs again when METAINFO changes. The entries are signed by
# SORVANE_PACKAGE_CONTACT.
function(sorvane_debian_changelog metainfo output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo})
  file(READ ${metainfo} text)
  string(REGEX MATCHALL "<release [^>]*>" releases "${text}")
  if(NOT releases)
    message(FATAL_ERROR "${metainfo} has no <release>")
  endif()
  list(GET releases 0 newest)
  if(NOT newest MATCHES " version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "${metainfo}: the newest release is not ${PROJECT_VERSION}, the version "
                        "being built: add a <release> for it")
  endif()

  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(entries "")
  foreach(release IN LISTS releases)
    if(NOT release MATCHES " version=\"([^\"]+)\"")
      message(FATAL_ERROR "${metainfo}: a release without a version: ${release}")
    endif()
    set(version ${CMAKE_MATCH_1})
    if(NOT release MATCHES " date=\"([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\"")
      message(FATAL_ERROR "${metainfo}: release ${version} has no date YYYY-MM-DD")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(day_text ${CMAKE_MATCH_3})
    string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^0" "" day "${day_text}")
    # The day of the week (0 is Sunday), by Sakamoto's method.
    math(EXPR index "${month} - 1")
    list(GET month_offsets ${index} offset)
    list(GET month_names ${index} month_name)
    set(y ${year})
    if(month LESS 3)
      math(EXPR y "${year} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    list(GET day_names ${weekday} day_name)
    if(NOT entries STREQUAL "")
      string(APPEND entries "\n")
    endif()
    string(APPEND entries
      "sorvane (${version}) unstable; urgency=medium\n\n"
      "  * Sorvane ${version}. What changed: CHANGELOG.md.gz in this folder.\n\n"
      " -- ${SORVANE_PACKAGE_CONTACT}  ${day_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${entries}")
endfunction()
