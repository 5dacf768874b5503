# Libraries of the platform layers: pxlib for the station tables (iconv, for
# their CP866 texts, is part of the C library), the desktop keyring for the
# remembered password.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PXLIB REQUIRED IMPORTED_TARGET pxlib)
find_package(Qt6Keychain REQUIRED)
target_link_libraries(platform PRIVATE PkgConfig::PXLIB qt6keychain)
