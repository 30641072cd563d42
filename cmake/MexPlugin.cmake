# Plug-in files in the host's format: <build>/mex/<name>.mexa64, a MODULE
# library that exports only the names given and links against libmx and libmex
# (MATLAB's own when find_package(Matlab) locates them, else the replacement
# host's).

find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
if(Matlab_FOUND AND Matlab_MX_LIBRARY AND Matlab_MEX_LIBRARY)
  message(STATUS "Plug-ins link against MATLAB's libraries: ${Matlab_MX_LIBRARY}")
  set(MEX_HOST_LIBRARIES ${Matlab_MX_LIBRARY} ${Matlab_MEX_LIBRARY})
else()
  set(MEX_HOST_LIBRARIES mx mex)
endif()

set(MEX_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/mex)
include(OctavePlugin)

# add_mex_plugin(<name> ENTRY <sources...> CORE <library> EXPORTS <symbols...>)
function(add_mex_plugin name)
  cmake_parse_arguments(ARG "" "CORE" "ENTRY;EXPORTS" ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  string(REPLACE ";" "; " exported "${ARG_EXPORTS}")
  file(WRITE ${script} "{\n  global: ${exported};\n  local: *;\n};\n")
  add_library(${name}_mex MODULE ${ARG_ENTRY} ${CMAKE_SOURCE_DIR}/host/runtime_compat.cpp)
  target_include_directories(${name}_mex PRIVATE ${CMAKE_SOURCE_DIR}/host)
  target_link_libraries(${name}_mex PRIVATE ${ARG_CORE} ${MEX_HOST_LIBRARIES})
  target_link_options(${name}_mex PRIVATE
    -Wl,--version-script=${script} -Wl,--no-undefined -Wl,--as-needed)
  set_target_properties(${name}_mex PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mexa64"
    LIBRARY_OUTPUT_DIRECTORY ${MEX_OUTPUT_DIRECTORY}
    LINK_DEPENDS ${script}
    BUILD_RPATH "\$ORIGIN/../lib"
    CXX_VISIBILITY_PRESET hidden)
  add_octave_plugin(${name} ENTRY ${ARG_ENTRY} CORE ${ARG_CORE} EXPORTS_SCRIPT ${script})
endfunction()
