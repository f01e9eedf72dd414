# Our own warnings, kept clean in every target we compile.
add_library (vandrell_warnings INTERFACE)
target_compile_options (vandrell_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

#=== Layers ==================================================================
# From the bottom: config/ (build settings), platform/, hub/ (together the model, no GUI
# header), toolkit/ (beside them, includes nothing of ours), ui/, app/. Each layer's target
# reaches its own folder through an include folder that holds only a link to it, so a layer
# sees its own folder and those of the layers it links, and no other: "hub/Hub.h" included
# from platform/ does not compile. One file per layer includes every header of the layer, so
# a header's include is checked even where no file of its own layer includes the header.
function (vandrell_layer target scope folder)
    set (root "${CMAKE_BINARY_DIR}/layers/${folder}")
    if (NOT IS_SYMLINK "${root}/${folder}")
        file (MAKE_DIRECTORY "${root}")
        file (CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    target_include_directories (${target} ${scope} "${root}")
endfunction()

function (vandrell_layer_headers target folder)
    file (GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    if (NOT APPLE)
        list (FILTER headers EXCLUDE REGEX "/Apple[^/]*\\.h$")
    endif()
    set (text "// Generated: every header of ${folder}/, compiled with only the layers below it in sight.\n")
    foreach (header IN LISTS headers)
        string (APPEND text "#include \"${header}\"\n")
    endforeach()
    file (CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/layers/${folder}-headers.cpp" CONTENT "${text}" @ONLY)
    target_sources (${target} PRIVATE "${CMAKE_BINARY_DIR}/layers/${folder}-headers.cpp")
endfunction()

#=== Build settings: config/ =================================================
# One generated translation unit holds them. An executable may name another build of the
# settings in its VANDRELL_BUILD_SETTINGS property (the newer demo manager does); everything
# else links vandrell_config.
configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/config/Config.cpp.in"
                "${CMAKE_CURRENT_BINARY_DIR}/generated/Config.cpp" @ONLY)

function (vandrell_add_build_settings target source)
    add_library (${target} STATIC "${source}")
    vandrell_layer (${target} PUBLIC config)
    target_link_libraries (${target} PRIVATE vandrell_warnings)
endfunction()
vandrell_add_build_settings (vandrell_config "${CMAKE_CURRENT_BINARY_DIR}/generated/Config.cpp")
vandrell_layer_headers (vandrell_config config)

set (VANDRELL_BUILD_SETTINGS "$<IF:$<BOOL:$<TARGET_PROPERTY:VANDRELL_BUILD_SETTINGS>>,$<TARGET_PROPERTY:VANDRELL_BUILD_SETTINGS>,vandrell_config>")

#=== The platform: platform/ and platform/host/ ==============================
file (GLOB VANDRELL_PLATFORM_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/platform/host/*.cpp")

# Each host service has the stand-in host's implementation (platform/host/NAME.cpp) and the
# macOS one (platform/host/NAMEMac.cpp); the build picks one of the two, the code never does.
file (GLOB VANDRELL_MAC_HOST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/platform/host/*Mac.cpp")
if (APPLE)
    foreach (mac_source IN LISTS VANDRELL_MAC_HOST_SOURCES)
        string (REGEX REPLACE "Mac\\.cpp$" ".cpp" stand_in_source "${mac_source}")
        list (REMOVE_ITEM VANDRELL_PLATFORM_SOURCES "${stand_in_source}")
    endforeach()
else()
    list (REMOVE_ITEM VANDRELL_PLATFORM_SOURCES ${VANDRELL_MAC_HOST_SOURCES})
endif()

add_library (vandrell_platform STATIC ${VANDRELL_PLATFORM_SOURCES})
vandrell_layer (vandrell_platform PUBLIC platform)
vandrell_layer_headers (vandrell_platform platform)
target_include_directories (vandrell_platform SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
target_link_libraries (vandrell_platform
    PUBLIC "${VANDRELL_BUILD_SETTINGS}" vandrell_juce PkgConfig::LIBCRYPTO
    PRIVATE vandrell_warnings)
if (APPLE)
    # The Keychain (Security), the platform identifier (IOKit) and the types they speak in.
    target_link_libraries (vandrell_platform PUBLIC "-framework Security" "-framework IOKit" "-framework CoreFoundation")
endif() # elsewhere the keyring's command-line client stands in for the Keychain

#=== The hub: hub/ ===========================================================
file (GLOB VANDRELL_HUB_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/hub/*.cpp")
add_library (vandrell_hub STATIC ${VANDRELL_HUB_SOURCES})
vandrell_layer (vandrell_hub PUBLIC hub)
vandrell_layer_headers (vandrell_hub hub)
target_link_libraries (vandrell_hub
    PUBLIC vandrell_platform PkgConfig::LIBPNG PkgConfig::LIBJPEG
    PRIVATE vandrell_warnings)

# The model: the hub over the platform and the build settings; it links without a display.
add_library (vandrell_model INTERFACE)
target_link_libraries (vandrell_model INTERFACE vandrell_hub)

#=== The toolkit and the views ===============================================
file (GLOB VANDRELL_TOOLKIT_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/toolkit/*.cpp")
file (GLOB VANDRELL_VIEW_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp")

if (EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/toolkit/Resources.cmake")
    include ("${CMAKE_CURRENT_SOURCE_DIR}/toolkit/Resources.cmake")
endif()

add_library (vandrell_toolkit STATIC ${VANDRELL_TOOLKIT_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/empty.cpp")
vandrell_layer (vandrell_toolkit PUBLIC toolkit)
vandrell_layer_headers (vandrell_toolkit toolkit)
target_link_libraries (vandrell_toolkit PUBLIC vandrell_juce PRIVATE vandrell_warnings)
if (TARGET VandrellUiAssets)
    target_link_libraries (vandrell_toolkit PUBLIC VandrellUiAssets)
endif()

add_library (vandrell_views STATIC ${VANDRELL_VIEW_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/empty.cpp")
vandrell_layer (vandrell_views PUBLIC ui)
vandrell_layer_headers (vandrell_views ui)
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
vandrell_layer (VandrellAudioManager PRIVATE app)
target_link_libraries (VandrellAudioManager PRIVATE vandrell_views vandrell_warnings)
# One plain executable name, so scripts and tests find it without the product name's spaces;
# a Mac keeps the bundle under the product's name.
if (NOT APPLE)
    set_target_properties (VandrellAudioManager PROPERTIES
        OUTPUT_NAME "vandrell-audio-manager"
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endif()

include ("${CMAKE_CURRENT_LIST_DIR}/VandrellNextManager.cmake")
