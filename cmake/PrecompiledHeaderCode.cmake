# vidrax_pch_code(<pch target> <object> [<compile flags>...])
# With clang: compiles the code and debug information of the inline functions
# and templates of <pch target>'s precompiled header once, into <object>
# (position independent, with the given flags added). The sources that reuse
# the header refer to that code instead of each compiling its own copy, which
# is about a quarter of their compile time; whatever links those sources must
# link a library made from <object>, in this same folder.
function(vidrax_pch_code pch_target object)
  target_compile_options(${pch_target} PRIVATE -fpch-codegen -fpch-debuginfo)
  set(pch "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${pch_target}.dir/cmake_pch.hxx.pch")
  get_property(options DIRECTORY PROPERTY COMPILE_OPTIONS)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
  add_custom_command(OUTPUT "${object}"
                     COMMAND "${CMAKE_CXX_COMPILER}" ${flags} ${options} -fPIC ${ARGN} -c "${pch}" -o "${object}"
                     DEPENDS ${pch_target} "${pch}"
                     COMMENT "Compiling the code of the precompiled header of ${pch_target}"
                     VERBATIM)
  set_source_files_properties("${object}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
endfunction()
