# SPDX-License-Identifier: MIT
# The Debian package of what the install rules put in place, made by CPack:
#     cmake --build <build> --target package     (or: cd <build> && cpack -G DEB)
# dpkg-shlibdeps works out Depends from the libraries the program links. The
# developers make the package from their own sources: a native package, whose
# version is the program's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VANTREL_DEVELOPER_NAME})
set(CPACK_PACKAGE_CONTACT "${VANTREL_DEVELOPER_NAME} <${VANTREL_MAIL_ADDRESS}>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts Unreal Tournament 2004 screenshots to JPEG")
set(CPACK_PACKAGE_DESCRIPTION
    "Unreal Tournament 2004 saves every screenshot as a huge uncompressed BMP
file, or as a PNG file from the community's patch 3374 on. Vantrel waits in
the system tray while the game runs. Once the game has closed, it turns each
screenshot into a JPEG file, beside it or in a folder of the user's choice,
or moves the files there unchanged, and deletes each original only once its
copy is safely written.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VANTREL_WEB_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
