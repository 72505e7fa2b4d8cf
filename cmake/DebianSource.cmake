# SPDX-License-Identifier: MIT
# Windows builds of libraries that Debian ships for Linux only, made from
# Debian's own source packages: fetched by package name with `apt-get source`
# and built with this build's toolchain as static libraries, once per build
# folder.
#
# apt works on a private sources list, package lists and cache inside the build
# folder, so the machine's apt configuration is left as it is. The sources are
# those of the Debian release this machine runs, so a library built here is the
# version the machine's own packages have (or the release's own version, where
# the mirror lacks the sources of a security update).
#
#   vantrel_debian_source(<package> <out-var>)
#       Fetches and unpacks the source package; sets <out-var> to its folder
#       and <out-var>_VERSION to its Debian version.
#   vantrel_debian_windows_library(<package> [CMAKE_ARGS <arg>...]
#                                  [TARGETS <target>...])
#       Builds and installs the package's CMake project into the dependency
#       prefix, which find_package() and find_library() then search. With
#       TARGETS only those targets are built; what they make stays in the
#       package's build folder, <deps>/<package>/build.
#   vantrel_debian_windows_make_library(<package> TARGETS <target>...
#                                       [MAKE_ARGS <arg>...]
#                                       INSTALL <built> <installed>...)
#       The same for a package built by a Makefile of its own: builds the make
#       targets in a copy of the source with this build's C compiler and
#       archiver, then copies each <built> file (in that copy) to <installed>
#       (in the dependency prefix).

set(VANTREL_DEPS_DIR ${CMAKE_BINARY_DIR}/deps)
set(VANTREL_DEPS_PREFIX ${VANTREL_DEPS_DIR}/install)
set(VANTREL_DEBIAN_KEYRING /usr/share/keyrings/debian-archive-keyring.gpg)

function(_vantrel_debian_release out)
    set(release bookworm)
    if(EXISTS /etc/os-release)
        file(STRINGS /etc/os-release line REGEX "^VERSION_CODENAME=")
        string(REGEX REPLACE "^VERSION_CODENAME=\"?([a-z]+)\"?$" "\\1" codename "${line}")
        if(codename)
            set(release ${codename})
        endif()
    endif()
    set(${out} ${release} PARENT_SCOPE)
endfunction()

function(_vantrel_run what workdir log)
    execute_process(COMMAND ${ARGN}
        WORKING_DIRECTORY ${workdir}
        RESULT_VARIABLE result
        OUTPUT_FILE ${log} ERROR_FILE ${log}.err)
    if(NOT result EQUAL 0)
        file(READ ${log}.err errors)
        message(FATAL_ERROR "${what} failed (${result}):\n${errors}\nSee ${log}")
    endif()
endfunction()

# The private apt set-up, and its package lists fetched once per build folder.
function(_vantrel_apt_options out)
    set(apt ${VANTREL_DEPS_DIR}/apt)
    set(options
        -o Dir::Etc::SourceList=${apt}/sources.list
        -o Dir::Etc::SourceParts=${apt}/sources.list.d
        -o Dir::State::Lists=${apt}/lists
        -o Dir::Cache=${apt}/cache
        -o Dir::Cache::pkgcache=
        -o Dir::Cache::srcpkgcache=
        -o Acquire::Languages=none)
    find_program(VANTREL_APT_GET apt-get REQUIRED)
    # apt-get source unpacks with dpkg-source (dpkg-dev).
    find_program(VANTREL_DPKG_SOURCE dpkg-source REQUIRED)
    if(NOT EXISTS ${apt}/lists.stamp)
        if(NOT EXISTS ${VANTREL_DEBIAN_KEYRING})
            message(FATAL_ERROR "${VANTREL_DEBIAN_KEYRING} is missing (debian-archive-keyring)")
        endif()
        _vantrel_debian_release(release)
        set(signed "[signed-by=${VANTREL_DEBIAN_KEYRING}]")
        file(MAKE_DIRECTORY ${apt}/sources.list.d ${apt}/lists/partial ${apt}/cache/archives/partial)
        file(WRITE ${apt}/sources.list
            "deb-src ${signed} http://deb.debian.org/debian ${release} main\n"
            "deb-src ${signed} http://deb.debian.org/debian ${release}-updates main\n"
            "deb-src ${signed} http://deb.debian.org/debian-security ${release}-security main\n")
        message(STATUS "Fetching Debian's source package lists (${release}) into ${apt}")
        _vantrel_run("apt-get update" ${apt} ${apt}/update.log
            ${VANTREL_APT_GET} ${options} update)
        file(TOUCH ${apt}/lists.stamp)
    endif()
    set(${out} ${options} PARENT_SCOPE)
