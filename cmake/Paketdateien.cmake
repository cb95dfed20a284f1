# Run at install time (cpack): writes changelog.gz, the man page and the AppStream entry
# below ZV_ZIEL (the data directory of the installation). Version and date come
# from the project and the last commit, so the same sources give the same package.
find_package(Git QUIET)
if(GIT_EXECUTABLE AND EXISTS "${ZV_QUELLE}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ZV_QUELLE}" log -1 --format=%cs%n%cD
                  OUTPUT_VARIABLE ZV_LETZTER RESULT_VARIABLE ZV_GIT_RC OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(ZV_GIT_RC EQUAL 0 AND ZV_LETZTER MATCHES "^([0-9-]+)\n(.+)$")
    set(ZV_DATUM "${CMAKE_MATCH_1}")
    set(ZV_DATUM_RFC "${CMAKE_MATCH_2}")
    set(ZV_MIT_GESCHICHTE ON)
  endif()
endif()
if(NOT ZV_DATUM)
  # A source tree without history: the time of packaging (or SOURCE_DATE_EPOCH).
  string(TIMESTAMP ZV_DATUM "%Y-%m-%d" UTC)
  string(TIMESTAMP ZV_DATUM_RFC "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

# One changelog entry for this version, one item per commit, wrapped to 78 columns.
set(ZV_EINTRAEGE "")
if(ZV_MIT_GESCHICHTE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ZV_QUELLE}" log --no-merges --format=%s
                  COMMAND awk [[
                    { z = "  *"; n = split($0, w, " ")
                      for (i = 1; i <= n; i++) {
                        if (length(z) + 1 + length(w[i]) > 78 && z != "  *") { print z; z = "   " }
                        z = z " " w[i]
                      }
                      print z }]]
                  OUTPUT_VARIABLE ZV_EINTRAEGE RESULT_VARIABLE ZV_GIT_RC)
  if(NOT ZV_GIT_RC EQUAL 0)
    message(FATAL_ERROR "The changelog could not be made from the history")
  endif()
endif()
if(ZV_EINTRAEGE STREQUAL "")
  set(ZV_EINTRAEGE "  * Version ${PROJECT_VERSION}.\n")
endif()

file(MAKE_DIRECTORY "${ZV_ARBEIT}")
file(WRITE "${ZV_ARBEIT}/changelog"
     "${ZV_PAKET_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n${ZV_EINTRAEGE}\n"
     " -- ${ZV_PAKET_BETREUER}  ${ZV_DATUM_RFC}\n")
configure_file("${ZV_QUELLE}/docs/qel_zv.1.in" "${ZV_ARBEIT}/qel_zv.1" @ONLY)
configure_file("${ZV_QUELLE}/resources/linux/${ZV_APPSTREAM_ID}.metainfo.xml.in"
               "${ZV_ARBEIT}/${ZV_APPSTREAM_ID}.metainfo.xml" @ONLY)

# Compressed as Debian wants it: best compression, no name or time stamp in the header.
function(zv_gzip datei)
  execute_process(COMMAND gzip -9n -c "${ZV_ARBEIT}/${datei}" OUTPUT_FILE "${ZV_ARBEIT}/${datei}.gz" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${datei} failed")
  endif()
endfunction()
zv_gzip(changelog)
zv_gzip(qel_zv.1)
# file(INSTALL) puts DESTDIR in front, as the installation of the other files does.
file(INSTALL "${ZV_ARBEIT}/changelog.gz" DESTINATION "${ZV_ZIEL}/doc/${ZV_PAKET_NAME}")
file(INSTALL "${ZV_ARBEIT}/qel_zv.1.gz" DESTINATION "${ZV_ZIEL}/man/man1")
file(INSTALL "${ZV_ARBEIT}/${ZV_APPSTREAM_ID}.metainfo.xml" DESTINATION "${ZV_ZIEL}/metainfo")
