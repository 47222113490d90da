# Unity builds: each target's C++ files compile in batches, one compiler run a batch, so the heavy
# headers (GTK and WebKit, Boost, GoogleTest, the standard library) are read once a batch instead of
# once a file. Most files are short, so a cold build spends most of its time in those headers.
#
# CMake's own unity files include the sources by absolute path, which differs between clones and
# worktrees and so defeats a ccache shared between them; these include them by their path from the
# repository top (every target has the top on its include path), which is the same everywhere.
#
# A file that cannot share a batch (a name in its anonymous namespace clashes with another file's
# of the same target) is listed in cmake/UnityAlone.txt and compiled on its own; renaming the clash
# is better where the file is yours anyway.

# Files a batch holds: fewer makes an edit recompile less, more makes a cold build shorter.
set(TAVIX_UNITY_BATCH 8 CACHE STRING "C++ files compiled together in a unity build")

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/UnityAlone.txt TAVIX_UNITY_ALONE REGEX "^[^#]")
# An edit of the list configures again.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/UnityAlone.txt)

# tavix_unity_target(TARGET DIR): replaces the target's C++ files under the repository with batch
# files in its binary folder. DIR is the folder that declared the target (source properties are
# per folder).
function(tavix_unity_target target dir)
  get_target_property(sources ${target} SOURCES)
  get_target_property(binary ${target} BINARY_DIR)
  set(batched "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
    if(NOT inside)
      continue()
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    get_source_file_property(skip ${path} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
    if(relative IN_LIST TAVIX_UNITY_ALONE)
      set(skip ON)
    endif()
    get_source_file_property(own_options ${path} DIRECTORY ${dir} COMPILE_OPTIONS)
    get_source_file_property(own_definitions ${path} DIRECTORY ${dir} COMPILE_DEFINITIONS)
    if(NOT skip AND NOT own_options AND NOT own_definitions)
      list(APPEND batched ${path})
    endif()
  endforeach()
  # A target of one file gains nothing.
  list(LENGTH batched total)
  if(total LESS 2)
    return()
  endif()
  set_source_files_properties(${batched} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON)
  # The batches name their files from the top (a program of its own may not have it yet).
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set(index 0)
  set(first 0)
  while(first LESS total)
    list(SUBLIST batched ${first} ${TAVIX_UNITY_BATCH} members)
    set(content "")
    foreach(path IN LISTS members)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    # Written only when the list changes, so an unchanged batch keeps its time stamp.
    set(output ${binary}/${target}_unity/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${output} CONTENT "${content}")
    target_sources(${target} PRIVATE ${output})
    math(EXPR index "${index} + 1")
    math(EXPR first "${first} + ${TAVIX_UNITY_BATCH}")
  endwhile()
endfunction()

function(tavix_unity_code_target target dir)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
    tavix_unity_target(${target} ${dir})
  endif()
endfunction()

# tavix_unity_all(): every library and program of the project, after every folder is added.
function(tavix_unity_all)
  tavix_each_target(tavix_unity_code_target)
endfunction()
