# Debian packages made with `cpack -G DEB` (scripts/package.sh runs it):
#   kestrum        the command line, libtarnel.so.1, the manual page, shell
#                  completion and the metrics document; no Qt
#   orbek          the desktop program, its help page, desktop entry and icon;
#                  depends on kestrum
#   libtarnel-dev  the public header, the pkg-config file and the unversioned
#                  library link; depends on kestrum
# Configure with -DCMAKE_INSTALL_PREFIX=/usr: the packages install under the
# configured prefix, which the pkg-config file and the run paths also name.

set(KESTRUM_DEB_MAINTAINER "Kestrum maintainers <${KESTRUM_SUPPORT_MAIL}>")

# Every package carries the copyright file and the change log in its own
# documentation folder, where Debian's tools look for them.
kestrum_gzip(kestrum_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog
  ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set(KESTRUM_DEB_COMPONENTS kestrum dev)
if(TARGET orbek)
  list(INSERT KESTRUM_DEB_COMPONENTS 1 orbek)
endif()
foreach(component ${KESTRUM_DEB_COMPONENTS})
  if(component STREQUAL "dev")
    set(package libtarnel-dev)
  else()
    set(package ${component})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VENDOR "Kestrum maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTRUM_DEB_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL ${KESTRUM_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE kestrum)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTRUM_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESTRUM_WEB_URL})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from dpkg-shlibdeps. The package that holds the
# library declares it in a shlibs file and has the dynamic linker's cache
# renewed through a trigger (CPack's own shlibs option would add maintainer
# scripts that call ldconfig instead, which Debian no longer wants).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
file(WRITE ${CMAKE_BINARY_DIR}/packaging/kestrum/shlibs
  "libtarnel 1 kestrum (>= ${PROJECT_VERSION})\n")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/kestrum/triggers "activate-noawait ldconfig\n")
# Scripts of our own keep CPack from adding its ldconfig calls.
foreach(script postinst postrm)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/kestrum/${script}
    "#!/bin/sh\nset -e\n# The ldconfig trigger renews the library cache.\nexit 0\n")
  file(CHMOD ${CMAKE_BINARY_DIR}/packaging/kestrum/${script}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_KESTRUM_PACKAGE_CONTROL_EXTRA
  ${CMAKE_BINARY_DIR}/packaging/kestrum/shlibs ${CMAKE_BINARY_DIR}/packaging/kestrum/triggers
  ${CMAKE_BINARY_DIR}/packaging/kestrum/postinst ${CMAKE_BINARY_DIR}/packaging/kestrum/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# orbek and libtarnel-dev need the library of this very version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_ORBEK_DEPENDS kestrum)
set(CPACK_COMPONENT_DEV_DEPENDS kestrum)

set(CPACK_DEBIAN_KESTRUM_PACKAGE_NAME kestrum)
set(CPACK_DEBIAN_KESTRUM_DESCRIPTION "source code measuring tool for C, C++ and Visual Basic
kestrum counts, for every source file, its lines, effective (code) lines,
comment lines and blank lines, its functions, classes and structs, and the
cyclomatic complexity of its functions. It searches directories by file
extension, reads Visual C++ .dsp project files and Orbek's .qvd projects,
and writes text, CSV or JSON; --max-cc makes it a gate for CI.

This package also holds libtarnel.so.1, the analysis library, and the
document that explains how each number is counted.")

set(CPACK_DEBIAN_ORBEK_PACKAGE_NAME orbek)
set(CPACK_DEBIAN_ORBEK_DESCRIPTION "desktop program for measuring C, C++ and Visual Basic sources
Orbek gathers source directories and Visual C++ .dsp project files into a
project, measures the ticked files and shows one row per file with its
lines, code, comment and blank lines, functions, classes, structs and
cyclomatic complexity, with totals, averages, minima and maxima and
per-function reports. Results are saved as tab-separated text.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtarnel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "development files for the Tarnel source analysis library
Tarnel measures C, C++ and Visual Basic source files: lines, comment,
blank and effective lines, functions, classes, structs and cyclomatic
complexity, and finds source files by extension. This package holds the
C++ header tarnel.h, the pkg-config file tarnel.pc and the link
libtarnel.so.")

include(CPack)
