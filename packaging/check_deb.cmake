# Builds the .deb into SCRATCH and checks its files and its dependencies.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${out}")
endif()
file(GLOB debs ${SCRATCH}/*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${SCRATCH}, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends RESULT_VARIABLE rc)
execute_process(COMMAND dpkg-deb -c ${debs} OUTPUT_VARIABLE contents)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${debs}")
endif()
message(STATUS "Depends: ${depends}")
foreach(f ./usr/bin/tavrel-data)
  if(NOT contents MATCHES "${f}")
    message(FATAL_ERROR "${f} is not in the package:\n${contents}")
  endif()
endforeach()
# tavrel-data reads CSV with libcsv, a shared library of its own package.
if(NOT depends MATCHES "libcsv3")
  message(FATAL_ERROR "the package does not depend on libcsv3: ${depends}")
endif()
if(WITH_GUI)
  foreach(f ./usr/bin/tavrel-customiser ./usr/share/applications/${APP_ID}.desktop
            ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
    if(NOT contents MATCHES "${f}")
      message(FATAL_ERROR "${f} is not in the package:\n${contents}")
    endif()
  endforeach()
  foreach(dep libqt6widgets6 qt6-qpa-plugins)
    if(NOT depends MATCHES "${dep}")
      message(FATAL_ERROR "the package does not depend on ${dep}: ${depends}")
    endif()
  endforeach()
endif()
if(contents MATCHES "libQt6")
  message(FATAL_ERROR "the package bundles Qt:\n${contents}")
endif()
# The documents under the package's own name, the manual among them, and a
# manual page for every program.
set(docs ./usr/share/doc/tavrel-customiser/copyright ./usr/share/doc/tavrel-customiser/changelog.gz
         ./usr/share/man/man1/tavrel-data.1.gz ./usr/share/man/man1/tavrel-sample-data.1.gz)
if(WITH_GUI)
  list(APPEND docs ./usr/share/man/man1/tavrel-customiser.1.gz
                   ./usr/share/doc/tavrel-customiser/manual/index.html)
endif()
foreach(f ${docs})
  if(NOT contents MATCHES "${f}")
    message(FATAL_ERROR "${f} is not in the package:\n${contents}")
  endif()
endforeach()
# A build without Debian's hardening flags (the sanitized one) makes a package
# only to check its files; the checks of lintian and of the programs' hardening
# are for the package as it is built for users.
if(NOT HARDENED)
  message(STATUS "not a hardened build: lintian and the hardening checks left out")
  file(REMOVE_RECURSE ${SCRATCH})
  return()
endif()
# Debian's checker, at its pedantic level, must find nothing to report but the
# false positives the package overrides (packaging/debian/lintian-overrides,
# each with its reason in the README): no error, warning, information or
# pedantic note, and no override left unused.
find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --pedantic -I --fail-on error,warning,info,pedantic ${debs}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "lintian --pedantic -I: ${out}")
  if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EWIPX]: ")
    message(FATAL_ERROR "lintian reports something:\n${out}")
  endif()
else()
  message(FATAL_ERROR "lintian not found (scripts/install-deps.sh installs it): the package cannot be checked")
endif()
# Every program is built hardened: a position-independent executable (ELF type
# DYN), its relocations read-only (GNU_RELRO) and bound at start (BIND_NOW),
# the stack protector in use. Fortified functions are lintian's to judge
# (hardening-no-fortify-functions): a program may call none that has a
# fortified form.
file(MAKE_DIRECTORY ${SCRATCH}/root)
execute_process(COMMAND dpkg-deb -x ${debs} ${SCRATCH}/root COMMAND_ERROR_IS_FATAL ANY)
file(GLOB programs ${SCRATCH}/root/usr/bin/*)
foreach(program ${programs})
  execute_process(COMMAND readelf -h -l -d --dyn-syms -W ${program} OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
  foreach(mark "Type: +DYN" "GNU_RELRO" "BIND_NOW" "__stack_chk_fail")
    if(NOT elf MATCHES "${mark}")
      message(FATAL_ERROR "${program} is not hardened: no ${mark} in its ELF headers")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
