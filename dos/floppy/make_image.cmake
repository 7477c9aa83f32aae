# Writes the kit's floppy image: cmake -P with
#   MFORMAT, MCOPY   the mtools programs
#   IMAGE            the image to write
#   WORK_DIR         where the files go as they will be on the floppy
#   EPOCH            seconds since 1970 for every time stamp on the image
#   PROGRAMS         list of SOURCE=DOSNAME, copied as they are
#   TEXTS            list of SOURCE=DOSNAME, written with CR LF line ends
# Same inputs, same bytes: the volume serial and label are fixed, and mtools
# takes every time stamp from SOURCE_DATE_EPOCH.

set(LABEL "TUNEVID KIT")
set(SERIAL 54564B31)
set(MAX_COLUMNS 80)  # what a DOS text screen shows on one row

foreach(var MFORMAT MCOPY IMAGE WORK_DIR EPOCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_image.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(dos_names)
foreach(entry IN LISTS PROGRAMS)
  string(REGEX REPLACE "=[^=]*$" "" source "${entry}")
  string(REGEX REPLACE "^.*=" "" name "${entry}")
  file(COPY_FILE "${source}" "${WORK_DIR}/${name}")
  list(APPEND dos_names "${name}")
endforeach()

# DOS text: CR LF line ends, ASCII without control characters, no line wider
# than the screen.  The sources keep LF ends; a bad line stops the build.
foreach(entry IN LISTS TEXTS)
  string(REGEX REPLACE "=[^=]*$" "" source "${entry}")
  string(REGEX REPLACE "^.*=" "" name "${entry}")
  file(READ "${source}" text)
  if(text MATCHES "[^\n -~]")
    message(FATAL_ERROR "${source}: only printable ASCII and line ends belong in a DOS text")
  endif()
  if(NOT text MATCHES "\n$")
    message(FATAL_ERROR "${source}: the last line has no line end")
  endif()
  math(EXPR too_wide "${MAX_COLUMNS} + 1")
  string(REPEAT "[^\n]" ${too_wide} too_wide_line)
  if(text MATCHES "${too_wide_line}")
    message(FATAL_ERROR "${source}: a line is wider than ${MAX_COLUMNS} columns: ${CMAKE_MATCH_0}")
  endif()
  string(REPLACE "\n" "\r\n" dos_text "${text}")
  file(WRITE "${WORK_DIR}/${name}" "${dos_text}")
  list(APPEND dos_names "${name}")
endforeach()

# Only these settings count, whatever the user's own mtools configuration
# says: mtools reads the MTOOLSRC file last.
file(WRITE "${WORK_DIR}.mtoolsrc"
  "MTOOLS_SKIP_CHECK=1\nMTOOLS_LOWER_CASE=0\nMTOOLS_NO_VFAT=1\nMTOOLS_NAME_NUMERIC_TAIL=1\n")
set(ENV{MTOOLSRC} "${WORK_DIR}.mtoolsrc")
set(ENV{HOME} "${WORK_DIR}")
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
set(ENV{TZ} "UTC0")

set(partial "${IMAGE}.part")
file(REMOVE "${partial}")
execute_process(
  COMMAND "${MFORMAT}" -i "${partial}" -C -f 1440 -v "${LABEL}" -N ${SERIAL} ::
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "mformat failed (${status})")
endif()
foreach(name IN LISTS dos_names)
  execute_process(
    COMMAND "${MCOPY}" -i "${partial}" "${WORK_DIR}/${name}" "::/${name}"
    INPUT_FILE /dev/null
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "mcopy of ${name} failed (${status})")
  endif()
endforeach()
file(RENAME "${partial}" "${IMAGE}")
