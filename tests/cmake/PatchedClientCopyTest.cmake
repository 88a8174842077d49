# Run as cmake -DORNEX_SOURCE_DIR=... -DWORK_DIR=... -P PatchedClientCopyTest.cmake.
# The copy of JUCE's plug-in client module that the build mends, made from a small module of the
# test's own in a folder whose path holds "c++": the copy is patched, kept while nothing changes,
# made again when any file of the module changes or appears (not only the wrapper), and the
# client's source paths move into the copy while others stay.
include("${ORNEX_SOURCE_DIR}/cmake/PatchedVst3Client.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(module "${WORK_DIR}/c++/juce/modules/juce_audio_plugin_client")
set(patch_file "${WORK_DIR}/wrapper.patch")
set(copy_root "${WORK_DIR}/build/juce-patched")
set(copy "${copy_root}/juce_audio_plugin_client")

# As JUCE ships it, with CRLF line ends.
file(WRITE "${module}/VST3/juce_VST3_Wrapper.cpp" "int mended = 0;\r\n")
file(WRITE "${module}/juce_audio_plugin_client_VST3.cpp" "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")
file(WRITE "${module}/utility/juce_PluginUtilities.cpp" "// JUCE 1\n")
file(WRITE "${patch_file}"
    "--- a/VST3/juce_VST3_Wrapper.cpp\n+++ b/VST3/juce_VST3_Wrapper.cpp\n@@ -1 +1 @@\n-int mended = 0;\n+int mended = 1;\n")

function(expect_content relative expected step)
    file(READ "${copy}/${relative}" actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${step}: the copy's ${relative} holds \"${actual}\", expected \"${expected}\"")
    endif()
endfunction()

function(copy_module step)
    ornex_copy_patched_module("${module}" "${patch_file}" "${copy_root}" files)
    expect_content("VST3/juce_VST3_Wrapper.cpp" "int mended = 1;\n" "${step}")
    set(files "${files}" PARENT_SCOPE)
endfunction()

copy_module("first configure")
expect_content("utility/juce_PluginUtilities.cpp" "// JUCE 1\n" "first configure")
list(LENGTH files count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "configure depends on ${count} files of the module (${files}), expected all 3")
endif()

file(WRITE "${copy}/left-by-the-last-copy" "")
copy_module("unchanged module")
if(NOT EXISTS "${copy}/left-by-the-last-copy")
    message(FATAL_ERROR "unchanged module: copied again")
endif()

file(WRITE "${module}/utility/juce_PluginUtilities.cpp" "// JUCE 2\n")
copy_module("a file other than the wrapper changed")
expect_content("utility/juce_PluginUtilities.cpp" "// JUCE 2\n" "a file other than the wrapper changed")

file(WRITE "${module}/utility/juce_Added.h" "// new\n")
copy_module("a file added")
expect_content("utility/juce_Added.h" "// new\n" "a file added")

ornex_rebase_paths("${module}/juce_audio_plugin_client_VST3.cpp;${module}_extras/x.cpp;/elsewhere/y.cpp"
    "${module}" "${copy}" rebased)
set(expected "${copy}/juce_audio_plugin_client_VST3.cpp;${module}_extras/x.cpp;/elsewhere/y.cpp")
if(NOT rebased STREQUAL expected)
    message(FATAL_ERROR "rebased sources: \"${rebased}\", expected \"${expected}\"")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "The mended client's copy follows every file of its module, under a path with \"c++\"")
