# SPDX-License-Identifier: MIT
# Checks that a Windows program loads only DLLs that Windows itself has, so that
# it runs as one file: every library of ours (libjpeg-turbo, libspng,
# libdeflate, zlib, the C and C++ runtimes) is linked in.
#
#   cmake -DOBJDUMP=<objdump of the toolchain> -DPROGRAM=<program.exe> -P windows_dlls.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed (${result})")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${dump}")
if(NOT entries)
    message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not a program objdump reads")
endif()
# What every Windows since 7 ships in its system folder.
set(windows advapi32 comctl32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32
    shlwapi user32 uxtheme version winmm ws2_32)
set(loaded "")
set(foreign "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^DLL Name: (.+)\\.[dD][lL][lL]$" "\\1" name "${entry}")
    string(TOLOWER "${name}" name)
    list(APPEND loaded ${name})
    if(NOT name IN_LIST windows AND NOT name MATCHES "^api-ms-win-")
        list(APPEND foreign ${name})
    endif()
endforeach()
if(foreign)
    message(FATAL_ERROR "${PROGRAM} loads DLLs that Windows does not have: ${foreign}")
endif()
message(STATUS "${PROGRAM} loads only Windows' own DLLs: ${loaded}")
