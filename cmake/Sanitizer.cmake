# The sanitizer build: every program gets the leak checker's list of library allocations that live
# until exit (cmake/sanitizer/LeakSuppressions.cpp) and the sanitizer's default options
# (cmake/sanitizer/DefaultOptions.cpp). Called once, after every folder is added.
function(tavix_sanitizer_hooks)
  add_library(tavix_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer/LeakSuppressions.cpp
                                            ${PROJECT_SOURCE_DIR}/cmake/sanitizer/DefaultOptions.cpp)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:tavix_sanitizer_defaults>)
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
