# Installing and packaging: the binary (src/), the manual page, the guide,
# and, for an install into /usr (the release preset, the .deb), the nightly
# service with its user, store and settings.

# The service's files have places outside any prefix. AUTO installs them
# in an install into /usr only, decided anew whenever the prefix changes.
set(LUMATRAK_INSTALL_SERVICE AUTO CACHE STRING
    "Install the systemd units, sysusers.d, tmpfiles.d and cron.d files: ON, OFF or AUTO (into /usr)")
if(LUMATRAK_INSTALL_SERVICE STREQUAL "AUTO")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(LUMATRAK_SERVICE_FILES ON)
  else()
    set(LUMATRAK_SERVICE_FILES OFF)
  endif()
else()
  set(LUMATRAK_SERVICE_FILES ${LUMATRAK_INSTALL_SERVICE})
endif()

set(LUMATRAK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LUMATRAK_GZIP_DIR ${PROJECT_BINARY_DIR}/gzipped)

# Compressed the Debian way: best ratio, and no name or time in the header,
# so that the same input gives the same bytes.
find_program(LUMATRAK_GZIP gzip REQUIRED)
function(lumatrak_gzip source output)
  add_custom_command(OUTPUT ${LUMATRAK_GZIP_DIR}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMATRAK_GZIP_DIR}
    COMMAND sh -c "'${LUMATRAK_GZIP}' -9nc '${source}' > '${LUMATRAK_GZIP_DIR}/${output}'"
    DEPENDS ${source}
    VERBATIM)
  list(APPEND LUMATRAK_GZIPPED ${LUMATRAK_GZIP_DIR}/${output})
  set(LUMATRAK_GZIPPED ${LUMATRAK_GZIPPED} PARENT_SCOPE)
endfunction()

lumatrak_gzip(${PROJECT_SOURCE_DIR}/docs/lumatrak.1 lumatrak.1.gz)
install(FILES ${LUMATRAK_GZIP_DIR}/lumatrak.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The guide, with what it links to at the same places as in the repository.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/file-formats.md docs/report-example.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/Lumatrak.CFG DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(LUMATRAK_SERVICE_FILES)
  # Debian's places (bookworm): units under /lib, the rest under /usr/lib.
  install(FILES ${LUMATRAK_PACKAGING_DIR}/lumatrak.service ${LUMATRAK_PACKAGING_DIR}/lumatrak.timer
          DESTINATION /lib/systemd/system)
  install(FILES ${LUMATRAK_PACKAGING_DIR}/lumatrak.sysusers
          DESTINATION lib/sysusers.d RENAME lumatrak.conf)
  install(FILES ${LUMATRAK_PACKAGING_DIR}/lumatrak.tmpfiles
          DESTINATION lib/tmpfiles.d RENAME lumatrak.conf)
  install(FILES ${LUMATRAK_PACKAGING_DIR}/lumatrak.cron DESTINATION /etc/cron.d RENAME lumatrak)
  install(FILES ${LUMATRAK_PACKAGING_DIR}/Lumatrak.CFG
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lumatrak)
  # Debian's copyright and changelog stand in for LICENSE.
  lumatrak_gzip(${LUMATRAK_PACKAGING_DIR}/changelog changelog.Debian.gz)
  install(FILES ${LUMATRAK_PACKAGING_DIR}/copyright ${LUMATRAK_GZIP_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${LUMATRAK_PACKAGING_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lumatrak)
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

add_custom_target(lumatrak_gzipped ALL DEPENDS ${LUMATRAK_GZIPPED})

set(CPACK_PACKAGE_NAME lumatrak)
set(CPACK_PACKAGE_VENDOR "Lumatrak")
set(CPACK_PACKAGE_CONTACT "Lumatrak maintainers <maintainers@lumatrak.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "traffic statistics for a node of a store-and-forward mail network")
# Debian's control file wants the lines of the long description short.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Lumatrak harvests a node mailer's log (binkd's, or the classic text log)\n"
  "day by day into a compact per-year statistics store, appends the file\n"
  "requests it finds to a request log, and reports the bytes sent and\n"
  "received and the time spent per remote system over any date range, as\n"
  "text, CSV or a web page with charts.\n"
  ".\n"
  "The package runs the harvest every night from a systemd timer, as the\n"
  "system user lumatrak (in group adm, to read binkd's logs), into the\n"
  "store /var/lib/lumatrak.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's own revision of the release: the changelog's 1.0.0-1.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts make the user with adduser where systemd-sysusers is missing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS binkd)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${LUMATRAK_PACKAGING_DIR}/postinst ${LUMATRAK_PACKAGING_DIR}/prerm
    ${LUMATRAK_PACKAGING_DIR}/postrm ${LUMATRAK_PACKAGING_DIR}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The units and the cron.d file have places outside /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
