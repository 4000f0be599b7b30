# kivo_library(<target> SOURCES_IN <folder>... [FILES <file>...] [PUBLIC <dep>...] [PRIVATE <dep>...]
#               [READER])
#
# One static library per subsystem: every .c/.cpp under the folders (recursively, relative to the
# calling CMakeLists.txt) and the FILES, unit tests
# (*_test.cpp) left out, so a new file in an existing folder needs no edit here. Nothing is made
# when the folders hold no source yet. A kivo_* dependency that is not a target (a reader still to
# be written) is skipped. Every library joins the aggregate `kivo`; a READER is also linked into the
# Document API, which names it in its format registry.
#
# The include check (scripts/check_includes.py, run by the tests) keeps each folder to the headers
# of the folders it may use; these link lists follow the same table.
function(kivo_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "READER" "" "SOURCES_IN;FILES;PUBLIC;PRIVATE")
  set(sources ${arg_FILES})
  foreach(folder IN LISTS arg_SOURCES_IN)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  if(NOT sources)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KIVO_CLAIMED_SOURCES ${sources})

  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${KIVO_SOURCE_ROOT})
  target_compile_options(${target} PRIVATE ${KIVO_WARNING_FLAGS})
  foreach(scope PUBLIC PRIVATE)
    foreach(dependency IN LISTS arg_${scope})
      if(TARGET ${dependency} OR NOT dependency MATCHES "^kivo_")
        target_link_libraries(${target} ${scope} ${dependency})
      endif()
    endforeach()
  endforeach()

  set_property(GLOBAL APPEND PROPERTY KIVO_LIBRARIES ${target})
  if(arg_READER)
    set_property(GLOBAL APPEND PROPERTY KIVO_READERS ${target})
  endif()
endfunction()

# Fails the configure step when a source under `root` belongs to no library (a new folder that
# needs its own kivo_library call).
function(kivo_check_every_source_built root)
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  list(FILTER all_sources EXCLUDE REGEX "_test\\.cpp$")
  get_property(claimed GLOBAL PROPERTY KIVO_CLAIMED_SOURCES)
  if(claimed)
    list(REMOVE_ITEM all_sources ${claimed})
  endif()
  if(all_sources)
    string(REPLACE ";" "\n  " listed "${all_sources}")
    message(FATAL_ERROR "These sources belong to no library; give their folder a kivo_library "
                        "call (see src/CMakeLists.txt):\n  ${listed}")
  endif()
endfunction()
