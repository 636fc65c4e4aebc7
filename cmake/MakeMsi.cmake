# Makes the Windows Installer package (cmake -P): wixl builds it from
# packaging/windows/ZOFASentrel.wxs, msibuild then sets what wixl 0.101 cannot
# express, and msiinfo reads the result back, so a package whose actions
# would write a password into a verbose log is never left behind.
#   cmake -DPROGRAMS=<folder> -DVERSION=<a.b.c.d> -DUPGRADE_CODE=<guid> -DOUTPUT=<file.msi>
#         -DSOURCE=<project folder> -P cmake/MakeMsi.cmake
# PROGRAMS holds the three programs and ZOFASentrelMsiActions.dll.
cmake_minimum_required(VERSION 3.25)
foreach(variable PROGRAMS VERSION UPGRADE_CODE OUTPUT SOURCE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeMsi.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${PROGRAMS} RESULT_VARIABLE result ERROR_VARIABLE errors
    OUTPUT_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${output}${errors}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE ${OUTPUT})
run(${WIXL} -a x64 -D Version=${VERSION} -D UpgradeCode=${UPGRADE_CODE} -o ${OUTPUT}
  ${SOURCE}/packaging/windows/ZOFASentrel.wxs)

# A column of a table's row as wixl made it, by the row's first column
# (columns counted from 0).
function(table_cell table key column result)
  run(${MSIINFO} export ${OUTPUT} ${table})
  string(REPLACE "\n" ";" rows "${run_output}")
  foreach(row ${rows})
    string(REPLACE "\t" ";" cells "${row}")
    list(GET cells 0 first)
    if(first STREQUAL key)
      list(GET cells ${column} cell)
      set(${result} ${cell} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${OUTPUT}: no ${key} in ${table}")
endfunction()

# HideTarget (0x2000): the installer writes an action's data into a verbose
# log (/l*v) unless the action carries this bit; wixl reads HideTarget="yes"
# but leaves the bit out. Each action that carries the settings has it.
set(hide_target 8192)
set(carrying ZsrPrepare ZsrWriteSettings)
set(queries)
foreach(action ${carrying})
  table_cell(CustomAction ${action} 1 type)
  math(EXPR type "${type} | ${hide_target}")
  list(APPEND queries "UPDATE `CustomAction` SET `Type` = ${type} WHERE `Action` = '${action}'")
endforeach()

# The order the setup program keeps: the remembered folder and tray choice
# before costing; the folder checked once it is known; an older version
# removed before anything of this one is installed, inside the same
# transaction, so a failed upgrade (a refused value) gives the older version
# back; the programs' processes ended after the service stops; the folder's
# rights, then the settings, once the files are in place and before the
# service starts, which is registered with its path in quotes first.
foreach(place "ZsrUseRememberedFolder 51" "ZsrUseRememberedTray 52" "ZsrTrayByDefault 53" "ZsrCheckFolder 1010"
    "RemoveExistingProducts 1510" "ZsrPrepare 1420" "ZsrStopPrograms 1910" "ZsrSecureFolder 4010"
    "ZsrWriteSettings 4020" "ZsrQuoteServicePath 5810")
  separate_arguments(place)
  list(GET place 0 action)
  list(GET place 1 number)
  list(APPEND queries "UPDATE `InstallExecuteSequence` SET `Sequence` = ${number} WHERE `Action` = '${action}'")
  if(number LESS 100)
    list(APPEND queries "UPDATE `InstallUISequence` SET `Sequence` = ${number} WHERE `Action` = '${action}'")
  endif()
endforeach()

# Where the settings live stays known after a removal, as they stay (permanent: 16).
table_cell(Component Remembered 3 attributes)
math(EXPR attributes "${attributes} | 16")
list(APPEND queries
  # TRAY=0 installs no tray autostart; STARTSERVICE=0 registers the service
  # without starting it, for that run only.
  "UPDATE `Component` SET `Condition` = 'TRAY<>\"0\"' WHERE `Component` = 'TrayAtLogOn'"
  "UPDATE `Component` SET `Condition` = 'STARTSERVICE<>\"0\"' WHERE `Component` = 'ServiceStart'"
  "UPDATE `Component` SET `Attributes` = ${attributes} WHERE `Component` = 'Remembered'"
  # The event sources' message file, as the service program registers it.
  "UPDATE `Registry` SET `Value` = '#%[#ServiceExe]' WHERE `Registry` = 'ServiceSourceFile'"
  "UPDATE `Registry` SET `Value` = '#%[#ServiceExe]' WHERE `Registry` = 'ProgramSourceFile'"
  # A plain shortcut to the program (wixl makes an advertised one).
  "UPDATE `Shortcut` SET `Target` = '[#ConfigExe]' WHERE `Shortcut` = 'ConfigShortcut'"
  # A package of the same version replaces the installed one too (maximum
  # inclusive: 512), rather than installing beside it. Attributes are part of
  # the row's key, so the row is made anew.
  "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
  "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${UPGRADE_CODE}}', '${VERSION}', 513, 'WIX_UPGRADE_DETECTED')")

set(arguments)
foreach(query ${queries})
  list(APPEND arguments -q "${query}")
endforeach()
run(${MSIBUILD} ${OUTPUT} ${arguments})

# Read back: both passwords hidden, the bit on every action that carries the
# settings, and no setting name among the secure properties.
run(${MSIINFO} export ${OUTPUT} Property)
set(properties "${run_output}")
if(NOT properties MATCHES "MsiHiddenProperties\t[^\n]*UPLOADPROXYPASSWORD;DOWNLOADPROXYPASSWORD")
  message(FATAL_ERROR "${OUTPUT}: the passwords are not in MsiHiddenProperties")
endif()
if(properties MATCHES "SecureCustomProperties\t[^\n]*(URL|DIR|PROXY|PASSWORD|SITEID|CONFIGFILE)")
  message(FATAL_ERROR "${OUTPUT}: a setting name is among the SecureCustomProperties")
endif()
foreach(action ${carrying})
  table_cell(CustomAction ${action} 1 type)
  math(EXPR bit "${type} & ${hide_target}")
  if(bit EQUAL 0)
    message(FATAL_ERROR "${OUTPUT}: ${action} lacks HideTarget (type ${type})")
  endif()
endforeach()
