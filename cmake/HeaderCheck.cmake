# Checks that every header below the given folders compiles on its own: each in a generated source
# file that includes only it, with the project's include paths and definitions. A header that leans
# on what another header happened to include before it (as the batched build allows) fails the build.
#
# Parsing JUCE's module headers is most of the cost, so headers are grouped by the JUCE modules they
# reach (through their own includes and those of the project headers they include), and a group of
# several shares a precompiled header of exactly those modules: each header still sees only what it
# would see alone, since it includes those modules itself, if only further down. Clang loads a
# precompiled header in a fraction of the time GCC takes, and both read the same standard library
# headers, so the check prefers Clang and falls back on the project's compiler.

# Everything reachable from `start` (itself included), where `neighbours` is a function
# (node, output variable) that names a node's direct neighbours.
function(_osmira_reach start neighbours result)
    set(reached "")
    set(pending ${start})
    while(pending)
        list(POP_FRONT pending node)
        if(NOT node IN_LIST reached)
            list(APPEND reached "${node}")
            cmake_language(CALL ${neighbours} "${node}" next)
            list(APPEND pending ${next})
        endif()
    endwhile()
    set(${result} "${reached}" PARENT_SCOPE)
endfunction()

# The JUCE modules a module declares it depends on.
function(_osmira_juce_dependencies module result)
    set(dependencies "")
    set(declaration "${JUCE_MODULES_DIR}/${module}/${module}.h")
    if(EXISTS "${declaration}")
        file(STRINGS "${declaration}" lines REGEX "^[ \t]*dependencies:")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*dependencies:" "" line "${line}")
            string(REGEX MATCHALL "juce_[a-z0-9_]+" found "${line}")
            list(APPEND dependencies ${found})
        endforeach()
    endif()
    set(${result} "${dependencies}" PARENT_SCOPE)
endfunction()