endfunction()

function(vantrel_debian_source package out)
    set(folder ${VANTREL_DEPS_DIR}/${package})
    set(stamp ${folder}/source.stamp)
    if(NOT EXISTS ${stamp})
        _vantrel_apt_options(options)
        _vantrel_debian_release(release)
        # The newest version, with the release's security updates; then the
        # release's own version, for a mirror that lacks the sources of the
        # security archive.
        foreach(wanted IN ITEMS ${package} ${package}/${release})
            file(REMOVE_RECURSE ${folder}/source)
            file(MAKE_DIRECTORY ${folder}/source)
            message(STATUS "Fetching Debian's source package ${wanted}")
            # The .dsc file's name, "<source>_<version>.dsc", names the folder
            # that apt-get source unpacks: "<source>-<upstream version>".
            execute_process(COMMAND ${VANTREL_APT_GET} ${options} --print-uris source ${wanted}
                OUTPUT_VARIABLE uris RESULT_VARIABLE result ERROR_QUIET)
            string(REGEX MATCH "'[^']+' ([^ _]+)_([^ ]+)\\.dsc " dsc "${uris}")
            if(NOT result EQUAL 0 OR NOT dsc)
                continue()
            endif()
            set(name ${CMAKE_MATCH_1})
            set(dsc ${folder}/source/${name}_${CMAKE_MATCH_2}.dsc)
            string(REGEX REPLACE "^[0-9]+:" "" upstream "${CMAKE_MATCH_2}")
            string(REGEX REPLACE "-[^-]+$" "" upstream "${upstream}")
            set(unpacked ${folder}/source/${name}-${upstream})
            execute_process(COMMAND ${VANTREL_APT_GET} ${options} source ${wanted}
                WORKING_DIRECTORY ${folder}/source RESULT_VARIABLE result
                OUTPUT_FILE ${folder}/source.log ERROR_FILE ${folder}/source.log.err)
            if(result EQUAL 0 AND IS_DIRECTORY ${unpacked} AND EXISTS ${dsc})
                file(STRINGS ${dsc} version REGEX "^Version: ")
                string(REPLACE "Version: " "" version "${version}")
                file(WRITE ${stamp} "${unpacked}\n${version}\n")
                break()
            endif()
        endforeach()
        if(NOT EXISTS ${stamp})
            file(READ ${folder}/source.log.err errors)
            message(FATAL_ERROR "apt-get source ${package} failed:\n${errors}\n"
                                "See ${folder}/source.log")
        endif()
    endif()
    file(STRINGS ${stamp} lines)
    list(GET lines 0 source)
    list(GET lines 1 version)
    set(${out} ${source} PARENT_SCOPE)
    set(${out}_VERSION ${version} PARENT_SCOPE)
endfunction()

