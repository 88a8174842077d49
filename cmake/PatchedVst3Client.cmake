# JUCE's VST3 wrapper, which is compiled into ORNEX.so, trusts what it reads back of the
# trailer it appends to the plug-in's state: a project with one damaged byte in the trailer's
# length field made it read outside the host's data and crash the host
# (setStateInformation), and private data that claims a huge tree made it allocate without
# end (setJucePrivateStateInformation, which now only compares with the two forms the
# wrapper itself writes). The wrapper is mended at build time,
# in one place: configure copies Debian's juce_audio_plugin_client module into the build
# tree, applies juce-vst3-wrapper.patch (which must apply exactly, so a different JUCE
# stops here instead of building an unmended plug-in), and the VST3 client is compiled
# from that copy. Everything else of JUCE stays the system's.
function(ornex_use_patched_vst3_client)
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-vst3-wrapper.patch")
    get_target_property(modules_dir juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules_dir}/juce_audio_plugin_client")
    set(copy_root "${CMAKE_BINARY_DIR}/juce-patched")
    set(copy "${copy_root}/juce_audio_plugin_client")

    ornex_copy_patched_module("${original}" "${patch_file}" "${copy_root}" module_files)
    # A new patch or any changed file of JUCE's module re-runs configure, which makes a fresh copy.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${patch_file}" ${module_files})

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    ornex_rebase_paths("${sources}" "${original}" "${copy}" patched_sources)
    if(NOT "${copy}/juce_audio_plugin_client_VST3.cpp" IN_LIST patched_sources)
        message(FATAL_ERROR "The VST3 client's sources (${sources}) do not come from ${original}: cannot build the mended wrapper.")
    endif()
    set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${patched_sources}")
    set_property(GLOBAL PROPERTY ORNEX_PATCHED_JUCE_MODULES "${copy_root}")
endfunction()

# Makes <copy_root>/<module's folder name> a copy of the module with the patch applied. Redone
# only when the patch, or the name or content of any file of the module, changes: the client is
# not rebuilt at every configure, and a JUCE update never leaves an old file behind.
# Sets <files_var> to the module's files, for configure to depend on.
function(ornex_copy_patched_module original patch_file copy_root files_var)
    get_filename_component(module_name "${original}" NAME)
    set(copy "${copy_root}/${module_name}")

    # In a configure (not in a script), a file added to or removed from the module re-runs it too.
    set(watch_listing)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set(watch_listing CONFIGURE_DEPENDS)
    endif()
    file(GLOB_RECURSE relative_files ${watch_listing} LIST_DIRECTORIES false RELATIVE "${original}" "${original}/*")
    if(NOT relative_files)
        message(FATAL_ERROR "${original} holds no files: cannot copy JUCE's plug-in client module.")
    endif()
    list(SORT relative_files)
    file(SHA256 "${patch_file}" fingerprint)
    set(files)
    foreach(relative IN LISTS relative_files)
        file(SHA256 "${original}/${relative}" file_hash)
        string(APPEND fingerprint "\n${relative} ${file_hash}")
        list(APPEND files "${original}/${relative}")
    endforeach()
    string(SHA256 fingerprint "${fingerprint}")
    set(stamp "${copy_root}/applied-${fingerprint}")

    if(NOT EXISTS "${stamp}")
        find_program(ORNEX_PATCH_PROGRAM patch)
        if(NOT ORNEX_PATCH_PROGRAM)
            message(FATAL_ERROR "ORNEX needs the 'patch' program to mend JUCE's VST3 wrapper (apt-get install patch).")
        endif()

        file(REMOVE_RECURSE "${copy_root}")
        file(COPY "${original}" DESTINATION "${copy_root}")

        # JUCE ships the file with CRLF line ends; the patch is written against LF.
        file(READ "${copy}/VST3/juce_VST3_Wrapper.cpp" wrapper)
        string(REPLACE "\r\n" "\n" wrapper "${wrapper}")
        file(WRITE "${copy}/VST3/juce_VST3_Wrapper.cpp" "${wrapper}")

        execute_process(
            COMMAND "${ORNEX_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
            WORKING_DIRECTORY "${copy}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${copy_root}")
            message(FATAL_ERROR
                "JUCE's VST3 wrapper (${original}/VST3/juce_VST3_Wrapper.cpp) differs from the text "
                "cmake/juce-vst3-wrapper.patch mends, so the state-trailer checks cannot be applied. "
                "Look at the wrapper's setStateInformation and setJucePrivateStateInformation and "
                "update the patch.\n${output}")
        endif()
        file(TOUCH "${stamp}")
    endif()
    set(${files_var} "${files}" PARENT_SCOPE)
endfunction()

# Sets <out_var> to the paths with every one inside <from> moved to the same place inside <to>.
# A plain prefix comparison: a path may hold characters that mean something in a regex (c++).
function(ornex_rebase_paths paths from to out_var)
    string(LENGTH "${from}/" prefix_length)
    set(rebased)
    foreach(path IN LISTS paths)
        string(SUBSTRING "${path}" 0 ${prefix_length} head)
        if(head STREQUAL "${from}/")
            string(SUBSTRING "${path}" ${prefix_length} -1 tail)
            set(path "${to}/${tail}")
        endif()
        list(APPEND rebased "${path}")
    endforeach()
    set(${out_var} "${rebased}" PARENT_SCOPE)
endfunction()

# Compiles the mended VST3 client into a target. The copy's folder comes first in the include
# path, so the client's <juce_audio_plugin_client/...> includes and its relative ones name the
# same files.
function(ornex_link_patched_vst3_client target)
    get_property(copy_root GLOBAL PROPERTY ORNEX_PATCHED_JUCE_MODULES)
    target_link_libraries(${target} PRIVATE juce::juce_audio_plugin_client_VST3)
    target_include_directories(${target} BEFORE PRIVATE "${copy_root}")
endfunction()
