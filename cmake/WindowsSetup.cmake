# The Windows setup program, made by makensis (Debian's nsis) from the three
# programs: cmake --build --preset windows --target setup
find_program(ZSR_MAKENSIS makensis)
if(NOT ZSR_MAKENSIS)
  message(STATUS "makensis not found: no setup target")
  return()
endif()

set(zsr_setup ${CMAKE_BINARY_DIR}/ZOFASentrelSetup-${PROJECT_VERSION}.exe)
set(zsr_setup_programs ${CMAKE_BINARY_DIR}/setup-programs)
add_custom_command(OUTPUT ${zsr_setup}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zsr_setup_programs}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ZOFASentrelService> $<TARGET_FILE:ZOFASentrelConfig>
    $<TARGET_FILE:ZOFASentrelTray> $<TARGET_FILE:ZOFASentrelSettingsRights> ${zsr_setup_programs}
  COMMAND ${CMAKE_STRIP} ${zsr_setup_programs}/ZOFASentrelService.exe ${zsr_setup_programs}/ZOFASentrelConfig.exe
    ${zsr_setup_programs}/ZOFASentrelTray.exe ${zsr_setup_programs}/ZOFASentrelSettingsRights.exe
  COMMAND ${ZSR_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAMS=${zsr_setup_programs} -DOUTFILE=${zsr_setup}
    -DUPGRADE_CODE=${ZSR_MSI_UPGRADE_CODE}
    ${PROJECT_SOURCE_DIR}/packaging/windows/ZOFASentrelSetup.nsi
  DEPENDS ZOFASentrelService ZOFASentrelConfig ZOFASentrelTray ZOFASentrelSettingsRights ${PROJECT_SOURCE_DIR}/packaging/windows/ZOFASentrelSetup.nsi
  COMMENT "Making ZOFASentrelSetup-${PROJECT_VERSION}.exe"
  VERBATIM)
add_custom_target(setup DEPENDS ${zsr_setup})
