# TORVEX_VERSION_TEXT: the project version, with `git describe` beside it when built from a checkout.
# The configuration is redone when the checkout's commit changes, so the text follows the commits.
set(TORVEX_VERSION_TEXT "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE torvex_describe RESULT_VARIABLE torvex_git_status
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(torvex_git_status EQUAL 0 AND torvex_describe)
    set(TORVEX_VERSION_TEXT "${PROJECT_VERSION} (${torvex_describe})")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD --symbolic-full-name HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE torvex_git_paths
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" torvex_git_paths "${torvex_git_paths}")
    list(GET torvex_git_paths 0 torvex_head_file)
    get_filename_component(torvex_head_file "${torvex_head_file}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${torvex_head_file})
    list(LENGTH torvex_git_paths torvex_git_count)
    if(torvex_git_count GREATER 1)
      list(GET torvex_git_paths 1 torvex_ref)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${torvex_ref}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE torvex_ref_file
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      get_filename_component(torvex_ref_file "${torvex_ref_file}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      if(EXISTS "${torvex_ref_file}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${torvex_ref_file})
      endif()
    endif()
  endif()
endif()
