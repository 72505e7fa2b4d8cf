# SPDX-License-Identifier: MIT
# Compares the JPEG files of a Windows build with what the host's cjpeg makes
# of the same pictures, byte for byte:
#
#   cmake "-DWINE=<wine.sh>;<wine prefix>" -DSAMPLES=<jpeg-samples.exe>
#         -DCJPEG=<cjpeg> -DFOLDER=<work folder> -DFORMAT=bmp|engine|png -DCASES=<w>x<h>x<q>,...
#         -P compare_with_cjpeg.cmake
#
# cjpeg reads each BMP itself, or the samples of each PNG from a PPM, with the
# parameters of our writer: float DCT, baseline, default JFIF density and
# sampling.
if(NOT EXISTS "${CJPEG}")
    message(FATAL_ERROR "cjpeg (libjpeg-turbo-progs) is required, found: ${CJPEG}")
endif()
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

string(REPLACE "," ";" cases "${CASES}")
set(arguments "")
foreach(case IN LISTS cases)
    string(REPLACE "x" ";" numbers ${case})
    list(APPEND arguments ${numbers})
endforeach()
# Relative names: the Windows program sees the host's folders through Wine.
execute_process(COMMAND ${WINE} ${SAMPLES} . ${FORMAT} ${arguments}
    WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "jpeg-samples failed (${result})")
endif()

set(failed "")
foreach(case IN LISTS cases)
    string(REPLACE "x" ";" numbers ${case})
    list(GET numbers 0 width)
    list(GET numbers 1 height)
    list(GET numbers 2 quality)
    set(name ${FOLDER}/${width}x${height}-q${quality})
    set(input ${name}.bmp)
    if(FORMAT STREQUAL "png" OR FORMAT STREQUAL "engine")
        set(input ${name}.ppm)
    endif()
    execute_process(COMMAND ${CJPEG} -dct float -quality ${quality} -baseline
        -outfile ${name}.cjpeg.jpg ${input} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cjpeg failed on ${input}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${name}.jpg ${name}.cjpeg.jpg
        RESULT_VARIABLE differ)
    file(SIZE ${name}.jpg size)
    if(differ)
        list(APPEND failed ${case})
        message("${FORMAT} ${width}x${height} quality ${quality}: DIFFERS from cjpeg")
    else()
        message("${FORMAT} ${width}x${height} quality ${quality}: ${size} bytes, identical to cjpeg")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "JPEG files differing from cjpeg: ${failed}")
endif()
