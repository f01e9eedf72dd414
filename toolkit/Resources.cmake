# The toolkit's embedded resources: the five typefaces (fetched by scripts/setup into
# third_party/fonts/, never committed) and the wordmark, plus the manager's application icon.
# The two images are drawn at build time by tools/artwork from vector shapes and the fonts.

set (VANDRELL_FONT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/third_party/fonts")
set (VANDRELL_FONT_FILES
    Inter-Medium.ttf
    Inter-SemiBold.ttf
    Inter-Bold.ttf
    BarlowSemiCondensed-Medium.ttf
    BarlowSemiCondensed-SemiBold.ttf)

function (vandrell_missing_fonts result)
    set (missing)
    foreach (name IN LISTS VANDRELL_FONT_FILES)
        if (NOT EXISTS "${VANDRELL_FONT_DIR}/${name}")
            list (APPEND missing "${name}")
        endif()
    endforeach()
    set (${result} "${missing}" PARENT_SCOPE)
endfunction()

vandrell_missing_fonts (missing_fonts)
if (missing_fonts)
    # A fresh clone or worktree: fetch them now rather than fail (npm keeps its own cache, so
    # this is quick after the first time on a machine).
    message (STATUS "Fetching the toolkit's fonts into ${VANDRELL_FONT_DIR}")
    execute_process (COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/setup.d/fonts.sh" "${CMAKE_CURRENT_SOURCE_DIR}"
                     RESULT_VARIABLE fonts_status)
    vandrell_missing_fonts (missing_fonts)
    if (missing_fonts)
        message (FATAL_ERROR "The toolkit's fonts are missing (${missing_fonts}) in ${VANDRELL_FONT_DIR}: run scripts/setup")
    endif()
endif()

set (VANDRELL_FONT_PATHS)
foreach (name IN LISTS VANDRELL_FONT_FILES)
    list (APPEND VANDRELL_FONT_PATHS "${VANDRELL_FONT_DIR}/${name}")
endforeach()

# Like juce_add_binary_data, but for inputs that the build itself makes: the JUCE 7 function
# wants every file present at configure time and does not rebuild when a file changes.
function (vandrell_add_binary_data target namespace header)
    set (sources ${ARGN})
    list (LENGTH sources count)
    set (folder "${CMAKE_CURRENT_BINARY_DIR}/binarydata_${target}")
    file (MAKE_DIRECTORY "${folder}")

    set (outputs)
    foreach (index RANGE 1 ${count})
        list (APPEND outputs "${folder}/BinaryData${index}.cpp")
    endforeach()
    list (APPEND outputs "${folder}/${header}")

    list (JOIN sources "\n" listing)
    file (CONFIGURE OUTPUT "${folder}/input_file_list" CONTENT "${listing}\n" @ONLY)

    add_custom_command (OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${namespace}" "${header}" "${folder}" "${folder}/input_file_list"
        DEPENDS "${folder}/input_file_list" ${sources}
        COMMENT "Embedding ${target}"
        VERBATIM)

    add_library (${target} STATIC ${outputs})
    target_include_directories (${target} INTERFACE "${folder}")
    target_compile_features (${target} PRIVATE cxx_std_17)
    set_target_properties (${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

#=== The artwork ==============================================================
add_executable (vandrell_artwork "${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork/Artwork.cpp")
target_link_libraries (vandrell_artwork PRIVATE vandrell_juce vandrell_warnings)
set_target_properties (vandrell_artwork PROPERTIES OUTPUT_NAME "vandrell-artwork")

set (VANDRELL_ARTWORK_DIR "${CMAKE_CURRENT_BINARY_DIR}/artwork")
add_custom_command (OUTPUT "${VANDRELL_ARTWORK_DIR}/logo.png" "${VANDRELL_ARTWORK_DIR}/icon.png" "${VANDRELL_ARTWORK_DIR}/icon-128.png"
    COMMAND vandrell_artwork "${VANDRELL_FONT_DIR}" "${VANDRELL_ARTWORK_DIR}"
    DEPENDS vandrell_artwork
        "${VANDRELL_FONT_DIR}/BarlowSemiCondensed-Medium.ttf"
        "${VANDRELL_FONT_DIR}/BarlowSemiCondensed-SemiBold.ttf"
    COMMENT "Drawing the wordmark and the application icon"
    VERBATIM)

#=== The embedded resources ===================================================
vandrell_add_binary_data (VandrellUiAssets VandrellUiAssets VandrellUiAssets.h
    ${VANDRELL_FONT_PATHS}
    "${VANDRELL_ARTWORK_DIR}/logo.png")

# The views draw the icon at 64 x 64 at most; the bundle's 512 x 512 one stays out of the
# program, where it cost a megabyte and milliseconds to decode for the menu-bar icon.
vandrell_add_binary_data (HubAssets HubAssets HubAssets.h
    "${VANDRELL_ARTWORK_DIR}/icon-128.png")

# appIcon() hands out the manager's icon, so the toolkit carries HubAssets as well; the
# toolkit's target is made after this file, hence the deferred call.
cmake_language (DEFER CALL target_link_libraries vandrell_toolkit PUBLIC HubAssets)