function(vantrel_debian_windows_library package)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "CMAKE_ARGS;TARGETS")
    vantrel_debian_source(${package} source)
    set(folder ${VANTREL_DEPS_DIR}/${package})

    # A relative toolchain file is one of the build folder or the source tree.
    set(toolchain_file ${CMAKE_TOOLCHAIN_FILE})
    if(NOT IS_ABSOLUTE ${toolchain_file})
        if(EXISTS ${CMAKE_BINARY_DIR}/${toolchain_file})
            set(toolchain_file ${CMAKE_BINARY_DIR}/${toolchain_file})
        else()
            set(toolchain_file ${CMAKE_SOURCE_DIR}/${toolchain_file})
        endif()
    endif()
    # Built again only when the source, the toolchain or the options change.
    file(SHA256 ${toolchain_file} toolchain)
    string(SHA256 key "${source_VERSION}|${toolchain}|${ARG_CMAKE_ARGS}|${ARG_TARGETS}")
    set(stamp ${folder}/install.stamp)
    set(built "")
    if(EXISTS ${stamp})
        file(READ ${stamp} built)
    endif()
    if(NOT built STREQUAL key)
        message(STATUS "Building ${package} ${source_VERSION} for Windows (once per build folder)")
        cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
        file(REMOVE_RECURSE ${folder}/build)
        _vantrel_run("Configuring ${package}" ${folder} ${folder}/configure.log
            ${CMAKE_COMMAND} -S ${source} -B ${folder}/build -G ${CMAKE_GENERATOR}
            --toolchain ${toolchain_file}
            -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
            -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX=${VANTREL_DEPS_PREFIX}
            ${ARG_CMAKE_ARGS})
        set(targets "")
        if(ARG_TARGETS)
            set(targets --target ${ARG_TARGETS})
        endif()
        _vantrel_run("Building ${package}" ${folder} ${folder}/build.log
            ${CMAKE_COMMAND} --build ${folder}/build --parallel ${cores} ${targets})
        _vantrel_run("Installing ${package}" ${folder} ${folder}/install.log
            ${CMAKE_COMMAND} --install ${folder}/build)
        file(WRITE ${stamp} "${key}")
    endif()
    set(VANTREL_DEBIAN_${package}_VERSION ${source_VERSION} CACHE INTERNAL
        "Debian version of the Windows build of ${package}")
endfunction()

function(vantrel_debian_windows_make_library package)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "TARGETS;MAKE_ARGS;INSTALL")
    vantrel_debian_source(${package} source)
    set(folder ${VANTREL_DEPS_DIR}/${package})
    find_program(VANTREL_MAKE make REQUIRED)
    # Built again only when the source, the tools or the options change.
    set(options "${CMAKE_C_COMPILER}|${CMAKE_AR}|${ARG_TARGETS}|${ARG_MAKE_ARGS}|${ARG_INSTALL}")
    string(SHA256 key "${source_VERSION}|${options}")
    set(stamp ${folder}/install.stamp)
    set(built "")
    if(EXISTS ${stamp})
        file(READ ${stamp} built)
    endif()
    if(NOT built STREQUAL key)
        message(STATUS "Building ${package} ${source_VERSION} for Windows (once per build folder)")
        cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
        file(REMOVE_RECURSE ${folder}/build)
        file(COPY ${source}/ DESTINATION ${folder}/build)
        _vantrel_run("Building ${package}" ${folder}/build ${folder}/build.log
            ${VANTREL_MAKE} -j${cores} CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR} ${ARG_MAKE_ARGS}
            ${ARG_TARGETS})
        set(files ${ARG_INSTALL})
        while(files)
            list(POP_FRONT files from to)
            get_filename_component(into ${VANTREL_DEPS_PREFIX}/${to} DIRECTORY)
            file(MAKE_DIRECTORY ${into})
            file(COPY_FILE ${folder}/build/${from} ${VANTREL_DEPS_PREFIX}/${to})
        endwhile()
        file(WRITE ${stamp} "${key}")
    endif()
    set(VANTREL_DEBIAN_${package}_VERSION ${source_VERSION} CACHE INTERNAL
        "Debian version of the Windows build of ${package}")
endfunction()

# What find_* searches besides the mingw-w64 tree.
list(APPEND CMAKE_FIND_ROOT_PATH ${VANTREL_DEPS_PREFIX})
