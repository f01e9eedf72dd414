# Our own warnings, kept clean in every target we compile.
add_library (vandrell_warnings INTERFACE)
target_compile_options (vandrell_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

#=== Build settings as one generated translation unit ========================
configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/hub/Config.cpp.in"
                "${CMAKE_CURRENT_BINARY_DIR}/generated/Config.cpp" @ONLY)

#=== The model: hub/ and platform/ (no GUI header) ===========================
file (GLOB VANDRELL_MODEL_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/hub/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/platform/host/*.cpp")

# Each host service has the stand-in host's implementation (platform/host/NAME.cpp) and the
# macOS one (platform/host/NAMEMac.cpp); the build picks one of the two, the code never does.
file (GLOB VANDRELL_MAC_HOST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/platform/host/*Mac.cpp")
if (APPLE)
    foreach (mac_source IN LISTS VANDRELL_MAC_HOST_SOURCES)
        string (REGEX REPLACE "Mac\\.cpp$" ".cpp" stand_in_source "${mac_source}")
        list (REMOVE_ITEM VANDRELL_MODEL_SOURCES "${stand_in_source}")
    endforeach()
else()
    list (REMOVE_ITEM VANDRELL_MODEL_SOURCES ${VANDRELL_MAC_HOST_SOURCES})
endif()

add_library (vandrell_model STATIC
    ${VANDRELL_MODEL_SOURCES}
    "${CMAKE_CURRENT_BINARY_DIR}/generated/Config.cpp")
target_include_directories (vandrell_model PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories (vandrell_model SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
target_link_libraries (vandrell_model
    PUBLIC vandrell_juce PkgConfig::LIBCRYPTO PkgConfig::LIBPNG PkgConfig::LIBJPEG
    PRIVATE vandrell_warnings)
if (APPLE)
    # The Keychain (Security), the platform identifier (IOKit) and the types they speak in.
    target_link_libraries (vandrell_model PUBLIC "-framework Security" "-framework IOKit" "-framework CoreFoundation")
endif() # elsewhere the keyring's command-line client stands in for the Keychain

#=== The toolkit and the views ===============================================
file (GLOB VANDRELL_TOOLKIT_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/toolkit/*.cpp")
file (GLOB VANDRELL_VIEW_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp")

if (EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/toolkit/Resources.cmake")
    include ("${CMAKE_CURRENT_SOURCE_DIR}/toolkit/Resources.cmake")
endif()

add_library (vandrell_toolkit STATIC ${VANDRELL_TOOLKIT_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/empty.cpp")
target_include_directories (vandrell_toolkit PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries (vandrell_toolkit PUBLIC vandrell_juce PRIVATE vandrell_warnings)
if (TARGET VandrellUiAssets)
    target_link_libraries (vandrell_toolkit PUBLIC VandrellUiAssets)
endif()

add_library (vandrell_views STATIC ${VANDRELL_VIEW_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/empty.cpp")
target_link_libraries (vandrell_views PUBLIC vandrell_model vandrell_toolkit PRIVATE vandrell_warnings)

#=== The application: a thin target over the libraries =======================
if (APPLE)
    # The bundle: the system shows CFBundleShortVersionString (three numbers) and compares
    # CFBundleVersion (the whole project version); vandrell:// links open this application.
    juce_add_gui_app (VandrellAudioManager
        PRODUCT_NAME "Vandrell Audio Manager"
        COMPANY_NAME "Vandrell Audio"
        BUNDLE_ID "${VANDRELL_APPLICATION_ID}"
        VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}"
        BUILD_VERSION "${PROJECT_VERSION}"
        ICON_BIG "${VANDRELL_ARTWORK_DIR}/icon.png"
        PLIST_TO_MERGE "<plist><dict>
            <key>CFBundleURLTypes</key><array><dict>
                <key>CFBundleURLName</key><string>${VANDRELL_APPLICATION_ID}</string>
                <key>CFBundleURLSchemes</key><array><string>vandrell</string></array>
            </dict></array>
            <key>LSMinimumSystemVersion</key><string>10.13</string>
        </dict></plist>"
        HARDENED_RUNTIME_ENABLED TRUE
        NEEDS_WEB_BROWSER FALSE)
    add_dependencies (VandrellAudioManager HubAssets)
else()
    juce_add_gui_app (VandrellAudioManager
        PRODUCT_NAME "Vandrell Audio Manager"
        COMPANY_NAME "Vandrell Audio"
        BUNDLE_ID "${VANDRELL_APPLICATION_ID}"
        VERSION "${PROJECT_VERSION}"
        NEEDS_CURL TRUE
        NEEDS_WEB_BROWSER FALSE)
endif()

file (GLOB VANDRELL_APP_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp")
target_sources (VandrellAudioManager PRIVATE ${VANDRELL_APP_SOURCES})
target_link_libraries (VandrellAudioManager PRIVATE vandrell_views vandrell_warnings)
# One plain executable name, so scripts and tests find it without the product name's spaces;
# a Mac keeps the bundle under the product's name.
if (NOT APPLE)
    set_target_properties (VandrellAudioManager PROPERTIES
        OUTPUT_NAME "vandrell-audio-manager"
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endif()

include ("${CMAKE_CURRENT_LIST_DIR}/VandrellNextManager.cmake")
