# Extra libraries of the console: the spreadsheet writer of the exporters.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(console PUBLIC PkgConfig::XLSXWRITER)
# The spreadsheet readers of the parameter import.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
target_link_libraries(console PUBLIC PkgConfig::MINIZIP PkgConfig::FREEXL)
# The plug-in host loads shared objects at run time.
target_link_libraries(console PUBLIC ${CMAKE_DL_LIBS})
