# The Windows time-zone ids with their default IANA zones, read from CLDR's
# windowsZones.xml (Debian unicode-cldr-core) when the platform library is
# built, into a table the zone catalogue compiles in.
set(windows_zones_xml /usr/share/unicode/cldr/common/supplemental/windowsZones.xml)
if(NOT EXISTS ${windows_zones_xml})
  message(FATAL_ERROR "${windows_zones_xml} is missing: install unicode-cldr-core (scripts/setup.sh)")
endif()
set(windows_zones_inc ${CMAKE_CURRENT_BINARY_DIR}/generated/WindowsZones.inc)
add_custom_command(OUTPUT ${windows_zones_inc}
  COMMAND ${CMAKE_COMMAND} -DIN=${windows_zones_xml} -DOUT=${windows_zones_inc}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/GenerateWindowsZones.cmake
  DEPENDS ${windows_zones_xml} ${CMAKE_CURRENT_SOURCE_DIR}/GenerateWindowsZones.cmake
  COMMENT "Windows zone ids from windowsZones.xml")
target_sources(platform PRIVATE ${windows_zones_inc})
target_include_directories(platform PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
