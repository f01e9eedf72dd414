# The newer manager that the demo catalog offers: this same build, reporting the version of the
# catalog's newest manager release, so that the self-update runs end to end in the stand-in
# host (scripts/setup.d/demo-catalog.sh puts it into that release's package). It differs from
# the manager only in its generated build settings: its own copy of them comes first on the
# link line, so the linker never takes the library's copy.
file (READ "${CMAKE_CURRENT_SOURCE_DIR}/server/fixtures/catalog.json" vandrell_demo_catalog)
string (JSON VANDRELL_NEXT_VERSION GET "${vandrell_demo_catalog}" hub releases mac 0 version)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/server/fixtures/catalog.json")

function (vandrell_configure_next_settings)
    set (PROJECT_VERSION "${VANDRELL_NEXT_VERSION}")
    configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/hub/Config.cpp.in"
                    "${CMAKE_CURRENT_BINARY_DIR}/generated/NextConfig.cpp" @ONLY)
endfunction()
vandrell_configure_next_settings()

juce_add_gui_app (VandrellAudioManagerNext
    PRODUCT_NAME "Vandrell Audio Manager"
    COMPANY_NAME "Vandrell Audio"
    BUNDLE_ID "${VANDRELL_APPLICATION_ID}"
    VERSION "${VANDRELL_NEXT_VERSION}"
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE)

target_sources (VandrellAudioManagerNext PRIVATE
    "${CMAKE_CURRENT_BINARY_DIR}/generated/NextConfig.cpp"
    ${VANDRELL_APP_SOURCES})
target_link_libraries (VandrellAudioManagerNext PRIVATE vandrell_views vandrell_warnings)
set_target_properties (VandrellAudioManagerNext PROPERTIES
    OUTPUT_NAME "vandrell-audio-manager-next"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
