# What `cmake --install` puts in place, and the Debian package CPack makes of it
# (`cpack --preset deb`, or scripts/package.sh).

if(TARGET helixor)
  install(TARGETS helixor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET helixor-cli)
  install(TARGETS helixor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(HELIXOR_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

if(HELIXOR_BUILD_GUI)
  # The desktop's menu, the file types a file manager offers Helixor for, the icon and the
  # software centre's entry.
  install(FILES ${HELIXOR_RESOURCES}/helixor.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${HELIXOR_RESOURCES}/helixor-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME helixor.xml)
  install(FILES ${HELIXOR_RESOURCES}/helixor.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${HELIXOR_RESOURCES}/org.helixor.Helixor.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

if(HELIXOR_BUILD_CLI)
  install(FILES ${HELIXOR_RESOURCES}/completion/helixor-cli.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME helixor-cli)
endif()

# Manual pages are installed compressed, as man-db and Debian expect them. gzip -n keeps the
# name and time out of the file so that a rebuild gives the same bytes.
find_program(HELIXOR_GZIP gzip REQUIRED)
set(helixor_man_pages)
if(HELIXOR_BUILD_GUI)
  list(APPEND helixor_man_pages helixor)
endif()
if(HELIXOR_BUILD_CLI)
  list(APPEND helixor_man_pages helixor-cli)
endif()
set(helixor_man_outputs)
foreach(page IN LISTS helixor_man_pages)
  set(source ${HELIXOR_RESOURCES}/man/${page}.1)
  set(output ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELIXOR_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND helixor_man_outputs ${output})
endforeach()
add_custom_target(helixor_man ALL DEPENDS ${helixor_man_outputs})
install(FILES ${helixor_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian keeps a package's licence under the package's own name, share/doc/helixor.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${HELIXOR_RESOURCES}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/helixor)

# The Debian package: both programs and their files, with the libraries they link found by
# dpkg-shlibdeps. Qt loads its platform plugin and the program's fonts at run time, which no
# link shows, so those two are named here.
set(HELIXOR_PACKAGE_MAINTAINER "The Helixor developers <helixor@localhost>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME helixor)
set(CPACK_PACKAGE_VENDOR "The Helixor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "editor and command-line tool for DNA, RNA and protein sequence text")
set(CPACK_PACKAGE_DESCRIPTION
  "Helixor is a desktop tool for molecular-biology sequence text: paste or open
a DNA or protein sequence and clean it up, complement it, reverse it, swap T
and U, change its case, search it, check a primer (length, base counts, G/C
content, Wallace Tm), or lay it out in numbered blocks with its complement or
its amino-acid translation.

helixor-cli runs the same commands on FASTA and FASTQ files and pipes, plain
or gzip-compressed, and finds sites as BED.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HELIXOR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(HELIXOR_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
