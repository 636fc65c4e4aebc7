# The Windows Installer package, made by wixl (Debian's wixl and msitools)
# from the three programs and the package's own actions:
#   cmake --build --preset windows --target msi
# makes build/windows/ZOFASentrel-<version>-x64.msi (cmake/MakeMsi.cmake).
find_program(ZSR_WIXL wixl)
find_program(ZSR_MSIBUILD msibuild)
if(NOT ZSR_WIXL OR NOT ZSR_MSIBUILD)
  message(STATUS "wixl or msibuild not found: no msi target")
  return()
endif()

set(zsr_msi ${CMAKE_BINARY_DIR}/ZOFASentrel-${PROJECT_VERSION}-x64.msi)
set(zsr_msi_programs ${CMAKE_BINARY_DIR}/msi-programs)
add_custom_command(OUTPUT ${zsr_msi}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zsr_msi_programs}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ZOFASentrelService> $<TARGET_FILE:ZOFASentrelConfig>
    $<TARGET_FILE:ZOFASentrelTray> $<TARGET_FILE:ZOFASentrelMsiActions> ${zsr_msi_programs}
  COMMAND ${CMAKE_STRIP} ${zsr_msi_programs}/ZOFASentrelService.exe ${zsr_msi_programs}/ZOFASentrelConfig.exe
    ${zsr_msi_programs}/ZOFASentrelTray.exe ${zsr_msi_programs}/ZOFASentrelMsiActions.dll
  COMMAND ${CMAKE_COMMAND} -DPROGRAMS=${zsr_msi_programs} -DVERSION=${PROJECT_VERSION}
    -DUPGRADE_CODE=${ZSR_MSI_UPGRADE_CODE} -DOUTPUT=${zsr_msi} -DSOURCE=${PROJECT_SOURCE_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/MakeMsi.cmake
  DEPENDS ZOFASentrelService ZOFASentrelConfig ZOFASentrelTray ZOFASentrelMsiActions
    ${PROJECT_SOURCE_DIR}/packaging/windows/ZOFASentrel.wxs ${PROJECT_SOURCE_DIR}/cmake/MakeMsi.cmake
  COMMENT "Making ZOFASentrel-${PROJECT_VERSION}-x64.msi"
  VERBATIM)
add_custom_target(msi DEPENDS ${zsr_msi})
