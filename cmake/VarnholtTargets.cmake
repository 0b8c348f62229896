# Shared helpers for the project's targets.

find_package(PkgConfig REQUIRED)

# wxWidgets through wx-config: CMake 3.25's FindwxWidgets has no imported targets, and the
# non-GUI layers must link wxBase alone.
function(vh_wx_target name components)
  execute_process(COMMAND wx-config --cxxflags ${components}
                  OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND wx-config --libs ${components}
                  OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  # wxBase's "-DwxUSE_GUI=0" would reach app/ through the lower libraries and hide the GUI
  # declarations there; the base and GUI builds share one ABI, so it is left out. What keeps GUI
  # headers out of the lower layers is the layering check.
  list(REMOVE_ITEM cflags -DwxUSE_GUI=0)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_compile_options(${name} INTERFACE ${cflags})
  target_link_libraries(${name} INTERFACE ${libs})
endfunction()

vh_wx_target(vh_wx_base base)

# vh_add_library(<name> [DEPS <targets>...]): a static library of every .cpp in the current
# folder and its detail/ subfolder (an interface library while the folder holds headers only).
# The folder's parent is on the include path, so code includes "core/messagebox.h",
# "costdata/...", "cloud/..."; a library's internals are "<folder>/detail/...".
function(vh_add_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp)
  if(NOT ARG_INCLUDE_ROOT)
    get_filename_component(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The GUI libraries, for app/ and its tests only.
vh_wx_target(vh_wx_gui "xrc,html,xml,adv,core,base")
