# add_layer(<folder> <type> [sources...])
#
# Makes a top-level folder a library. Its headers are included as "<folder>/...", through a
# directory that holds nothing else, so a target sees only the layers that it links.
function(add_layer name type)
  add_library(${name} ${type} ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  if(type STREQUAL INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
  else()
    target_include_directories(${name} PUBLIC ${root})
  endif()
endfunction()

# sources_below(<variable> <folder> [EXCEPT <regex>])
function(sources_below variable folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" EXCEPT "")
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${folder}/*.cpp)
  if(arg_EXCEPT)
    list(FILTER found EXCLUDE REGEX ${arg_EXCEPT})
  endif()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

set(ORV_IMAGES orv7750k orv7730m)
