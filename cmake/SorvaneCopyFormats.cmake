# SPDX-License-Identifier: Apache-2.0
# Copies the shipped formats into the build's format folder without losing
# what the user wrote there: the program beside the build's executable reads
# and saves its templates in that folder.
#   cmake -DSOURCE_DIR=<repo>/format -DFORMAT_DIR=<build>/format
#         -DRECORD=<build>/shipped-formats.sha256 -P SorvaneCopyFormats.cmake
#
# A shipped file is copied where the build's file is missing, or is still byte
# for byte what the build wrote there last (RECORD keeps the SHA-256 of every
# file it wrote), or already equals the shipped file. Any other file was
# changed after the build copied it: it stays, and every run says so, once per
# kept file. Files the user added are never touched. Each copy is written
# beside its place and renamed over it, so that a program that has the file
# open sees one change, never a missing or half-written file.
cmake_minimum_required(VERSION 3.25)

foreach(parameter SOURCE_DIR FORMAT_DIR RECORD)
  if(NOT DEFINED ${parameter})
    message(FATAL_ERROR "SorvaneCopyFormats.cmake needs -D${parameter}=...")
  endif()
endforeach()

# What the last run wrote: "<sha256>  <name>" lines, as sha256sum writes them.
set(recorded_names "")
set(recorded_hashes "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" record_lines ENCODING UTF-8)
  foreach(line IN LISTS record_lines)
    if(line MATCHES "^([0-9a-f]+)  (.+)$")
      list(APPEND recorded_names "${CMAKE_MATCH_2}")
      list(APPEND recorded_hashes "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE shipped RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false "${SOURCE_DIR}/*")
list(SORT shipped)
set(record_text "")
foreach(name IN LISTS shipped)
  set(source "${SOURCE_DIR}/${name}")
  set(target "${FORMAT_DIR}/${name}")
  file(SHA256 "${source}" source_hash)
  set(written "${source_hash}")
  set(recorded "")
  list(FIND recorded_names "${name}" index)
  if(index GREATER_EQUAL 0)
    list(GET recorded_hashes ${index} recorded)
  endif()
  if(EXISTS "${target}" AND NOT IS_DIRECTORY "${target}")
    file(SHA256 "${target}" target_hash)
    if(target_hash STREQUAL source_hash)
      set(copy FALSE)
    elseif(target_hash STREQUAL "${recorded}")
      set(copy TRUE)
    else()
      set(copy FALSE)
      # The record keeps what the build wrote, so that the file follows the
      # shipped one again once the user puts the build's copy back.
      set(written "${recorded}")
      message(NOTICE "Kept ${target}: it was changed after the build copied it; "
                     "the shipped file is ${source}")
    endif()
  else()
    set(copy TRUE)
  endif()
  if(copy)
    get_filename_component(folder "${target}" DIRECTORY)
    get_filename_component(file_name "${target}" NAME)
    file(MAKE_DIRECTORY "${folder}")
    set(partial "${folder}/.${file_name}.new")
    file(COPY_FILE "${source}" "${partial}")
    file(RENAME "${partial}" "${target}")
  endif()
  if(NOT written STREQUAL "")
    string(APPEND record_text "${written}  ${name}\n")
  endif()
endforeach()

get_filename_component(record_folder "${RECORD}" DIRECTORY)
file(MAKE_DIRECTORY "${record_folder}")
file(WRITE "${RECORD}.new" "${record_text}")
file(RENAME "${RECORD}.new" "${RECORD}")
