# SPDX-License-Identifier: MIT
# Puts in place what the package tests look at, afresh: the build installed with
# `cmake --install` into a staging folder (DESTDIR), and the Debian package made by
# CPack, with its files unpacked beside it.
#   cmake -DBUILD_DIR=<build> -DOUT=<folder> -DCPACK=<cpack> -DDEB_VERSION=<version>
#         -P build_package.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${OUT}/destdir ${CMAKE_COMMAND} --install ${BUILD_DIR}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${CPACK} -G DEB -B ${OUT}/deb --config ${BUILD_DIR}/CPackConfig.cmake
    COMMAND_ERROR_IS_FATAL ANY)
# Debian's name for the file: package_version_architecture.deb.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(package ${OUT}/deb/vantrel_${DEB_VERSION}_${arch}.deb)
if(NOT EXISTS ${package})
    message(FATAL_ERROR "CPack did not make ${package}")
endif()
file(RENAME ${package} ${OUT}/vantrel.deb)
execute_process(COMMAND dpkg-deb -x ${OUT}/vantrel.deb ${OUT}/deb-root COMMAND_ERROR_IS_FATAL ANY)
