# The sanitizer build: every program gets the leak checker's list of library allocations that live
# until exit (cmake/sanitizer/LeakSuppressions.cpp) and the sanitizer's default options
# (cmake/sanitizer/DefaultOptions.cpp). Called once, after every folder is added.
function(tavix_sanitizer_program_hooks target dir)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:tavix_sanitizer_defaults>)
  endif()
endfunction()

function(tavix_sanitizer_hooks)
  add_library(tavix_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer/LeakSuppressions.cpp
                                            ${PROJECT_SOURCE_DIR}/cmake/sanitizer/DefaultOptions.cpp)
  tavix_each_target(tavix_sanitizer_program_hooks)
endfunction()
