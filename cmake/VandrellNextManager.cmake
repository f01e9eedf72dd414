# The newer manager that the demo catalog offers: this same build, reporting the version of the
# catalog's newest manager release, so that the self-update runs end to end in the stand-in
# host (scripts/setup.d/demo-catalog.sh puts it into that release's package). It differs from
# the manager only in its build settings: it names a build of them with that version in its
# VANDRELL_BUILD_SETTINGS property, which the platform library links in place of the usual one.
file (READ "${CMAKE_CURRENT_SOURCE_DIR}/server/fixtures/catalog.json" vandrell_demo_catalog)
string (JSON VANDRELL_NEXT_VERSION GET "${vandrell_demo_catalog}" hub releases mac 0 version)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/server/fixtures/catalog.json")

function (vandrell_configure_next_settings)
    set (PROJECT_VERSION "${VANDRELL_NEXT_VERSION}")
    configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/config/Config.cpp.in"
                    "${CMAKE_CURRENT_BINARY_DIR}/generated/NextConfig.cpp" @ONLY)
endfunction()
vandrell_configure_next_settings()
vandrell_add_build_settings (vandrell_config_next "${CMAKE_CURRENT_BINARY_DIR}/generated/NextConfig.cpp")

juce_add_gui_app (VandrellAudioManagerNext
    PRODUCT_NAME "Vandrell Audio Manager"
    COMPANY_NAME "Vandrell Audio"
    BUNDLE_ID "${VANDRELL_APPLICATION_ID}"
    VERSION "${VANDRELL_NEXT_VERSION}"
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE)

target_sources (VandrellAudioManagerNext PRIVATE ${VANDRELL_APP_SOURCES})
vandrell_layer (VandrellAudioManagerNext PRIVATE app)
target_link_libraries (VandrellAudioManagerNext PRIVATE vandrell_views vandrell_warnings)
set_target_properties (VandrellAudioManagerNext PROPERTIES
    VANDRELL_BUILD_SETTINGS vandrell_config_next
    OUTPUT_NAME "vandrell-audio-manager-next"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
