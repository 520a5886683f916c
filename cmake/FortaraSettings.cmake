# Deployment facts and secrets are build settings, written into one generated header.
# Later rooms append their settings here; defaults are the values the game ships with.
set(FORTARA_SETTINGS_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${FORTARA_SETTINGS_DIR}/fortara")

set(FORTARA_SETTINGS_VARS "" CACHE INTERNAL "")

# fortara_setting(NAME TYPE DEFAULT DOC): declares one cached setting (TYPE is STRING or INT).
macro(fortara_setting name type default doc)
    set(${name} "${default}" CACHE STRING "${doc}")
    list(APPEND FORTARA_SETTINGS_VARS "${name}:${type}")
    set(FORTARA_SETTINGS_VARS "${FORTARA_SETTINGS_VARS}" CACHE INTERNAL "")
endmacro()

include(FortaraSettingsList)

set(_lines "")
foreach(entry IN LISTS FORTARA_SETTINGS_VARS)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 _name)
    list(GET parts 1 _type)
    if(_type STREQUAL "INT")
        string(APPEND _lines "inline constexpr long long ${_name} = ${${_name}};\n")
    else()
        string(APPEND _lines "inline constexpr const char* ${_name} = \"${${_name}}\";\n")
    endif()
endforeach()
set(FORTARA_SETTINGS_LINES "${_lines}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in" "${FORTARA_SETTINGS_DIR}/fortara/BuildSettings.h" @ONLY)
set(FORTARA_SETTINGS_VARS "" CACHE INTERNAL "")

add_library(fortara_settings INTERFACE)
target_include_directories(fortara_settings INTERFACE "${FORTARA_SETTINGS_DIR}")
