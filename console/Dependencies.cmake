# Extra libraries of the console: the spreadsheet writer of the exporters.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(console PUBLIC PkgConfig::XLSXWRITER)
