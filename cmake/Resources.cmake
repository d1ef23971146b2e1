# Compiles a folder of the program's stored files (window description,
# pictures, icon, style sheet) into a GResource bundle, as an object library
# so that the bundle's constructor, which registers it, is always linked.
#   zolvat_add_resource_bundle(<target> <manifest.gresource.xml> <folder>...)
# Files are looked up in the folders in the order given.
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

function(zolvat_add_resource_bundle target manifest)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.c")
  set(sourcedirs "")
  foreach(folder IN LISTS ARGN)
    list(APPEND sourcedirs "--sourcedir=${folder}")
  endforeach()
  execute_process(
    COMMAND ${GLIB_COMPILE_RESOURCES} --generate-dependencies
            ${sourcedirs} ${manifest}
    OUTPUT_VARIABLE dependencies
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" dependencies "${dependencies}")
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --target=${source}
            ${sourcedirs} ${manifest}
    DEPENDS ${manifest} ${dependencies}
    COMMENT "Compiling resource bundle ${target}")
  add_library(${target} OBJECT ${source})
  target_link_libraries(${target} PRIVATE PkgConfig::GTKMM)
  # Generated C: our warning flags are for our own code.
  target_compile_options(${target} PRIVATE -w)
endfunction()
