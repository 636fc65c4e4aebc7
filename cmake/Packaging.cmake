# Release artefacts a user installs: the Debian package (CPack, DEB) on Linux,
# the NSIS setup program (makensis, target "setup") and the Windows Installer
# package (wixl, target "msi") in the Windows build.
if(WIN32)
  # The Windows Installer package's upgrade code, the same for every version:
  # by it a newer package replaces an older one, and the setup program finds
  # an installed package.
  set(ZSR_MSI_UPGRADE_CODE E60A0A95-F8A4-4C0B-B844-CFC368E8BB38)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsSetup.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsMsi.cmake)
  return()
endif()

# The programs side by side in one root-owned folder. Its Options.ini, logs,
# state, health and lock file are links into folders that may be written without
# touching the programs: the settings writer replaces a link's target.
set(zsr_programs lib/zofa-sentrel)
install(TARGETS ZOFASentrelService ZOFASentrelConfig ZOFASentrelTray RUNTIME DESTINATION ${zsr_programs})

set(zsr_links ${CMAKE_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${zsr_links})
file(CREATE_LINK /etc/zofa-sentrel/Options.ini ${zsr_links}/Options.ini SYMBOLIC)
foreach(log Upload Download Error)
  file(CREATE_LINK /var/log/zofa-sentrel/${log}.log ${zsr_links}/${log}.log SYMBOLIC)
endforeach()
foreach(state ZSRService.state ZSRService.health ZSRService.lock)
  file(CREATE_LINK /var/lib/zofa-sentrel/${state} ${zsr_links}/${state} SYMBOLIC)
endforeach()
install(FILES ${zsr_links}/Options.ini ${zsr_links}/Upload.log ${zsr_links}/Download.log ${zsr_links}/Error.log
  ${zsr_links}/ZSRService.state ${zsr_links}/ZSRService.health ${zsr_links}/ZSRService.lock DESTINATION ${zsr_programs})

set(zsr_deb ${PROJECT_SOURCE_DIR}/packaging/deb)
install(FILES ${PROJECT_SOURCE_DIR}/apps/resources/zofa-sentrel.png DESTINATION share/icons/hicolor/48x48/apps)
install(FILES ${zsr_deb}/zofa-sentrel-config.desktop DESTINATION share/applications)
install(FILES ${zsr_deb}/zofa-sentrel-tray.desktop DESTINATION /etc/xdg/autostart)
install(FILES ${zsr_deb}/org.zofa-sentrel.service.policy DESTINATION share/polkit-1/actions)
install(FILES ${zsr_deb}/copyright DESTINATION share/doc/zofa-sentrel)
install(FILES ${zsr_deb}/lintian-overrides DESTINATION share/lintian/overrides RENAME zofa-sentrel)
# The packaged service's account and sandbox: a drop-in beside the unit that
# the program's /install writes, so a build's /install alone still registers
# the service as root.
install(FILES ${zsr_deb}/zofa-sentrel.conf DESTINATION /lib/systemd/system/ZSRService.service.d)
# Members of the settings group start, stop and restart the service.
install(FILES ${zsr_deb}/zofa-sentrel.rules DESTINATION share/polkit-1/rules.d)
install(FILES ${zsr_deb}/logrotate DESTINATION /etc/logrotate.d RENAME zofa-sentrel)

# A native package's changelog, compressed reproducibly.
set(zsr_changelog ${CMAKE_BINARY_DIR}/package-changelog/changelog)
string(TIMESTAMP zsr_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${zsr_changelog}
  "zofa-sentrel (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ZOFA Sentrel maintainers <maintainers@zofa-sentrel.org>  ${zsr_changelog_date}\n")
execute_process(COMMAND gzip -n -9 -f ${zsr_changelog})
install(FILES ${zsr_changelog}.gz DESTINATION share/doc/zofa-sentrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zofa-sentrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZOFA Sentrel maintainers <maintainers@zofa-sentrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unattended file-transfer service with a configuration window")
# The synopsis above is the first line; CPack indents these.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZOFA Sentrel posts the files of an upload folder to an upload script and
fetches the files that a download script publishes, over HTTP, as a
systemd service. A configuration window edits its settings, shows its logs
and controls the service; a tray companion shows its activity.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# groupadd and useradd in the maintainer scripts; pkexec for the window's
# Install and Uninstall; logrotate keeps the logs from growing for years.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "passwd")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, logrotate")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${zsr_deb}/postinst ${zsr_deb}/prerm ${zsr_deb}/postrm ${zsr_deb}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
