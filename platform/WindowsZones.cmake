# The Windows time-zone ids with their default IANA zones, read from CLDR's
# windowsZones.xml (Debian unicode-cldr-core) when the platform library is
# built, into a table the zone catalogue compiles in, with each zone's city
# from CLDR's Russian names (the same package).
set(windows_zones_xml /usr/share/unicode/cldr/common/supplemental/windowsZones.xml)
set(russian_names_xml /usr/share/unicode/cldr/common/main/ru.xml)
foreach(needed ${windows_zones_xml} ${russian_names_xml})
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "${needed} is missing: install unicode-cldr-core (scripts/setup.sh)")
  endif()
endforeach()
set(windows_zones_inc ${CMAKE_CURRENT_BINARY_DIR}/generated/WindowsZones.inc)
add_custom_command(OUTPUT ${windows_zones_inc}
  COMMAND ${CMAKE_COMMAND} -DIN=${windows_zones_xml} -DCITIES=${russian_names_xml} -DOUT=${windows_zones_inc}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/GenerateWindowsZones.cmake
  DEPENDS ${windows_zones_xml} ${russian_names_xml} ${CMAKE_CURRENT_SOURCE_DIR}/GenerateWindowsZones.cmake
  COMMENT "Windows zone ids from windowsZones.xml, cities from ru.xml")
target_sources(platform PRIVATE ${windows_zones_inc})
target_include_directories(platform PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