# Reads a file's include lines once: the JUCE modules it includes, and the project files it includes,
# found beside it or on `includePaths` (a variable of the caller).
function(_osmira_scan_includes file)
    string(MD5 key "${file}")
    get_property(scanned GLOBAL PROPERTY _osmira_scanned_${key} SET)
    if(scanned)
        return()
    endif()
    get_filename_component(directory "${file}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    set(modules "")
    set(files "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
        if(name MATCHES "^(juce_[a-z0-9_]+)/")
            list(APPEND modules "${CMAKE_MATCH_1}")
            continue()
        endif()
        foreach(base IN ITEMS "${directory}" ${includePaths})
            get_filename_component(candidate "${base}/${name}" ABSOLUTE)
            if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
                list(APPEND files "${candidate}")
                break()
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY _osmira_modules_${key} "${modules}")
    set_property(GLOBAL PROPERTY _osmira_files_${key} "${files}")
    set_property(GLOBAL PROPERTY _osmira_scanned_${key} TRUE)
endfunction()

function(_osmira_included_files file result)
    _osmira_scan_includes("${file}")
    string(MD5 key "${file}")
    get_property(files GLOBAL PROPERTY _osmira_files_${key})
    set(${result} "${files}" PARENT_SCOPE)
endfunction()

# The JUCE modules a header reaches, less those that another of them already includes.
function(_osmira_juce_modules_of header result)
    _osmira_reach("${header}" _osmira_included_files files)
    set(modules "")
    foreach(file IN LISTS files)
        string(MD5 key "${file}")
        get_property(direct GLOBAL PROPERTY _osmira_modules_${key})
        list(APPEND modules ${direct})
    endforeach()
    list(REMOVE_DUPLICATES modules)

    set(needed "")
    foreach(module IN LISTS modules)
        set(covered FALSE)
        foreach(other IN LISTS modules)
            if(NOT other STREQUAL module)
                get_property(included GLOBAL PROPERTY _osmira_juce_closure_${other})
                if(NOT included)
                    _osmira_reach("${other}" _osmira_juce_dependencies included)
                    set_property(GLOBAL PROPERTY _osmira_juce_closure_${other} "${included}")
                endif()
                if(module IN_LIST included)
                    set(covered TRUE)
                endif()
            endif()
        endforeach()
        if(NOT covered)
            list(APPEND needed "${module}")
        endif()
    endforeach()
    list(SORT needed)
    set(${result} "${needed}" PARENT_SCOPE)
endfunction()

# osmira_add_header_check(<target> FOLDERS <folder>... INCLUDE_DIRECTORIES <dir>... FLAGS_FROM <target>
#                         AFTER <target>...)
# FLAGS_FROM names the target whose include paths and definitions the headers are compiled with;
# AFTER the targets that generate headers they include.
function(osmira_add_header_check target)
    cmake_parse_arguments(check "" "FLAGS_FROM" "FOLDERS;INCLUDE_DIRECTORIES;AFTER" ${ARGN})
    set(includePaths ${check_INCLUDE_DIRECTORIES})
    set(minimumSharing 4) # below this many headers a precompiled header costs more than it saves

    find_program(OSMIRA_HEADER_CHECK_COMPILER NAMES clang++ clang++-16 clang++-15 clang++-14
                 DOC "Compiler that checks the headers (Clang loads precompiled headers fastest)")
    set(compiler "${OSMIRA_HEADER_CHECK_COMPILER}")
    set(precompiledSuffix ".pch")
    if(NOT compiler)
        set(compiler "${CMAKE_CXX_COMPILER}")
        set(precompiledSuffix ".gch")
    endif()

    set(definitions "$<TARGET_PROPERTY:${check_FLAGS_FROM},COMPILE_DEFINITIONS>")
    set(directories "$<TARGET_PROPERTY:${check_FLAGS_FROM},INCLUDE_DIRECTORIES>")
    set(flags -std=c++20 -w "-D$<JOIN:${definitions},$<SEMICOLON>-D>" "-I$<JOIN:${directories},$<SEMICOLON>-I>")

    set(headers "")
    foreach(folder IN LISTS check_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${folder}/*.h")
        list(APPEND headers ${found})
    endforeach()
    list(SORT headers)

    set(groups "")
    foreach(header IN LISTS headers)
        _osmira_juce_modules_of("${header}" modules)
        string(REPLACE ";" "+" group "${modules}")
        if(NOT group)
            set(group "none")
        endif()
        list(APPEND groups "${group}")
        list(APPEND headers_${group} "${header}")
        set(modules_of_${group} "${modules}")
    endforeach()
    list(REMOVE_DUPLICATES groups)

    set(checkDir "${CMAKE_CURRENT_BINARY_DIR}/header-check")
    set(stamps "")
    foreach(group IN LISTS groups)
        set(usePrecompiled "")
        set(precompiledDepends "")
        list(LENGTH headers_${group} count)
        if(modules_of_${group} AND count GREATER_EQUAL minimumSharing)
            set(lines "")
            foreach(module IN LISTS modules_of_${group})
                string(APPEND lines "#include <${module}/${module}.h>\n")
            endforeach()
            string(MAKE_C_IDENTIFIER "${group}" name)
            set(groupHeader "${checkDir}/precompiled/${name}.h")
            file(CONFIGURE OUTPUT "${groupHeader}" CONTENT "${lines}" @ONLY)
            add_custom_command(OUTPUT "${groupHeader}${precompiledSuffix}"
                COMMAND "${compiler}" ${flags} -x c++-header "${groupHeader}" -o "${groupHeader}${precompiledSuffix}"
                DEPENDS "${groupHeader}"
                COMMENT "Precompiling the JUCE modules ${group} for the header check"
                COMMAND_EXPAND_LISTS VERBATIM)
            set(usePrecompiled -include "${groupHeader}")
            set(precompiledDepends "${groupHeader}${precompiledSuffix}")
        endif()

        foreach(header IN LISTS headers_${group})
            file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${header}")
            set(source "${checkDir}/${relative}.cpp")
            set(stamp "${checkDir}/${relative}.checked")
            file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${header}\"\n" @ONLY)
            add_custom_command(OUTPUT "${stamp}"
                COMMAND "${compiler}" ${flags} ${usePrecompiled} -fsyntax-only "${source}" -MD -MF "${stamp}.d" -MT "${stamp}"
                COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
                DEPENDS "${source}" ${precompiledDepends}
                DEPFILE "${stamp}.d"
                COMMENT "Compiling ${relative} on its own"
                COMMAND_EXPAND_LISTS VERBATIM)
            list(APPEND stamps "${stamp}")
        endforeach()
    endforeach()

    add_custom_target(${target} ALL DEPENDS ${stamps})
    if(check_AFTER)
        add_dependencies(${target} ${check_AFTER})
    endif()
endfunction()
