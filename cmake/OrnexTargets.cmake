# Settings shared by every target of the project.

set(ORNEX_MAKER_URL "https://korveline.example" CACHE STRING "The maker's web address opened by the editor's logo")

set(ORNEX_JUCE_DEFINES
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

add_library(ornex_warnings INTERFACE)
target_compile_options(ornex_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)

# The synthesis engine (engine/) as a library of its own: plain C++ that uses JUCE's
# audio_basics headers (SmoothedValue, AudioBuffer) but compiles none of JUCE's sources,
# so the plug-in's shared code links it and the engine's own tests link it alone. Built
# with the same JUCE settings and flags as the shared code, and as position-independent
# code with hidden symbols, since it ends up inside the plug-in module.
function(ornex_add_engine_library)
    file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
    add_library(ornex_engine STATIC ${engine_sources})
    target_include_directories(ornex_engine PUBLIC
        ${CMAKE_SOURCE_DIR}
        $<TARGET_PROPERTY:juce::juce_audio_basics,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(ornex_engine PUBLIC
        ${ORNEX_JUCE_DEFINES}
        $<TARGET_PROPERTY:juce::juce_core,INTERFACE_COMPILE_DEFINITIONS>
        $<TARGET_PROPERTY:juce::juce_audio_basics,INTERFACE_COMPILE_DEFINITIONS>)
    target_link_libraries(ornex_engine
        PUBLIC juce::juce_recommended_config_flags
        PRIVATE ornex_warnings)
    set_target_properties(ornex_engine PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# Links a program against the plug-in's shared-code target: JUCE's modules and the
# project's own code, with the include paths and definitions they were built with.
function(ornex_link_shared_code target)
    target_link_libraries(${target} PRIVATE ORNEX)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ORNEX,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ORNEX,INCLUDE_DIRECTORIES>)
endfunction()

# JUCE compiled once more as a VST3 host, with the project's hosting helpers
# (tools/hosting), for the command-line host and the end-to-end tests that load
# the built bundle as a DAW would.
function(ornex_add_hosting_library)
    file(GLOB hosting_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/hosting/*.cpp)
    add_library(ornex_hosting STATIC ${hosting_sources})
    target_include_directories(ornex_hosting PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(ornex_hosting
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_audio_formats
        PUBLIC
            juce::juce_recommended_config_flags
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_compile_definitions(ornex_hosting
        PUBLIC
            ${ORNEX_JUCE_DEFINES}
            JUCE_PLUGINHOST_VST3=1
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_STANDALONE_APPLICATION=1
        INTERFACE
            $<TARGET_PROPERTY:ornex_hosting,COMPILE_DEFINITIONS>)
    target_include_directories(ornex_hosting INTERFACE
        $<TARGET_PROPERTY:ornex_hosting,INCLUDE_DIRECTORIES>)
    set_target_properties(ornex_hosting PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()
